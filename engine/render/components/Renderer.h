#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/RenderEnums.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/MaterialPropertyBlock.h"

namespace engine {

class Camera;
class Mesh;
class RenderSystem;
class StaticBatch;
template <class T>
class Declaration;

// What a renderer is drawn for: one camera's view (or that camera's shadow pass).
struct RenderView {
    const Camera* camera = nullptr;
    Vector3 position;
    Vector3 forward{0, 0, 1};
    Vector3 up{0, 1, 0};
    Matrix4x4 view;
    bool shadowPass = false;
    // Changes for every camera and frame: renderers that build geometry per view cache on it.
    uint64_t serial = 0;
};

// One piece of a renderer's output: a range of a mesh drawn with a material.
struct RendererDraw {
    const Mesh* mesh = nullptr;
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
    Material* material = nullptr;
    Matrix4x4 objectToWorld;
    // Values for this draw only (when set, they replace the renderer's property block).
    const ShaderProperties* properties = nullptr;
};

// Base of everything that draws: a list of materials, shadow flags, sorting, visibility, and the
// material-instance rule. `GetMaterial()` gives the renderer's own copy of its first material
// (made on first use, then kept); `SharedMaterial()` gives what is assigned without copying.
class Renderer : public Component {
public:
    // --- materials
    Material* SharedMaterial() const { return _materials.empty() ? nullptr : _materials[0].get(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The renderer's own instance of the first material (nullptr when it has none).
    Material* GetMaterial();
    // Assigns a material as this renderer's own (no copy is made of it later).
    void SetMaterial(std::shared_ptr<Material> material);
    // Own instances of every entry.
    std::vector<Material*> Materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);
    int32_t MaterialCount() const { return static_cast<int32_t>(_materials.size()); }

    // --- how it takes part in lighting
    ShadowCastingMode ShadowCasting() const { return _shadowCasting; }
    void SetShadowCastingMode(ShadowCastingMode mode);
    bool ReceiveShadows() const { return _receiveShadows; }
    void SetReceiveShadows(bool receive) { _receiveShadows = receive; }
    // Probe flags are kept for the scenes that set them; this renderer has no probes.
    bool UseLightProbes() const { return _useLightProbes; }
    void SetUseLightProbes(bool use) { _useLightProbes = use; }
    bool UseReflectionProbes() const { return _useReflectionProbes; }
    void SetUseReflectionProbes(bool use) { _useReflectionProbes = use; }

    // Within one render queue, lower orders draw first.
    int32_t SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int32_t order) { _sortingOrder = order; }

    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = _block; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { _block = block; }
    const MaterialPropertyBlock& PropertyBlock() const { return _block; }

    // World-space box around what it draws.
    virtual Bounds WorldBounds() const = 0;
    // When that box is a local box under the transform (TransformBounds(local,
    // LocalToWorldMatrix())) and the local box changes only with the mesh (Mesh::GeometrySerial),
    // sets local and returns true: the render system then keeps the box between frames and
    // recomputes it only when the transform moved. Boxes that change by themselves (particles,
    // trails, skinned meshes) return false and are asked for every frame.
    virtual bool LocalBounds(Bounds& /*local*/) const { return false; }
    // Seen by a camera in the last rendered frame. A headless world tests only the renderers
    // somebody asks about (see RenderSystem): the first read makes this one of them.
    bool IsVisible() const {
        if (!_visibilityRead) NoteVisibilityRead();
        return _visible;
    }
    bool IsPartOfStaticBatch() const { return _batch != nullptr; }

    // Appends what this renderer draws for the view. Called only while it is enabled and active.
    virtual void CollectDraws(const RenderView& view, std::vector<RendererDraw>& out) = 0;

    // Editor-set fields; materials are written by resource path ("Materials/Track").
    static void DeclareFields(Declaration<Renderer>& d);

    void OnEnable() override;
    void OnDisable() override;

protected:
    Renderer() = default;
    // Renderers made without a material get this one (none by default).
    void SetDefaultMaterial(std::shared_ptr<Material> material);

private:
    friend class RenderSystem;
    friend class CullTable;
    friend class StaticBatchingUtility;
    void MakeInstance(std::size_t index);
    void SyncFlags();
    // What the render system's culling reads of it changed (materials, casting mode).
    void Changed();
    void NoteVisibilityRead() const;

    std::vector<std::shared_ptr<Material>> _materials;
    std::vector<bool> _instanced;
    MaterialPropertyBlock _block;
    ShadowCastingMode _shadowCasting = ShadowCastingMode::On;
    bool _receiveShadows = true;
    bool _useLightProbes = true;
    bool _useReflectionProbes = true;
    int32_t _sortingOrder = 0;
    // Render system bookkeeping.
    RenderSystem* _system = nullptr;
    StaticBatch* _batch = nullptr;
    uint32_t _batchFirst = 0, _batchCount = 0;  // its index range in the batch
    const Material* _batchMaterial = nullptr;
    uint32_t _cullIndex = 0;  // its entry in the render system's cull table
    bool _visible = false;
    bool _seenThisFrame = false;
    mutable bool _visibilityRead = false;  // IsVisible() was asked, some time
};

}  // namespace engine
