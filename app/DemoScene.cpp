/*
 * Fills the current world with a small lit scene: ambient light and fog first, then the camera and
 * sun, then the geometry and effects. Solid shapes go through one helper that creates, places and
 * colours a primitive and returns the object, so the caller can add components to it. Two small
 * components create motion by setting transforms every frame; everything else is configured once
 * here, and the builder keeps no reference to what it made.
 */
#include "app/DemoScene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/SpriteRenderer.h"
#include "engine/render/components/TrailRenderer.h"

namespace app {

using namespace engine;

namespace {

// Keeps an object circling a centre, so the trail and the shadows move.
class Orbit final : public Component {
public:
    Vector3 center;
    float radius = 2.5f;
    float speed = 90.0f;  // degrees per second
    float height = 1.0f;
    void OnFrame() override {
        // The angle comes from total game time, not a running sum, so the path does not drift and
        // any earlier position is overwritten. At 90 degrees a second a lap takes 4 seconds; after
        // 1 second the object stands at center + (0, height, radius).
        const float a = static_cast<float>(Time::GameTime()) * speed * Math::Deg2Rad;
        GetTransform().SetPosition(center + Vector3(std::cos(a) * radius, height, std::sin(a) * radius));
    }
};

class Spin final : public Component {
public:
    Vector3 degreesPerSecond{0, 45, 0};
    // Scaled by the frame's duration, so the speed does not depend on the frame rate; the default
    // makes a full turn in 8 seconds.
    void OnFrame() override { GetTransform().Rotate(degreesPerSecond * Time::DeltaTime()); }
};

std::shared_ptr<Material> Lit(const Color& color) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(color);
    return m;
}

SceneObject& Primitive(PrimitiveType type, const char* name, const Vector3& position, const Vector3& scale,
                       const std::shared_ptr<Material>& material) {
    SceneObject& o = Primitives::CreateObject(type, name);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetLocalScale(scale);
    // The object must already carry a MeshRenderer, since the pointer is used at once.
    o.GetComponent<MeshRenderer>()->SetSharedMaterial(material);
    return o;
}

std::shared_ptr<Texture2D> CoinTexture() {
    const int n = 64;
    auto t = std::make_shared<Texture2D>(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Samples the pixel's centre and maps it to -1..1, which keeps the picture symmetric:
            // x 0 gives -0.984 and x 63 gives 0.984.
            const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            Color c = Color::Clear();
            // Beyond 0.95 the pixel stays clear, which cuts the square down to a disc; from there
            // in to 0.78 is the darker rim.
            if (d < 0.95f) c = d > 0.78f ? Color(0.85f, 0.55f, 0.05f, 1) : Color(1.0f, 0.82f, 0.2f, 1);
            // Comes after the disc so that it paints over it: an upright bar eight pixels wide, x
            // 28 to 35.
            if (d < 0.5f && std::fabs(dx) < 0.12f) c = Color(0.85f, 0.55f, 0.05f, 1);
            t->SetPixel(x, y, c);
        }
    }
    t->SetName("Coin");
    t->SetWrapMode(TextureWrapMode::Clamp);
    return t;
}

}  // namespace

// The argument is ignored: objects go into whichever world is current, so that must be the
// intended one at the time of the call.
void BuildDemoScene(Scene& /*scene*/) {
    World& world = World::Current();
    const Color sky(0.70f, 0.80f, 0.92f, 1.0f);

    RenderSettings::SetSkybox(nullptr);
    RenderSettings::SetAmbientMode(AmbientMode::Trilight);
    RenderSettings::SetAmbientSkyColor(Color(0.50f, 0.56f, 0.66f, 1));
    RenderSettings::SetAmbientEquatorColor(Color(0.36f, 0.38f, 0.42f, 1));
    RenderSettings::SetAmbientGroundColor(Color(0.20f, 0.18f, 0.16f, 1));
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogColor(sky);
    RenderSettings::SetFogStartDistance(14.0f);
    // Linear fog is half strength at 36, midway between 14 and 58. The fog shares its colour with
    // the camera's background and ends well before the far clip plane at 120, so distant things
    // dissolve before they could be clipped.
    RenderSettings::SetFogEndDistance(58.0f);

    SceneObject& cameraObject = world.CreateObject("Main Camera");
    Camera& camera = cameraObject.AddComponent<Camera>();
    camera.SetIsMain(true);
    camera.SetClearFlags(CameraClearFlags::SolidColor);
    camera.SetBackgroundColor(sky);
    camera.SetFieldOfView(60.0f);
    camera.SetFarClipPlane(120.0f);
    cameraObject.GetTransform().SetPosition(Vector3(0, 7.5f, -9.0f));
    cameraObject.GetTransform().SetEulerAngles(Vector3(28, 0, 0));

    SceneObject& sun = world.CreateObject("Sun");
    Light& light = sun.AddComponent<Light>();
    light.SetType(LightType::Directional);
    light.SetColor(Color(1.0f, 0.96f, 0.88f, 1));
    light.SetIntensity(1.0f);
    light.SetShadows(LightShadows::Hard);
    light.SetShadowStrength(0.85f);
    sun.GetTransform().SetEulerAngles(Vector3(45, -35, 0));

    // The track: a long ground with pillars marching into the fog.
    Primitive(PrimitiveType::Plane, "Ground", Vector3(0, 0, 25), Vector3(1.6f, 1, 7),
              Lit(Color(0.46f, 0.62f, 0.38f, 1)));
    // Centred at 0.02 and 0.04 thick, so its top lies just above the ground plane and the two
    // surfaces do not coincide.
    Primitive(PrimitiveType::Cube, "Track", Vector3(0, 0.02f, 25), Vector3(5, 0.04f, 70),
              Lit(Color(0.74f, 0.70f, 0.63f, 1)));
    const auto pillarMaterial = Lit(Color(0.85f, 0.42f, 0.30f, 1));
    // Ten rows from z 6 to z 60, a pillar on each side of the track, all sharing one material.
    for (int i = 0; i < 10; ++i) {
        for (const float side : {-4.5f, 4.5f}) {
            SceneObject& p = Primitive(PrimitiveType::Cube, "Pillar", Vector3(side, 1.5f, 6.0f + i * 6.0f),
                                       Vector3(1, 3, 1), pillarMaterial);
            p.SetStatic(true);
        }
    }

    SceneObject& cube = Primitive(PrimitiveType::Cube, "Cube", Vector3(-2.0f, 0.75f, 2.0f), Vector3(1.5f, 1.5f, 1.5f),
                                  Lit(Color(0.25f, 0.45f, 0.90f, 1)));
    cube.AddComponent<Spin>();
    Primitive(PrimitiveType::Sphere, "Sphere", Vector3(1.8f, 1.0f, 4.0f), Vector3(2, 2, 2),
              Lit(Color(0.95f, 0.95f, 0.95f, 1)));
    Primitive(PrimitiveType::Capsule, "Capsule", Vector3(-0.8f, 1.0f, 9.0f), Vector3::One(),
              Lit(Color(0.55f, 0.30f, 0.75f, 1)));
    Primitive(PrimitiveType::Cylinder, "Cylinder", Vector3(2.2f, 1.0f, 12.0f), Vector3(1.2f, 1, 1.2f),
              Lit(Color(0.95f, 0.75f, 0.20f, 1)));

    // A looped outline on the ground around the sphere, drawn flat like a shape's outline.
    SceneObject& ring = world.CreateObject("Outline");
    ring.GetTransform().SetPosition(Vector3(1.8f, 0.06f, 4.0f));
    // The points below lie in the local XY plane; this quarter turn lays them flat, which only
    // works because the line uses local space.
    ring.GetTransform().SetEulerAngles(Vector3(90, 0, 0));
    LineRenderer& line = ring.AddComponent<LineRenderer>();
    std::vector<Vector3> points;
    for (int i = 0; i < 48; ++i) {
        // Steps of 7.5 degrees. The last point is at 352.5, not back at the first, because the
        // loop setting draws the closing segment.
        const float a = 2 * Math::PI * static_cast<float>(i) / 48;
        points.emplace_back(std::cos(a) * 1.7f, std::sin(a) * 1.7f, 0);
    }
    line.SetPositions(points);
    line.SetLoop(true);
    line.SetUseWorldSpace(false);
    line.SetAlignment(LineAlignment::TransformZ);
    line.SetWidthMultiplier(0.16f);
    line.SetStartColor(Color(0.1f, 0.9f, 1.0f, 1));
    line.SetEndColor(Color(0.1f, 0.9f, 1.0f, 1));

    // A coin sprite hovering over the track, turned to face the camera.
    SceneObject& coin = world.CreateObject("Coin");
    coin.GetTransform().SetPosition(Vector3(-2.2f, 2.6f, 6.5f));
    coin.GetTransform().SetEulerAngles(Vector3(28, 0, 0));
    SpriteRenderer& sprite = coin.AddComponent<SpriteRenderer>();
    sprite.SetSprite(Sprite::Create(CoinTexture(), 40.0f));

    // An orbiting ball with a trail.
    SceneObject& ball = Primitive(PrimitiveType::Sphere, "Ball", Vector3(0, 1, 6), Vector3(0.5f, 0.5f, 0.5f),
                                  Lit(Color(0.95f, 0.25f, 0.30f, 1)));
    Orbit& orbit = ball.AddComponent<Orbit>();
    // The y is 0 because Orbit adds its own height of 1. The position given to Primitive holds
    // only until Orbit first runs.
    orbit.center = Vector3(-0.5f, 0, 6.5f);
    TrailRenderer& trail = ball.AddComponent<TrailRenderer>();
    // At the orbit's 90 degrees a second this covers 54 degrees of arc, about 2.4 units.
    trail.SetTime(0.6f);
    trail.SetStartWidth(0.35f);
    trail.SetEndWidth(0.0f);
    trail.SetStartColor(Color(1.0f, 0.35f, 0.35f, 0.9f));
    trail.SetEndColor(Color(1.0f, 0.8f, 0.4f, 0.0f));

    // A particle fountain.
    SceneObject& fountain = world.CreateObject("Fountain");
    fountain.GetTransform().SetPosition(Vector3(2.4f, 0.1f, 7.5f));
    // Turns the emitter's forward axis to point straight up.
    fountain.GetTransform().SetEulerAngles(Vector3(-90, 0, 0));
    ParticleSystem& ps = fountain.AddComponent<ParticleSystem>();
    ps.Main().startLifetime = MinMaxCurve(1.0f, 1.6f);
    ps.Main().startSpeed = MinMaxCurve(4.0f, 6.0f);
    ps.Main().startSize = MinMaxCurve(0.25f, 0.45f);
    ps.Main().startColor = Color(1.0f, 0.85f, 0.3f, 1);
    ps.Main().startColorMax = Color(1.0f, 0.45f, 0.15f, 1);
    ps.Main().gravityModifier = 0.8f;
    ps.Main().simulationSpace = ParticleSystemSimulationSpace::World;
    ps.Emission().rateOverTime = 70;
    ps.Shape().angle = 14;
    ps.Shape().radius = 0.15f;
    ps.ColorOverLifetime().enabled = true;
    // White keeps the start colour. Alpha stays at 1 for the first 60% of a particle's life, then
    // falls to 0, so particles fade out instead of popping.
    ps.ColorOverLifetime().color = Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {1, 0.6f}, {0, 1}});
    // Start mid-flow so that even the first frame shows the fountain.
    ps.Simulate(1.5f);
}

}  // namespace app
