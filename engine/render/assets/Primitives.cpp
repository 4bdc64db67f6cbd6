/*
 * Generates the basic shapes in code and builds scene objects that show them. Each generator fills
 * a Builder with vertices and triangles, and Make turns that into a Mesh; the sphere, capsule and
 * cylinder side share Lathe, which sweeps a profile round the y axis. SharedMesh and
 * DefaultMaterial build their assets once, on first use, and CreateObject attaches those shared
 * assets to a new object. MakeSphere gives the caller a fresh mesh instead.
 */
#include "engine/render/assets/Primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"

namespace engine {

namespace {

// v, n and uv run in parallel, one entry per vertex, and t holds indices into them. Add keeps the
// three in step and returns the new vertex's index.
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int32_t> t;

    int32_t Add(const Vector3& p, const Vector3& normal, const Vector2& texture) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(texture);
        return static_cast<int32_t>(v.size()) - 1;
    }
    // Emits the triangle facing away from the shape's inside: the winding is chosen from the
    // vertex normals, so the generators need not track orientation by hand.
    void Triangle(int32_t a, int32_t b, int32_t c) {
        const Vector3 face = Vector3::Cross(v[b] - v[a], v[c] - v[a]);
        const Vector3 outward = n[a] + n[b] + n[c];
        // The cross product points to the side from which a, b, c runs clockwise. If that is
        // against the summed normals, swapping b and c turns the face round. A zero result keeps
        // the given order.
        if (Vector3::Dot(face, outward) >= 0)
            t.insert(t.end(), {a, b, c});
        else
            t.insert(t.end(), {a, c, b});
    }
    // Moves the vertex lists out, so a builder makes one mesh. Vertices go in before SetTriangles,
    // which checks the indices against them and also computes the box.
    std::shared_ptr<Mesh> Make(const char* name) {
        auto mesh = std::make_shared<Mesh>();
        mesh->SetName(name);
        mesh->SetVertices(std::move(v));
        mesh->SetNormals(std::move(n));
        mesh->SetUV(std::move(uv));
        mesh->SetTriangles(t);
        return mesh;
    }
};

// Each face has four vertices of its own, 24 in all, so normals are not shared across an edge and
// the edges stay hard.
std::shared_ptr<Mesh> Cube() {
    Builder b;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // Up crossed with an up or down normal is zero, so those two faces take the x axis
        // instead. For the normal (1, 0, 0), u is (0, 0, -1) and w is (0, 1, 0).
        const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3::Cross(Vector3::Up(), n);
        const Vector3 w = Vector3::Cross(n, u);
        const Vector3 c = n * 0.5f;
        const int32_t a = b.Add(c - u * 0.5f - w * 0.5f, n, {0, 0});
        const int32_t d = b.Add(c - u * 0.5f + w * 0.5f, n, {0, 1});
        const int32_t e = b.Add(c + u * 0.5f + w * 0.5f, n, {1, 1});
        const int32_t f = b.Add(c + u * 0.5f - w * 0.5f, n, {1, 0});
        b.Triangle(a, d, e);
        b.Triangle(a, e, f);
    }
    return b.Make("Cube");
}

// A surface of revolution about y: profile(i) gives (radius, height, normal in the x-y plane).
template <class Profile>
void Lathe(Builder& b, int32_t rings, int32_t segments, Profile profile) {
    // Indices count from here, so the surface can be added to a builder that already holds
    // vertices.
    const int32_t first = static_cast<int32_t>(b.v.size());
    for (int32_t i = 0; i <= rings; ++i) {
        float r = 0, y = 0;
        Vector2 nn;
        profile(i, r, y, nn);
        // The last column repeats the first one's place with texture u = 1 instead of 0; sharing
        // one vertex would squeeze the whole texture backwards into the last segment.
        for (int32_t j = 0; j <= segments; ++j) {
            const float a = 2 * Math::PI * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(a), s = std::sin(a);
            b.Add({r * c, y, r * s}, Vector3(nn.x * c, nn.y, nn.x * s).Normalized(),
                  {static_cast<float>(j) / segments, static_cast<float>(i) / rings});
        }
    }
    for (int32_t i = 0; i < rings; ++i) {
        for (int32_t j = 0; j < segments; ++j) {
            // A ring takes segments + 1 vertices, so c lies directly above a in the next ring:
            // with 32 segments it is a + 33.
            const int32_t a = first + i * (segments + 1) + j, c = a + segments + 1;
            // On a ring of radius zero neighbouring vertices coincide, and a triangle with that
            // edge has no area. Each of the cell's two triangles is therefore dropped when its own
            // ring edge collapses.
            if (b.v[a] != b.v[a + 1]) b.Triangle(a, a + 1, c + 1);
            if (b.v[c] != b.v[c + 1]) b.Triangle(a, c + 1, c);
        }
    }
}

std::shared_ptr<Mesh> Sphere(int32_t rings = 24, int32_t segments = 32) {
    Builder b;
    Lathe(b, rings, segments, [&](int32_t i, float& r, float& y, Vector2& n) {
        // Runs from -90 to 90 degrees: with 24 rings, i = 12 gives 0, the equator at radius 0.5
        // and height 0. The normal is the direction from the centre.
        const float phi = Math::PI * static_cast<float>(i) / rings - Math::PI / 2;
        r = std::cos(phi) * 0.5f;
        y = std::sin(phi) * 0.5f;
        n = Vector2(std::cos(phi), std::sin(phi));
    });
    return b.Make("Sphere");
}

std::shared_ptr<Mesh> Capsule() {
    Builder b;
    const int32_t cap = 12;
    // Lower hemisphere, then the upper one shifted up: the rings in between form the side.
    Lathe(b, cap * 2 + 1, 32, [&](int32_t i, float& r, float& y, Vector2& n) {
        const bool upper = i > cap;
        // The equator is used twice: i = 12 and i = 13 both give k = 12 and radius 0.5, at heights
        // -0.5 and 0.5. The shape spans -1 to 1 in y.
        const int32_t k = upper ? i - 1 : i;
        const float phi = Math::PI * static_cast<float>(k) / (cap * 2) - Math::PI / 2;
        r = std::cos(phi) * 0.5f;
        y = std::sin(phi) * 0.5f + (upper ? 0.5f : -0.5f);
        n = Vector2(std::cos(phi), std::sin(phi));
    });
    return b.Make("Capsule");
}

std::shared_ptr<Mesh> Cylinder() {
    Builder b;
    Lathe(b, 1, 32, [](int32_t i, float& r, float& y, Vector2& n) {
        r = 0.5f;
        y = i == 0 ? -1.0f : 1.0f;
        n = Vector2(1, 0);
    });
    // The caps add rim vertices of their own with normals along y, so the edge to the side stays
    // hard. Both use the same index order, and Triangle flips the one that needs it.
    for (const float y : {-1.0f, 1.0f}) {
        const Vector3 n(0, y, 0);
        const int32_t center = b.Add({0, y, 0}, n, {0.5f, 0.5f});
        const int32_t first = static_cast<int32_t>(b.v.size());
        for (int32_t j = 0; j <= 32; ++j) {
            const float a = 2 * Math::PI * static_cast<float>(j) / 32;
            b.Add({std::cos(a) * 0.5f, y, std::sin(a) * 0.5f}, n,
                  {std::cos(a) * 0.5f + 0.5f, std::sin(a) * 0.5f + 0.5f});
        }
        for (int32_t j = 0; j < 32; ++j) b.Triangle(center, first + j, first + j + 1);
    }
    return b.Make("Cylinder");
}

// 11 by 11 vertices make 10 by 10 cells of one unit, centred on the origin, with the texture laid
// once over the whole plane.
std::shared_ptr<Mesh> Plane() {
    Builder b;
    const int32_t cells = 10;
    for (int32_t i = 0; i <= cells; ++i)
        for (int32_t j = 0; j <= cells; ++j)
            b.Add({static_cast<float>(j) - 5.0f, 0, static_cast<float>(i) - 5.0f}, Vector3::Up(),
                  {static_cast<float>(j) / cells, static_cast<float>(i) / cells});
    for (int32_t i = 0; i < cells; ++i) {
        for (int32_t j = 0; j < cells; ++j) {
            // For i = 1 and j = 2, a is 13 and c, one row further along z, is 24.
            const int32_t a = i * (cells + 1) + j, c = a + cells + 1;
            b.Triangle(a, c, c + 1);
            b.Triangle(a, c + 1, a + 1);
        }
    }
    return b.Make("Plane");
}

std::shared_ptr<Mesh> Quad() {
    Builder b;
    // The front faces -z, towards a viewer looking along +z.
    const Vector3 n(0, 0, -1);
    const int32_t a = b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
    const int32_t c = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
    const int32_t d = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
    const int32_t e = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
    b.Triangle(a, c, d);
    b.Triangle(a, d, e);
    return b.Make("Quad");
}

}  // namespace

std::shared_ptr<Mesh> Primitives::MakeSphere(int32_t rings, int32_t segments) {
    // With fewer rings there is no ring between the poles, and with fewer segments the
    // cross-section encloses no area, so MakeSphere(1, 1) builds 2 by 3.
    return Sphere(std::max(2, rings), std::max(3, segments));
}

const std::shared_ptr<Mesh>& Primitives::SharedMesh(PrimitiveType type) {
    // The order has to match the numeric values of PrimitiveType, as the names in CreateObject do.
    // Callers share these meshes, so editing one changes each object that shows it.
    static const std::shared_ptr<Mesh> meshes[6] = {Sphere(), Capsule(), Cylinder(), Cube(), Plane(), Quad()};
    const auto index = static_cast<int32_t>(type);
    // A value outside the table gives the cube, at index 3.
    return meshes[index >= 0 && index < 6 ? index : 3];
}

const std::shared_ptr<Material>& Primitives::DefaultMaterial() {
    static const std::shared_ptr<Material> m = [] {
        // Throws ArgumentError if no shader is named "Standard"; the static then stays unset and
        // the next call tries again.
        auto material = std::make_shared<Material>("Standard");
        material->SetName("Default-Material");
        return material;
    }();
    return m;
}

SceneObject& Primitives::CreateObject(PrimitiveType type, std::string name, Transform* parent) {
    static const char* const names[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane", "Quad"};
    if (name.empty()) name = names[static_cast<int32_t>(type) % 6];
    SceneObject& object = World::Current().CreateObject(std::move(name), parent);
    // Mesh and material are the shared ones, so a new object adds no copy of either here.
    object.AddComponent<MeshFilter>().SetSharedMesh(SharedMesh(type));
    object.AddComponent<MeshRenderer>().SetSharedMaterial(DefaultMaterial());
    return object;
}

}  // namespace engine
