#pragma once

#include <stdexcept>
#include <type_traits>

#include "engine/core/SceneObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/CloneMap.h"

namespace engine {

// Copies a hierarchy: every object (name, activity, layer, static flag, local placement) and
// every component with its declared fields. References into the copied hierarchy are pointed at
// the clone's counterparts; references that leave it are kept. Runtime listeners of events are
// not copied. The clone's creation and enable hooks run once it is complete, so they see every
// field and every child; inside an open activation batch they wait for the batch. A component
// whose class is not registered cannot be cloned (InvalidOperationError, nothing is made).
class Cloner {
public:
    // In the active scene, or under parent. Without instantiateInWorldSpace the clone keeps the
    // original's local placement (relative to its new parent); with it, the original's world
    // placement.
    static SceneObject& Clone(const SceneObject& original, Transform* parent = nullptr,
                              bool instantiateInWorldSpace = false, CloneMap* map = nullptr);
    // At a world position and rotation, then under parent (keeping that world placement).
    static SceneObject& Clone(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                              Transform* parent = nullptr, CloneMap* map = nullptr);

    // Clones the component's scene object; returns the clone's counterpart of the component.
    template <class T>
        requires std::is_base_of_v<Component, T>
    static T& Clone(const T& component, Transform* parent = nullptr, bool instantiateInWorldSpace = false) {
        CloneMap map;
        Clone(component.Owner(), parent, instantiateInWorldSpace, &map);
        return Counterpart(component, map);
    }
    template <class T>
        requires std::is_base_of_v<Component, T>
    static T& Clone(const T& component, const Vector3& position, const Quaternion& rotation,
                    Transform* parent = nullptr) {
        CloneMap map;
        Clone(component.Owner(), position, rotation, parent, &map);
        return Counterpart(component, map);
    }

private:
    template <class T>
    static T& Counterpart(const T& component, const CloneMap& map) {
        T* clone = dynamic_cast<T*>(map.Find(&component));
        if (clone == nullptr) throw std::logic_error("a cloned component has no counterpart");
        return *clone;
    }
};

}  // namespace engine
