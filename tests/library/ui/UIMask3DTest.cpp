/*
 * Checks a 3D mask on a UI image in two ways. The first test needs no drawing: it steps a plain
 * test world and looks at which materials, shaders and stencil values the mask image and a
 * renderer below it end up with. The other two draw a 64 x 64 screen and compare pixels on either
 * side of the mask's edge. All three load a scene, step once so the mask is set up, add a quad
 * under the mask, then step again so that it is picked up.
 */
#include "library/ui/UIMask3D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderEnums.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/assets/Sprite.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/ui/widgets/UIImage.h"
#include "tests/engine/render/RenderTestSupport.h"

using engine::testing::TestWorld;

namespace {

// A camera looking down +z with a camera canvas at 10 in front of it; the mask image covers the
// left half of the screen and holds a quad that fills the whole view at 5 in front of the camera.
constexpr const char* Scene = R"({"version": 1, "objects": [
  {"id": "camera", "name": "Camera", "components": [{"type": "Camera", "fields": {"_isMain": true,
     "_clearFlags": "SolidColor", "_backgroundColor": [0, 0, 0, 1]}}]},
  {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas", "fields": {
     "_renderMode": "ScreenSpaceCamera", "_worldCamera": "camera", "_planeDistance": 10}}], "children": [
    {"name": "Mask", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0.5, 1],
       "sizeDelta": [0, 0]}},
     "components": [{"type": "UIImage"}, {"type": "UIMask3D", "fields": {"_maskShader": "Shaders/StencilWrite",
       "_maskedShader": "Shaders/StencilMasked", "_stencilId": 3}}]}]}]})";

// Adds an unmasked, view-filling quad as a child of the given object, with a Standard material of
// its own. Position and rotation are set in world space, so the canvas the parent hangs from does
// not move or turn the quad.
engine::SceneObject& AddQuad(engine::SceneObject& parent, const engine::Color& colour) {
    engine::SceneObject& quad =
        engine::Primitives::CreateObject(engine::PrimitiveType::Quad, "Quad", &parent.GetTransform());
    // Depth 5 puts the quad between the camera and the canvas plane at 10, so depth alone would
    // not hide it behind the image.
    quad.GetTransform().SetPosition(engine::Vector3(0, 0, 5));
    quad.GetTransform().SetRotation(engine::Quaternion::Identity());
    // A camera canvas scales its children, so the wanted world size is divided by the parent's
    // world scale: under a parent scaled by 0.5 the local scale becomes 80, which is 40 in the
    // world again.
    const engine::Vector3 lossy = parent.GetTransform().LossyScale();
    quad.GetTransform().SetLocalScale(engine::Vector3(40 / lossy.x, 40 / lossy.y, 1));
    auto material = std::make_shared<engine::Material>(engine::Shader::Find("Standard"));
    material->SetColor(colour);
    quad.GetComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    return quad;
}

}  // namespace

TEST(UIMask3DTest, RenderersBelowItTestTheStencilItsImageWrites) {
    TestWorld w;
    w.SetScreen(64, 64);
    engine::SceneLoader::LoadText(Scene, "mask.json");
    engine::SceneObject& mask = *w.GetWorld().FindObject("Mask");
    w.Step();
    auto* image = mask.GetComponent<engine::UIImage>();
    // The scene sets no material on the image, so the one found here, with its stencil value 3
    // taken from _stencilId, was put there by the mask.
    ASSERT_NE(image->GetMaterial(), nullptr);
    EXPECT_EQ(image->GetMaterial()->GetShader()->Name(), "Stencil/Write");
    EXPECT_EQ(image->GetMaterial()->RenderQueueValue(), 2000);
    EXPECT_FLOAT_EQ(image->GetMaterial()->GetFloat("_Stencil"), 3);
    EXPECT_EQ(image->GetColor(), engine::Color(0, 0, 0, 0));
    // Kept only to compare addresses later; the image may drop this material, so it must not be
    // dereferenced after the next step.
    const engine::Material* maskMaterial = image->GetMaterial().get();

    // A renderer spawned under it later is masked at the next late frame, through its own instance.
    engine::SceneObject& quad = AddQuad(mask, engine::Color::White());
    auto* renderer = quad.GetComponent<engine::MeshRenderer>();
    // Holding a shared pointer keeps the original material alive after the renderer is switched
    // over, so it can still be compared and inspected below.
    const std::shared_ptr<engine::Material> shared = renderer->SharedMaterials()[0];
    w.Step();
    EXPECT_EQ(renderer->SharedMaterial()->GetShader()->Name(), "Stencil/Masked");
    EXPECT_NE(renderer->SharedMaterial(), shared.get());
    // The original keeps its shader, so another renderer sharing that material would not become
    // masked along with this one.
    EXPECT_EQ(shared->GetShader()->Name(), "Standard");
    EXPECT_FLOAT_EQ(renderer->SharedMaterial()->GetFloat("_Stencil"), 3);
    // A steady frame does nothing again: the same mask material stays (a new one each change).
    const engine::Material* second = image->GetMaterial().get();
    EXPECT_NE(second, maskMaterial);
    w.StepFrames(3);
    EXPECT_EQ(image->GetMaterial().get(), second);
}

// Draws the half-screen mask and reads pixels back, then switches the image off and on to show
// that the quad's visibility follows the stencil written in each frame.
TEST(UIMask3DTest, OnlyThePartUnderTheImageShows) {
    engine::testing::GlWorld gw(64, 64);
    GR_REQUIRE_GL(gw);
    // The scene has no light, so flat white ambient light is what makes the quad show close to its
    // material colour.
    engine::RenderSettings::SetAmbientMode(engine::AmbientMode::Flat);
    engine::RenderSettings::SetAmbientLight(engine::Color::White());
    engine::SceneLoader::LoadText(Scene, "mask.json");
    engine::SceneObject& mask = *gw.world->GetWorld().FindObject("Mask");
    gw.world->Step();
    AddQuad(mask, engine::Color(1, 0.5f, 0, 1));
    gw.world->StepFrames(2);
    const engine::Image shot = gw.Screen();
    if (const char* dir = std::getenv("GR_SCREENSHOT_DIR"))
        engine::WritePng(std::filesystem::path(dir) / "ui-mask3d.png", shot);
    const engine::Color32 orange = engine::Color(1, 0.5f, 0, 1).ToColor32();
    const engine::Color32 black = engine::Color::Black().ToColor32();
    // The mask's anchors end at half the width, column 32 of 64. Columns 8 and 28 lie inside it,
    // 36 and 56 outside, and the three rows show that the edge runs the full height.
    for (int32_t y : {4, 32, 60}) {
        SCOPED_TRACE(y);
        EXPECT_LT(engine::testing::ColorDistance(shot.At(8, y), orange), 40);
        EXPECT_LT(engine::testing::ColorDistance(shot.At(28, y), orange), 40);
        EXPECT_LT(engine::testing::ColorDistance(shot.At(36, y), black), 10);
        EXPECT_LT(engine::testing::ColorDistance(shot.At(56, y), black), 10);
    }

    // With the image off nothing writes the stencil, so the masked quad shows nowhere.
    mask.GetComponent<engine::UIImage>()->SetEnabled(false);
    // A new frame has to be drawn before the screen can show the change.
    gw.world->Step();
    EXPECT_LT(engine::testing::ColorDistance(gw.Screen().At(8, 32), black), 10);
    mask.GetComponent<engine::UIImage>()->SetEnabled(true);
    gw.world->Step();
    EXPECT_LT(engine::testing::ColorDistance(gw.Screen().At(8, 32), orange), 40);
}

// The image rectangle covers the whole screen here, so a black right half can only come from the
// alpha of the sprite.
TEST(UIMask3DTest, TheImagesTextureGivesTheMaskItsShape) {
    // A mask over the whole screen whose sprite is opaque on its left half and see-through on its
    // right: only the left half may show the quad, as with a round sprite only the disc would.
    constexpr const char* WholeScreen = R"({"version": 1, "objects": [
      {"id": "camera", "name": "Camera", "components": [{"type": "Camera", "fields": {"_isMain": true,
         "_clearFlags": "SolidColor", "_backgroundColor": [0, 0, 0, 1]}}]},
      {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas", "fields": {
         "_renderMode": "ScreenSpaceCamera", "_worldCamera": "camera", "_planeDistance": 10}}], "children": [
        {"name": "Mask", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
           "sizeDelta": [0, 0]}},
         "components": [{"type": "UIImage"}, {"type": "UIMask3D", "fields": {"_maskShader": "Shaders/StencilWrite",
           "_maskedShader": "Shaders/StencilMasked", "_stencilId": 2}}]}]}]})";
    engine::testing::GlWorld gw(64, 64);
    GR_REQUIRE_GL(gw);
    engine::RenderSettings::SetAmbientMode(engine::AmbientMode::Flat);
    engine::RenderSettings::SetAmbientLight(engine::Color::White());
    engine::SceneLoader::LoadText(WholeScreen, "shaped-mask.json");
    engine::SceneObject& mask = *gw.world->GetWorld().FindObject("Mask");
    auto texture = std::make_shared<engine::Texture2D>(4, 1);
    // Point filtering keeps the alpha edge hard at column 32. Blended filtering would ramp between
    // the texel centres at 24 and 40, and the samples at 26 and 38 fall inside that ramp.
    texture->SetFilterMode(engine::FilterMode::Point);
    // Stretched over 64 pixels each texel is 16 wide: texels 0 and 1 are opaque over columns 0 to
    // 31, texels 2 and 3 clear over 32 to 63.
    for (int32_t x = 0; x < 4; ++x) texture->SetPixel(x, 0, engine::Color(1, 1, 1, x < 2 ? 1.0f : 0.0f));
    texture->Apply();
    mask.GetComponent<engine::UIImage>()->SetSprite(engine::Sprite::Create(texture));
    gw.world->Step();
    AddQuad(mask, engine::Color(1, 0.5f, 0, 1));
    gw.world->StepFrames(2);
    const engine::Image shot = gw.Screen();
    const engine::Color32 orange = engine::Color(1, 0.5f, 0, 1).ToColor32();
    const engine::Color32 black = engine::Color::Black().ToColor32();
    // The inner samples, 26 and 38, each stay about six pixels away from the edge at 32.
    for (int32_t y : {4, 32, 60}) {
        SCOPED_TRACE(y);
        EXPECT_LT(engine::testing::ColorDistance(shot.At(8, y), orange), 40);
        EXPECT_LT(engine::testing::ColorDistance(shot.At(26, y), orange), 40);
        EXPECT_LT(engine::testing::ColorDistance(shot.At(38, y), black), 10);
        EXPECT_LT(engine::testing::ColorDistance(shot.At(56, y), black), 10);
    }
}
