/*
 * Checks components that change a colour, scale, opacity, rotation, trail or shader value as
 * frames pass. The tests share Clock, which steps a TestWorld in frames of 0.1 s so that expected
 * values can be worked out from elapsed time. Start colour and scale are set before the component
 * is added, because ColorOverTime and SizeOverTime take them as their base. Tests that load
 * materials point AssetDirectory at the source tree's assets before loading the scene and reset it
 * at the end, because that root is static and would otherwise carry into later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/content/AssetDirectory.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/assets/Material.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/SpriteRenderer.h"
#include "engine/render/components/TrailRenderer.h"
#include "engine/testing/SourceTree.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/widgets/UIImage.h"
#include "library/effects/AutoClearTrail.h"
#include "library/effects/AutoRotate.h"
#include "library/effects/ColorOverTime.h"
#include "library/effects/MaterialPropertyAnimator.h"
#include "library/effects/SelfRotate.h"
#include "library/effects/ShaderFloatPropertySetter.h"
#include "library/effects/SizeOverTime.h"
#include "library/effects/SpriteOpacityOverTime.h"

using engine::Color;
using engine::Vector3;
using engine::testing::TestWorld;
using namespace library;

namespace {

std::filesystem::path Assets() { return engine::testing::SourceTree() / "assets"; }

// Whole frames of 0.1 s after a first frame, which has no length: game time is then a round number.
struct Clock {
    TestWorld world;
    Clock() { world.Step(); }
    void Seconds(double s) { world.StepSeconds(s, 0.1); }
};

TEST(AnimatedPropertiesTest, ColorOverTimeLoopsByWholeDurationsAndPutsTheStartColourBack) {
    Clock c;
    engine::SceneObject& o = c.world.Create("Badge");
    auto& sprite = o.AddComponent<engine::SpriteRenderer>();
    sprite.SetColor(Color(0.5f, 0.5f, 0.5f, 1));
    auto& fade = o.AddComponent<ColorOverTime>();
    // From black to white the red channel equals the position in the gradient. One 0.1 s frame of
    // a 2 s period moves it by 0.05, which the tolerance of 0.06 below allows.
    fade.Gradient = engine::Gradient::Between(Color::Black(), Color::White());
    fade.Duration = 2;
    c.Seconds(5.0);
    // 5 s in: the start moved on by 4 s, the gradient is read at 0.5.
    EXPECT_NEAR(sprite.GetColor().r, 0.5f, 0.06f);
    fade.Loop = false;
    c.Seconds(1.0);  // 6 s: past the end of the second period with no loop
    c.Seconds(2.0);
    // Without looping, passing the end makes the component disable itself, and that disabling
    // restores the colour it had at the start.
    EXPECT_FALSE(fade.Enabled());
    EXPECT_EQ(sprite.GetColor(), Color(0.5f, 0.5f, 0.5f, 1)) << "disabling applies the start colour";

    engine::SceneObject& bare = c.world.Create("Bare");
    // Held through a Ref because the component is destroyed for lack of anything to colour; the
    // Ref then reads as null where a plain reference would dangle.
    const engine::Ref<ColorOverTime> orphan(&bare.AddComponent<ColorOverTime>());
    c.world.Step();
    EXPECT_EQ(orphan.Get(), nullptr) << "nothing to colour: the component goes";
}

TEST(AnimatedPropertiesTest, SizeOverTimeScalesFromTheCreationScale) {
    Clock c;
    engine::SceneObject& o = c.world.Create("Pickup");
    o.GetTransform().SetLocalScale({2, 2, 2});
    auto& size = o.AddComponent<SizeOverTime>();
    c.Seconds(1.0);
    EXPECT_EQ(o.GetTransform().LocalScale(), Vector3(2, 2, 2)) << "the initial curve keeps the scale";
    size.Size = engine::AnimationCurve::Linear(0, 1, 1, 2);
    size.Duration = 1;
    c.Seconds(0.5);  // 1.5 s: wrapped once, read at 0.5
    // The curve from 1 to 2 gives 1.5 at its middle, and times the base of 2 that makes 3. One
    // frame of 0.1 s changes the scale by 0.2, within the 0.25 allowed.
    EXPECT_NEAR(o.GetTransform().LocalScale().x, 3.0f, 0.25f);
}

TEST(AnimatedPropertiesTest, SpriteOpacityFollowsItsCurveTenTimesASecondOrStopsWithoutKeys) {
    Clock c;
    engine::SceneObject& empty = c.world.Create("Empty");
    empty.AddComponent<engine::SpriteRenderer>();
    // A curve without keys disables the component as soon as it is added, before a frame runs.
    auto& none = empty.AddComponent<SpriteOpacityOverTime>();
    EXPECT_FALSE(none.Enabled());

    // Tangents of 0.1 match the slope from (0, 0) to (10, 1), so the curve is a straight line and
    // opacity is simply time / 10.
    const auto objects = engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"name": "Spark", "components": [{"type": "SpriteRenderer"},
          {"type": "SpriteOpacityOverTime", "fields": {"_opacityOverTime": [
            {"time": 0, "value": 0, "inTangent": 0.1, "outTangent": 0.1},
            {"time": 10, "value": 1, "inTangent": 0.1, "outTangent": 0.1}], "_startOffsetRatio": 0.5}}]}]})",
                                                       "spark.json");
    auto* sprite = objects[0]->GetComponent<engine::SpriteRenderer>();
    // Read at game time + 5 (half the last key's time), not at the time since enabling.
    const float t0 = static_cast<float>(engine::Time::GameTime());
    // Already applied by loading, with no frame stepped since. At a game time of 0, for example,
    // it would be 0.5.
    EXPECT_NEAR(sprite->GetColor().a, (t0 + 5) / 10, 1e-4f);
    c.Seconds(0.05);
    EXPECT_NEAR(sprite->GetColor().a, (t0 + 5) / 10, 1e-4f) << "sampled ten times a second";
    c.Seconds(0.1);
    // Opacity grows by 0.01 in a tenth of a second, so one new sample clears the 0.005 margin.
    EXPECT_GT(sprite->GetColor().a, (t0 + 5) / 10 + 0.005f);
}

TEST(AnimatedPropertiesTest, MaterialPropertyAnimatorFadesItsOwnCopyAndSleeps) {
    Clock c;
    engine::AssetDirectory::SetRoot(Assets());
    const auto objects = engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
          {"name": "Glow", "transform": {"type": "RectTransform"}, "components": [
            {"type": "UIImage", "fields": {"_material": "Effects/ColorGrading"}},
            {"type": "MaterialPropertyAnimator", "fields": {"_propertyName": "_Blur", "_fadeSpeed": 1}}]}]}]})",
                                                       "glow.json");
    engine::SceneObject& glow = objects[0]->GetTransform().GetChild(0).Owner();
    auto& animator = *glow.GetComponent<MaterialPropertyAnimator>();
    auto* image = glow.GetComponent<engine::UIImage>();
    EXPECT_FALSE(animator.Enabled()) << "asleep until asked";
    ASSERT_NE(animator.AnimatedMaterial(), nullptr);
    // The image must draw with the very material being animated, or the fade would not show.
    EXPECT_EQ(image->GetMaterial().get(), animator.AnimatedMaterial());
    // Wakes the component. At a speed of 1 per second, 0.5 s brings the value from 0 to about 0.5,
    // give or take one frame's 0.1.
    animator.FadeFloat(1);
    c.Seconds(0.5);
    EXPECT_NEAR(animator.AnimatedMaterial()->GetFloat("_Blur"), 0.5f, 0.11f);
    EXPECT_TRUE(animator.Enabled());
    c.Seconds(0.7);
    // After 1.2 s in all the value must rest on the target, not overshoot to 1.2, and the
    // component sleeps again.
    EXPECT_FLOAT_EQ(animator.AnimatedMaterial()->GetFloat("_Blur"), 1.0f);
    EXPECT_FALSE(animator.Enabled());
    animator.FadeFloat(1);
    c.world.Step(0.1);
    EXPECT_FALSE(animator.Enabled()) << "already there: asleep again at the next late frame";
    engine::AssetDirectory::ResetRoot();
}

TEST(AnimatedPropertiesTest, RotatorsTurnAtTheirRate) {
    Clock c;
    engine::SceneObject& o = c.world.Create("Gem");
    o.AddComponent<SelfRotate>();
    c.Seconds(1.0);
    EXPECT_NEAR(engine::Quaternion::Angle(o.GetTransform().LocalRotation(), engine::Quaternion::Euler(0, 30, 0)), 0,
                0.01f)
        << "30 degrees a second about the local y axis";

    engine::SceneObject& spinner = c.world.Create("Spinner");
    spinner.AddComponent<AutoRotate>().RotationSpeed = Vector3(0, 0, 90);
    c.Seconds(1.0);
    EXPECT_NEAR(engine::Quaternion::Angle(spinner.GetTransform().LocalRotation(), engine::Quaternion::Euler(0, 0, 90)),
                0, 0.01f);

    auto& other = c.world.Create("Nowhere").AddComponent<SelfRotate>();
    // A value outside the enumerators; the rotation must stay exactly the identity, so no
    // tolerance is used.
    other.Axis = static_cast<SelfRotate::AxisType>(7);
    c.Seconds(1.0);
    EXPECT_EQ(other.GetTransform().LocalRotation(), engine::Quaternion::Identity()) << "no such axis: no spin";
}

TEST(AnimatedPropertiesTest, AutoClearTrailEmptiesTheTrailWhenDisabled) {
    Clock c;
    engine::SceneObject& o = c.world.Create("Ball");
    auto& trail = o.AddComponent<engine::TrailRenderer>();
    auto& clear = o.AddComponent<AutoClearTrail>();
    for (int i = 0; i < 10; ++i) {
        o.GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        c.world.Step(0.1);
    }
    // Stops here if nothing was recorded, since the empty trail expected below would then prove
    // nothing.
    ASSERT_GT(trail.PositionCount(), 0);
    // The trail is emptied within this call; no frame is needed.
    clear.SetEnabled(false);
    EXPECT_EQ(trail.PositionCount(), 0);
}

TEST(AnimatedPropertiesTest, ShaderFloatPropertySetterHoldsItsValueOnTheRendererOrItsOwnImageMaterial) {
    Clock c;
    engine::AssetDirectory::SetRoot(Assets());
    // Three setups side by side: a renderer, a UI image using the same material asset, and a
    // renderer whose setter has no key. Renderer and image start from the same asset so that a
    // write to the shared material would show up.
    const auto objects = engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"id": "crate", "name": "Crate", "components": [
          {"type": "MeshRenderer", "id": "renderer", "fields": {"_materials": ["Effects/ColorGrading"]}},
          {"type": "ShaderFloatPropertySetter", "fields": {"_renderer": "renderer", "_key": "_Blur", "_value": 0.25}}]},
        {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
          {"id": "glow", "name": "Glow", "transform": {"type": "RectTransform"}, "components": [
            {"type": "UIImage", "id": "image", "fields": {"_material": "Effects/ColorGrading"}},
            {"type": "ShaderFloatPropertySetter", "fields": {"_image": "image", "_key": "_Blur", "_value": 0.5}}]}]},
        {"name": "Keyless", "components": [
          {"type": "MeshRenderer", "id": "other", "fields": {"_materials": ["Effects/ColorGrading"]}},
          {"type": "ShaderFloatPropertySetter", "fields": {"_renderer": "other"}}]}]})",
                                                       "setters.json");
    auto* renderer = objects[0]->GetComponent<engine::MeshRenderer>();
    auto& crateSetter = *objects[0]->GetComponent<ShaderFloatPropertySetter>();
    engine::SceneObject& glow = objects[1]->GetTransform().GetChild(0).Owner();
    auto* image = glow.GetComponent<engine::UIImage>();
    auto& imageSetter = *glow.GetComponent<ShaderFloatPropertySetter>();
    // Kept to show at the end that neither setter writes to it: the renderer's value goes into its
    // property block and the image's into a material of its own.
    const engine::Material* shared = renderer->SharedMaterial();
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(image->GetMaterial().get(), shared) << "the image draws with a material of its own";

    c.world.Step(0.1);
    EXPECT_FLOAT_EQ(renderer->PropertyBlock().GetFloat("_Blur"), 0.25f);
    EXPECT_FLOAT_EQ(image->GetMaterial()->GetFloat("_Blur"), 0.5f);
    // What an animation clip does to the value shows at the next frame; nobody else's material moves.
    crateSetter.SetValue(0.75f);
    imageSetter.SetValue(1.5f);
    c.world.Step(0.1);
    EXPECT_FLOAT_EQ(renderer->PropertyBlock().GetFloat("_Blur"), 0.75f);
    EXPECT_FLOAT_EQ(image->GetMaterial()->GetFloat("_Blur"), 1.5f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Blur"), 0.0f);
    EXPECT_FALSE(objects[2]->GetComponent<ShaderFloatPropertySetter>()->Enabled()) << "no key: nothing to hold";
    engine::AssetDirectory::ResetRoot();
}

}  // namespace
