/*
 * Turns a world's canvases into sorted lists of graphics, then uses those lists both to find what
 * lies under the pointer and to draw. UpdateCanvases lays out the root canvases and walks their
 * trees into groups of entries; RaycastAll reads these backwards, and BuildGeometry reads them
 * forwards to make batches. PrepareGeometry does this once per rendered frame and uploads one
 * mesh, unless the collected stamps show that nothing changed. Batches whose own material belongs
 * to the world's render queues are drawn in a camera's pass, the others by DrawBatches. The lists
 * hold raw pointers, so readers check that objects are alive first.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>

#include "engine/base/StableSort.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/assets/ShaderProperties.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/RectTransformUtility.h"
#include "engine/ui/widgets/Graphic.h"
#include "engine/ui/widgets/Mask.h"

namespace engine {

namespace {

// Vertices reach the mesh already in world space or screen pixels, and the draw calls here pass an
// identity object matrix, so the view-projection does the real work.
const char* const UIVertexSource = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 u_ObjectToWorld;
uniform mat4 u_MatrixVP;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(a_Position, 1.0));
}
)";

// Texture times vertex colour: with the default white texture a graphic shows its plain colour,
// and a white glyph atlas takes the text's colour.
const char* const UIFragmentSource = R"(
uniform sampler2D _MainTex;
in vec2 v_UV;
in vec4 v_Color;
layout(location = 0) out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV) * v_Color; }
)";

// The UI's default shaders, one per stencil use (the stencil state belongs to the pass).
std::shared_ptr<Shader> MakeShader(UIStencil stencil) {
    Shader::Pass pass;
    pass.name = "Main";
    pass.vertex = UIVertexSource;
    pass.fragment = UIFragmentSource;
    Shader::PassState& s = pass.state;
    // With no depth test or depth write, the order of the batches alone decides what covers what.
    // Culling is off so that mirrored or turned elements still show.
    s.blend = BlendMode::Alpha;
    s.zWrite = false;
    s.zTest = CompareFunction::Always;
    s.cull = CullMode::Off;
    const char* name = "UI/Default";
    if (stencil != UIStencil::None) {
        s.stencil.enabled = true;
        // The reference comes from a property instead of being fixed in the pass, so one shader
        // serves every nesting depth and DrawBatches sets the number per batch.
        s.stencil.referenceProperty = "_Stencil";
        switch (stencil) {
            case UIStencil::Test:
                name = "UI/Default Masked";
                s.stencil.compare = CompareFunction::Equal;
                s.stencil.pass = StencilOp::Keep;
                break;
            case UIStencil::Push:
                // Where the parent masks let through (value = reference - 1), count one more.
                name = "UI/Mask Push";
                s.stencil.compare = CompareFunction::Equal;
                s.stencil.pass = StencilOp::IncrementSaturate;
                s.stencil.readMask = 255;
                break;
            case UIStencil::Pop:
                name = "UI/Mask Pop";
                s.stencil.compare = CompareFunction::Equal;
                // Undoes the push: a first mask raises 0 to 1 inside its shape, and its pop finds
                // 1 there and lowers it to 0, leaving the buffer ready for the next sibling mask.
                s.stencil.pass = StencilOp::DecrementSaturate;
                break;
            case UIStencil::None: break;
        }
    }
    std::vector<Shader::PropertyDefault> defaults;
    // A batch without a texture falls back to white, so untextured graphics need no shader of
    // their own.
    defaults.push_back({"_MainTex", ShaderProperties::Kind::Texture, Vector4(), "white"});
    defaults.push_back({"_Stencil", ShaderProperties::Kind::Float, Vector4(), ""});
    return std::make_shared<Shader>(name, std::vector<Shader::Pass>{std::move(pass)}, RenderQueue::Overlay,
                                    std::move(defaults));
}

// Extents that only share an edge do not overlap: 0..10 and 10..20 fail the last test because 10 <
// 10 is false. Neighbouring cells of a list can therefore share a depth and a batch.
bool OverlapAxis(float a0, float a1, float b0, float b1) {
    // Flat extents (a line or a point) count as touching when they meet.
    if (a1 - a0 <= 1e-6f || b1 - b0 <= 1e-6f) return a0 <= b1 + 1e-4f && b0 <= a1 + 1e-4f;
    return a0 < b1 && b0 < a1;
}

}  // namespace

// Creates the system on first use and sets its world. OnPhase and ConnectRenderer do nothing until
// the world is set.
UISystem& UISystem::Of(World& world) {
    UISystem& ui = world.GetOrAddSystem<UISystem>({FramePhase::PointerEvents});
    ui._world = &world;
    return ui;
}

UISystem::UISystem() = default;
// The render system may already be gone when the world drops its systems; it never draws again.
UISystem::~UISystem() = default;

// Adding a canvas twice keeps one entry. The list does not own its canvases and dereferences them
// to ask whether they are alive, so a canvas must be removed before its memory is freed.
void UISystem::AddCanvas(Canvas& canvas) {
    if (std::find(_canvases.begin(), _canvases.end(), &canvas) == _canvases.end()) _canvases.push_back(&canvas);
    ConnectRenderer();
}

void UISystem::RemoveCanvas(Canvas& canvas) { std::erase(_canvases, &canvas); }

// Applies the same filter as UpdateCanvases but to the present state, in the order the canvases
// were added, not in drawing order.
std::vector<Canvas*> UISystem::RootCanvases() const {
    std::vector<Canvas*> roots;
    for (Canvas* c : _canvases)
        if (c->IsAlive() && c->IsActiveAndEnabled() && c->IsRootCanvas()) roots.push_back(c);
    return roots;
}

// The render system may join the world after the first canvas, so this is tried again on each
// added canvas and each pointer phase until it succeeds. The flag keeps the overlay from being
// added twice.
void UISystem::ConnectRenderer() {
    if (_rendererConnected || _world == nullptr) return;
    if (RenderSystem* renderer = _world->FindSystem<RenderSystem>()) {
        renderer->AddOverlay(*this, 0);
        _rendererConnected = true;
    }
}

void UISystem::OnPhase(FramePhase phase) {
    if (phase != FramePhase::PointerEvents || _world == nullptr) return;
    ConnectRenderer();
    // Runs before the events so that the lists RaycastAll walks match the current layout when the
    // pointer is processed.
    UpdateCanvases();
    _events.Process(InputSystem::Of(*_world), _world->GetTime().unscaledTime);
}

void UISystem::UpdateCanvases() {
    if (_updating) return;  // layout code asked again while laying out
    _updating = true;
    _roots.clear();
    for (Canvas* c : _canvases)
        if (c->IsAlive() && c->IsActiveAndEnabled() && c->IsRootCanvas()) _roots.push_back(c);
    for (Canvas* c : _roots) {
        // A canvas whose layout throws is logged and the loop goes on, so one broken screen does
        // not stop the others. It is still visited below with whatever rectangles it has.
        try {
            c->UpdatePlacement();
            _layout.Rebuild(c->GetRectTransform());
        } catch (const std::exception& e) {
            Log::Exception(e, c);
        }
    }
    // Groups keep their entry lists from frame to frame, so a steady screen allocates nothing.
    _groupCount = 0;
    // Entries refer to mask scopes by index, so the scopes are emptied together with the groups
    // and both are filled again in the same walk.
    _masks.clear();
    for (Canvas* c : _roots) {
        Group& g = NewGroup();
        g.root = c;
        g.sortingOrder = c->SortingOrder();
        g.camera = c->EventCamera();
        // No event camera means an overlay, whose positions are screen pixels. Distance counts
        // only for screen-space camera canvases; the others keep 0 and sort by order alone.
        g.overlay = g.camera == nullptr;
        g.distance = c->RenderMode() == RenderMode::ScreenSpaceCamera ? c->PlaneDistance() : 0.0f;
        // The walk starts fully opaque, open to raycasts, with no mask scope (-1) and at stencil
        // level 0.
        Visit(c->GetRectTransform(), VisitState{static_cast<int32_t>(_groupCount - 1), 1.0f, true, -1, 0}, *c);
    }
    _drawOrder.resize(_groupCount);
    for (std::size_t i = 0; i < _groupCount; ++i) _drawOrder[i] = static_cast<int32_t>(i);
    // Indices are sorted, not groups, so entries keep their group numbers. Cameras' groups come
    // before overlays, then lower sorting orders, then greater distances. The sort must be stable:
    // on a tie the group made first draws first, so a nested canvas with its parent's order still
    // lands on top of it.
    StableSort(_drawOrder.begin(), _drawOrder.end(), [&](int32_t a, int32_t b) {
        const Group& x = _groups[static_cast<std::size_t>(a)];
        const Group& y = _groups[static_cast<std::size_t>(b)];
        if (x.overlay != y.overlay) return !x.overlay;  // overlays draw over everything
        if (x.sortingOrder != y.sortingOrder) return x.sortingOrder < y.sortingOrder;
        if (x.distance != y.distance) return x.distance > y.distance;
        return false;
    });
    _updating = false;
}

// Reuses a slot from an earlier frame if there is one. A reused slot still holds its old header,
// so the caller must set root, camera, overlay, distance and sorting order.
UISystem::Group& UISystem::NewGroup() {
    if (_groupCount == _groups.size()) _groups.emplace_back();
    Group& g = _groups[_groupCount];
    g.sequence = static_cast<uint32_t>(_groupCount);
    ++_groupCount;
    g.entries.clear();
    return g;
}

// Returns a copy without the entries, so that Visit can still read the parent's header after
// NewGroup has added to the storage.
UISystem::Group UISystem::CopyGroupHeader(int32_t index) const {
    const Group& from = _groups[static_cast<std::size_t>(index)];
    Group g;
    g.root = from.root;
    g.camera = from.camera;
    g.overlay = from.overlay;
    g.distance = from.distance;
    g.sortingOrder = from.sortingOrder;
    return g;
}

// Walks depth first, parent before children, which puts children over their parent. The state is
// passed by value: what one element changes reaches its own subtree and not its siblings. An
// inactive object cuts off everything below it.
void UISystem::Visit(RectTransform& rect, VisitState s, Canvas& root) {
    if (!rect.Owner().ActiveInHierarchy()) return;
    const RectTransform::Parts& p = rect.UIParts();
    if (p.canvas != nullptr && p.canvas != &root && p.canvas->OverrideSorting()) {
        // A nested canvas with its own sorting draws as a group of its own.
        const Group parent = CopyGroupHeader(s.group);
        Group& g = NewGroup();
        g.root = parent.root;
        g.camera = parent.camera;
        g.overlay = parent.overlay;
        g.distance = parent.distance;
        g.sortingOrder = p.canvas->SortingOrder();
        // The whole subtree now goes into the new group, while alpha, raycast blocking and mask
        // state carry on from the parent. A nested canvas that does not override sorting stays in
        // its parent's group.
        s.group = static_cast<int32_t>(_groupCount - 1);
    }
    if (const CanvasGroup* cg = p.group) {
        // Nested groups multiply: 0.5 inside 0.5 gives 0.25, and one group that lets raycasts
        // through opens all below it. A group that ignores its parents starts again from its own
        // values.
        if (cg->IgnoreParentGroups()) {
            s.alpha = cg->Alpha();
            s.blocks = cg->BlocksRaycasts();
        } else {
            s.alpha *= cg->Alpha();
            s.blocks = s.blocks && cg->BlocksRaycasts();
        }
    }
    Graphic* graphic = p.graphic;
    // A mask needs a graphic, because it is the graphic's mesh that writes the stencil. Without
    // one the mask component has no effect here.
    const Mask* mask = graphic != nullptr ? p.mask : nullptr;
    int32_t scope = s.maskScope;
    if (mask != nullptr) {
        // Each scope links to the one around it, forming a chain that InsideMasks can follow
        // outwards.
        _masks.push_back(MaskScope{&rect, s.maskScope});
        scope = static_cast<int32_t>(_masks.size() - 1);
    }
    const auto level = s.stencilLevel;
    if (graphic != nullptr) {
        Entry e{graphic, &rect, s.alpha, scope, UIStencil::None, level, s.blocks, false};
        if (mask != nullptr) {
            // The mask's own graphic becomes the push entry. At level 0 its reference is 1, and a
            // mask nested directly inside gets 2. It carries its own scope, so raycasts on it are
            // also checked against its rectangle.
            e.stencil = UIStencil::Push;
            e.stencilRef = static_cast<uint8_t>(level + 1);
            e.hideColor = !mask->ShowMaskGraphic();
        } else if (level > 0) {
            e.stencil = UIStencil::Test;
        }
        _groups[static_cast<std::size_t>(s.group)].entries.push_back(e);
    }
    // Only the children see the raised level and the new scope; the mask's own entry has already
    // been written with the outer level.
    VisitState inner = s;
    if (mask != nullptr) {
        inner.maskScope = scope;
        inner.stencilLevel = static_cast<uint8_t>(level + 1);
    }
    for (std::size_t i = 0; i < rect.ChildCount(); ++i)
        if (RectTransform* child = RectTransform::Of(rect.GetChild(i))) Visit(*child, inner, root);
    // The pop must follow every child and use the push's reference, or later siblings would be
    // drawn against a raised stencil value. It repeats the mask's graphic, hidden and closed to
    // raycasts.
    if (mask != nullptr)
        _groups[static_cast<std::size_t>(s.group)].entries.push_back(
            Entry{graphic, &rect, s.alpha, scope, UIStencil::Pop, static_cast<uint8_t>(level + 1), false, true});
}

// Follows the chain from the innermost mask outwards and stops at the first rectangle that misses
// the point. Masks are judged by their rectangles here, not by the drawn shape. A scope of -1
// means unmasked and passes.
bool UISystem::InsideMasks(int32_t scope, Vector2 screenPoint, Camera* camera) const {
    for (int32_t m = scope; m >= 0; m = _masks[static_cast<std::size_t>(m)].parent)
        if (!RectTransformUtility::RectangleContainsScreenPoint(*_masks[static_cast<std::size_t>(m)].rect, screenPoint,
                                                                camera))
            return false;
    return true;
}

// Walks groups and entries in reverse drawing order, so the first hit is the topmost. It works on
// the lists from the last UpdateCanvases, hence the fresh checks for destroyed, disabled or
// non-target graphics.
void UISystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& hits) {
    hits.clear();
    for (auto gi = _drawOrder.rbegin(); gi != _drawOrder.rend(); ++gi) {
        const Group& g = _groups[static_cast<std::size_t>(*gi)];
        for (std::size_t k = g.entries.size(); k-- > 0;) {
            const Entry& e = g.entries[k];
            // A pop entry names the same graphic as its push, so letting it through would report a
            // mask twice.
            if (e.stencil == UIStencil::Pop || !e.blocksRaycasts) continue;
            Graphic* graphic = e.graphic;
            if (!Object::Alive(graphic) || !graphic->IsActiveAndEnabled() || !graphic->RaycastTarget()) continue;
            Vector3 world;
            if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(*e.rect, screenPoint, g.camera, world))
                continue;
            // The rectangle is kept in local space around the pivot, so the hit on its plane is
            // taken back there; this handles rotated and scaled elements too.
            const Vector3 local = e.rect->InverseTransformPoint(world);
            if (!e.rect->GetRect().Contains(Vector2(local.x, local.y))) continue;
            if (!InsideMasks(e.maskScope, screenPoint, g.camera)) continue;
            if (!graphic->IsRaycastLocationValid(screenPoint, g.camera)) continue;
            RaycastResult r;
            r.object = &graphic->Owner();
            r.graphic = graphic;
            r.canvas = g.root;
            r.eventCamera = g.camera;
            r.sortingOrder = g.sortingOrder;
            // The entry's place within its group: a higher number was drawn later, but numbers
            // from different groups do not compare.
            r.depth = static_cast<int32_t>(k);
            r.worldPosition = world;
            r.screenPosition = screenPoint;
            hits.push_back(r);
        }
    }
}

void UISystem::BuildGeometry(UIGeometry& out) {
    // Graphics fill their meshes in here; none of them may rebuild the lists being walked.
    const bool wasUpdating = _updating;
    _updating = true;
    BuildGeometryNow(out);
    _updating = wasUpdating;
}

// Each group is handled by itself: its meshes are staged in entry order, given depths, sorted so
// that equal keys meet, and appended to the output. Groups are never mixed, which preserves their
// sorting order.
void UISystem::BuildGeometryNow(UIGeometry& out) {
    out.Clear();
    _stats = Stats{};
    for (int32_t gi : _drawOrder) {
        const Group& g = _groups[static_cast<std::size_t>(gi)];
        if (g.entries.empty() || !Object::Alive(g.root)) continue;
        const float scale = g.root->ScaleFactor();
        // Neighbouring groups with the same camera share a view, which saves DrawBatches from
        // setting it again.
        if (out.views.empty() || out.views.back().camera != g.camera) out.views.push_back(UIView{g.camera});
        const auto view = static_cast<int32_t>(out.views.size() - 1);
        // Overlap is judged in the canvas's plane: what is drawn later over what.
        const bool flat = g.overlay;
        // A world canvas may be turned in any direction, so bounds taken along the world axes
        // would say little about overlap. Overlay positions already lie in the screen plane.
        const Matrix4x4 toCanvas = flat ? Matrix4x4::Identity() : g.root->GetTransform().WorldToLocalMatrix();

        _items.clear();
        _keys.clear();
        _staging.vertices.clear();
        _staging.indices.clear();
        for (const Entry& e : g.entries) {
            Graphic* graphic = e.graphic;
            if (!Object::Alive(graphic) || !graphic->IsActiveAndEnabled()) continue;
            engine::Color color = graphic->GetColor() * graphic->Tint();
            color.a *= e.alpha;
            // Mask work is kept even when invisible: without the push the stencil would never
            // reach the children's reference, and they would all fail their test.
            const bool stencilWork = e.stencil == UIStencil::Push || e.stencil == UIStencil::Pop;
            // A graphic drawn with the world (a stencil-only mask image) works unseen.
            const Material* own = graphic->GetMaterial().get();
            const bool worldWork = own != nullptr && own->RenderQueueValue() <= RenderQueue::GeometryLast;
            if (e.hideColor) color.a = 0;
            if (color.a <= 0.0f && !stencilWork && !worldWork) continue;  // nothing to see
            _mesh.Clear();
            try {
                // A graphic that throws is logged and left out. Nothing of it has been staged yet,
                // so the rest of the group is unaffected.
                graphic->PopulateMesh(_mesh, color, scale);
            } catch (const std::exception& ex) {
                Log::Exception(ex, graphic);
                continue;
            }
            if (_mesh.Empty()) continue;
            // Clears the alpha after the mesh is filled, so the pop stays unseen even if the
            // graphic sets vertex colours of its own.
            if (e.stencil == UIStencil::Pop)
                for (UIVertex& v : _mesh.vertices) v.color.a = 0;
            ++_stats.graphics;

            Item item{};
            item.vertexStart = static_cast<uint32_t>(_staging.vertices.size());
            item.vertexCount = static_cast<uint32_t>(_mesh.vertices.size());
            item.indexStart = static_cast<uint32_t>(_staging.indices.size());
            item.indexCount = static_cast<uint32_t>(_mesh.indices.size());
            item.order = static_cast<uint32_t>(_items.size());
            item.barrier = stencilWork;
            const Matrix4x4& m = e.rect->LocalToWorldMatrix();
            item.min = Vector3::PositiveInfinity();
            item.max = Vector3::NegativeInfinity();
            for (UIVertex& v : _mesh.vertices) {
                // The output needs world positions, while the bounds use the canvas plane, so both
                // are worked out in this pass. Indices stay relative to the item until it is
                // copied out.
                v.position = m.MultiplyPoint3x4(v.position);
                const Vector3 c = flat ? v.position : toCanvas.MultiplyPoint3x4(v.position);
                item.min = Vector3::Min(item.min, c);
                item.max = Vector3::Max(item.max, c);
                _staging.vertices.push_back(v);
            }
            _staging.indices.insert(_staging.indices.end(), _mesh.indices.begin(), _mesh.indices.end());

            // Items can share a draw call only if all four parts match. Keys are numbered in order
            // of first use and restart with each group; the search is linear over the group's
            // distinct keys.
            Key key{graphic->GetMaterial().get(), graphic->MainTexture(), e.stencil, e.stencilRef};
            int32_t k = -1;
            for (std::size_t i = 0; i < _keys.size(); ++i)
                if (_keys[i].material == key.material && _keys[i].texture == key.texture &&
                    _keys[i].stencil == key.stencil && _keys[i].stencilRef == key.stencilRef) {
                    k = static_cast<int32_t>(i);
                    break;
                }
            if (k < 0) {
                _keys.push_back(key);
                k = static_cast<int32_t>(_keys.size() - 1);
            }
            item.key = k;
            _items.push_back(item);
        }

        // Each item draws after everything earlier it overlaps: at the same depth when it shares
        // their batch key, one deeper otherwise. Items of one depth never overlap across keys, so
        // each depth can draw key by key. Mask work (push, pop) keeps its place among everything.
        // Earlier items are found through a coarse grid over the canvas, so a screen of small
        // elements does not compare every pair.
        AssignDepths();
        _sorted.resize(_items.size());
        for (std::size_t i = 0; i < _items.size(); ++i) _sorted[i] = static_cast<uint32_t>(i);
        // Icon A, label B over it, icon C beside A and label D over C get depths 0, 1, 0, 1.
        // Sorted, they run A, C, B, D: two batches instead of four. The unique order as last
        // criterion keeps overlapping items of one key in sequence.
        std::sort(_sorted.begin(), _sorted.end(), [&](uint32_t x, uint32_t y) {
            const Item& a = _items[x];
            const Item& b = _items[y];
            if (a.depth != b.depth) return a.depth < b.depth;
            if (a.key != b.key) return a.key < b.key;
            return a.order < b.order;
        });

        // Key numbers mean something only within one group, so each group opens a new batch.
        // Within a group a batch may run on across depths while the key stays the same.
        int32_t openKey = -1;
        for (uint32_t index : _sorted) {
            const Item& it = _items[index];
            const auto base = static_cast<uint32_t>(out.vertices.size());
            out.vertices.insert(out.vertices.end(), _staging.vertices.begin() + it.vertexStart,
                                _staging.vertices.begin() + it.vertexStart + it.vertexCount);
            const auto indexStart = static_cast<uint32_t>(out.indices.size());
            // Shifts the item's own indices to where its vertices now start: with base 8, local
            // index 2 becomes 10.
            for (uint32_t k = 0; k < it.indexCount; ++k)
                out.indices.push_back(base + _staging.indices[it.indexStart + k]);
            if (openKey != it.key || out.batches.empty()) {
                const Key& key = _keys[static_cast<std::size_t>(it.key)];
                UIBatch b;
                b.material = key.material;
                b.texture = key.texture;
                b.stencil = key.stencil;
                b.stencilRef = key.stencilRef;
                b.view = view;
                b.indexStart = indexStart;
                out.batches.push_back(std::move(b));
                openKey = it.key;
            }
            out.batches.back().indexCount += it.indexCount;
        }
    }
    _stats.batches = static_cast<int32_t>(out.batches.size());
    _stats.vertices = static_cast<int32_t>(out.vertices.size());
    _stats.triangles = static_cast<int32_t>(out.indices.size() / 3);
}

// Gives each item the lowest depth that keeps the drawing order correct. Boxes are sorted into a
// 16 by 16 grid, then each item is compared with the earlier ones in the cells it covers. Barriers
// stay out of the grid because they are ordered against everything.
void UISystem::AssignDepths() {
    constexpr int32_t Cells = 16;
    Vector2 lo = Vector2::PositiveInfinity(), hi = Vector2::NegativeInfinity();
    for (const Item& it : _items)
        if (!it.barrier) {
            lo = Vector2::Min(lo, Vector2(it.min.x, it.min.y));
            hi = Vector2::Max(hi, Vector2(it.max.x, it.max.y));
        }
    // The lower limit avoids dividing by zero when all items lie on one line or point, and also
    // covers a group with nothing but barriers.
    const float cellW = std::max((hi.x - lo.x) / static_cast<float>(Cells), 1e-3f);
    const float cellH = std::max((hi.y - lo.y) / static_cast<float>(Cells), 1e-3f);
    const auto cell = [](float v, float origin, float size) {
        // Converting an infinite or NaN value to an integer is undefined, so such values go to
        // cell 0. The clamp takes in the far edge: over 0..1600 with cells of 100, 250 falls in
        // cell 2 and 1600 gives 16, clamped to 15.
        if (!std::isfinite(v)) return 0;
        return std::clamp(static_cast<int32_t>((v - origin) / size), 0, Cells - 1);
    };
    // The grid is one flat list of item indices, cell after cell, each cell's in item order: a
    // cell's list grows and shrinks as the screen changes, and separate lists per cell kept
    // reallocating. An item looks only at the entries of its cells that come before it.
    const auto cellsOf = [&](const Item& it, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1) {
        x0 = cell(it.min.x, lo.x, cellW), x1 = cell(it.max.x, lo.x, cellW);
        y0 = cell(it.min.y, lo.y, cellH), y1 = cell(it.max.y, lo.y, cellH);
    };
    // Counts are written one slot ahead so that the running sum turns them into start positions:
    // counts 2, 0, 3 become 0, 2, 2, 5. The extra last slot holds the total and ends the last
    // cell.
    _cellStart.assign(static_cast<std::size_t>(Cells * Cells + 1), 0);
    for (const Item& it : _items) {
        if (it.barrier) continue;
        int32_t x0, x1, y0, y1;
        cellsOf(it, x0, x1, y0, y1);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) ++_cellStart[static_cast<std::size_t>(y * Cells + x + 1)];
    }
    for (std::size_t c = 1; c < _cellStart.size(); ++c) _cellStart[c] += _cellStart[c - 1];
    // A second set of positions moves forward while the cells are filled, leaving the starts
    // intact for the lookups below.
    _cellFill.assign(_cellStart.begin(), _cellStart.end() - 1);
    _cellItems.resize(_cellStart.back());
    // Filling in item order keeps every cell's list ascending, which the early break in the search
    // relies on.
    for (std::size_t i = 0; i < _items.size(); ++i) {
        const Item& it = _items[i];
        if (it.barrier) continue;
        int32_t x0, x1, y0, y1;
        cellsOf(it, x0, x1, y0, y1);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                _cellItems[_cellFill[static_cast<std::size_t>(y * Cells + x)]++] = static_cast<uint32_t>(i);
    }
    // Remembers which item last looked at each entry, so two large elements that share many cells
    // are compared once. The start value matches no item index.
    _stamp.assign(_items.size(), UINT32_MAX);

    int32_t deepest = -1;       // over every earlier item
    int32_t afterBarrier = -1;  // the last push or pop: everything later draws after it
    for (std::size_t i = 0; i < _items.size(); ++i) {
        Item& a = _items[i];
        if (a.barrier) {
            // A push or pop goes below everything before it, and everything after goes below that.
            // After items at depths 0 and 1 a push gets 2, and the next item starts at 3 or more.
            a.depth = deepest + 1;
            afterBarrier = a.depth;
            deepest = std::max(deepest, a.depth);
            continue;
        }
        int32_t depth = afterBarrier + 1;
        int32_t x0, x1, y0, y1;
        cellsOf(a, x0, x1, y0, y1);
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                const auto c = static_cast<std::size_t>(y * Cells + x);
                for (uint32_t k = _cellStart[c]; k < _cellStart[c + 1]; ++k) {
                    const uint32_t j = _cellItems[k];
                    if (j >= i) break;  // the rest of the cell comes later
                    if (_stamp[j] == i) continue;
                    _stamp[j] = static_cast<uint32_t>(i);
                    const Item& b = _items[j];
                    if (b.depth + 1 <= depth) continue;  // cannot push this one deeper
                    if (OverlapAxis(a.min.x, a.max.x, b.min.x, b.max.x) &&
                        OverlapAxis(a.min.y, a.max.y, b.min.y, b.max.y))
                        depth = std::max(depth, b.depth + (b.key == a.key ? 0 : 1));
                }
            }
        a.depth = depth;
        deepest = std::max(deepest, depth);
    }
}

// Records, in drawing order, what the geometry depends on, so that two frames can be compared
// without building meshes. Returns false when some graphic cannot give a fingerprint of its mesh;
// the stamps then prove nothing.
bool UISystem::CollectStamps() {
    _stamps.clear();
    bool known = true;
    for (int32_t gi : _drawOrder) {
        const Group& g = _groups[static_cast<std::size_t>(gi)];
        Stamp head;
        head.object = Object::Alive(g.root) ? g.root->InstanceId() : 0;
        // The group's header borrows the fields of an entry's stamp: the camera's address goes in
        // placement and the bits of the scale factor in rect. A change of either forces a rebuild.
        head.placement = reinterpret_cast<uintptr_t>(g.camera);
        float scale = Object::Alive(g.root) ? g.root->ScaleFactor() : 0.0f;
        std::memcpy(&head.rect, &scale, sizeof(scale));
        _stamps.push_back(head);
        for (const Entry& e : g.entries) {
            Stamp s;
            Graphic* graphic = e.graphic;
            if (!Object::Alive(graphic) || !graphic->IsActiveAndEnabled()) {
                // An empty stamp holds the place of a hidden graphic, so switching it on or off
                // shows up as a difference.
                _stamps.push_back(s);
                continue;
            }
            // Instance ids, not addresses: a new graphic may take a destroyed one's memory.
            s.object = graphic->InstanceId();
            s.placement = e.rect->Version();
            s.rect = e.rect->RectVersion();
            if (!graphic->MeshFingerprint(s.mesh)) known = false;
            s.color = graphic->GetColor() * graphic->Tint();
            s.color.a *= e.alpha;
            s.texture = graphic->MainTexture().get();
            s.material = graphic->GetMaterial().get();
            // Packs three values into separate bits: use in the low byte, reference in the next,
            // hidden colour in bit 16. A test against reference 2 gives 1 + 512 = 513.
            s.stencil = static_cast<uint32_t>(e.stencil) | (static_cast<uint32_t>(e.stencilRef) << 8) |
                        (e.hideColor ? 1u << 16 : 0u);
            _stamps.push_back(s);
        }
    }
    return known;
}

void UISystem::PrepareGeometry(RenderSystem& renderer) {
    // Both the camera passes and the overlay call this; the first call in a frame does the work
    // and the rest use its result.
    if (_preparedFrame == renderer.FramesRendered()) return;
    _preparedFrame = renderer.FramesRendered();
    // Updates again although the pointer phase already did, so changes made since then are in the
    // picture.
    UpdateCanvases();
    // A screen that did not change draws last frame's geometry again: no batching, no upload.
    const bool known = CollectStamps();
    // Reuse needs full fingerprints both now and at the last build, as well as equal stamps. One
    // graphic without a fingerprint therefore forces a rebuild each frame it is shown.
    _reused = known && _geometryValid && _stamps == _lastStamps;
    if (!_reused) {
        BuildGeometry(_geometry);
        // Swapping keeps the storage of both lists, and CollectStamps clears the old one before
        // filling it.
        _lastStamps.swap(_stamps);
        _geometryValid = known;
    }
    if (_geometry.batches.empty()) return;

    // The order must follow the values of UIStencil, because DrawBatches uses the stencil use as
    // an index into this list.
    if (_materials.empty())
        for (UIStencil s : {UIStencil::None, UIStencil::Test, UIStencil::Push, UIStencil::Pop})
            _materials.push_back(std::make_shared<Material>(MakeShader(s)));
    if (_drawMesh == nullptr) {
        _drawMesh = std::make_shared<Mesh>();
        _drawMesh->SetName("UI");
    }

    if (!_reused) UploadMesh();
    while (_properties.size() < _geometry.batches.size()) _properties.push_back(std::make_unique<ShaderProperties>());
}

// Splits the batches between the two drawing paths, so each is drawn by one of them. A batch with
// the default material has none set and belongs to the overlay path.
bool UISystem::DrawsWithWorld(const UIBatch& batch) {
    return batch.material != nullptr && batch.material->RenderQueueValue() <= RenderQueue::GeometryLast;
}

void UISystem::DrawOverlay(RenderSystem& renderer, RenderTexture& screen) {
    PrepareGeometry(renderer);
    if (_geometry.batches.empty()) return;
    DrawBatches(renderer, screen);
}

// Draws the batches that belong with the world. Returns true only if overlay batches replaced the
// view, which means the camera's own view is no longer set.
bool UISystem::DrawInCameraPass(RenderSystem& renderer, Camera& camera, RenderTexture& target) {
    PrepareGeometry(renderer);
    static const int32_t mainTex = Shader::PropertyToID("_MainTex");
    bool drew = false;
    auto draw = [&](std::size_t b) {
        const UIBatch& batch = _geometry.batches[b];
        while (_worldProperties.size() <= b) _worldProperties.push_back(std::make_unique<ShaderProperties>());
        // Only the texture: the material's own "_Stencil" is the reference its 3D objects test.
        _worldProperties[b]->SetTexture(mainTex, batch.texture);
        renderer.DrawMesh(*_drawMesh, static_cast<int32_t>(b), *batch.material, Matrix4x4::Identity(), -1,
                          _worldProperties[b].get());
        drew = true;
    };
    // The camera's own canvases first, through the view the camera has just set.
    for (std::size_t b = 0; b < _geometry.batches.size(); ++b) {
        const UIBatch& batch = _geometry.batches[b];
        if (DrawsWithWorld(batch) && _geometry.views[static_cast<std::size_t>(batch.view)].camera == &camera) draw(b);
    }
    bool changedView = false;
    // Overlay canvases have no camera of their own, so their world batches are drawn only by
    // cameras without a target texture.
    if (camera.TargetTexture() == nullptr)
        for (std::size_t b = 0; b < _geometry.batches.size(); ++b) {
            const UIBatch& batch = _geometry.batches[b];
            if (!DrawsWithWorld(batch) || _geometry.views[static_cast<std::size_t>(batch.view)].camera != nullptr)
                continue;
            if (!changedView) {
                // Set on the first such batch only, so a pass without any keeps the camera's view.
                // The projection maps one unit to one pixel, with a deep range so that elements
                // moved or turned in z are not cut off.
                ViewConstants view;
                view.view = Matrix4x4::Identity();
                view.projection = Matrix4x4::Ortho(0, static_cast<float>(target.Width()), 0,
                                                   static_cast<float>(target.Height()), -100000.0f, 100000.0f);
                view.screenParams =
                    Vector4(static_cast<float>(target.Width()), static_cast<float>(target.Height()), 0, 0);
                view.viewProjection = view.projection * view.view;
                view.previousViewProjection = view.viewProjection;
                renderer.SetView(view);
                changedView = true;
            }
            draw(b);
        }
    return drew && changedView;
}

void UISystem::UploadMesh() {
    // One mesh for the frame, a sub-mesh per batch. A screen-space camera canvas rides with its
    // camera, so this runs most frames: the channel lists are kept here and copied into the
    // mesh's own storage, and neither side allocates once they have grown to the screen's size.
    _uploadPositions.clear();
    _uploadColors.clear();
    _uploadUVs.clear();
    for (const UIVertex& v : _geometry.vertices) {
        _uploadPositions.push_back(v.position);
        _uploadColors.push_back(v.color);
        _uploadUVs.push_back(v.uv);
    }
    _drawMesh->Clear();
    _drawMesh->SetVertices(std::span<const Vector3>(_uploadPositions));
    _drawMesh->SetColors(std::span<const Color>(_uploadColors));
    _drawMesh->SetUV(std::span<const Vector2>(_uploadUVs));
    _drawMesh->SetSubMeshCount(static_cast<int32_t>(_geometry.batches.size()));
    for (std::size_t b = 0; b < _geometry.batches.size(); ++b) {
        const UIBatch& batch = _geometry.batches[b];
        // Sub-mesh numbers equal batch numbers, which lets the draw calls pass the batch index
        // directly. The indices already count over the whole vertex list and need no shift.
        _triangleScratch.assign(_geometry.indices.begin() + batch.indexStart,
                                _geometry.indices.begin() + batch.indexStart + batch.indexCount);
        _drawMesh->SetTriangles(_triangleScratch, static_cast<int32_t>(b), false);
    }
}

// Draws the remaining batches onto the screen in order. PrepareGeometry must have run first, as it
// uploads the mesh and provides a property set for each batch.
void UISystem::DrawBatches(RenderSystem& renderer, RenderTexture& screen) {
    bool stencil = false;
    for (const UIBatch& b : _geometry.batches) stencil = stencil || b.stencil != UIStencil::None;
    renderer.SetTarget(screen);
    // Masks count in the stencil buffer from zero; the world's depth is of no use to the UI.
    if (stencil) renderer.Clear(false, Color::Clear(), true);

    static const int32_t mainTex = Shader::PropertyToID("_MainTex");
    static const int32_t stencilId = Shader::PropertyToID("_Stencil");
    int32_t currentView = -1;
    for (std::size_t b = 0; b < _geometry.batches.size(); ++b) {
        const UIBatch& batch = _geometry.batches[b];
        if (DrawsWithWorld(batch)) continue;  // drawn with its camera's world
        if (batch.view != currentView) {
            currentView = batch.view;
            Camera* camera = _geometry.views[static_cast<std::size_t>(batch.view)].camera;
            ViewConstants view;
            // Without a living camera the positions are taken as screen pixels. The target is set
            // again to drop any viewport left by a previous camera's view.
            if (camera == nullptr || !Object::Alive(camera)) {
                renderer.SetTarget(screen);
                view.view = Matrix4x4::Identity();
                view.projection = Matrix4x4::Ortho(0, static_cast<float>(screen.Width()), 0,
                                                   static_cast<float>(screen.Height()), -100000.0f, 100000.0f);
                view.screenParams =
                    Vector4(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()), 0, 0);
            } else {
                const Rect px = camera->PixelRect();
                // Limits drawing to the camera's part of the screen, so its canvases line up with
                // the world it rendered there.
                renderer.SetTarget(screen, Viewport{static_cast<int32_t>(px.x), static_cast<int32_t>(px.y),
                                                    static_cast<int32_t>(px.width), static_cast<int32_t>(px.height)});
                view.view = camera->WorldToCameraMatrix();
                view.projection = camera->ProjectionMatrix();
                view.cameraPosition = camera->GetTransform().Position();
                view.screenParams = Vector4(px.width, px.height, 0, 0);
            }
            view.viewProjection = view.projection * view.view;
            view.previousViewProjection = view.viewProjection;
            renderer.SetView(view);
        }
        ShaderProperties& props = *_properties[b];
        props.SetTexture(mainTex, batch.texture);
        // The stencil test and the stencil write share one reference: a push tests for the level
        // it starts from and counts up from there.
        const int32_t reference = batch.stencil == UIStencil::Push ? batch.stencilRef - 1 : batch.stencilRef;
        props.SetFloat(stencilId, static_cast<float>(reference));
        // A graphic's own material still receives the texture and the reference, but its own
        // shader decides how the stencil is used.
        const Material& material =
            batch.material != nullptr ? *batch.material : *_materials[static_cast<std::size_t>(batch.stencil)];
        renderer.DrawMesh(*_drawMesh, static_cast<int32_t>(b), material, Matrix4x4::Identity(), -1, &props);
    }
}

}  // namespace engine
