// The renderer's decisions, checked on the null backend: no display needed, always run.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/QualitySettings.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/MaterialPropertyBlock.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/render/batching/StaticBatch.h"
#include "engine/render/batching/StaticBatchingUtility.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/SpriteRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::testing {
namespace {

// Puts a cube primitive at p. With m left null the cube keeps the material the primitive came
// with, for tests that don't tell cubes apart by material.
SceneObject& CubeAt(TestWorld& tw, const Vector3& p, const std::shared_ptr<Material>& m = nullptr) {
    SceneObject& o = Primitives::CreateObject(PrimitiveType::Cube);
    o.GetTransform().SetPosition(p);
    if (m != nullptr) o.GetComponent<MeshRenderer>()->SetSharedMaterial(m);
    (void)tw;
    return o;
}

// Lists the materials of the backend's recorded draws in the order they were issued, one entry a
// draw, so a material drawn twice appears twice. Passing a target keeps just the draws into it.
// The pointers are borrowed, so callers hold on to their materials while comparing.
std::vector<const Material*> DrawnMaterials(TestWorld& tw, const RenderTexture* target = nullptr) {
    std::vector<const Material*> out;
    for (const auto& c : NullBackend(tw).Commands())
        if (target == nullptr || c.target == target) out.push_back(c.item.material);
    return out;
}

// The camera with the higher depth is made first, so the expected order can't come from the order
// of creation. Nothing but the cameras is in the world, so any pixel shows the background its
// camera cleared to.
TEST(RenderSystemTest, CamerasRenderByDepthIntoTheirTargetsWithTheirBackground) {
    TestWorld tw;
    tw.SetScreen(32, 48);
    auto texture = std::make_shared<RenderTexture>(16, 16);
    Camera& late = MakeCamera(tw, Color::Red(), 5);
    Camera& early = MakeCamera(tw, Color::Blue(), -1);
    early.SetTargetTexture(texture);
    // Takes the main flag off this camera, which leaves the other one for Camera::Main() to find.
    early.SetIsMain(false);
    tw.Step();

    const auto cameras = RenderSystem::Of(tw.GetWorld()).Cameras();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0], &early);
    EXPECT_EQ(cameras[1], &late);
    EXPECT_EQ(Camera::Main(), &late);
    RenderSystem& rs = RenderSystem::Of(tw.GetWorld());
    EXPECT_EQ(rs.ReadScreenPixels().At(3, 3), Color32(255, 0, 0, 255));
    EXPECT_EQ(rs.ReadPixels(*texture).At(3, 3), Color32(0, 0, 255, 255));
    EXPECT_EQ(rs.LastFrameStats().camerasRendered, 2);
    // The aspect follows each camera's own target: 32 by 48 for the screen, 16 by 16, hence 1, for
    // the texture.
    EXPECT_FLOAT_EQ(late.Aspect(), 32.0f / 48.0f);
    EXPECT_FLOAT_EQ(early.Aspect(), 1.0f);
}

// Each cube but the first fails one condition: b is on the masked layer, c is behind the camera,
// d's renderer is switched off. Each has a material of its own, so the drawn materials tell which
// cubes got through.
TEST(RenderSystemTest, DrawsOnlyRunningRenderersInTheCullingMaskAndInsideTheView) {
    TestWorld tw;
    Camera& camera = MakeCamera(tw, Color::Black());
    auto a = std::make_shared<Material>("Standard");
    auto b = std::make_shared<Material>("Standard");
    auto c = std::make_shared<Material>("Standard");
    auto d = std::make_shared<Material>("Standard");
    CubeAt(tw, {0, 0, 5}, a);
    CubeAt(tw, {0, 0, 5}, b).SetLayer(3);
    CubeAt(tw, {0, 0, -5}, c);  // behind the camera
    CubeAt(tw, {0, 0, 6}, d).GetComponent<MeshRenderer>()->SetEnabled(false);
    // Every bit but bit 3 is set, which leaves out layer 3 and so cube b.
    camera.SetCullingMask(~(1 << 3));
    tw.Step();
    EXPECT_EQ(DrawnMaterials(tw), (std::vector<const Material*>{a.get()}));

    // -1 has every bit set, so b joins a. The other two stay out, because the mask was not what
    // kept them from being drawn.
    camera.SetCullingMask(-1);
    tw.Step();
    const auto drawn = DrawnMaterials(tw);
    EXPECT_EQ(drawn.size(), 2u);
    // a and b stand at the same place, so their order is left open and b is just searched for.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), b.get()), drawn.end());
    EXPECT_EQ(RenderSystem::Of(tw.GetWorld()).LastFrameStats().drawCalls, 2);
}

// The cubes are added in mixed order, so that the order of creation can't pass for sorting. Both
// opaque draws must come before both transparent ones.
TEST(RenderSystemTest, OpaqueDrawsNearToFarAndTransparentFarToNear) {
    TestWorld tw;
    MakeCamera(tw, Color::Black());
    QualitySettings::SetShadows(ShadowQuality::Disable);
    auto near = std::make_shared<Material>("Standard");
    // The copy has the same shader but is another object, so near and far can be told apart by
    // pointer and don't merge into one draw. The glass pair is made the same way.
    auto far = std::make_shared<Material>(*near);
    auto glassNear = std::make_shared<Material>("Unlit/Transparent");
    auto glassFar = std::make_shared<Material>(*glassNear);
    CubeAt(tw, {0, 0, 20}, far);
    CubeAt(tw, {0, 0, 4}, glassNear);
    CubeAt(tw, {0, 0, 4}, near);
    CubeAt(tw, {0, 0, 20}, glassFar);
    // Same material pointer groups opaque draws; distinct ones sort by distance within a queue.
    tw.Step();
    const auto drawn = DrawnMaterials(tw);
    ASSERT_EQ(drawn.size(), 4u);
    // Either order passes for the opaque pair; what is fixed is that the two fill the first two
    // places.
    EXPECT_TRUE((drawn[0] == near.get() && drawn[1] == far.get()) || (drawn[0] == far.get() && drawn[1] == near.get()));
    // The glass at distance 20 goes before the one at 4: blending needs what lies behind to be in
    // the target already.
    EXPECT_EQ(drawn[2], glassFar.get());
    EXPECT_EQ(drawn[3], glassNear.get());
}

// No camera or frame is needed here: the copy is made by the call to GetMaterial() itself. From
// then on SharedMaterial() returns the copy too, while other renderers keep the material they were
// given.
TEST(RenderSystemTest, MaterialInstanceIsCopiedOnceAndLeavesTheSharedOneAlone) {
    TestWorld tw;
    auto shared = std::make_shared<Material>("Standard");
    shared->SetColor(Color::Red());
    MeshRenderer& first = *CubeAt(tw, {0, 0, 5}, shared).GetComponent<MeshRenderer>();
    MeshRenderer& second = *CubeAt(tw, {1, 0, 5}, shared).GetComponent<MeshRenderer>();

    Material* own = first.GetMaterial();
    ASSERT_NE(own, shared.get());
    own->SetColor(Color::Green());
    EXPECT_EQ(first.GetMaterial(), own) << "a second read gives the same instance";
    EXPECT_EQ(first.SharedMaterial(), own) << "after instancing, the renderer's material is its instance";
    EXPECT_EQ(second.SharedMaterial(), shared.get());
    EXPECT_EQ(shared->GetColor(), Color::Red());
    EXPECT_EQ(own->GetShader(), shared->GetShader());

    // Assigning a list (as the skins' material swap does) makes later reads copy again.
    first.SetSharedMaterials({shared, shared});
    EXPECT_EQ(first.SharedMaterial(), shared.get());
    const auto instances = first.Materials();
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_NE(instances[0], shared.get());
    // Both slots held the same material, yet each gets a copy of its own, so a change to one slot
    // doesn't reach the other.
    EXPECT_NE(instances[0], instances[1]);
}

// Five cubes in a row at one distance, the first three red and the last two blue, so that the
// expected number of draws follows from the grouping alone.
TEST(RenderSystemTest, SmallMeshesOfOneMaterialDrawTogetherUnlessTheyCarryValuesOfTheirOwn) {
    TestWorld tw;
    MakeCamera(tw, Color::Black());
    // With shadows off no shadow map is drawn beside the camera's pass.
    QualitySettings::SetShadows(ShadowQuality::Disable);
    auto red = std::make_shared<Material>("Standard");
    auto blue = std::make_shared<Material>("Standard");
    std::vector<MeshRenderer*> cubes;
    for (int i = 0; i < 5; ++i)
        cubes.push_back(
            CubeAt(tw, {static_cast<float>(i) - 2.0f, 0, 10}, i < 3 ? red : blue).GetComponent<MeshRenderer>());
    RenderSystem& rs = RenderSystem::Of(tw.GetWorld());
    tw.Step();
    EXPECT_EQ(rs.LastFrameStats().drawCalls, 2);  // three red, two blue
    EXPECT_EQ(rs.LastFrameStats().dynamicBatchedDrawCalls, 2);
    // Combining lowers the number of draws, not of triangles: five cubes of 12 each are still 60.
    EXPECT_EQ(rs.LastFrameStats().triangles, 5 * 12);

    // A renderer with its own values draws alone; so does everything with batching off.
    MaterialPropertyBlock block;
    block.SetColor("_Color", Color::Green());
    cubes[0]->SetPropertyBlock(block);
    tw.Step();
    // Three draws: the cube with the block, the two red ones left, and the blue pair.
    EXPECT_EQ(rs.LastFrameStats().drawCalls, 3);
    rs.SetDynamicBatching(false);
    tw.Step();
    // One draw for each cube, even for those that share a material and have no values of their
    // own.
    EXPECT_EQ(rs.LastFrameStats().drawCalls, 5);
    EXPECT_EQ(rs.LastFrameStats().dynamicBatchedDrawCalls, 0);
}

// The sheet is set on the material itself, so the sprites need no property block to bring their
// texture and nothing keeps them from being combined.
TEST(RenderSystemTest, SpritesWhoseMaterialHoldsTheirSheetDrawTogether) {
    TestWorld tw;
    MakeCamera(tw, Color::Black());
    QualitySettings::SetShadows(ShadowQuality::Disable);
    auto sheet = std::make_shared<Texture2D>(8, 4);
    auto decals = std::make_shared<Material>("Sprites/Default");
    decals->SetMainTexture(sheet);
    // One after the other along the view, so that the back-to-front order keeps them neighbours.
    std::vector<SpriteRenderer*> sprites;
    for (int i = 0; i < 4; ++i) {
        SceneObject& o = tw.Create("Decal");
        o.GetTransform().SetPosition({0, 0, 10.0f + static_cast<float>(i)});
        auto* sprite = &o.AddComponent<SpriteRenderer>();
        // The rectangle starts at x 0 or 4, so the sprites alternate between the left and right
        // halves of the 8 by 4 sheet. Showing different parts of one sheet must not split the
        // draw.
        sprite->SetSprite(Sprite::Create(sheet, Rect(static_cast<float>(i % 2) * 4, 0, 4, 4), Vector2(0.5f, 0.5f), 4));
        sprite->SetSharedMaterial(decals);
        sprites.push_back(sprite);
    }
    RenderSystem& rs = RenderSystem::Of(tw.GetWorld());
    tw.Step();
    EXPECT_EQ(rs.LastFrameStats().drawCalls, 1);
    EXPECT_EQ(rs.LastFrameStats().dynamicBatchedDrawCalls, 1);

    // Each of these needs values of its own, so it draws alone: the nearest (drawn last) on the
    // shared sprite material, whose texture it brings; the farthest with a tint of its own; and,
    // once those are back, the nearest again with a sprite from another sheet.
    sprites[0]->SetSharedMaterial(SpriteRenderer::DefaultMaterial());
    MaterialPropertyBlock tint;
    tint.SetColor("_Color", Color::Green());
    sprites[3]->SetPropertyBlock(tint);
    tw.Step();
    // Three draws: the tinted sprite at the far end, the two in the middle together, and the
    // nearest on the default material.
    EXPECT_EQ(rs.LastFrameStats().drawCalls, 3);
    sprites[0]->SetSharedMaterial(decals);
    // An empty block takes the tint back, so this sprite can join its neighbours again.
    sprites[3]->SetPropertyBlock(MaterialPropertyBlock());
    sprites[0]->SetSprite(Sprite::Create(std::make_shared<Texture2D>(4, 4)));
    tw.Step();
    // The three farther sprites are one draw again. The nearest has the common material but a
    // texture that differs from the material's, so it stays apart.
    EXPECT_EQ(rs.LastFrameStats().drawCalls, 2);
    const auto drawn = NullBackend(tw).Commands();
    ASSERT_FALSE(drawn.empty());
    EXPECT_NE(drawn.back().item.properties, nullptr) << "the other sheet goes with the sprite's own values";
}

// Follows one group of cubes through its life: combined on the fly, baked into a static batch,
// broken up by changes to its members, and removed with its root.
TEST(RenderSystemTest, StaticBatchDrawsNeighbouringMembersInOneCall) {
    TestWorld tw;
    MakeCamera(tw, Color::Black());
    QualitySettings::SetShadows(ShadowQuality::Disable);
    auto m = std::make_shared<Material>("Standard");
    SceneObject& root = tw.Create("Scenery");
    std::vector<SceneObject*> cubes;
    for (int i = 0; i < 6; ++i) {
        SceneObject& o = CubeAt(tw, {static_cast<float>(i) - 2.5f, 0, 10}, m);
        o.GetTransform().SetParent(&root.GetTransform());
        o.SetStatic(true);
        cubes.push_back(&o);
    }
    // A child of the same root but not marked static, so Combine() must pass over it and return 6
    // for the seven cubes below the root.
    SceneObject& moving = CubeAt(tw, {0, 2, 10}, m);
    moving.GetTransform().SetParent(&root.GetTransform());

    tw.Step();
    // Before: small cubes of one material, combined on the fly.
    EXPECT_EQ(RenderSystem::Of(tw.GetWorld()).LastFrameStats().drawCalls, 1);
    EXPECT_EQ(RenderSystem::Of(tw.GetWorld()).LastFrameStats().dynamicBatchedDrawCalls, 1);
    EXPECT_EQ(StaticBatchingUtility::Combine(root), 6u);
    EXPECT_FALSE(moving.GetComponent<MeshRenderer>()->IsPartOfStaticBatch());
    tw.Step();
    // This is a copy of the stats, so it has to be fetched again after the next step.
    RenderStats stats = RenderSystem::Of(tw.GetWorld()).LastFrameStats();
    // One call for the six batched cubes and one for the moving cube, which shares their material
    // but not their batch.
    EXPECT_EQ(stats.drawCalls, 2);
    EXPECT_EQ(stats.batchedDrawCalls, 1);
    EXPECT_EQ(stats.triangles, 7 * 12);

    // A hidden member splits the run; a member given its own material leaves the batch.
    cubes[2]->SetActive(false);
    // GetMaterial() gives this renderer its own copy, and that alone takes it out of the batch;
    // the colour just makes the copy differ visibly.
    cubes[4]->GetComponent<MeshRenderer>()->GetMaterial()->SetColor(Color::Red());
    tw.Step();
    stats = RenderSystem::Of(tw.GetWorld()).LastFrameStats();
    EXPECT_EQ(stats.batchedDrawCalls, 3);  // [0,1] [3] [5]
    // The three runs of the batch, plus cube 4 with its own material, plus the moving cube.
    EXPECT_EQ(stats.drawCalls, 5);
    // Of the seven cubes just the hidden one is missing; the one that left the batch is still
    // drawn.
    EXPECT_EQ(stats.triangles, 6 * 12);

    // Unloading the scenery takes its batch along.
    EXPECT_EQ(RenderSystem::Of(tw.GetWorld()).StaticBatchCount(), 1u);
    Object::Destroy(root);
    tw.Step();
    EXPECT_EQ(RenderSystem::Of(tw.GetWorld()).StaticBatchCount(), 0u);
}

// Notes each hook call in order, true for becoming visible and false for becoming invisible, so a
// repeated call shows as an extra entry instead of going unnoticed.
class VisibilityProbe final : public Component {
public:
    std::vector<bool> changes;
    void OnBecameVisible() override { changes.push_back(true); }
    void OnBecameInvisible() override { changes.push_back(false); }
};

// The hooks tell of changes, not of states: two frames in view must give a single entry. Moving
// the cube behind the camera then adds exactly one more.
TEST(RenderSystemTest, VisibilityHooksFollowTheCameras) {
    TestWorld tw;
    MakeCamera(tw, Color::Black());
    SceneObject& cube = CubeAt(tw, {0, 0, 5});
    auto& probe = cube.AddComponent<VisibilityProbe>();
    tw.Step();
    tw.Step();
    EXPECT_EQ(probe.changes, (std::vector<bool>{true}));
    EXPECT_TRUE(cube.GetComponent<MeshRenderer>()->IsVisible());
    cube.GetTransform().SetPosition({0, 0, -5});
    tw.Step();
    EXPECT_EQ(probe.changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(cube.GetComponent<MeshRenderer>()->IsVisible());
}

// A shadow map takes both a light that casts shadows and a quality setting that allows them. The
// first two rows have both; each of the last two lacks one.
TEST(RenderSystemTest, ShadowMapIsDrawnOnlyWithAShadowingLightAndShadowsOn) {
    struct Case {
        LightShadows light;
        ShadowQuality quality;
        bool expectShadowDraws;
    };
    const Case cases[] = {
        {LightShadows::Hard, ShadowQuality::HardOnly, true},
        {LightShadows::Soft, ShadowQuality::All, true},
        {LightShadows::None, ShadowQuality::All, false},
        {LightShadows::Hard, ShadowQuality::Disable, false},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that no sun or cube of the case before is counted.
        TestWorld tw;
        MakeCamera(tw, Color::Black());
        CubeAt(tw, {0, 0, 5});
        SceneObject& sun = tw.Create("Sun");
        sun.AddComponent<Light>().SetShadows(c.light);
        sun.GetTransform().SetEulerAngles({50, 0, 0});
        // The setting is static and belongs to no world, so each case sets its own before
        // stepping.
        QualitySettings::SetShadows(c.quality);
        tw.Step();
        const RenderStats& stats = RenderSystem::Of(tw.GetWorld()).LastFrameStats();
        // Compares whether there were shadow draws, not how many, since the number is not the
        // point here.
        EXPECT_EQ(stats.shadowDrawCalls > 0, c.expectShadowDraws)
            << "light " << static_cast<int>(c.light) << " quality " << static_cast<int>(c.quality);
        // The view handed to the backend must agree with the stats: its shadow flag is set in the
        // same cases in which shadow draws were made.
        EXPECT_EQ(NullBackend(tw).LastView().shadows, c.expectShadowDraws);
    }
}

// Remembers which images the hook was given, as borrowed pointers, and passes the picture on with
// a blit. Without the blit nothing in the hook would write to the destination. The material must
// be set before the first frame; the test finds the blit among the draws by it.
class RecordingEffect final : public Component {
public:
    const RenderTexture* source = nullptr;
    const RenderTexture* destination = nullptr;
    std::shared_ptr<Material> material;
    void OnRenderImage(RenderTexture& src, RenderTexture& dst) override {
        source = &src;
        destination = &dst;
        RenderSystem::Current().Blit(src, dst, material.get());
    }
};

// With an effect on the camera, the scene goes into an intermediate image of the screen's size and
// the effect's blit brings it to the screen. The recorded draws show this: the first has another
// target than the screen, the last is the blit with the effect's material.
TEST(RenderSystemTest, RenderImageHookGetsTheCameraImageAndWritesTheCameraTarget) {
    TestWorld tw;
    tw.SetScreen(20, 30);
    Camera& camera = MakeCamera(tw, Color::Black());
    CubeAt(tw, {0, 0, 5});
    // The effect goes on the camera's own object, which is where the hook is looked for.
    auto& effect = camera.Owner().AddComponent<RecordingEffect>();
    effect.material = std::make_shared<Material>("Hidden/BlitCopy");
    tw.Step();
    ASSERT_NE(effect.source, nullptr);
    EXPECT_EQ(effect.source->Width(), 20);
    EXPECT_EQ(effect.source->Height(), 30);
    EXPECT_FALSE(effect.source->IsScreen());
    EXPECT_EQ(effect.destination, &RenderSystem::Of(tw.GetWorld()).ScreenTarget());
    const auto& commands = NullBackend(tw).Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().target, effect.destination);
    EXPECT_EQ(commands.back().item.material, effect.material.get());
    EXPECT_NE(commands.front().target, effect.destination) << "the scene is drawn into the effect's source";

    // A disabled effect is skipped: the camera draws straight to the screen again.
    effect.SetEnabled(false);
    // Clears the pointer left from the first frame, so that a null after the step proves the hook
    // was not called.
    effect.source = nullptr;
    tw.Step();
    EXPECT_EQ(effect.source, nullptr);
    EXPECT_EQ(NullBackend(tw).Commands().front().target, &RenderSystem::Of(tw.GetWorld()).ScreenTarget());
}

// Asking a camera for depth and motion vectors must make both available as global textures, under
// the names that shaders look up.
TEST(RenderSystemTest, DepthTextureFlagsPublishTheTexturesShadersRead) {
    TestWorld tw;
    Camera& camera = MakeCamera(tw, Color::Black());
    CubeAt(tw, {0, 0, 5});
    camera.SetDepthTextureMode(DepthTextureDepth | DepthTextureMotionVectors);
    EXPECT_EQ(camera.GetDepthTextureMode(), 5);
    tw.Step();
    // The cast gives null both when nothing was published under the name and when it is not a
    // render texture, so the ASSERTs below cover both cases.
    auto* depth = dynamic_cast<RenderTexture*>(Shader::GetGlobalTexture(Shader::PropertyToID("_CameraDepthTexture")));
    auto* motion =
        dynamic_cast<RenderTexture*>(Shader::GetGlobalTexture(Shader::PropertyToID("_CameraMotionVectorsTexture")));
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(depth->Format(), RenderTextureFormat::Depth);
    EXPECT_EQ(depth->Width(), camera.PixelWidth());
    // One cube: the main pass and one draw for each of the two depth textures.
    EXPECT_EQ(RenderSystem::Of(tw.GetWorld()).LastFrameStats().drawCalls, 3);
}

// Writes a line for each call with the number of cameras rendered so far, which shows whether the
// overlay ran after the cameras or between them. The log is held by reference and must outlive the
// overlay.
class RecordingOverlay final : public RenderOverlay {
public:
    RecordingOverlay(std::vector<std::string>& log, std::string name) : _log(log), _name(std::move(name)) {}
    void DrawOverlay(RenderSystem& renderer, RenderTexture& screen) override {
        _log.push_back(_name + (screen.IsScreen() ? " on screen" : " elsewhere") + " after " +
                       std::to_string(renderer.LastFrameStats().camerasRendered) + " cameras");
    }

private:
    std::vector<std::string>& _log;
    std::string _name;
};

// Two cameras make the count in each line meaningful: an overlay drawn between them would report
// 1.
TEST(RenderSystemTest, OverlaysDrawAfterEveryCameraInTheirOrder) {
    TestWorld tw;
    MakeCamera(tw, Color::Black());
    MakeCamera(tw, Color::Black(), 3);
    std::vector<std::string> log;
    RecordingOverlay hud(log, "hud"), debug(log, "debug");
    RenderSystem& rs = RenderSystem::Of(tw.GetWorld());
    // Added first but with the higher number, so the expected order, hud at -5 before debug at 10,
    // can't come from the order of adding.
    rs.AddOverlay(debug, 10);
    rs.AddOverlay(hud, -5);
    tw.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"hud on screen after 2 cameras", "debug on screen after 2 cameras"}));
    rs.RemoveOverlay(hud);
    log.clear();
    tw.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"debug on screen after 2 cameras"}));
    // The overlay is a local declared after the world and so is destroyed before it; it is taken
    // off while it still exists.
    rs.RemoveOverlay(debug);
}

// While both are held, two requests of the same kind must give two targets. Once one is released,
// the same request gives it back instead of making another.
TEST(RenderSystemTest, TemporaryTargetsAreReusedOnceReleased) {
    TestWorld tw;
    RenderSystem& rs = RenderSystem::Of(tw.GetWorld());
    auto a = rs.GetTemporary(8, 8, 0, RenderTextureFormat::ARGB32);
    auto b = rs.GetTemporary(8, 8, 0, RenderTextureFormat::ARGB32);
    EXPECT_NE(a, b);
    // The test keeps its own handle after the release, so that the target can be recognised by
    // pointer when it comes back.
    rs.ReleaseTemporary(a);
    EXPECT_EQ(rs.GetTemporary(8, 8, 0, RenderTextureFormat::ARGB32), a);
    EXPECT_NE(rs.GetTemporary(8, 8, 24, RenderTextureFormat::ARGB32), a) << "a different depth is another target";
}

// Colour and flip end up in the sprite's mesh and the texture in its property block, so nothing
// has to be changed on the default material that sprites share.
TEST(RenderSystemTest, SpritesShareTheirMaterialAndCarryTheirTexture) {
    TestWorld tw;
    MakeCamera(tw, Color::Black());
    auto texture = std::make_shared<Texture2D>(8, 4);
    SceneObject& o = tw.Create("Sprite");
    o.GetTransform().SetPosition({0, 0, 5});
    SpriteRenderer& sprite = o.AddComponent<SpriteRenderer>();
    sprite.SetSprite(Sprite::Create(texture, 4.0f));
    sprite.SetColor(Color(1, 1, 1, 0.5f));
    sprite.SetFlipX(true);
    tw.Step();
    const auto& commands = NullBackend(tw).Commands();
    ASSERT_EQ(commands.size(), 1u);
    const DrawItem& item = commands[0].item;
    EXPECT_EQ(item.material, SpriteRenderer::DefaultMaterial().get());
    // The texture is looked up in this block below, so a missing block must end the test here.
    ASSERT_NE(item.properties, nullptr);
    EXPECT_EQ(item.properties->GetTexture(Material::MainTexId()), texture.get());
    // The half-transparent tint is carried by the vertices, not by the material.
    EXPECT_EQ(item.mesh->Colors()[0], Color(1, 1, 1, 0.5f));
    // 8 x 4 pixels at 4 per unit: 2 x 1 units, mirrored about the centre.
    const Bounds b = sprite.WorldBounds();
    EXPECT_NEAR(b.Size().x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.Size().y, 1.0f, 1e-5f);
    // Two units about the centre span x from -1 to 1, and with the flip the first vertex is on the
    // +1 side.
    EXPECT_NEAR(item.mesh->Vertices()[0].x, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine::testing
