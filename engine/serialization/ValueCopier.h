#pragma once

#include "engine/serialization/CloneMap.h"
#include "engine/serialization/TypeDescription.h"
#include "engine/serialization/ValueType.h"

namespace engine {

// Copies declared values from one object to another: what cloning does for every component.
// With a map, references (and scene-event targets) into the cloned hierarchy are pointed at the
// clone's counterparts; without one they are kept as they are.
class ValueCopier {
public:
    static void CopyValue(const ValueType& type, const void* from, void* to, const CloneMap* map);
    static void CopyFields(const TypeDescription& description, const void* from, void* to, const CloneMap* map);
};

}  // namespace engine
