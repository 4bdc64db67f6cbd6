#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "library/pool/PoolItem.h"
#include "library/pool/SerializedPoolItem.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Fills sub-pools from lists set in the scene when the level starts, so that the first spawn of
// each original costs no clone, then removes itself. It fills nothing when there is no pool yet:
// the scene that wants preloading holds its pool.
class PoolItemPreloader : public engine::Component {
public:
    // One line of a preload list.
    template <class TPoolItem>
    struct Item {
        engine::Ref<TPoolItem> Original;
        int32_t Count = 0;
        // Runs the activation step on each new copy before it is put away.
        bool ForceActivate = false;
        // Cap on the copies waiting in the sub-pool after preloading; below 1, no cap.
        int32_t MaxCumulation = -1;

        static void DeclareFields(engine::Declaration<Item>& d);
    };

    const std::vector<Item<PoolItem>>& Items() const { return _items; }
    const std::vector<Item<SerializedPoolItem>>& SerializedItems() const { return _serializedItems; }

    void OnStart() override;

    static void DeclareFields(engine::Declaration<PoolItemPreloader>& d);

private:
    // editor-set
    std::vector<Item<PoolItem>> _items;
    std::vector<Item<SerializedPoolItem>> _serializedItems;
};

}  // namespace library
