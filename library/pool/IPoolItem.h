#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace library {

// Anything the pool can keep copies of: a component that knows whether it is a copy (and of
// what), whether it sits in the pool, and what to do when it is handed out or given back.
class IPoolItem {
public:
    virtual ~IPoolItem() = default;

    virtual engine::Transform& GetTransform() const = 0;
    virtual engine::SceneObject& Owner() const = 0;
    // True while the copy sits in its sub-pool, ready to be handed out.
    virtual bool AvailableAtPool() const = 0;
    virtual void SetAvailableAtPool(bool value) = 0;
    // Not a copy: it has no original (or its original is gone).
    virtual bool IsOriginal() const = 0;
    virtual bool IsDestroyed() const = 0;
    // What this copy was cloned from; none for an original.
    virtual IPoolItem* Original() const = 0;
    virtual void SetOriginal(IPoolItem* original) = 0;
    virtual int32_t InstanceId() const = 0;
    virtual void OnSpawn() = 0;
    virtual void OnUnspawn() = 0;

protected:
    IPoolItem() = default;
    IPoolItem(const IPoolItem&) = default;
    IPoolItem& operator=(const IPoolItem&) = default;
};

// A weak reference to a pool item: none once the item's component is destroyed. Every pool item
// is a component, so liveness is the component's.
class PoolItemRef {
public:
    PoolItemRef() = default;
    explicit PoolItemRef(IPoolItem* item)
        : _component(item != nullptr ? dynamic_cast<engine::Component*>(item) : nullptr), _item(item) {}

    IPoolItem* Get() const { return _component ? _item : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

private:
    engine::Ref<engine::Component> _component;
    IPoolItem* _item = nullptr;
};

}  // namespace library
