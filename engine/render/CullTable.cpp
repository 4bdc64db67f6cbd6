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

float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The shortcuts' answers stand only with room to spare: the exact test's own rounding is a few
// parts in ten million of the sizes involved.
constexpr float Slack = 1e-4f;

}  // namespace

CullTable::CullTable() = default;
CullTable::~CullTable() = default;

void CullTable::Add(Renderer& renderer, bool observed) {
    const auto index = static_cast<uint32_t>(_entries.size());
    renderer._cullIndex = index;
    _entries.emplace_back();
    Cold& c = _cold.emplace_back();
    _seen.push_back(0);
    _visible.push_back(renderer._visible ? 1 : 0);
    c.transform = &renderer.GetTransform();
    // Not in the last render: not visible, as the drawn path has it.
    c.currentAt = _reports;
    if (_feed == nullptr) _feed = std::make_unique<TransformFeed>(renderer.Owner().GetWorld());
    if (observed) Join(index);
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
    // A dead entry stays on its transform's list until Compact.
    if (e.observed && !Watched(*_cold[index].transform, index))
        _feed->Unwatch(const_cast<Transform&>(*_cold[index].transform));
}

bool CullTable::Observed(const Renderer& renderer) const { return _entries[renderer._cullIndex].observed; }

bool CullTable::Current(const Renderer& renderer) const {
    const std::size_t i = renderer._cullIndex;
    return _entries[i].observed || _cold[i].currentAt == _reports || _drawnAt == _reports;
}

void CullTable::SetObserved(const Renderer& renderer, bool observed) {
    const std::size_t index = renderer._cullIndex;
    if (index >= _entries.size() || !_entries[index].alive || _entries[index].observed == observed) return;
    if (observed)
        Join(index);
    else
        Leave(index);
}

// The observed entries on one transform form a list through Cold::next, led by the transform's
// feed tag; a tag that names anything else is a leftover and stands for an empty list.
bool CullTable::Watched(const Transform& t, std::size_t skip) const {
    for (uint32_t i = _feed->Tag(t); i < _entries.size() && _cold[i].transform == &t && _entries[i].observed;
         i = _cold[i].next)
        if (i != skip && _entries[i].alive) return true;
    return false;
}

void CullTable::Join(std::size_t index) {
    Entry& e = _entries[index];
    Cold& c = _cold[index];
    Transform& t = const_cast<Transform&>(*c.transform);
    uint32_t head = _feed->Tag(t);
    if (head >= _entries.size() || head == index || _cold[head].transform != &t || !_entries[head].observed)
        head = TransformFeed::NoTag;
    if (!Watched(t, index)) _feed->Watch(t);
    // Nothing of it was followed while unobserved.
    e.observed = true;
    e.stale = true;
    e.mover = false;
    c.next = head;
    _feed->SetTag(t, static_cast<uint32_t>(index));
    _observed.insert(std::upper_bound(_observed.begin(), _observed.end(), static_cast<uint32_t>(index)),
                     static_cast<uint32_t>(index));
}

void CullTable::Leave(std::size_t index) {
    Entry& e = _entries[index];
    Cold& c = _cold[index];
    Transform& t = const_cast<Transform&>(*c.transform);
    // Its flag is the last render's answer until the next one.
    c.currentAt = _reports;
    _seen[index] = 0;
    const uint32_t head = _feed->Tag(t);
    if (head == index) {
        _feed->SetTag(t, c.next);
    } else {
        for (uint32_t i = head; i < _entries.size() && _cold[i].transform == &t && _entries[i].observed;
             i = _cold[i].next) {
            if (_cold[i].next == index) {
                _cold[i].next = c.next;
                break;
            }
        }
    }
    c.next = TransformFeed::NoTag;
    e.observed = false;
    if (!Watched(t, index)) _feed->Unwatch(t);
    _observed.erase(std::lower_bound(_observed.begin(), _observed.end(), static_cast<uint32_t>(index)));
}

void CullTable::Compact(const std::vector<Renderer*>& renderers) {
    if (_dead == 0) return;
    // Entries before the first hole keep their places (and their renderers their indices).
    std::size_t to = 0;
    while (to < _entries.size() && _entries[to].alive) ++to;
    const std::size_t first = to;
    for (std::size_t from = first; from < _entries.size(); ++from) {
        if (!_entries[from].alive) continue;
        _entries[to] = _entries[from];
        _cold[to] = _cold[from];
        _seen[to] = _seen[from];
        _visible[to] = _visible[from];
        renderers[to]->_cullIndex = static_cast<uint32_t>(to);
        ++to;
    }
    _entries.resize(to);
    _cold.resize(to);
    _seen.resize(to);
    _visible.resize(to);
    _dead = 0;
    // The lists per transform made again from the observed entries. Only their transforms can
    // hold a tag that leads anywhere: Join checks the one it finds, and every walk stops at an
    // entry that is not observed or not on the transform.
    _observed.clear();
    for (std::size_t i = 0; i < to; ++i) {
        if (!_entries[i].observed) continue;
        _feed->SetTag(const_cast<Transform&>(*_cold[i].transform), TransformFeed::NoTag);
        _observed.push_back(static_cast<uint32_t>(i));
    }
    for (const uint32_t i : _observed) {
        Transform& t = const_cast<Transform&>(*_cold[i].transform);
        _cold[i].next = _feed->Tag(t);
        _feed->SetTag(t, i);
    }
}

void CullTable::Touch(const Renderer& renderer) {
    if (renderer._cullIndex >= _entries.size() || !_entries[renderer._cullIndex].alive) return;
    _entries[renderer._cullIndex].stale = true;
}

void CullTable::AllStale(bool batchedToo) {
    for (const uint32_t i : _observed) {
        Entry& e = _entries[i];
        if (e.alive && (batchedToo || e.batch < 0)) e.stale = true;
    }
}

void CullTable::TakeChanges(const std::vector<Renderer*>& renderers) {
    const uint64_t layerSets = TransformFeed::LayerSets();
    const bool layersSet = layerSets != _layerSets;
    _layerSets = layerSets;
    if (_feed != nullptr) {
        _feed->Take(_changed);
        for (const Transform* t : _changed) {
            for (uint32_t i = _feed->Tag(*t); i < _entries.size() && _cold[i].transform == t && _entries[i].observed;
                 i = _cold[i].next) {
                Entry& e = _entries[i];
                if (!e.alive || e.stale || e.batch >= 0) continue;
                // A layer set reports the transform too; which of the two it was is not told.
                if (layersSet) e.layer = renderers[i]->Owner().Layer();
                // Moved before its box was first made: not yet a mover.
                if (t->Version() != _cold[i].version) {
                    if (!e.boundsStale) e.mover = true;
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
    // Asked for its box every frame: no box is kept.
    if (!e.hasLocal && e.takesPart) e.mover = true;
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

bool CullTable::Test(std::size_t index, Renderer& r, const std::vector<std::unique_ptr<StaticBatch>>& batches,
                     const std::vector<View>& views, const std::vector<uint8_t>& batchViews) {
    Entry& e = _entries[index];
    if (e.stale) Refresh(index, r, batches);
    if (!e.takesPart) return false;
    // A batch draws it from the box it was combined with, wherever it moved since.
    if (e.batch >= 0) {
        const std::size_t viewCount = views.size();
        const uint8_t* inView = &batchViews[static_cast<std::size_t>(e.batch) * viewCount];
        for (std::size_t v = 0; v < viewCount; ++v) {
            if (inView[v] != 0 && views[v].frustum.Intersects(e.bounds)) return true;
        }
        return false;
    }
    bool taken = false;
    for (const View& v : views) taken = taken || InMask(v.mask, e.layer);
    if (!taken) return false;
    if (e.boundsStale) {
        if (e.hasLocal) {
            if (e.mover && SurelyOutside(index, views)) return false;
            const Cold& c = _cold[index];
            e.bounds = TransformBounds(c.local, c.transform->LocalToWorldMatrix());
            _cold[index].version = c.transform->Version();
            e.boundsStale = false;
        } else {
            e.bounds = r.WorldBounds();
        }
    }
    for (const View& v : views)
        if (InMask(v.mask, e.layer) && v.frustum.Intersects(e.bounds)) return true;
    return false;
}

bool CullTable::SeenBy(Renderer& renderer, const std::vector<std::unique_ptr<StaticBatch>>& batches,
                       const std::vector<View>& views, const std::vector<uint8_t>& batchViews) {
    const std::size_t index = renderer._cullIndex;
    // Unobserved, nothing of the entry was followed: read it all again.
    if (!_entries[index].observed) _entries[index].stale = true;
    return Test(index, renderer, batches, views, batchViews);
}

void CullTable::Cull(const std::vector<Renderer*>& renderers, const std::vector<std::unique_ptr<StaticBatch>>& batches,
                     const std::vector<View>& views, const std::vector<uint8_t>& batchViews) {
    TakeChanges(renderers);
    for (const uint32_t i : _observed)
        if (_entries[i].alive && Test(i, *renderers[i], batches, views, batchViews)) _seen[i] = 1;
}

}  // namespace engine
