#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "library/pool/IPoolItem.h"

namespace library {

// What PoolItem and SerializedPoolItem share: the pool's bookkeeping on the item and the default
// activation step (handed out: active; given back: inactive). Subclasses override OnSpawn and
// OnUnspawn to reset themselves; Pool::IsPreloading tells a preload's activation from a spawn.
//
// The bookkeeping is not an editor-set field: a clone starts as an original that nobody pooled,
// and the pool marks it as its copy.
class PoolItemBase : public engine::Component, public IPoolItem {
public:
    engine::Transform& GetTransform() const override { return engine::Component::GetTransform(); }
    engine::SceneObject& Owner() const override { return engine::Component::Owner(); }
    int32_t InstanceId() const override { return engine::Component::InstanceId(); }

    bool AvailableAtPool() const override { return _availableAtPool; }
    void SetAvailableAtPool(bool value) override { _availableAtPool = value; }
    // A copy whose original was destroyed counts as an original too: nothing can take it back.
    bool IsOriginal() const override { return Original() == nullptr; }
    bool IsDestroyed() const override { return !IsAlive(); }
    IPoolItem* Original() const override { return _original.Get(); }
    void SetOriginal(IPoolItem* original) override { _original = PoolItemRef(original); }

    // A copy of this item from the pool (made with the pool if there is none yet).
    virtual IPoolItem& Spawn();
    // Back to the pool. During tear-down (no pool, or this item already destroyed) nothing
    // happens: a pool is not made just to be given something back.
    virtual void Unspawn();
    virtual bool IsOriginalOf(const IPoolItem& poolItem) const;
    void OnSpawn() override;
    void OnUnspawn() override;

protected:
    PoolItemBase() = default;

private:
    bool _availableAtPool = false;
    PoolItemRef _original;
};

}  // namespace library
