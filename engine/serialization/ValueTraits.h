#pragma once

#include <string>
#include <typeinfo>

#include "engine/serialization/ValueType.h"

namespace engine {

// Enough for a header to declare `static void DeclareFields(engine::Declaration<X>& d);`; the
// source that defines it includes Declaration.h.
template <class T>
class Declaration;

// How a C++ type is stored. Specialise for a type of your own that is neither a declared struct
// nor one of the containers of Declaration.h: fill the ValueType record (see MathFields.h,
// SceneEvent.h and AssetRef.h). A header that only specialises it needs nothing heavier than this.
template <class T, class Enable = void>
struct ValueTraits;

namespace detail {

std::string ShortTypeName(const std::type_info& type);

template <class T>
void Assign(void* to, const void* from) {
    *static_cast<T*>(to) = *static_cast<const T*>(from);
}

}  // namespace detail
}  // namespace engine
