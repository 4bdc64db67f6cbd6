#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/components/Renderer.h"

namespace engine {

class Transform;
template <class T>
class Declaration;

// A character's model: a mesh of several parts (one sub-mesh per part, each with its own
// material) carried by the renderer itself. The skins swap whole models and edit the material
// list; the bones are kept for the animation system, which poses them, and the mesh is drawn at
// the renderer's own placement.
class SkinnedMeshRenderer final : public Renderer {
public:
    Mesh* SharedMesh() const { return _mesh.get(); }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
    Transform* RootBone() const;
    void SetRootBone(Transform* bone);
    const std::vector<Ref<Transform>>& Bones() const { return _bones; }
    void SetBones(std::vector<Ref<Transform>> bones) { _bones = std::move(bones); }

    // Editor-set fields; the mesh is written by resource path.
    static void DeclareFields(Declaration<SkinnedMeshRenderer>& d);

    Bounds WorldBounds() const override;
    void CollectDraws(const RenderView& view, std::vector<RendererDraw>& out) override;

private:
    std::shared_ptr<Mesh> _mesh;
    Ref<Transform> _rootBone;
    std::vector<Ref<Transform>> _bones;
};

}  // namespace engine
