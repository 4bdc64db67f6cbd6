// Meshes, lines, trails, particles and camera maths: engine-side behaviour, no display needed.
#include <gtest/gtest.h>

#include <span>

#include "engine/base/Errors.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/ParticleCollisionWorld.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/TrailRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::testing {
namespace {

// Sub-mesh 1 is filled first, so writing six indices to sub-mesh 0 has to push its start from 0 to
// 6. The refusals cover three rules: the list length is a multiple of three, indices stay below
// the vertex count (four vertices allow 0 to 3), and the sub-mesh number is below the count of
// two.
TEST(MeshTest, SubMeshesKeepTheirRangesAndBadTrianglesAreRefused) {
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    mesh.SetSubMeshCount(2);
    mesh.SetTriangles({0, 1, 2}, 1);
    mesh.SetTriangles({0, 2, 3, 0, 1, 2}, 0);
    EXPECT_EQ(mesh.IndexStart(0), 0u);
    EXPECT_EQ(mesh.IndexCount(0), 6u);
    EXPECT_EQ(mesh.IndexStart(1), 6u);
    EXPECT_EQ(mesh.GetTriangles(1), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_THROW(mesh.SetTriangles({0, 1}, 0), ArgumentError);
    EXPECT_THROW(mesh.SetTriangles({0, 1, 4}, 0), ArgumentError);
    EXPECT_THROW(mesh.SetTriangles({0, 1, 2}, 2), ArgumentOutOfRangeError);
    EXPECT_EQ(mesh.IndexCount(0), 6u) << "a refused list leaves the mesh as it was";
    // The last argument is a base vertex added to each index: 0, 1, 2 with a base of 1 reads back
    // as 1, 2, 3.
    mesh.SetTriangles({0, 1, 2}, 0, true, 1);
    EXPECT_EQ(mesh.GetTriangles(0), (std::vector<int32_t>{1, 2, 3}));
}

// Sub-meshes are rewritten in place (the UI refills its mesh every frame): growing or shrinking
// one in the middle must move the ones after it and leave every other index alone.
TEST(MeshTest, ResizingOneSubMeshKeepsTheOthers) {
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    mesh.SetSubMeshCount(3);
    mesh.SetTriangles({3, 2, 1}, 0);
    mesh.SetTriangles({0, 1, 2, 0, 2, 3}, 1);
    mesh.SetTriangles({1, 2, 3}, 2);
    const std::vector<int32_t> three{2, 1, 0};
    // The buffer holds 3 + 6 + 3 indices here. Cutting the middle list to three moves the start of
    // the last sub-mesh from 9 to 6, and its numbers must arrive there unchanged.
    mesh.SetTriangles(std::span<const int32_t>(three), 1, false);
    EXPECT_EQ(mesh.IndexStart(2), 6u);
    EXPECT_EQ(mesh.Triangles(), (std::vector<int32_t>{3, 2, 1, 2, 1, 0, 1, 2, 3}));
    // Growing the middle list to nine puts the last sub-mesh at 3 + 9 = 12. The whole buffer is
    // compared, so a bad move shows whichever range it damages.
    mesh.SetTriangles({0, 1, 2, 0, 2, 3, 1, 2, 3}, 1, false, 0);
    EXPECT_EQ(mesh.IndexStart(2), 12u);
    EXPECT_EQ(mesh.Triangles(), (std::vector<int32_t>{3, 2, 1, 0, 1, 2, 0, 2, 3, 1, 2, 3, 1, 2, 3}));
    mesh.SetTriangles({0, 1, 2}, 1, false, 1);  // with a base vertex
    EXPECT_EQ(mesh.GetTriangles(1), (std::vector<int32_t>{1, 2, 3}));
    // These numbers come from sub-mesh 2's own list, written without a base; the base given to
    // sub-mesh 1 must not leak into it.
    EXPECT_EQ(mesh.GetTriangles(2), (std::vector<int32_t>{1, 2, 3}));
}

TEST(MeshTest, RecalculatedNormalsFaceTheSideThatSeesClockwiseWinding) {
    // Seen from -z (a camera looking down +z), 0 -> 1 -> 2 runs clockwise: the front is -z.
    Mesh mesh;
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    mesh.SetTriangles({0, 1, 2});
    mesh.RecalculateNormals();
    // The edges 0 -> 1 and 0 -> 2 are (0, 1, 0) and (1, 0, 0); their cross product in that order
    // is (0, 0, -1).
    EXPECT_EQ(mesh.Normals()[0], Vector3(0, 0, -1));
    EXPECT_EQ(mesh.GetBounds().center, Vector3(0.5f, 0.5f, 0));
}

// Normals rebuilt from the winding are compared with the authored ones. A primitive wound the
// wrong way round would get normals pointing inwards, and the dot products would turn negative.
TEST(MeshTest, PrimitivesFaceOutwards) {
    for (PrimitiveType type : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                               PrimitiveType::Cylinder, PrimitiveType::Plane, PrimitiveType::Quad}) {
        // Recalculating overwrites normals, so it is done on a copy: the shared mesh is the one
        // everybody else gets.
        Mesh mesh(*Primitives::SharedMesh(type));
        const std::vector<Vector3> authored = mesh.Normals();
        mesh.RecalculateNormals();
        int agreeing = 0;
        for (std::size_t i = 0; i < authored.size(); ++i)
            if (Vector3::Dot(authored[i], mesh.Normals()[i]) > 0.5f) ++agreeing;
        // For unit normals a dot product above 0.5 means less than 60 degrees apart. The division
        // is in integers and the comparison strict: a mesh of four vertices would need all four,
        // as 4 * 9 / 10 is 3, and an empty mesh fails because 0 is not greater than 0.
        EXPECT_GT(agreeing, static_cast<int>(authored.size()) * 9 / 10) << mesh.Name();
    }
    const Bounds cube = Primitives::SharedMesh(PrimitiveType::Cube)->GetBounds();
    EXPECT_EQ(cube.Size(), Vector3(1, 1, 1));
    EXPECT_EQ(Primitives::SharedMesh(PrimitiveType::Capsule)->GetBounds().Size(), Vector3(1, 2, 1));
    EXPECT_EQ(Primitives::SharedMesh(PrimitiveType::Plane)->GetBounds().Size(), Vector3(10, 0, 10));
}

TEST(MaterialTest, ValuesByNameAndIdFallBackToTheShaderDefaults) {
    Material m("Standard");
    EXPECT_EQ(m.GetColor(), Color::White()) << "the shader's default colour";
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FALSE(m.HasProperty("_NotThere"));
    const int32_t id = Shader::PropertyToID("_Stencil");
    // Asking again for the same name must give the same id, since values set by id are read back
    // by name below.
    EXPECT_EQ(Shader::PropertyToID("_Stencil"), id);
    m.SetFloat(id, 3);
    EXPECT_EQ(m.GetFloat("_Stencil"), 3);
    EXPECT_TRUE(m.HasProperty("_Stencil"));
    m.EnableKeyword("VIGNETTE");
    m.EnableKeyword("BLUR");
    m.EnableKeyword("BLUR");
    // BLUR was enabled twice and after VIGNETTE, yet is listed once and first: keywords behave as
    // a sorted set. One DisableKeyword is therefore enough to remove it.
    EXPECT_EQ(m.ShaderKeywords(), (std::vector<std::string>{"BLUR", "VIGNETTE"}));
    m.DisableKeyword("BLUR");
    EXPECT_FALSE(m.IsKeywordEnabled("BLUR"));
    EXPECT_EQ(m.RenderQueueValue(), RenderQueue::Geometry);
    m.SetRenderQueue(2450);
    EXPECT_EQ(m.RenderQueueValue(), 2450);
    m.SetRenderQueue(-1);
    // The queue of an untouched material comes from its shader, so this one differs from the
    // Standard material above without any call to SetRenderQueue.
    EXPECT_EQ(Material("Sprites/Default").RenderQueueValue(), RenderQueue::Transparent);
    EXPECT_THROW(Material("No/Such Shader"), ArgumentError);
}

TEST(LineRendererTest, LoopClosesTheRibbonAndWidthsFollowTheLength) {
    TestWorld tw;
    Camera& camera = MakeCamera(tw, Color::Black());
    camera.GetTransform().SetPosition({0, 0, -10});
    SceneObject& o = tw.Create("Line");
    LineRenderer& line = o.AddComponent<LineRenderer>();
    line.SetPositions({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    line.SetStartWidth(0.2f);
    line.SetEndWidth(0.2f);
    tw.Step();
    ASSERT_EQ(NullBackend(tw).Commands().size(), 1u);
    // Four points make three segments, each a quad of two triangles, hence six indices per
    // segment. Closing the loop adds the segment from the last point back to the first.
    EXPECT_EQ(NullBackend(tw).Commands()[0].item.indexCount, 3u * 6u);
    line.SetLoop(true);
    tw.Step();
    // Commands() holds the latest frame's draws, so this item must be read before the next step.
    const DrawItem& looped = NullBackend(tw).Commands()[0].item;
    EXPECT_EQ(looped.indexCount, 4u * 6u);
    // Mitred corners: the ribbon's corner vertices sit on the diagonal, 0.1 / cos 45 away.
    const Vector3 corner = looped.mesh->Vertices()[2];
    EXPECT_NEAR(Vector3::Distance(corner, Vector3(-1, 1, 0)), 0.1f * std::sqrt(2.0f), 2e-3f);
    EXPECT_THROW(line.SetPosition(4, {}), ArgumentOutOfRangeError);
    line.SetPositionCount(1);
    tw.Step();
    EXPECT_TRUE(NullBackend(tw).Commands().empty()) << "one point draws nothing";
}

TEST(TrailRendererTest, PointsAgeOutAndClearEmptiesTheTrail) {
    TestWorld tw;
    SceneObject& o = tw.Create("Runner");
    TrailRenderer& trail = o.AddComponent<TrailRenderer>();
    trail.SetTime(0.5f);
    trail.SetMinVertexDistance(0.1f);
    // Each move of 0.5 exceeds the minimum distance of 0.1, so distance never keeps a point out.
    // The last position is 9 * 0.5 = 4.5.
    for (int i = 0; i < 10; ++i) {
        o.GetTransform().SetPosition({0, 0, i * 0.5f});
        tw.Step(0.1);
    }
    // Points older than half a second are gone: about five left of ten.
    EXPECT_GE(trail.PositionCount(), 4);
    // The range leaves room for a point whose age lands right on the limit after ten additions of
    // 0.1.
    EXPECT_LE(trail.PositionCount(), 6);
    EXPECT_EQ(trail.GetPosition(trail.PositionCount() - 1), Vector3(0, 0, 4.5f));
    trail.Clear();
    EXPECT_EQ(trail.PositionCount(), 0);
    tw.Step(0.1);
    // The object has not moved since its last point, so the minimum distance must not hold back
    // the first point after a clear.
    EXPECT_EQ(trail.PositionCount(), 1) << "a cleared trail starts again from where the object is";
}

// Records the particle messages sent to its object. It sits on the particle system's object and,
// in the collision test, on the floor too, so both ends of a message can be checked.
class ParticleProbe final : public Component {
public:
    int stopped = 0;
    std::vector<SceneObject*> hits;
    void OnParticleSystemStopped() override { ++stopped; }
    void OnParticleCollision(SceneObject& other) override { hits.push_back(&other); }
};

TEST(ParticleSystemTest, NonLoopingSystemReportsStopOnceItsLastParticleIsGone) {
    TestWorld tw;
    SceneObject& o = tw.Create("Burst");
    auto& probe = o.AddComponent<ParticleProbe>();
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.Main().loop = false;
    ps.Main().duration = 0.5f;
    ps.Main().startLifetime = 1.0f;
    ps.Emission().rateOverTime = 0;
    ps.Emission().bursts = {{0.0f, 12}};
    // At 0.6 s the 0.5 s of emission are over, but the burst from time 0 has lived only 0.6 of its
    // 1.0 s. Emitting and alive are separate states, and the stop is reported only when both have
    // ended, here by 1.2 s.
    tw.StepSeconds(0.6);
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsAlive());
    EXPECT_EQ(ps.ParticleCount(), 12);
    EXPECT_EQ(probe.stopped, 0);
    tw.StepSeconds(0.6);
    EXPECT_EQ(ps.ParticleCount(), 0);
    EXPECT_EQ(probe.stopped, 1);
    tw.StepSeconds(0.5);
    EXPECT_EQ(probe.stopped, 1) << "reported once";
    EXPECT_TRUE(ps.IsStopped());

    // Stop() on a looping system ends it the same way; the stop action then runs.
    ps.Main().loop = true;
    ps.Main().stopAction = ParticleSystemStopAction::Disable;
    ps.Play();
    tw.StepSeconds(0.2);
    // Clearing removes the live particles, so the next step can report the stop without waiting
    // for their lifetime.
    ps.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    tw.Step();
    EXPECT_EQ(probe.stopped, 2);
    EXPECT_FALSE(o.ActiveSelf());
}

TEST(ParticleSystemTest, CollisionsBounceReportEventsAndNotifyBothSides) {
    TestWorld tw;
    SceneObject& floor = tw.Create("Floor");
    auto& floorProbe = floor.AddComponent<ParticleProbe>();
    SceneObject& o = tw.Create("Sparks");
    o.GetTransform().SetPosition({0, 1, 0});
    o.GetTransform().SetEulerAngles({90, 0, 0});  // the cone's z axis points down
    auto& probe = o.AddComponent<ParticleProbe>();
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.Main().startSpeed = 10.0f;
    ps.Main().simulationSpace = ParticleSystemSimulationSpace::World;
    // With no shape, all three particles leave along the object's z axis, straight down at the
    // full 10 units per second.
    ps.Shape().enabled = false;
    ps.Emission().rateOverTime = 0;
    ps.Collision().enabled = true;
    ps.Collision().planes = {Ref<Transform>(&floor.GetTransform())};
    ps.Collision().bounce = 0.5f;
    ps.Collision().sendCollisionMessages = true;
    ps.Emit(3);
    std::vector<ParticleCollisionEvent> events;
    // The loop ends in the frame of the first hit, while that frame's collision events can still
    // be read. The floor is 1 unit away and 30 frames cover 10, so the limit only stops a test
    // that never collides.
    int frames = 0;
    while (probe.hits.empty() && frames++ < 30) tw.Step(1.0 / 30.0);
    ASSERT_FALSE(probe.hits.empty());
    EXPECT_EQ(probe.hits[0], &floor);
    ASSERT_FALSE(floorProbe.hits.empty());
    EXPECT_EQ(floorProbe.hits[0], &o);
    EXPECT_EQ(ps.GetCollisionEvents(floor, events), 3);
    EXPECT_NEAR(events[0].intersection.y, 0.0f, 1e-4f);
    EXPECT_EQ(events[0].normal, Vector3::Up());
    // The event carries the velocity before the bounce; the particle itself already has the one
    // after it, checked next.
    EXPECT_NEAR(events[0].velocity.y, -10.0f, 1e-3f);
    EXPECT_NEAR(ps.Particles()[0].velocity.y, 5.0f, 1e-3f) << "bounce keeps half the speed into the floor";
    EXPECT_GT(ps.Particles()[0].position.y, 0.0f);
}

// Stands in for physics with a single wall at x = 2 that is hit only when crossed towards +x. A
// particle bouncing back therefore passes no second wall.
class FakeColliders final : public ParticleCollisionWorld {
public:
    SceneObject* wall = nullptr;
    int32_t lastMask = 0;
    bool Linecast(const Vector3& from, const Vector3& to, int32_t mask, ParticleCollisionHit& hit) override {
        lastMask = mask;
        if (from.x < 2 && to.x >= 2) {
            hit = {Vector3(2, from.y, from.z), Vector3(-1, 0, 0), wall};
            return true;
        }
        return false;
    }
};

TEST(ParticleSystemTest, WorldCollisionsAskTheCollisionWorld) {
    TestWorld tw;
    FakeColliders colliders;
    colliders.wall = &tw.Create("Wall");
    RenderSystem::Of(tw.GetWorld()).SetParticleCollisionWorld(&colliders);
    SceneObject& o = tw.Create("Spray");
    o.GetTransform().SetEulerAngles({0, 90, 0});  // z axis along +x
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.Main().startSpeed = 6.0f;
    ps.Shape().enabled = false;
    ps.Emission().rateOverTime = 0;
    ps.Collision().enabled = true;
    ps.Collision().type = ParticleSystemCollisionType::World;
    ps.Collision().collidesWith = 1 << 4;
    ps.Emit(1);
    std::vector<ParticleCollisionEvent> events;
    int collisions = 0;
    for (int i = 0; i < 30; ++i) {
        tw.Step(1.0 / 30.0);
        // Events are gathered after each step because a query covers only the latest one. At 6
        // units per second the wall is reached after about a third of a second, and the sum over
        // all 30 steps must still be one.
        collisions += ps.GetCollisionEvents(*colliders.wall, events);
    }
    EXPECT_EQ(collisions, 1);
    EXPECT_EQ(colliders.lastMask, 1 << 4);
    ASSERT_EQ(ps.ParticleCount(), 1);
    EXPECT_LT(ps.Particles()[0].velocity.x, 0.0f);
    // colliders is declared after tw and so destroyed before it; without this the render system
    // would keep a pointer to a dead object.
    RenderSystem::Of(tw.GetWorld()).SetParticleCollisionWorld(nullptr);
}

TEST(CameraTest, ScreenPointsAndRaysRoundTrip) {
    TestWorld tw;
    tw.SetScreen(540, 960);
    Camera& camera = MakeCamera(tw, Color::Black());
    camera.GetTransform().SetPosition({1, 2, -3});
    camera.GetTransform().SetEulerAngles({20, 30, 0});
    const Vector3 world(2, 1, 6);
    // z carries the depth, which is what lets ScreenToWorldPoint recover the one point among all
    // those under the same pixel.
    const Vector3 screen = camera.WorldToScreenPoint(world);
    EXPECT_GT(screen.z, 0) << "in front of the camera";
    EXPECT_EQ(camera.ScreenToWorldPoint(screen), world);
    const Ray ray = camera.ScreenPointToRay(screen);
    const Vector3 toWorld = (world - ray.origin).Normalized();
    EXPECT_NEAR(Vector3::Dot(toWorld, ray.direction), 1.0f, 1e-5f);
    const Vector3 centre = camera.ViewportToWorldPoint({0.5f, 0.5f, 10});
    EXPECT_EQ(centre, camera.GetTransform().Position() + camera.GetTransform().Forward() * 10);
    camera.SetViewportRect(Rect(0.5f, 0, 0.5f, 1));
    // The rect is in fractions of the 540 x 960 screen: the right half starts at 0.5 * 540 = 270
    // and is 270 wide. Viewport coordinates are relative to this rect, so viewport 0 maps to pixel
    // 270.
    EXPECT_EQ(camera.PixelRect(), Rect(270, 0, 270, 960));
    EXPECT_EQ(camera.ViewportToScreenPoint({0, 0, 0}).x, 270.0f);
}

}  // namespace
}  // namespace engine::testing
