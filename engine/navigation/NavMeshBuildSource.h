#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class NavMeshBuildSourceShape : int32_t { Mesh = 0, Box = 2, Sphere = 3, Capsule = 4, ConvexMesh = 5 };

// Triangles for a mesh source, in the source's own space; front faces wind clockwise seen from
// outside, as render meshes do, so the side a surface is walked on is the side it faces.
struct NavMeshSourceMesh {
    std::vector<Vector3> vertices;
    std::vector<int32_t> triangles;
};

// One piece of geometry a build voxelises. Boxes, spheres, capsules and convex hulls are solids:
// the ground inside their footprint is not walkable, only their tops are (if wide enough).
struct NavMeshBuildSource {
    NavMeshBuildSourceShape shape = NavMeshBuildSourceShape::Mesh;
    Matrix4x4 transform = Matrix4x4::Identity();  // the source's space to world space
    // Box: full size. Sphere: diameter in x. Capsule: (diameter, total height, diameter) along local y.
    Vector3 size;
    std::shared_ptr<const NavMeshSourceMesh> sourceObject;  // Mesh
    std::shared_ptr<const std::vector<Vector3>> points;     // ConvexMesh: the points the hull wraps
    int32_t area = 0;
    Ref<Component> component;  // where it came from, for debugging
};

// Changes a subtree's contribution to a build: an area for everything under root, or nothing at all.
struct NavMeshBuildMarkup {
    Ref<Transform> root;
    bool overrideArea = false;
    int32_t area = 0;
    bool ignoreFromBuild = false;
};

}  // namespace engine
