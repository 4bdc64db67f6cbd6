#include "engine/render/CullTable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TransformFeed.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/batching/StaticBatch.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/Renderer.h"

namespace engine {

namespace {

bool InMask(int32_t mask, int32_t layer) {
    return layer >= 0 && layer < 32 && (static_cast<uint32_t>(mask) & (1u << layer)) != 0;
}

}  // namespace

CullTable::CullTable() = default;
CullTable::~CullTable() = default;

void CullTable::Add(Renderer& renderer) {
    renderer._cullIndex = static_cast<uint32_t>(_entries.size());
    Entry& e = _entries.emplace_back();
    e.visible = renderer._visible;
    Transform& t = renderer.GetTransform();
    e.transform = &t;
    if (_feed == nullptr) _feed = std::make_unique<TransformFeed>(renderer.Owner().GetWorld());
    if (_byTransform.find(&t) == _byTransform.end()) _feed->Watch(t);
    _byTransform.emplace(&t, &renderer);
}

void CullTable::Remove(Renderer& renderer, std::size_t index, const std::vector<Renderer*>& renderers) {
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < renderers.size(); ++i) renderers[i]->_cullIndex = static_cast<uint32_t>(i);
    const Transform* t = &renderer.GetTransform();
    auto [first, last] = _byTransform.equal_range(t);
    for (auto it = first; it != last; ++it) {
        if (it->second != &renderer) continue;
        _byTransform.erase(it);
        break;
    }
    if (_byTransform.find(t) == _byTransform.end()) _feed->Unwatch(renderer.GetTransform());
}

void CullTable::Touch(const Renderer& renderer) {
    if (renderer._cullIndex < _entries.size()) _entries[renderer._cullIndex].stale = true;
}

void CullTable::TakeChanges() {
    if (_feed != nullptr) {
        _feed->Take(_changed);
        for (const Transform* t : _changed) {
            auto [first, last] = _byTransform.equal_range(t);
            for (auto it = first; it != last; ++it) _entries[it->second->_cullIndex].boundsStale = true;
        }
    }
    const uint64_t layerSets = TransformFeed::LayerSets();
    if (_batchesChanged || layerSets != _layerSets) {
        _layerSets = layerSets;
        for (Entry& e : _entries) e.stale = true;
        _batchesChanged = false;
    }
    const uint64_t serial = Mesh::GeometrySerial();
    if (serial != _geometrySerial) {
        _geometrySerial = serial;
        for (Entry& e : _entries)
            if (e.batch < 0) e.stale = true;
    }
}

void CullTable::Refresh(Entry& e, Renderer& r, const std::vector<std::unique_ptr<StaticBatch>>& batches) {
    e.stale = false;
    e.batch = -1;
    e.takesPart = false;
    // Batched members are drawn by their batch unless their material changed since; one whose
    // batch is gone is drawn by nothing.
    if (r._batch != nullptr && r.SharedMaterial() == r._batchMaterial) {
        e.hasLocal = false;
        for (std::size_t b = 0; b < batches.size(); ++b) {
            if (batches[b].get() != r._batch) continue;
            for (const StaticBatch::Member& m : batches[b]->members) {
                if (m.renderer.Get() != &r) continue;
                e.bounds = m.bounds;
                e.layer = batches[b]->layer;
                e.batch = static_cast<int32_t>(b);
                e.takesPart = true;
                break;
            }
            break;
        }
        return;
    }
    e.takesPart = r.ShadowCasting() != ShadowCastingMode::ShadowsOnly;
    e.layer = r.Owner().Layer();
    e.hasLocal = r.LocalBounds(e.local);
    e.boundsStale = true;
}

void CullTable::Cull(const std::vector<Renderer*>& renderers, const std::vector<std::unique_ptr<StaticBatch>>& batches,
                     const std::vector<View>& views, const std::vector<uint8_t>& batchViews) {
    TakeChanges();
    const std::size_t viewCount = views.size();
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.stale) Refresh(e, *renderers[i], batches);
        if (!e.takesPart) continue;
        // A batch draws it from the box it was combined with, wherever it moved since.
        if (e.batch >= 0) {
            const uint8_t* inView = &batchViews[static_cast<std::size_t>(e.batch) * viewCount];
            for (std::size_t v = 0; v < viewCount; ++v) {
                if (inView[v] != 0 && views[v].frustum.Intersects(e.bounds)) {
                    e.seen = true;
                    break;
                }
            }
            continue;
        }
        for (const View& v : views) {
            if (!InMask(v.mask, e.layer)) continue;
            if (e.boundsStale) {
                e.bounds = e.hasLocal ? TransformBounds(e.local, e.transform->LocalToWorldMatrix())
                                      : renderers[i]->WorldBounds();
                e.boundsStale = !e.hasLocal;
            }
            if (v.frustum.Intersects(e.bounds)) {
                e.seen = true;
                break;
            }
        }
    }
}

}  // namespace engine
