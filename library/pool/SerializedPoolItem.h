#pragma once

#include "library/pool/PoolItemBase.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// The same item as PoolItem for classes built on the base whose editor-set fields may be of any
// serializable type. Every component here may declare such fields, so the two differ only in
// type: a preloader lists each kind on its own.
class SerializedPoolItem : public PoolItemBase {
public:
    SerializedPoolItem() = default;
    static void DeclareFields(engine::Declaration<SerializedPoolItem>& d);
};

}  // namespace library
