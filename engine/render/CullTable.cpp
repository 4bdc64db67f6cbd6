#include "engine/render/CullTable.h"

#include <algorithm>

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

uint32_t LayerBit(int32_t layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The shortcuts' answers stand only with room to spare: the exact test's own rounding is a few
// parts in ten million of the sizes involved.
constexpr float Slack = 1e-4f;

}  // namespace

CullTable::CullTable() = default;
CullTable::~CullTable() = default;

void CullTable::Add(Renderer& renderer) {
    const auto index = static_cast<uint32_t>(_entries.size());
    renderer._cullIndex = index;
    _entries.emplace_back();
    Cold& c = _cold.emplace_back();
    _seen.push_back(0);
    _visible.push_back(renderer._visible ? 1 : 0);
    if (index % Chunk == 0) {
        _chunkDirty.push_back(1);
        _chunkBox.emplace_back();
        _chunkEmpty.push_back(1);
        _chunkLayers.push_back(0);
    }
    MarkDirty(index);
    Transform& t = renderer.GetTransform();
    c.transform = &t;
    c.version = t.Version();
    if (_feed == nullptr) _feed = std::make_unique<TransformFeed>(renderer.Owner().GetWorld());
    // The first live entry the tag names leads the transform's list; dead ones are skipped.
    const uint32_t head = _feed->Tag(t);
    bool watched = false;
    for (uint32_t i = head; i < index && _cold[i].transform == &t; i = _cold[i].next)
        if (_entries[i].alive) watched = true;
    c.next = watched ? head : TransformFeed::NoTag;
    if (!watched) _feed->Watch(t);
    _feed->SetTag(t, index);
}

void CullTable::Remove(Renderer& renderer) {
    const std::size_t index = renderer._cullIndex;
    Entry& e = _entries[index];
    e.alive = false;
    e.takesPart = false;
    e.stale = false;
    _seen[index] = 0;
    _visible[index] = 0;  // it leaves without a hook, as it always did
    ++_dead;
    MarkDirty(index);
    Transform& t = renderer.GetTransform();
    for (uint32_t i = _feed->Tag(t); i < _entries.size() && _cold[i].transform == &t; i = _cold[i].next)
        if (_entries[i].alive) return;
    _feed->Unwatch(t);
}

void CullTable::Compact(const std::vector<Renderer*>& renderers) {
    if (_dead == 0) return;
    std::size_t to = 0;
    for (std::size_t from = 0; from < _entries.size(); ++from) {
        if (!_entries[from].alive) continue;
        _entries[to] = _entries[from];
        _cold[to] = _cold[from];
        _seen[to] = _seen[from];
        _visible[to] = _visible[from];
        ++to;
    }
    _entries.resize(to);
    _cold.resize(to);
    _seen.resize(to);
    _visible.resize(to);
    _dead = 0;
    // The lists per transform, each led by its last entry as Add would have left it.
    for (std::size_t i = 0; i < to; ++i) {
        renderers[i]->_cullIndex = static_cast<uint32_t>(i);
        _feed->SetTag(const_cast<Transform&>(*_cold[i].transform), TransformFeed::NoTag);
    }
    for (std::size_t i = 0; i < to; ++i) {
        Transform& t = const_cast<Transform&>(*_cold[i].transform);
        _cold[i].next = _feed->Tag(t);
        _feed->SetTag(t, static_cast<uint32_t>(i));
    }
    _movers.clear();
    for (std::size_t i = 0; i < to; ++i)
        if (_entries[i].mover) _movers.push_back(static_cast<uint32_t>(i));
    const std::size_t chunks = (to + Chunk - 1) / Chunk;
    _chunkDirty.assign(chunks, 1);
    _chunkBox.resize(chunks);
    _chunkEmpty.resize(chunks);
    _chunkLayers.resize(chunks);
}

void CullTable::Touch(const Renderer& renderer) {
    if (renderer._cullIndex >= _entries.size() || !_entries[renderer._cullIndex].alive) return;
    _entries[renderer._cullIndex].stale = true;
    MarkDirty(renderer._cullIndex);
}

void CullTable::MakeMover(std::size_t index) {
    if (_entries[index].mover) return;
    _entries[index].mover = true;
    _movers.insert(std::upper_bound(_movers.begin(), _movers.end(), static_cast<uint32_t>(index)),
                   static_cast<uint32_t>(index));
    MarkDirty(index);
}

void CullTable::AllStale(bool batchedToo) {
    for (Entry& e : _entries)
        if (e.alive && (batchedToo || e.batch < 0)) e.stale = true;
    std::fill(_chunkDirty.begin(), _chunkDirty.end(), 1);
}

void CullTable::TakeChanges(const std::vector<Renderer*>& renderers) {
    const uint64_t layerSets = TransformFeed::LayerSets();
    const bool layersSet = layerSets != _layerSets;
    _layerSets = layerSets;
    if (_feed != nullptr) {
        _feed->Take(_changed);
        for (const Transform* t : _changed) {
            for (uint32_t i = _feed->Tag(*t); i < _entries.size() && _cold[i].transform == t; i = _cold[i].next) {
                Entry& e = _entries[i];
                if (!e.alive || e.stale || e.batch >= 0) continue;
                // A layer set reports the transform too; which of the two it was is not told.
                if (layersSet) {
                    e.layer = renderers[i]->Owner().Layer();
                    MarkDirty(i);
                }
                // Moved before its box was first made: not yet a mover.
                if (t->Version() != _cold[i].version) {
                    if (!e.boundsStale) MakeMover(i);
                    e.boundsStale = true;
                }
            }
        }
    }
    if (_batchesChanged) {
        AllStale(true);
        _batchesChanged = false;
    }
    const uint64_t serial = Mesh::GeometrySerial();
    if (serial != _geometrySerial) {
        _geometrySerial = serial;
        AllStale(false);
    }
}

void CullTable::Refresh(std::size_t index, Renderer& r, const std::vector<std::unique_ptr<StaticBatch>>& batches) {
    Entry& e = _entries[index];
    Cold& c = _cold[index];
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
    e.hasLocal = r.LocalBounds(c.local);
    c.centerReach = Length(c.local.center);
    c.extentReach = Length(c.local.extents);
    e.boundsStale = true;
    // Asked for its box every frame: it is never part of a run's box.
    if (!e.hasLocal && e.takesPart) MakeMover(index);
}

// An own box is the linear part L of the world matrix applied to the local box, moved to the
// pivot P: its centre lies within |L|·|c| of P and each of its half sizes is at most |L|·|e|,
// where |L| is bounded by the parent's matrix (Frobenius) times the largest local scale. A plane
// that such a box cannot reach is one the exact box cannot reach either.
bool CullTable::SurelyOutside(std::size_t index, const std::vector<View>& views) const {
    const Entry& e = _entries[index];
    const Cold& c = _cold[index];
    const Transform& t = *c.transform;
    const Vector3 s = t.LocalScale();
    float reach = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    Vector3 p = t.LocalPosition();
    if (const Transform* parent = t.Parent()) {
        const Matrix4x4& m = parent->LocalToWorldMatrix();
        float f = 0;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) f += m(row, col) * m(row, col);
        reach *= std::sqrt(f);
        p = m.MultiplyPoint3x4(p);
    }
    const float centerReach = reach * c.centerReach, extentReach = reach * c.extentReach * 1.7321f;
    for (const View& v : views) {
        if (!InMask(v.mask, e.layer)) continue;
        bool outside = false;
        for (const Vector4& plane : v.frustum.planes) {
            const float nx = std::fabs(plane.x), ny = std::fabs(plane.y), nz = std::fabs(plane.z);
            const float d = plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
            const float r = std::sqrt(nx * nx + ny * ny + nz * nz) * (centerReach + extentReach);
            const float size = nx * std::fabs(p.x) + ny * std::fabs(p.y) + nz * std::fabs(p.z) + std::fabs(plane.w) + r;
            if (d + r * (1 + Slack) + Slack * (size + 1) < 0) {
                outside = true;
                break;
            }
        }
        if (!outside) return false;
    }
    return true;
}

void CullTable::Test(std::size_t index, Renderer& r, const std::vector<std::unique_ptr<StaticBatch>>& batches,
                     const std::vector<View>& views, const std::vector<uint8_t>& batchViews) {
    Entry& e = _entries[index];
    if (e.stale) Refresh(index, r, batches);
    if (!e.takesPart) return;
    // A batch draws it from the box it was combined with, wherever it moved since.
    if (e.batch >= 0) {
        const std::size_t viewCount = views.size();
        const uint8_t* inView = &batchViews[static_cast<std::size_t>(e.batch) * viewCount];
        for (std::size_t v = 0; v < viewCount; ++v) {
            if (inView[v] != 0 && views[v].frustum.Intersects(e.bounds)) {
                _seen[index] = 1;
                return;
            }
        }
        return;
    }
    bool taken = false;
    for (const View& v : views) taken = taken || InMask(v.mask, e.layer);
    if (!taken) return;
    if (e.boundsStale) {
        if (e.hasLocal) {
            if (e.mover && SurelyOutside(index, views)) return;
            const Cold& c = _cold[index];
            e.bounds = TransformBounds(c.local, c.transform->LocalToWorldMatrix());
            _cold[index].version = c.transform->Version();
            e.boundsStale = false;
        } else {
            e.bounds = r.WorldBounds();
        }
    }
    for (const View& v : views) {
        if (InMask(v.mask, e.layer) && v.frustum.Intersects(e.bounds)) {
            _seen[index] = 1;
            return;
        }
    }
}

bool CullTable::ChunkSkippable(std::size_t chunk, const std::vector<View>& views) const {
    if (_chunkEmpty[chunk] != 0) return true;
    for (const View& v : views)
        if ((_chunkLayers[chunk] & static_cast<uint32_t>(v.mask)) != 0 && v.frustum.Intersects(_chunkBox[chunk]))
            return false;
    return true;
}

// Every never-moved entry of the run has its box by now (Cull brought them up to date).
void CullTable::RebuildChunk(std::size_t chunk) {
    const std::size_t first = chunk * Chunk, last = std::min(_entries.size(), first + Chunk);
    Vector3 lo(0, 0, 0), hi(0, 0, 0);
    uint32_t layers = 0;
    bool any = false;
    for (std::size_t i = first; i < last; ++i) {
        const Entry& e = _entries[i];
        if (!e.alive || !e.takesPart || e.mover) continue;
        const Vector3 a = e.bounds.Min(), b = e.bounds.Max();
        lo = any ? Vector3(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)) : a;
        hi = any ? Vector3(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)) : b;
        layers |= LayerBit(e.layer);
        any = true;
    }
    _chunkEmpty[chunk] = any ? 0 : 1;
    _chunkLayers[chunk] = layers;
    if (any) {
        Bounds box;
        box.center = Vector3((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
        const float size = std::max(
            {std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x), std::fabs(hi.y), std::fabs(hi.z)});
        const float widen = Slack * (size + 1);
        box.extents = Vector3((hi.x - lo.x) * 0.5f + widen, (hi.y - lo.y) * 0.5f + widen, (hi.z - lo.z) * 0.5f + widen);
        _chunkBox[chunk] = box;
    }
    _chunkDirty[chunk] = 0;
}

void CullTable::Cull(const std::vector<Renderer*>& renderers, const std::vector<std::unique_ptr<StaticBatch>>& batches,
                     const std::vector<View>& views, const std::vector<uint8_t>& batchViews) {
    TakeChanges(renderers);
    // Movers first: a refresh may make one more, which the walk below then leaves alone.
    for (std::size_t k = 0; k < _movers.size(); ++k) {
        const uint32_t i = _movers[k];
        if (_entries[i].alive) Test(i, *renderers[i], batches, views, batchViews);
    }
    for (std::size_t chunk = 0; chunk < _chunkDirty.size(); ++chunk) {
        const bool dirty = _chunkDirty[chunk] != 0;
        if (!dirty && ChunkSkippable(chunk, views)) continue;
        const std::size_t first = chunk * Chunk, last = std::min(_entries.size(), first + Chunk);
        for (std::size_t i = first; i < last; ++i) {
            Entry& e = _entries[i];
            if (!e.alive || e.mover) continue;
            Test(i, *renderers[i], batches, views, batchViews);
            // The run's box needs every member's box, seen by a view's layers or not.
            if (dirty && !e.mover && e.takesPart && e.batch < 0 && e.hasLocal && e.boundsStale) {
                e.bounds = TransformBounds(_cold[i].local, _cold[i].transform->LocalToWorldMatrix());
                _cold[i].version = _cold[i].transform->Version();
                e.boundsStale = false;
            }
        }
        if (dirty) RebuildChunk(chunk);
    }
}

}  // namespace engine
