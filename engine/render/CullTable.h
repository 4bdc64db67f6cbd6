#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"

namespace engine {

class Renderer;
class StaticBatch;
class Transform;
class TransformFeed;

namespace render_detail {

// The six planes of a view-projection matrix (OpenGL clip space), pointing inwards.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m) {
        const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
        auto add = [](const Vector4& a, const Vector4& b, float s) {
            return Vector4(a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w);
        };
        planes[0] = add(r3, r0, 1), planes[1] = add(r3, r0, -1);
        planes[2] = add(r3, r1, 1), planes[3] = add(r3, r1, -1);
        planes[4] = add(r3, r2, 1), planes[5] = add(r3, r2, -1);
    }
    bool Intersects(const Bounds& b) const {
        for (const Vector4& p : planes) {
            const float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            const float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
            if (d + r < 0) return false;
        }
        return true;
    }
};

}  // namespace render_detail

// What the cameras of a frame nobody sees test, kept between frames: one entry per registered
// renderer, in the render system's order, holding the box and layer the drawn path's culling
// would test it by (its own world box, or its member box when its static batch draws it) and
// whether it takes part at all. A headless frame then tests the entries against the cameras
// without reading a single renderer, object or transform that did not change.
//
// The one rule: an entry is refreshed from its renderer whenever anything the drawn path's test
// reads of it may have changed, so both give the same answer every frame. A move of its
// transform comes from a transform feed (only the world box is recomputed, from the kept mesh
// box: the same arithmetic as the renderer's own WorldBounds); a layer set arrives through the
// same feed (the entries of a reported transform whose version did not move re-read their layer
// alone); its materials and casting mode from the renderer's setters (Touch); its mesh's box, its
// filter's mesh and the filter itself from the mesh geometry serial; the batches from
// BatchesChanged. Renderers whose box changes by itself (particles, trails, skinned meshes: no
// LocalBounds) are asked for theirs every frame. Registration stands for "active and enabled":
// the render phase runs outside any activation, where the two agree.
//
// Two shortcuts skip tests whose answer is known to be "not seen", never the other way round:
// entries that never moved are grouped in runs of Chunk consecutive entries, and a run whose
// joint box is outside every view (or whose layers no view takes) is not looked into; an entry
// that moves ("mover") is first tested by a sphere around its pivot that holds its world box in
// any rotation, and only one that may reach a view has its world box brought up to date.
class CullTable {
public:
    struct View {
        render_detail::Frustum frustum;
        int32_t mask;
    };

    CullTable();
    ~CullTable();
    CullTable(const CullTable&) = delete;
    CullTable& operator=(const CullTable&) = delete;

    // The render system's list grows at its end; a removed renderer leaves a hole (its entry is
    // dead) until Compact closes them all in one pass, keeping the order.
    void Add(Renderer& renderer);
    void Remove(Renderer& renderer);
    // renderers: the render system's list with its holes already closed, in the same order.
    void Compact(const std::vector<Renderer*>& renderers);
    // Something the renderer's test reads of itself changed (a material, the casting mode).
    void Touch(const Renderer& renderer);
    // A static batch came or went, or renderers were given to one.
    void BatchesChanged() { _batchesChanged = true; }

    // Marks every entry a view sees: the same tests as the drawn path's camera passes. Each
    // batch's part in each view comes in batchViews (batch-major, one flag per view).
    void Cull(const std::vector<Renderer*>& renderers, const std::vector<std::unique_ptr<StaticBatch>>& batches,
              const std::vector<View>& views, const std::vector<uint8_t>& batchViews);

    // Seen by the last Cull (cleared by TakeSeen) and reported visible, by index.
    bool TakeSeen(std::size_t index) {
        const bool seen = _seen[index] != 0;
        _seen[index] = 0;
        return seen;
    }
    bool Visible(std::size_t index) const { return _visible[index] != 0; }
    void SetVisible(std::size_t index, bool visible) { _visible[index] = visible ? 1 : 0; }

    // Entries per run of the never-moved ones.
    static constexpr std::size_t Chunk = 32;

private:
    // Read every frame.
    struct Entry {
        Bounds bounds;  // what the views test
        int32_t layer = 0;
        int32_t batch = -1;  // index of the static batch that draws it, or -1
        bool alive = true;
        bool takesPart = false;
        bool stale = true;        // refresh everything from the renderer
        bool boundsStale = true;  // recompute the own world box
        bool hasLocal = false;
        bool mover = false;  // tested on its own, never part of its run's box
    };
    // Read when the entry changes.
    struct Cold {
        Bounds local;  // its mesh's box, when the world box is that under the transform
        const Transform* transform = nullptr;
        uint64_t version = 0;        // the transform's version the world box was computed at
        uint32_t next = UINT32_MAX;  // the next entry on the same transform
        float centerReach = 0;       // |local.center|: how far the box centre sits from the pivot
        float extentReach = 0;       // |local.extents|
    };

    void Refresh(std::size_t index, Renderer& r, const std::vector<std::unique_ptr<StaticBatch>>& batches);
    void TakeChanges(const std::vector<Renderer*>& renderers);
    void MakeMover(std::size_t index);
    void MarkDirty(std::size_t index) { _chunkDirty[index / Chunk] = 1; }
    void AllStale(bool batchedToo);
    void Test(std::size_t index, Renderer& r, const std::vector<std::unique_ptr<StaticBatch>>& batches,
              const std::vector<View>& views, const std::vector<uint8_t>& batchViews);
    // True only when the mover's world box cannot reach any view that takes its layer.
    bool SurelyOutside(std::size_t index, const std::vector<View>& views) const;
    bool ChunkSkippable(std::size_t chunk, const std::vector<View>& views) const;
    void RebuildChunk(std::size_t chunk);

    std::vector<Entry> _entries;
    std::vector<Cold> _cold;
    std::vector<uint8_t> _seen;
    std::vector<uint8_t> _visible;
    std::vector<uint32_t> _movers;  // entry indices, ascending
    // Per run of Chunk entries: whether its box must be made again, the box of its never-moved
    // entries that take part (widened a little against rounding), and their layers as bits.
    std::vector<uint8_t> _chunkDirty;
    std::vector<Bounds> _chunkBox;
    std::vector<uint8_t> _chunkEmpty;
    std::vector<uint32_t> _chunkLayers;
    std::unique_ptr<TransformFeed> _feed;
    std::vector<Transform*> _changed;
    std::size_t _dead = 0;
    uint64_t _geometrySerial = 0;
    uint64_t _layerSets = 0;
    bool _batchesChanged = true;
};

}  // namespace engine
