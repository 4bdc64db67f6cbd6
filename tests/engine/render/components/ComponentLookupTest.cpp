// Steady frames make no typed component lookups: the frame path keeps what it needs and is told
// when an object's components change.
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/testing/TestWorld.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::testing {
namespace {

TEST(ComponentLookupTest, SteadyFramesLookNothingUpAndRenderersFollowTheirFilter) {
    TestWorld tw;
    MakeCamera(tw, Color::Black());
    std::vector<SceneObject*> cubes;
    for (int i = 0; i < 20; ++i) {
        SceneObject& o = Primitives::CreateObject(PrimitiveType::Cube);
        o.GetTransform().SetPosition({static_cast<float>(i % 5) - 2, 0, 6.0f + static_cast<float>(i / 5)});
        cubes.push_back(&o);
    }
    tw.StepFrames(3);
    for (bool headless : {false, true}) {
        RenderSystem::Of(tw.GetWorld()).SetHeadless(headless);
        tw.Step();
        const uint64_t before = SceneObject::TypedLookups();
        tw.StepFrames(10);
        EXPECT_EQ(SceneObject::TypedLookups(), before) << (headless ? "headless" : "drawn") << " frames";
    }

    // The renderer notices its filter going, a new one coming, and a new mesh on the filter.
    RenderSystem::Of(tw.GetWorld()).SetHeadless(false);
    SceneObject& cube = *cubes[0];
    auto& renderer = *cube.GetComponent<MeshRenderer>();
    const Mesh* cubeMesh = renderer.DrawnMesh();
    ASSERT_NE(cubeMesh, nullptr);
    Object::DestroyImmediate(cube.GetComponent<MeshFilter>());
    EXPECT_EQ(renderer.DrawnMesh(), nullptr);
    tw.Step();  // the filter's memory is released here: the renderer must not read it
    EXPECT_EQ(renderer.DrawnMesh(), nullptr);
    auto& filter = cube.AddComponent<MeshFilter>();
    EXPECT_EQ(renderer.DrawnMesh(), nullptr);
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 1, 2});
    filter.SetSharedMesh(mesh);
    EXPECT_EQ(renderer.DrawnMesh(), mesh.get());
    tw.Step();
    EXPECT_TRUE(renderer.IsVisible());
}

}  // namespace
}  // namespace engine::testing
