/*
 * Turns scene colliders into build sources, and build sources into world-space triangles that are
 * sent to the navigation world as a build command. Collecting and building are separate steps
 * joined by the source list, so a caller can add or change sources in between. During a build one
 * writer appends each source to a shared Geometry: triangles with an area for walking, and for
 * solids also a ground outline with a height range. The triangles are made on the calling thread
 * before the command is sent. The blocking update runs the background one, then waits and swaps
 * the result in itself.
 */
#include "engine/navigation/NavMeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/navigation/internal/NavState.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"

namespace engine {

using namespace navigation_detail;

namespace {

// Hulls are found by testing every triple of points; more points than this are boxed instead.
constexpr std::size_t MaxHullPoints = 48;

// 0 is x and 2 is z; any other value falls back to y.
Vector3 AxisVector(int32_t axis) {
    return axis == 0 ? Vector3::Right() : axis == 2 ? Vector3::Forward() : Vector3::Up();
}

// Appends shapes to one Geometry, which it only refers to, so the Geometry must outlive it.
// Vertices are flat x, y, z floats; tris holds three vertex indices for each entry in areas, so
// the two must grow together. A solid's vertices must be the last ones added when AddSolid runs,
// since it takes everything from its first index to the end.
struct GeometryWriter {
    Geometry& g;
    float cosSlope;

    // The index counts vertices, not floats: with 9 floats stored after the insert, it returns 2.
    int AddVertex(const Vector3& v) {
        g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
        return static_cast<int>(g.verts.size() / 3 - 1);
    }
    Vector3 Vertex(int i) const {
        const float* p = &g.verts[static_cast<std::size_t>(i) * 3];
        return {p[0], p[1], p[2]};
    }
    // Recast walks the side a triangle faces by its formula's normal: e0 x e1 pointing up.
    void AddTriangle(int a, int b, int c, int32_t area) {
        const Vector3 va = Vertex(a), vb = Vertex(b), vc = Vertex(c);
        const Vector3 n = Vector3::Cross(vb - va, vc - va);
        const float len = n.Magnitude();
        // A sliver or a repeated corner has no usable normal, and dividing by its length would
        // spoil the slope test.
        if (len < 1e-12f) return;
        g.tris.insert(g.tris.end(), {a, b, c});
        // n.y / len is the cosine of the tilt from level. With a 45 degree limit cosSlope is about
        // 0.707: a 30 degree ramp (0.866) keeps its area, while a wall (0) or an underside (-1)
        // gets 0. Such triangles are still added, because they block movement even though they
        // can't be walked on.
        g.areas.push_back(n.y / len >= cosSlope ? VoxelArea(area) : 0);
    }
    // A triangle of a convex solid, turned to face away from its centre.
    void AddOutward(int a, int b, int c, const Vector3& centre, int32_t area) {
        const Vector3 va = Vertex(a), vb = Vertex(b), vc = Vertex(c);
        const Vector3 n = Vector3::Cross(vb - va, vc - va);
        // Swapping two corners reverses the normal, so callers may list a face's corners in either
        // direction. The centre must lie inside the solid for the sign to mean anything.
        if (Vector3::Dot(n, (va + vb + vc) / 3.0f - centre) < 0) std::swap(b, c);
        AddTriangle(a, b, c, area);
    }

    // The ground-plane outline of the points first..end (a convex hull), and their heights.
    void AddSolid(int first) {
        const int last = static_cast<int>(g.verts.size() / 3);
        if (last - first < 3) return;
        std::vector<std::pair<float, float>> pts;
        Geometry::Solid solid;
        solid.ymin = 1e30f;
        solid.ymax = -1e30f;
        for (int i = first; i < last; ++i) {
            const Vector3 v = Vertex(i);
            pts.emplace_back(v.x, v.z);
            solid.ymin = std::min(solid.ymin, v.y);
            solid.ymax = std::max(solid.ymax, v.y);
        }
        // The hull scan needs points ordered by x, then z, without repeats. An upright box's 8
        // corners collapse here to 4, as top and bottom share the same ground positions.
        std::sort(pts.begin(), pts.end());
        pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
        if (pts.size() < 3) return;
        // Positive when the path o, a, b turns left in the (x, z) plane, 0 when the three are in
        // line.
        auto cross = [](const std::pair<float, float>& o, const std::pair<float, float>& a,
                        const std::pair<float, float>& b) {
            return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
        };
        // Room for both chains before the surplus is trimmed.
        std::vector<std::pair<float, float>> hull(pts.size() * 2);
        std::size_t k = 0;
        // First chain, in rising x. Points that don't make a strict left turn are popped, so (1,0)
        // is dropped between (0,0) and (2,0).
        for (std::size_t i = 0; i < pts.size(); ++i) {
            while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
            hull[k++] = pts[i];
        }
        // Second chain, back towards the first point. t stops it from popping the end of the first
        // chain.
        for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
            while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
            hull[k++] = pts[i - 1];
        }
        // The second chain ends on the starting point again, so the last entry is a repeat: a unit
        // square leaves k at 5 and an outline of 4.
        hull.resize(k - 1);
        // Points all in one line, such as an upright flat sheet seen from above, leave two ends
        // and enclose no ground.
        if (hull.size() < 3) return;
        // The outline is flat; its height is carried by ymin and ymax alone.
        for (const auto& [x, z] : hull) solid.outline.insert(solid.outline.end(), {x, 0.0f, z});
        g.solids.push_back(std::move(solid));
    }

    void Box(const Matrix4x4& m, const Vector3& size, int32_t area) {
        const int first = static_cast<int>(g.verts.size() / 3);
        const Vector3 h = size * 0.5f;
        // The bits of i pick the side on x, y and z: corner 5 (binary 101) is +x, -y, +z. The face
        // table below relies on this numbering.
        for (int i = 0; i < 8; ++i)
            AddVertex(m.MultiplyPoint3x4(Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z)));
        const Vector3 centre = m.MultiplyPoint3x4(Vector3::Zero());
        // Corners go round each face in order, so splitting along the first and third gives two
        // triangles that don't overlap. Their direction doesn't matter, as AddOutward sets it.
        static constexpr int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                            {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        for (const auto& f : faces) {
            AddOutward(first + f[0], first + f[1], first + f[2], centre, area);
            AddOutward(first + f[0], first + f[2], first + f[3], centre, area);
        }
        AddSolid(first);
    }

    // A sphere (halfSegment 0) or a capsule along local y, as rings of eight.
    void Capsule(const Matrix4x4& m, float radius, float halfSegment, int32_t area) {
        constexpr int Segments = 8;
        constexpr int CapRings = 3;
        const int first = static_cast<int>(g.verts.size() / 3);
        std::vector<std::pair<float, float>> profile;  // (radius, height) from the bottom up
        // The angle falls from 67.5 to 45 to 22.5 degrees below the equator, so the first ring has
        // radius 0.38r and lies 0.92r below the cap's centre. The pole is left out, being a single
        // vertex added separately.
        for (int i = 1; i <= CapRings; ++i) {
            const float a = Math::PI * 0.5f * (1.0f - static_cast<float>(i) / (CapRings + 1));
            profile.emplace_back(radius * std::cos(a), -halfSegment - radius * std::sin(a));
        }
        profile.emplace_back(radius, -halfSegment);
        // A sphere needs one equator ring; a second at the same height would only give triangles
        // with no area.
        if (halfSegment > 0) profile.emplace_back(radius, halfSegment);
        for (int i = CapRings; i >= 1; --i) {
            const float a = Math::PI * 0.5f * (1.0f - static_cast<float>(i) / (CapRings + 1));
            profile.emplace_back(radius * std::cos(a), halfSegment + radius * std::sin(a));
        }
        const int bottom = AddVertex(m.MultiplyPoint3x4(Vector3(0, -halfSegment - radius, 0)));
        const int ringStart = bottom + 1;
        // Rings are stored one after another, so segment s of ring r is at ringStart + r *
        // Segments + s.
        for (const auto& [r, y] : profile)
            for (int s = 0; s < Segments; ++s) {
                const float a = 2.0f * Math::PI * s / Segments;
                AddVertex(m.MultiplyPoint3x4(Vector3(r * std::cos(a), y, r * std::sin(a))));
            }
        const int top = AddVertex(m.MultiplyPoint3x4(Vector3(0, halfSegment + radius, 0)));
        const Vector3 centre = m.MultiplyPoint3x4(Vector3::Zero());
        const int rings = static_cast<int>(profile.size());
        for (int s = 0; s < Segments; ++s) {
            // Wraps the last segment round to the first, closing the ring.
            const int n = (s + 1) % Segments;
            AddOutward(bottom, ringStart + s, ringStart + n, centre, area);
            for (int r = 0; r + 1 < rings; ++r) {
                const int a = ringStart + r * Segments;
                const int b = a + Segments;
                AddOutward(a + s, a + n, b + n, centre, area);
                AddOutward(a + s, b + n, b + s, centre, area);
            }
            const int last = ringStart + (rings - 1) * Segments;
            AddOutward(top, last + s, last + n, centre, area);
        }
        AddSolid(first);
    }

    void Convex(const Matrix4x4& m, const std::vector<Vector3>& points, int32_t area) {
        if (points.size() < 4) return;
        // The work below grows with the fourth power of the point count at worst; 48 points
        // already make 17,296 triples.
        if (points.size() > MaxHullPoints) {
            Vector3 lo = points[0], hi = points[0];
            for (const Vector3& p : points) lo = Vector3::Min(lo, p), hi = Vector3::Max(hi, p);
            // The bounds are taken in local space, so the box still turns and scales with m.
            // Points spanning x 1 to 3 give a box 2 wide, moved to x = 2.
            Box(m * Matrix4x4::Translate((lo + hi) * 0.5f), hi - lo, area);
            return;
        }
        const int first = static_cast<int>(g.verts.size() / 3);
        // The mean of the points lies within their hull, which is what AddOutward needs.
        Vector3 centre;
        for (const Vector3& p : points) centre += m.MultiplyPoint3x4(p);
        centre /= static_cast<float>(points.size());
        for (const Vector3& p : points) AddVertex(m.MultiplyPoint3x4(p));
        const int n = static_cast<int>(points.size());
        // A triple is a face when no two points lie on opposite sides of its plane. A flat face
        // with four corners passes for all four of its triples, so its triangles overlap.
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                for (int k = j + 1; k < n; ++k) {
                    const Vector3 a = Vertex(first + i), b = Vertex(first + j), c = Vertex(first + k);
                    Vector3 normal = Vector3::Cross(b - a, c - a);
                    const float len = normal.Magnitude();
                    // Corners in line or coincident span no plane.
                    if (len < 1e-8f) continue;
                    normal /= len;
                    bool above = false, below = false;
                    for (int o = 0; o < n && !(above && below); ++o) {
                        const float d = Vector3::Dot(Vertex(first + o) - a, normal);
                        // The tolerance lets points on the face itself, off by rounding, count as
                        // neither side.
                        if (d > 1e-4f) above = true;
                        if (d < -1e-4f) below = true;
                    }
                    if (!(above && below)) AddOutward(first + i, first + j, first + k, centre, area);
                }
        AddSolid(first);
    }

    void Mesh(const Matrix4x4& m, const NavMeshSourceMesh& mesh, int32_t area) {
        const int first = static_cast<int>(g.verts.size() / 3);
        for (const Vector3& v : mesh.vertices) AddVertex(m.MultiplyPoint3x4(v));
        // A negative determinant, as from a scale of (-1, 1, 1), turns triangles inside out.
        // Swapping two corners below keeps the walked side facing the way it did in the source.
        const bool mirrored = Matrix4x4::Determinant(m) < 0;
        const int count = static_cast<int>(mesh.vertices.size());
        // One or two leftover indices at the end are ignored.
        for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
            // Indices are checked against this mesh's own count, since first + a could otherwise
            // reach another source's vertices or run past the end.
            if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
            if (mirrored)
                AddTriangle(first + a, first + c, first + b, area);
            else
                AddTriangle(first + a, first + b, first + c, area);
        }
    }
};

// The nearest marked ancestor wins, t itself included; between markups on the same transform the
// earlier in the list wins. The walk goes on to the top of the hierarchy, so a markup above the
// collected root counts too.
const NavMeshBuildMarkup* MarkupOf(const Transform& t, std::span<const NavMeshBuildMarkup> markups) {
    for (const Transform* p = &t; p != nullptr; p = p->Parent())
        for (const NavMeshBuildMarkup& m : markups)
            if (m.root.Get() == p) return &m;
    return nullptr;
}

}  // namespace

void NavMeshBuilder::CollectSources(const Transform& root, int32_t includedLayerMask, int32_t defaultArea,
                                    std::span<const NavMeshBuildMarkup> markups,
                                    std::vector<NavMeshBuildSource>& sources) {
    std::vector<Collider*> colliders;
    root.Owner().GetComponentsInChildren<Collider>(colliders, false);
    for (Collider* c : colliders) {
        if (!c->Enabled() || c->IsTrigger() || dynamic_cast<CharacterController*>(c) != nullptr) continue;
        const int32_t layer = c->Owner().Layer();
        // The range test comes first because shifting by 32 or more is undefined. A mask of 5
        // takes layers 0 and 2.
        if (layer < 0 || layer >= 32 || (static_cast<uint32_t>(includedLayerMask) & (1u << layer)) == 0) continue;
        int32_t area = defaultArea;
        // Only one markup is applied. An inner one that sets neither flag therefore shields its
        // subtree from an outer one that ignores it or changes its area.
        if (const NavMeshBuildMarkup* m = MarkupOf(c->GetTransform(), markups)) {
            if (m->ignoreFromBuild) continue;
            if (m->overrideArea) area = m->area;
        }
        const ColliderPlacement p = c->Placement();
        NavMeshBuildSource s;
        s.area = area;
        s.component = c;
        // Boxes, spheres and capsules get a scale of one, so the placement's sizes are used as
        // they stand; hull points are passed on with the placement's scale instead.
        switch (p.kind) {
            case ColliderShapeKind::Box:
                s.shape = NavMeshBuildSourceShape::Box;
                s.transform = Matrix4x4::TRS(p.position, p.rotation, Vector3::One());
                s.size = p.halfExtents * 2.0f;
                break;
            case ColliderShapeKind::Sphere:
                s.shape = NavMeshBuildSourceShape::Sphere;
                s.transform = Matrix4x4::TRS(p.position, p.rotation, Vector3::One());
                s.size = Vector3(p.radius, p.radius, p.radius) * 2.0f;
                break;
            case ColliderShapeKind::Capsule:
                s.shape = NavMeshBuildSourceShape::Capsule;
                // The geometry runs along local y, so y is first turned onto the collider's axis
                // and then by its rotation.
                s.transform =
                    Matrix4x4::TRS(p.position,
                                   p.rotation * Quaternion::FromToRotation(Vector3::Up(), AxisVector(p.direction)),
                                   Vector3::One());
                // Height includes both caps: radius 0.5 and half segment 0.5 give (1, 2, 1), from
                // which MakeGeometry gets the half segment back as 2 * 0.5 - 0.5.
                s.size = Vector3(p.radius * 2.0f, (p.halfSegment + p.radius) * 2.0f, p.radius * 2.0f);
                break;
            case ColliderShapeKind::ConvexMesh:
                // Moves on to the next collider, so no source is appended.
                if (p.points == nullptr) continue;
                s.shape = NavMeshBuildSourceShape::ConvexMesh;
                s.transform = Matrix4x4::TRS(p.position, p.rotation, p.scale);
                // The points are copied, so the source doesn't depend on the collider's own list.
                s.points = std::make_shared<const std::vector<Vector3>>(*p.points);
                break;
        }
        sources.push_back(std::move(s));
    }
}

namespace {

std::shared_ptr<const Geometry> MakeGeometry(const NavMeshBuildSettings& settings,
                                             std::span<const NavMeshBuildSource> sources) {
    auto g = std::make_shared<Geometry>();
    GeometryWriter w{*g, std::cos(settings.agentSlope * Math::Deg2Rad)};
    for (const NavMeshBuildSource& s : sources) {
        switch (s.shape) {
            case NavMeshBuildSourceShape::Mesh:
                if (s.sourceObject != nullptr) w.Mesh(s.transform, *s.sourceObject, s.area);
                break;
            case NavMeshBuildSourceShape::Box: w.Box(s.transform, s.size, s.area); break;
            case NavMeshBuildSourceShape::Sphere: w.Capsule(s.transform, s.size.x * 0.5f, 0.0f, s.area); break;
            case NavMeshBuildSourceShape::Capsule: {
                const float r = s.size.x * 0.5f;
                // A height below the diameter would make the segment negative; it is held at 0,
                // which gives a sphere.
                w.Capsule(s.transform, r, std::max(0.0f, s.size.y * 0.5f - r), s.area);
                break;
            }
            case NavMeshBuildSourceShape::ConvexMesh:
                if (s.points != nullptr) w.Convex(s.transform, *s.points, s.area);
                break;
        }
    }
    return g;
}

}  // namespace

NavMeshBuildOperation NavMeshBuilder::UpdateNavMeshDataAsync(NavMeshData& data, const NavMeshBuildSettings& settings,
                                                             std::span<const NavMeshBuildSource> sources,
                                                             const Bounds& localBounds) {
    Block& b = *data.GetBlock();
    // Data that is in no world has nothing to build it: no command is sent and a default operation
    // is returned.
    if (b.world == nullptr) return {};
    auto done = std::make_shared<bool>(false);
    NavMeshBuildSettings s = settings;
    // The data's own agent type replaces the one in the caller's settings.
    s.agentTypeID = b.agentTypeID;
    // The command owns its geometry, so the caller may change or free the sources once this
    // returns. It shares the done flag with the returned operation.
    b.world->GetState().Send(BuildCommand{b.id, s, localBounds, MakeGeometry(s, sources), done});
    return NavMeshBuildOperation(done);
}

void NavMeshBuilder::UpdateNavMeshData(NavMeshData& data, const NavMeshBuildSettings& settings,
                                       std::span<const NavMeshBuildSource> sources, const Bounds& localBounds) {
    const NavMeshBuildOperation op = UpdateNavMeshDataAsync(data, settings, sources, localBounds);
    // Without a world nothing was sent, so there is nothing to wait for. Otherwise the order
    // matters: the build has to finish before its result can be handed over, and be handed over
    // before it is applied.
    if (NavigationWorld* w = data.GetBlock()->world) {
        w->WaitUntilIdle();
        w->GetState().HandOver(true);
        w->GetState().Apply();
    }
    (void)op;
}

}  // namespace engine
