// A headless world draws only the frames a screenshot is due in: its other frames must give the
// game what a drawn world gives (visibility, the cameras' previous view), and its screenshot
// frame must be the picture a drawn world shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/batching/StaticBatchingUtility.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/MeshRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::testing {
namespace {

class VisibilityLog final : public Component {
public:
    std::vector<std::string>* log = nullptr;
    void OnBecameVisible() override { log->push_back(std::string(Owner().Name()) + " seen"); }
    void OnBecameInvisible() override { log->push_back(std::string(Owner().Name()) + " gone"); }
};

std::shared_ptr<Material> Lit(const Color& c) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(c);
    return m;
}

// A small level's worth of what the renderer decides on: a shadowing sun, static scenery in a
// batch (one member hidden later, one given its own material), a cube that flies out of the
// view and back, one that only a second camera (by its culling mask) sees, and a caster that
// only throws shadows.
struct Level {
    explicit Level(TestWorld& tw) : tw(tw) {
        RenderSettings::SetAmbientMode(AmbientMode::Flat);
        RenderSettings::SetAmbientSkyColor(Color(0.2f, 0.2f, 0.2f, 1));
        QualitySettings::SetShadows(ShadowQuality::HardOnly);
        camera = &MakeCamera(tw, Color(0.2f, 0.4f, 0.6f, 1));
        camera->SetCullingMask(~(1 << 5));
        camera->GetTransform().SetPosition({0, 4, -6});
        camera->GetTransform().SetEulerAngles({30, 0, 0});
        Camera& overlay = MakeCamera(tw, Color::Black(), 1);
        overlay.SetIsMain(false);
        overlay.SetClearFlags(CameraClearFlags::Depth);
        overlay.SetCullingMask(1 << 5);
        overlay.GetTransform().SetPosition({0, 0, -5});

        SceneObject& sun = tw.Create("Sun");
        Light& light = sun.AddComponent<Light>();
        light.SetType(LightType::Directional);
        light.SetShadows(LightShadows::Hard);
        light.SetShadowStrength(1.0f);
        sun.GetTransform().SetEulerAngles({55, 20, 0});

        SceneObject& scenery = tw.Create("Scenery");
        const auto stone = Lit(Color(0.8f, 0.8f, 0.7f, 1));
        for (int i = 0; i < 6; ++i) {
            SceneObject& tile = Primitives::CreateObject(PrimitiveType::Cube);
            tile.SetName("Tile " + std::to_string(i));
            tile.GetTransform().SetParent(&scenery.GetTransform());
            tile.GetTransform().SetPosition({static_cast<float>(i) * 1.5f - 4, 0, static_cast<float>(i)});
            tile.GetComponent<MeshRenderer>()->SetSharedMaterial(stone);
            tile.SetStatic(true);
            tiles.push_back(&tile);
        }
        SceneObject& floor = Primitives::CreateObject(PrimitiveType::Plane);
        floor.SetName("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 3});
        floor.GetComponent<MeshRenderer>()->SetSharedMaterial(Lit(Color::White()));
        EXPECT_EQ(StaticBatchingUtility::Combine(scenery), tiles.size());

        flyer = &Thing("Flyer", {0, 1, 2}, Color::Red());
        badge = &Thing("Badge", {0, 0, 0}, Color::Green());
        badge->SetLayer(5);
        SceneObject& caster = Thing("Caster", {1, 2, 1}, Color::Blue());
        caster.GetComponent<MeshRenderer>()->SetShadowCastingMode(ShadowCastingMode::ShadowsOnly);
        for (SceneObject* tile : tiles) Watch(*tile);
    }
    SceneObject& Thing(const std::string& name, const Vector3& at, const Color& c) {
        SceneObject& o = Primitives::CreateObject(PrimitiveType::Cube);
        o.SetName(name);
        o.GetTransform().SetPosition(at);
        o.GetComponent<MeshRenderer>()->SetSharedMaterial(Lit(c));
        Watch(o);
        return o;
    }
    void Watch(SceneObject& o) { o.AddComponent<VisibilityLog>().log = &log; }

    // Frame i of the script: the flyer leaves the view and comes back, the camera turns, the
    // scenery changes under the batch.
    void Before(int frame) {
        flyer->GetTransform().SetPosition({static_cast<float>(frame) * 1.5f, 1, 2});
        if (frame == 12) flyer->GetTransform().SetPosition({-1, 1.5f, 1});
        camera->GetTransform().SetEulerAngles({30, static_cast<float>(frame) * 0.5f, 0});
        if (frame == 4) tiles[2]->SetActive(false);
        if (frame == 6) tiles[4]->GetComponent<MeshRenderer>()->GetMaterial()->SetColor(Color::Yellow());
        if (frame == 8) tiles[0]->GetTransform().SetPosition({-40, 0, 0});  // static: the batch keeps its box
        if (frame == 9) badge->GetTransform().SetPosition({0, 50, 0});
        if (frame == 11) badge->GetTransform().SetPosition({0, 0.3f, 0});
    }

    TestWorld& tw;
    Camera* camera = nullptr;
    SceneObject* flyer = nullptr;
    SceneObject* badge = nullptr;
    std::vector<SceneObject*> tiles;
    std::vector<std::string> log;
};

constexpr int Frames = 14;

struct Played {
    std::vector<std::vector<std::string>> changes;  // per frame
    std::vector<std::vector<bool>> visible;         // per frame, tiles then flyer, badge
    std::vector<int32_t> drawCalls;
    int32_t lastFrameDraws = 0;
    std::vector<const Material*> lastFrameMaterials;
};

// The script run drawn or headless; the last frame takes a screenshot to path when one is given.
Played Play(TestWorld& tw, bool headless, const std::filesystem::path& screenshot = {}) {
    RenderSystem& renderer = RenderSystem::Of(tw.GetWorld());
    renderer.SetHeadless(headless);
    Level level(tw);
    Played run;
    for (int frame = 0; frame < Frames; ++frame) {
        level.Before(frame);
        const bool last = frame + 1 == Frames;
        if (last) renderer.CaptureScreenshot(screenshot.empty() ? tw.DataFolder() / "shot.png" : screenshot);
        tw.Step();
        run.changes.push_back(level.log);
        level.log.clear();
        std::vector<bool> seen;
        for (SceneObject* tile : level.tiles) seen.push_back(tile->GetComponent<MeshRenderer>()->IsVisible());
        seen.push_back(level.flyer->GetComponent<MeshRenderer>()->IsVisible());
        seen.push_back(level.badge->GetComponent<MeshRenderer>()->IsVisible());
        run.visible.push_back(seen);
        run.drawCalls.push_back(renderer.LastFrameStats().drawCalls);
        EXPECT_EQ(renderer.LastFrameStats().camerasRendered, 2) << "frame " << frame;
    }
    if (auto* null = dynamic_cast<NullRenderBackend*>(&renderer.Backend())) {
        for (const auto& c : null->Commands()) run.lastFrameMaterials.push_back(c.item.material);
    }
    run.lastFrameDraws = renderer.LastFrameStats().drawCalls;
    return run;
}

TEST(HeadlessRenderTest, UndrawnFramesTellTheGameWhatDrawnFramesTellIt) {
    Played drawn, headless;
    {
        TestWorld tw;
        drawn = Play(tw, false);
    }
    {
        TestWorld tw;
        headless = Play(tw, true);
        EXPECT_TRUE(std::filesystem::exists(tw.DataFolder() / "shot.png"));
    }

    // The script does make the renderer decide: things come and go.
    std::size_t changes = 0;
    for (const auto& frame : drawn.changes) changes += frame.size();
    ASSERT_GE(changes, 8u);
    for (int frame = 0; frame < Frames; ++frame) {
        EXPECT_EQ(headless.changes[frame], drawn.changes[frame]) << "visibility hooks, frame " << frame;
        EXPECT_EQ(headless.visible[frame], drawn.visible[frame]) << "IsVisible, frame " << frame;
        EXPECT_GT(drawn.drawCalls[frame], 0);
        if (frame + 1 < Frames) {
            EXPECT_EQ(headless.drawCalls[frame], 0) << "nothing drawn, frame " << frame;
        }
    }
    // The screenshot frame draws what the drawn world drew, in the same order.
    EXPECT_EQ(headless.lastFrameDraws, drawn.lastFrameDraws);
    EXPECT_EQ(headless.lastFrameMaterials.size(), drawn.lastFrameMaterials.size());
}

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HeadlessRenderTest, AScreenshotFrameIsThePictureADrawnRunShows) {
    Image pictures[2];
    std::string files[2];
    for (int headless = 0; headless < 2; ++headless) {
        GlWorld gl(96, 64);
        GR_REQUIRE_GL(gl);
        const std::filesystem::path shot = gl.world->DataFolder() / "shot.png";
        const Played run = Play(*gl.world, headless == 1, shot);
        if (headless == 1) {
            EXPECT_EQ(run.drawCalls[Frames - 2], 0) << "the frame before the screenshot was not drawn";
        }
        EXPECT_GT(run.lastFrameDraws, 0);
        pictures[headless] = gl.Screen();
        files[headless] = Bytes(shot);
    }
    ASSERT_FALSE(pictures[0].Empty());
    ASSERT_FALSE(files[0].empty());
    EXPECT_EQ(pictures[1].width, pictures[0].width);
    EXPECT_EQ(pictures[1].height, pictures[0].height);
    EXPECT_TRUE(pictures[1].rgba == pictures[0].rgba) << "the headless screenshot differs from the drawn frame";
    EXPECT_TRUE(files[1] == files[0]) << "the screenshot files differ";
    // Not a blank picture: the sky, the lit scenery and a shadow all show.
    int darkest = 255, lightest = 0;
    for (int y = 0; y < pictures[0].height; ++y)
        for (int x = 0; x < pictures[0].width; ++x) {
            darkest = std::min<int>(darkest, pictures[0].At(x, y).r);
            lightest = std::max<int>(lightest, pictures[0].At(x, y).r);
        }
    EXPECT_GT(lightest - darkest, 100);
}

}  // namespace
}  // namespace engine::testing
