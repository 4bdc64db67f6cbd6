// A headless world keeps what its cameras tested between frames and looks again only at what
// changed. Each row changes one thing the drawn path's test reads (the camera, the transform, a
// parent, the layer, the mesh, the mesh's box, the filter, the casting mode, the batch's
// material, a turn of a box that sits off its pivot, another renderer leaving the list) and checks that the headless
// world's visibility hooks and IsVisible answers are, frame for frame, those of a drawn world running the same script.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/batching/StaticBatchingUtility.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::testing {
namespace {

// The camera looks along +z from the origin; the subject starts well to its right, out of view.
struct Scene {
    explicit Scene(TestWorld& tw) {
        camera = &MakeCamera(tw, Color::Black());
        camera->SetCullingMask(~(1 << 5));
        material = std::make_shared<Material>("Standard");
        subject = &Cube(tw, "Subject", {30, 0, 10});
        parent = &tw.Create("Parent");
        child = &Cube(tw, "Child", {30, 0, 10});
        child->GetTransform().SetParent(&parent->GetTransform());
        // Static scenery out of view until the camera turns, drawn by a batch.
        SceneObject& scenery = tw.Create("Scenery");
        for (int i = 0; i < 3; ++i) {
            SceneObject& tile = Cube(tw, "Tile " + std::to_string(i), {-30, 0, 10 + static_cast<float>(i)});
            tile.GetTransform().SetParent(&scenery.GetTransform());
            tile.SetStatic(true);
            tiles.push_back(&tile);
        }
        EXPECT_EQ(StaticBatchingUtility::Combine(scenery), tiles.size());
    }
    SceneObject& Cube(TestWorld& tw, const std::string& name, const Vector3& at) {
        (void)tw;
        SceneObject& o = Primitives::CreateObject(PrimitiveType::Cube);
        o.SetName(name);
        o.GetTransform().SetPosition(at);
        o.GetComponent<MeshRenderer>()->SetSharedMaterial(material);
        o.AddComponent<VisibilityLog>().log = &log;
        return o;
    }
    MeshRenderer& Renderer(SceneObject& o) { return *o.GetComponent<MeshRenderer>(); }

    Camera* camera = nullptr;
    std::shared_ptr<Material> material;
    SceneObject* subject = nullptr;
    SceneObject* parent = nullptr;
    SceneObject* child = nullptr;
    std::vector<SceneObject*> tiles;
    std::vector<std::string> log;
};

constexpr int Frames = 8;
constexpr int ChangeAt = 3;

struct Row {
    const char* what;
    std::function<void(Scene&)> setup;   // before the first frame
    std::function<void(Scene&)> change;  // before frame ChangeAt
    std::string expected;                // a hook call the change must cause
};

// A mesh much wider than a cube: on the subject, its box reaches into the view.
std::shared_ptr<Mesh> WideMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{-40, -0.5f, -0.5f}, {-40, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
    mesh->SetTriangles({0, 1, 2});
    return mesh;
}

// A box from the pivot out to x = 40: pointing along +x from the subject, all of it is out of view.
std::shared_ptr<Mesh> LongMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {40, 0.5f, 0.5f}});
    mesh->SetTriangles({0, 1, 2});
    return mesh;
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"the camera turns to static batched scenery", nullptr,
         [](Scene& s) {
             s.camera->GetTransform().SetEulerAngles({0, -70, 0});
         },
         "Tile 0 seen"},
        {"a renderer moves into view", nullptr,
         [](Scene& s) {
             s.subject->GetTransform().SetPosition({0, 0, 10});
         },
         "Subject seen"},
        {"a renderer moves out of view",
         [](Scene& s) {
             s.subject->GetTransform().SetPosition({0, 0, 10});
         },
         [](Scene& s) {
             s.subject->GetTransform().SetPosition({0, 0, -20});
         },
         "Subject gone"},
        {"its parent moves it into view", nullptr,
         [](Scene& s) {
             s.parent->GetTransform().SetPosition({-30, 0, 0});
         },
         "Child seen"},
        {"its layer is one the camera leaves out",
         [](Scene& s) {
             s.subject->GetTransform().SetPosition({0, 0, 10});
         },
         [](Scene& s) { s.subject->SetLayer(5); }, "Subject gone"},
        {"its filter takes a mesh whose box reaches the view", nullptr,
         [](Scene& s) { s.subject->GetComponent<MeshFilter>()->SetSharedMesh(WideMesh()); }, "Subject seen"},
        {"its mesh's box grows into the view",
         [](Scene& s) {
             s.subject->GetComponent<MeshFilter>()->SetSharedMesh(
                 std::make_shared<Mesh>(*Primitives::SharedMesh(PrimitiveType::Cube)));
         },
         [](Scene& s) {
             s.subject->GetComponent<MeshFilter>()->SharedMesh()->SetBounds(Bounds({-30, 0, 0}, {2, 2, 2}));
         },
         "Subject seen"},
        {"its filter is destroyed, leaving its position", nullptr,
         [](Scene& s) {
             s.subject->GetComponent<MeshFilter>()->SetSharedMesh(WideMesh());
             s.subject->GetTransform().SetPosition({20, 0, 10});
         },
         "Subject seen"},
        {"it is set to cast shadows only",
         [](Scene& s) {
             s.subject->GetTransform().SetPosition({0, 0, 10});
         },
         [](Scene& s) { s.Renderer(*s.subject).SetShadowCastingMode(ShadowCastingMode::ShadowsOnly); }, "Subject gone"},
        {"a batched tile gets its own material and moves into view", nullptr,
         [](Scene& s) {
             s.tiles[1]->GetTransform().SetPosition({0, 0, 10});
             s.Renderer(*s.tiles[1]).GetMaterial();
         },
         "Tile 1 seen"},
        {"a batched tile moved away is still drawn, and seen, where its batch has it", nullptr,
         [](Scene& s) {
             s.tiles[2]->GetTransform().SetPosition({0, 0, -40});
             s.camera->GetTransform().SetEulerAngles({0, -70, 0});
         },
         "Tile 2 seen"},
        {"a mover whose long box sits off its pivot turns it into view", nullptr,
         [](Scene& s) {
             s.subject->GetComponent<MeshFilter>()->SetSharedMesh(LongMesh());
             s.subject->GetTransform().SetEulerAngles({0, 180, 0});
         },
         "Subject seen"},
        {"a renderer earlier in the list leaves as this one moves out of view",
         [](Scene& s) {
             s.subject->GetTransform().SetPosition({0, 0, 10});
             s.child->GetTransform().SetPosition({1, 0, 10});
         },
         [](Scene& s) {
             Object::DestroyImmediate(*s.subject);
             s.subject = s.tiles[1];
             s.child->GetTransform().SetPosition({0, 0, -20});
         },
         "Child gone"},
        {"a renderer is switched off and on again in view",
         [](Scene& s) {
             s.subject->GetTransform().SetPosition({0, 0, 10});
         },
         [](Scene& s) {
             s.Renderer(*s.subject).SetEnabled(false);
             s.Renderer(*s.subject).SetEnabled(true);
         },
         "Subject seen"},
    };
    return rows;
}

std::vector<std::vector<std::string>> Play(const Row& row, bool headless, bool& sawExpected) {
    TestWorld tw;
    RenderSystem::Of(tw.GetWorld()).SetHeadless(headless);
    Scene scene(tw);
    if (row.setup) row.setup(scene);
    std::vector<std::vector<std::string>> frames;
    for (int frame = 0; frame < Frames; ++frame) {
        if (frame == ChangeAt) row.change(scene);
        // The filter row: the mesh went wide at the change, the filter itself goes a frame later.
        if (frame == ChangeAt + 2 && std::string(row.what).find("destroyed") != std::string::npos) {
            scene.subject->GetTransform().SetPosition({0, 0, 10});
            Object::DestroyImmediate(*scene.subject->GetComponent<MeshFilter>());
        }
        tw.Step();
        std::vector<std::string> seen = scene.log;
        for (SceneObject* o : {scene.subject, scene.child, scene.tiles[0], scene.tiles[1], scene.tiles[2]})
            seen.push_back(std::string(o->Name()) + (scene.Renderer(*o).IsVisible() ? " visible" : " hidden"));
        for (const std::string& s : scene.log) sawExpected = sawExpected || (frame >= ChangeAt && s == row.expected);
        scene.log.clear();
        frames.push_back(seen);
    }
    return frames;
}

TEST(CullTableTest, EveryChangeTheCamerasCouldSeeIsSeenAsADrawnFrameSeesIt) {
    for (const Row& row : Rows()) {
        bool drawnSaw = false, headlessSaw = false;
        const auto drawn = Play(row, false, drawnSaw);
        const auto headless = Play(row, true, headlessSaw);
        EXPECT_TRUE(drawnSaw) << row.what << ": the script does not cause \"" << row.expected << "\"";
        EXPECT_TRUE(headlessSaw) << row.what;
        for (int frame = 0; frame < Frames; ++frame)
            EXPECT_EQ(headless[frame], drawn[frame]) << row.what << ", frame " << frame;
    }
}

}  // namespace
}  // namespace engine::testing
