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
// renderer, in the render system's order. Only "observed" entries are tested: those whose object
// has a running component with visibility hooks, or whose IsVisible() was read (for good). For
// those it holds the box and layer the drawn path's culling would test them by (their own world
// box, or their member box when their static batch draws them) and whether they take part at all.
// A headless frame then tests the observed entries against the cameras without reading a single
// renderer, object or transform that did not change, and reads nothing of the rest.
//
// The one rule: an observed entry is refreshed from its renderer whenever anything the drawn
// path's test reads of it may have changed, so both give the same answer every frame. A move of
// its transform comes from a transform feed that watches only observed entries' transforms (only
// the world box is recomputed, from the kept mesh box: the same arithmetic as the renderer's own
// WorldBounds); a layer set arrives through the same feed (the entries of a reported transform
// whose version did not move re-read their layer alone); its materials and casting mode from the
// renderer's setters (Touch); its mesh's box, its filter's mesh and the filter itself from the
// mesh geometry serial; the batches from BatchesChanged. Renderers whose box changes by itself
// (particles, trails, skinned meshes: no LocalBounds) are asked for theirs every frame. An entry
// that starts being observed is refreshed whole, since nothing of it was followed before.
// Registration stands for "active and enabled": the render phase runs outside any activation,
// where the two agree.
//
// An unobserved renderer's visible flag stops following the cameras after the last render that
// reported it (Current tells). The render system brings it up to date before the entry is
// observed again (SeenBy, with the last frame's views), so the next report compares against what
// the drawn path would compare against.
//
// One shortcut skips tests whose answer is known to be "not seen", never the other way round: an
// entry that moves ("mover") is first tested by a sphere around its pivot that holds its world
// box in any rotation, and only one that may reach a view has its world box brought up to date.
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
    // dead) until Compact closes them all in one pass, keeping the order. observed: see SetObserved.
    void Add(Renderer& renderer, bool observed);
    void Remove(Renderer& renderer);
    // renderers: the render system's list with its holes already closed, in the same order.
    void Compact(const std::vector<Renderer*>& renderers);
    // Something the renderer's test reads of itself changed (a material, the casting mode).
    void Touch(const Renderer& renderer);
    // A static batch came or went, or renderers were given to one.
    void BatchesChanged() { _batchesChanged = true; }

    // Whether frames nobody sees test the (registered) renderer. A renderer that starts being
    // observed must be Current by then.
    bool Observed(const Renderer& renderer) const;
    void SetObserved(const Renderer& renderer, bool observed);
    // Whether the renderer's visible flag is what the last render would have reported: it was
    // observed, the render drew every camera, or it registered after it.
    bool Current(const Renderer& renderer) const;
    // Whether the views see the renderer as it is now (the same tests as Cull's).
    bool SeenBy(Renderer& renderer, const std::vector<std::unique_ptr<StaticBatch>>& batches,
                const std::vector<View>& views, const std::vector<uint8_t>& batchViews);

    // Marks every observed entry a view sees: the same tests as the drawn path's camera passes.
    // Each batch's part in each view comes in batchViews (batch-major, one flag per view).
    void Cull(const std::vector<Renderer*>& renderers, const std::vector<std::unique_ptr<StaticBatch>>& batches,
              const std::vector<View>& views, const std::vector<uint8_t>& batchViews);
    // The observed entries, ascending (dead ones until Compact).
    const std::vector<uint32_t>& ObservedEntries() const { return _observed; }

    // Seen by the last Cull (cleared by TakeSeen) and reported visible, by index.
    bool TakeSeen(std::size_t index) {
        const bool seen = _seen[index] != 0;
        _seen[index] = 0;
        return seen;
    }
    bool Visible(std::size_t index) const { return _visible[index] != 0; }
    void SetVisible(std::size_t index, bool visible) { _visible[index] = visible ? 1 : 0; }
    // A render reported visibility: every observed entry's flags (drawn: every entry's) are its
    // answer now.
    void Reported(bool drawn) {
        ++_reports;
        if (drawn) _drawnAt = _reports;
    }

private:
    // Read every frame.
    struct Entry {
        Bounds bounds;  // what the views test
        int32_t layer = 0;
        int32_t batch = -1;  // index of the static batch that draws it, or -1
        bool alive = true;
        bool observed = false;  // tested in frames nobody sees; kept on a dead entry until Compact
        bool takesPart = false;
        bool stale = true;        // refresh everything from the renderer
        bool boundsStale = true;  // recompute the own world box
        bool hasLocal = false;
        bool mover = false;  // moved since its box was first made: tested by its sphere first
    };
    // Read when the entry changes.
    struct Cold {
        Bounds local;  // its mesh's box, when the world box is that under the transform
        const Transform* transform = nullptr;
        uint64_t version = 0;        // the transform's version the world box was computed at
        uint64_t currentAt = 0;      // the report its renderer's visible flag was last right at
        uint32_t next = UINT32_MAX;  // the next observed entry on the same transform
        float centerReach = 0;       // |local.center|: how far the box centre sits from the pivot
        float extentReach = 0;       // |local.extents|
    };

    void Join(std::size_t index);
    void Leave(std::size_t index);
    // Whether an alive observed entry other than skip sits on the transform's list.
    bool Watched(const Transform& transform, std::size_t skip) const;
    void Refresh(std::size_t index, Renderer& r, const std::vector<std::unique_ptr<StaticBatch>>& batches);
    void TakeChanges(const std::vector<Renderer*>& renderers);
    void AllStale(bool batchedToo);
    bool Test(std::size_t index, Renderer& r, const std::vector<std::unique_ptr<StaticBatch>>& batches,
              const std::vector<View>& views, const std::vector<uint8_t>& batchViews);
    // True only when the mover's world box cannot reach any view that takes its layer.
    bool SurelyOutside(std::size_t index, const std::vector<View>& views) const;

    std::vector<Entry> _entries;
    std::vector<Cold> _cold;
    std::vector<uint8_t> _seen;
    std::vector<uint8_t> _visible;
    std::vector<uint32_t> _observed;  // entry indices, ascending
    std::unique_ptr<TransformFeed> _feed;
    std::vector<Transform*> _changed;
    std::size_t _dead = 0;
    uint64_t _geometrySerial = 0;
    uint64_t _layerSets = 0;
    uint64_t _reports = 0;  // renders that reported visibility
    uint64_t _drawnAt = 0;  // the last of them that drew (and so reported every renderer)
    bool _batchesChanged = true;
};

}  // namespace engine
