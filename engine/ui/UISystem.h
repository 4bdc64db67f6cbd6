#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderOverlay.h"
#include "engine/ui/UIGeometry.h"
#include "engine/ui/UIMeshBuilder.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/RaycastResult.h"
#include "engine/ui/layout/LayoutRebuilder.h"

namespace engine {

class Camera;
class Canvas;
class Graphic;
class Material;
class Mesh;
class RectTransform;
class ShaderProperties;

// The world's UI: it keeps the canvases, and in the PointerEvents phase of every frame places the
// root canvases for the screen, runs layout, works out what is drawn in which order and sends the
// pointer events. After the world is rendered it draws every canvas (as a render overlay): screen-
// space camera canvases first, then overlays, each by sorting order; within a canvas in hierarchy
// order, batched so that graphics sharing a material, texture and stencil state take one draw call
// wherever the drawing order allows.
class UISystem final : public WorldSystem, public RenderOverlay {
public:
    static UISystem& Of(World& world);
    static UISystem& Current() { return Of(World::Current()); }

    UISystem();
    ~UISystem() override;

    void OnPhase(FramePhase phase) override;

    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    // Enabled root canvases, in the order they were enabled.
    std::vector<Canvas*> RootCanvases() const;

    // Placement, layout and the drawing order, now.
    void UpdateCanvases();
    // The raycast targets under a screen point, topmost first (from the last update).
    void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& hits);
    // The batched geometry of everything drawn, from the last update.
    void BuildGeometry(UIGeometry& out);
    EventSystem& Events() { return _events; }

    struct Stats {
        int32_t graphics = 0;
        int32_t batches = 0;  // draw calls
        int32_t vertices = 0;
        int32_t triangles = 0;
    };
    // What the last BuildGeometry produced.
    const Stats& LastStats() const { return _stats; }

    // Whether the last DrawOverlay drew the frame before's geometry again (nothing changed).
    bool ReusedGeometry() const { return _reused; }

    // Draws the UI after the world (the render system calls this).
    void DrawOverlay(RenderSystem& renderer, RenderTexture& screen) override;
    // A headless frame: the canvases are placed and laid out (what the game reads), not drawn.
    void UpdateUndrawn() override { UpdateCanvases(); }
    // Graphics whose own material sits in the world's render queues (up to GeometryLast: a mask
    // image that only writes the stencil for 3D objects to test) draw with the world instead,
    // first in their canvas camera's pass, before its renderers (an overlay canvas's in every
    // camera that draws to the screen), and not again over it.
    bool DrawInCameraPass(RenderSystem& renderer, Camera& camera, RenderTexture& target) override;
    // Hooks into the world's render system if there is one and it has not been done yet.
    void ConnectRenderer();

private:
    struct Entry {
        Graphic* graphic;
        RectTransform* rect;
        float alpha;
        int32_t maskScope;  // innermost mask around (or of) the graphic, -1 for none
        UIStencil stencil;
        uint8_t stencilRef;
        bool blocksRaycasts;
        bool hideColor;  // a mask that does not show its graphic, or the pass that undoes a mask
    };
    struct Group {
        Canvas* root = nullptr;
        int32_t sortingOrder = 0;
        bool overlay = true;
        float distance = 0;  // camera canvases: farther ones draw first
        Camera* camera = nullptr;
        uint32_t sequence = 0;
        std::vector<Entry> entries;
    };
    struct MaskScope {
        RectTransform* rect;
        int32_t parent;
    };
    struct VisitState {
        int32_t group;
        float alpha;
        bool blocks;
        int32_t maskScope;
        uint8_t stencilLevel;
    };
    void Visit(RectTransform& rect, VisitState state, Canvas& root);
    bool InsideMasks(int32_t scope, Vector2 screenPoint, Camera* camera) const;

    Group& NewGroup();
    void AssignDepths();
    void BuildGeometryNow(UIGeometry& out);
    // What this frame's geometry depends on; false when some graphic cannot tell.
    bool CollectStamps();
    void UploadMesh();
    void DrawBatches(RenderSystem& renderer, RenderTexture& screen);
    // Places, batches and uploads this render frame's geometry, once per frame, for whichever
    // pass needs it first.
    void PrepareGeometry(RenderSystem& renderer);
    static bool DrawsWithWorld(const UIBatch& batch);
    Group CopyGroupHeader(int32_t index) const;

    std::vector<Canvas*> _canvases;
    std::vector<Canvas*> _roots;
    std::vector<Group> _groups;  // the first _groupCount are this frame's
    std::size_t _groupCount = 0;
    std::vector<int32_t> _drawOrder;  // group indices, back to front
    std::vector<MaskScope> _masks;
    LayoutRebuilder _layout;
    EventSystem _events{*this};
    World* _world = nullptr;
    bool _rendererConnected = false;
    bool _updating = false;

    // Drawing.
    struct Item {
        uint32_t vertexStart, vertexCount, indexStart, indexCount;
        int32_t key;
        int32_t depth;
        uint32_t order;
        Vector3 min, max;
        bool barrier;
    };
    struct Key {
        const Material* material;
        std::shared_ptr<Texture> texture;
        UIStencil stencil;
        uint8_t stencilRef;
    };
    UIMeshBuilder _mesh;
    UIGeometry _staging;
    std::vector<Item> _items;
    std::vector<Key> _keys;
    std::vector<uint32_t> _sorted;
    std::vector<uint32_t> _cellStart;  // AssignDepths' grid: where each cell's items begin
    std::vector<uint32_t> _cellFill;
    std::vector<uint32_t> _cellItems;
    std::vector<uint32_t> _stamp;
    UIGeometry _geometry;
    Stats _stats;
    std::shared_ptr<Mesh> _drawMesh;
    std::vector<std::shared_ptr<Material>> _materials;  // by UIStencil
    std::vector<std::unique_ptr<ShaderProperties>> _properties;
    std::vector<std::unique_ptr<ShaderProperties>> _worldProperties;  // by batch, for the camera passes
    int64_t _preparedFrame = -1;
    std::vector<int32_t> _triangleScratch;
    std::vector<Vector3> _uploadPositions;
    std::vector<Color> _uploadColors;
    std::vector<Vector2> _uploadUVs;
    struct Stamp {
        int64_t object = 0;
        uint64_t placement = 0;
        uint64_t rect = 0;
        uint64_t mesh = 0;
        Color color;
        const void* texture = nullptr;
        const void* material = nullptr;
        uint32_t stencil = 0;
        friend bool operator==(const Stamp& a, const Stamp& b) {
            return a.object == b.object && a.placement == b.placement && a.rect == b.rect && a.mesh == b.mesh &&
                   a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
                   a.color.a == b.color.a && a.texture == b.texture && a.material == b.material &&
                   a.stencil == b.stencil;
        }
    };
    std::vector<Stamp> _stamps;
    std::vector<Stamp> _lastStamps;
    bool _geometryValid = false;
    bool _reused = false;
};

}  // namespace engine
