#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/RenderEnums.h"

namespace engine {

class Material;
class Mesh;
class SceneObject;
class Transform;

// The built-in shapes, sized like the usual unit primitives: cube 1, sphere diameter 1, capsule
// and cylinder 2 high and 1 across, plane 10 x 10 facing up, quad 1 x 1 facing -z.
class Primitives {
public:
    // One shared mesh per kind.
    static const std::shared_ptr<Mesh>& SharedMesh(PrimitiveType type);
    // A sphere of diameter 1 with the given number of rings (pole to pole) and segments (around):
    // the shared one has 24 and 32; a low-poly look, and meshes small enough to batch, want fewer.
    static std::shared_ptr<Mesh> MakeSphere(int32_t rings, int32_t segments);
    // A new object with a mesh filter and a mesh renderer drawing the shape with the default
    // lit material. (Colliders come from the physics module.)
    static SceneObject& CreateObject(PrimitiveType type, std::string name = {}, Transform* parent = nullptr);
    // The lit white material new primitives get.
    static const std::shared_ptr<Material>& DefaultMaterial();
};

}  // namespace engine
