/*
 * Turns the two preload lists into Pool::Preload calls when the component starts, then destroys
 * the component. Both lists go through one template helper, plain items first, and a line that
 * cannot be used does not stop the ones after it.
 */
#include "library/pool/PoolItemPreloader.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/pool/Pool.h"

namespace library {

namespace {

template <class TPoolItem>
void PreloadAll(const std::vector<PoolItemPreloader::Item<TPoolItem>>& items, const PoolItemPreloader& preloader) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PoolItemPreloader::Item<TPoolItem>& item = items[i];
        TPoolItem* original = item.Original.Get();
        if (original == nullptr) {
            // A line without its original preloads nothing; the others still do.
            engine::Log::Warning("PoolItemPreloader on '" + std::string(preloader.Owner().Name()) + "': line " +
                                     std::to_string(i) + " has no Original, nothing was preloaded for it.",
                                 &preloader);
            continue;
        }
        Pool::Instance().Preload(*original, item.Count, item.ForceActivate, item.MaxCumulation);
    }
}

}  // namespace

template <class TPoolItem>
void PoolItemPreloader::Item<TPoolItem>::DeclareFields(engine::Declaration<Item>& d) {
    d.Field("Original", &Item::Original)
        .Field("Count", &Item::Count)
        .Field("ForceActivate", &Item::ForceActivate)
        .Field("MaxCumulation", &Item::MaxCumulation);
}

// The body of DeclareFields is visible only in this file, so it has to be instantiated here for
// each item kind in use; another kind needs its own line.
template struct PoolItemPreloader::Item<PoolItem>;
template struct PoolItemPreloader::Item<SerializedPoolItem>;

void PoolItemPreloader::OnStart() {
    if (Pool::HasInstance()) {
        PreloadAll(_items, *this);
        PreloadAll(_serializedItems, *this);
    }
    // Reached with or without a pool, so the lists are not tried again later. Only the component
    // goes, not the object it sits on.
    engine::Object::Destroy(this);
}

void PoolItemPreloader::DeclareFields(engine::Declaration<PoolItemPreloader>& d) {
    d.Field("_items", &PoolItemPreloader::_items).Field("_serializedItems", &PoolItemPreloader::_serializedItems);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::PoolItemPreloader);
