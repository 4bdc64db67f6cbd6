// Pixel checks on small offscreen renders. They need an OpenGL context (SDL's offscreen driver on
// Mesa gives one without a display) and skip with the reason where none can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/Graphics.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::testing {
namespace {

// A plain scene: camera at the origin looking down +z, ambient off, a white sun behind the
// camera shining straight ahead, no shadows unless a test turns them on.
struct Scene {
    explicit Scene(GlWorld& gl) : tw(*gl.world) {
        RenderSettings::SetAmbientMode(AmbientMode::Flat);
        RenderSettings::SetAmbientSkyColor(Color::Black());
        QualitySettings::SetShadows(ShadowQuality::Disable);
        camera = &MakeCamera(tw, Color(0.2f, 0.4f, 0.6f, 1));
        camera->SetFieldOfView(60);
        SceneObject& sun = tw.Create("Sun");
        light = &sun.AddComponent<Light>();
        light->SetType(LightType::Directional);
    }
    MeshRenderer& Cube(const Vector3& p, const std::shared_ptr<Material>& m, float size = 1) {
        SceneObject& o = Primitives::CreateObject(PrimitiveType::Cube);
        o.GetTransform().SetPosition(p);
        o.GetTransform().SetLocalScale({size, size, size});
        auto* r = o.GetComponent<MeshRenderer>();
        r->SetSharedMaterial(m);
        return *r;
    }
    TestWorld& tw;
    Camera* camera = nullptr;
    Light* light = nullptr;
};

std::shared_ptr<Material> LitColor(const Color& c) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(c);
    return m;
}

TEST(GlRenderTest, CameraClearsToItsBackgroundColour) {
    GlWorld gl(32, 24);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    gl.world->Step();
    const Image image = gl.Screen();
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 24);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 23}, std::pair{16, 12}})
        EXPECT_LE(ColorDistance(image.At(x, y), Color32(51, 102, 153, 255)), 3) << x << "," << y;
}

TEST(GlRenderTest, LitCubeShowsItsColourInTheMiddleAndBackgroundAround) {
    GlWorld gl(64, 64);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    scene.Cube({0, 0, 4}, LitColor(Color(0.9f, 0.2f, 0.1f, 1)));
    gl.world->Step();
    const Image lit = gl.Screen();
    const Color32 centre = lit.At(32, 32);
    EXPECT_LE(ColorDistance(centre, Color32(230, 51, 26, 255)), 8) << "the face turned to the light is fully lit";
    EXPECT_LE(ColorDistance(lit.At(2, 2), Color32(51, 102, 153, 255)), 3);

    // Turning the light away leaves only the ambient light: black here.
    scene.light->GetTransform().SetEulerAngles({0, 180, 0});
    gl.world->Step();
    EXPECT_LE(ColorDistance(gl.Screen().At(32, 32), Color32(0, 0, 0, 255)), 3);
}

TEST(GlRenderTest, MaterialInstanceChangesOnlyItsOwnRenderer) {
    GlWorld gl(64, 32);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    auto shared = LitColor(Color::Red());
    MeshRenderer& left = scene.Cube({-1.2f, 0, 4}, shared);
    scene.Cube({1.2f, 0, 4}, shared);
    left.GetMaterial()->SetColor(Color::Green());
    gl.world->Step();
    const Image image = gl.Screen();
    // The cubes' front faces span pixels 19..26 and 37..44 across.
    EXPECT_LE(ColorDistance(image.At(22, 16), Color32(0, 255, 0, 255)), 8);
    EXPECT_LE(ColorDistance(image.At(42, 16), Color32(255, 0, 0, 255)), 8);
    EXPECT_EQ(shared->GetColor(), Color::Red());
}

TEST(GlRenderTest, CameraRendersIntoATextureThatAnotherCameraShows) {
    GlWorld gl(32, 32);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    auto texture = std::make_shared<RenderTexture>(16, 16);
    SceneObject& second = gl.world->Create("Texture camera");
    second.GetTransform().SetPosition({100, 0, 0});
    Camera& textureCamera = second.AddComponent<Camera>();
    textureCamera.SetClearFlags(CameraClearFlags::SolidColor);
    textureCamera.SetBackgroundColor(Color(1.0f, 0.5f, 0.0f, 1));
    textureCamera.SetTargetTexture(texture);
    textureCamera.SetDepth(-10);
    // A screen-filling quad showing the texture, unlit.
    SceneObject& quad = Primitives::CreateObject(PrimitiveType::Quad);
    quad.GetTransform().SetPosition({0, 0, 1});
    quad.GetTransform().SetLocalScale({3, 3, 1});
    auto shows = std::make_shared<Material>("Unlit/Texture");
    shows->SetMainTexture(texture);
    quad.GetComponent<MeshRenderer>()->SetSharedMaterial(shows);
    gl.world->Step();
    EXPECT_LE(ColorDistance(RenderSystem::Of(gl.world->GetWorld()).ReadPixels(*texture).At(8, 8),
                            Color32(255, 128, 0, 255)),
              3);
    EXPECT_LE(ColorDistance(gl.Screen().At(16, 16), Color32(255, 128, 0, 255)), 3);
}

// Inverts the camera's image through a shader of its own, as a colour-grading effect would.
class InvertEffect final : public Component {
public:
    std::shared_ptr<Material> material;
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        Graphics::Blit(source, destination, *material, 0);
    }
};

std::shared_ptr<Shader> InvertShader() {
    Shader::Pass pass;
    pass.vertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
out vec2 v_UV;
void main() { v_UV = a_UV; gl_Position = vec4(a_Position.xy, 0.0, 1.0); }
)";
    pass.fragment = R"(
uniform sampler2D _MainTex;
uniform float _Amount;
in vec2 v_UV;
layout(location = 0) out vec4 o_Color;
void main() {
    vec4 c = texture(_MainTex, v_UV);
#ifdef INVERT
    c.rgb = mix(c.rgb, 1.0 - c.rgb, _Amount);
#endif
    o_Color = c;
}
)";
    pass.state.zTest = CompareFunction::Always;
    pass.state.zWrite = false;
    pass.state.cull = CullMode::Off;
    pass.keywords = {"INVERT"};
    return std::make_shared<Shader>("Test/Invert", std::vector<Shader::Pass>{pass});
}

TEST(GlRenderTest, FullScreenEffectInvertsTheImageWhenItsKeywordIsOn) {
    GlWorld gl(32, 32);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    auto& effect = scene.camera->Owner().AddComponent<InvertEffect>();
    effect.material = std::make_shared<Material>(InvertShader());
    effect.material->SetFloat("_Amount", 1.0f);
    gl.world->Step();
    EXPECT_LE(ColorDistance(gl.Screen().At(5, 5), Color32(51, 102, 153, 255)), 3) << "keyword off: a plain copy";
    effect.material->EnableKeyword("INVERT");
    gl.world->Step();
    EXPECT_LE(ColorDistance(gl.Screen().At(5, 5), Color32(204, 153, 102, 255)), 3);
}

TEST(GlRenderTest, CubeCastsAHardShadowOnTheFloor) {
    GlWorld gl(64, 64);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    QualitySettings::SetShadows(ShadowQuality::HardOnly);
    scene.camera->GetTransform().SetPosition({0, 6, 0});
    scene.camera->GetTransform().SetEulerAngles({90, 0, 0});  // straight down
    scene.light->GetTransform().SetEulerAngles({90, 0, 0});
    scene.light->SetShadows(LightShadows::Hard);
    scene.light->SetShadowStrength(1.0f);
    SceneObject& floor = Primitives::CreateObject(PrimitiveType::Plane);
    floor.GetComponent<MeshRenderer>()->SetSharedMaterial(LitColor(Color::White()));
    // A small cube high up, the light slanted towards +z (up the screen) so that the shadow
    // falls beside the cube: about pixels 41..49 up the middle column.
    scene.light->GetTransform().SetEulerAngles({55, 0, 0});
    scene.Cube({0, 2, 0}, LitColor(Color::White()), 0.8f);
    gl.world->Step();
    const Image image = gl.Screen();
    int darkest = 255;
    for (int y = 40; y < 52; ++y) darkest = std::min<int>(darkest, image.At(32, y).r);
    EXPECT_LT(darkest, 40) << "a fully dark hard shadow beside the cube";
    EXPECT_GT(image.At(4, 4).r, 180) << "the floor away from the cube is lit";
    EXPECT_GT(image.At(32, 20).r, 180) << "nothing is shadowed on the side away from the light";
    QualitySettings::SetShadows(ShadowQuality::Disable);
    gl.world->Step();
    const Image unshadowed = gl.Screen();
    int lightest = 0;
    for (int y = 40; y < 52; ++y) lightest = std::max<int>(lightest, unshadowed.At(32, y).r);
    EXPECT_GT(lightest, 200) << "shadows off in the quality settings: no shadow";
}

// The sky is drawn after the opaque queue, at the far plane: it fills only what nothing covers,
// and what is transparent blends over it.
TEST(GlRenderTest, SkyFillsWhatNothingCoversAndTransparentThingsBlendOverIt) {
    GlWorld gl(64, 64);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    scene.camera->SetClearFlags(CameraClearFlags::Skybox);
    scene.camera->SetBackgroundColor(Color(0, 0, 1, 1));  // the zenith; the horizon is lighter
    auto red = std::make_shared<Material>("Unlit/Color");
    red->SetColor(Color(1, 0, 0, 1));
    scene.Cube({0, 0, 4}, red);
    SceneObject& glass = Primitives::CreateObject(PrimitiveType::Quad);
    glass.GetTransform().SetPosition({-1.6f, 0, 3});
    auto half = std::make_shared<Material>("Unlit/Transparent");
    half->SetColor(Color(0, 1, 0, 0.5f));
    glass.GetComponent<MeshRenderer>()->SetSharedMaterial(half);
    gl.world->Step();
    const Image image = gl.Screen();
    EXPECT_LE(ColorDistance(image.At(32, 32), Color32(255, 0, 0, 255)), 3) << "the cube is not painted over";
    const Color32 sky = image.At(56, 32);
    EXPECT_GT(sky.b, 200);
    EXPECT_LT(sky.r, 250) << "the sky, not the clear colour or nothing";
    EXPECT_GT(sky.r, 60);
    const Color32 blended = image.At(8, 32);  // the half-green quad over the sky
    EXPECT_GT(blended.g, 120);
    EXPECT_GT(blended.b, 80) << "the sky shows through the transparent quad";
}

// Without decoration a sky box camera clears to its horizon (here the fog's colour) and draws no
// gradient: the top and the bottom of the view are the same colour.
TEST(GlRenderTest, WithoutDecorationTheSkyIsAPlainClearOfItsHorizon) {
    GlWorld gl(64, 64);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    scene.camera->SetClearFlags(CameraClearFlags::Skybox);
    scene.camera->SetBackgroundColor(Color(0, 0, 1, 1));
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor(Color(1, 0.5f, 0, 1));
    RenderSettings::SetFogDensity(0.0001f);
    QualitySettings::SetDecoration(false);
    gl.world->Step();
    const Image image = gl.Screen();
    for (const int y : {2, 32, 61}) EXPECT_LE(ColorDistance(image.At(56, y), Color32(255, 128, 0, 255)), 3) << y;
    QualitySettings::SetDecoration(true);
    gl.world->Step();
    EXPECT_GT(ColorDistance(gl.Screen().At(56, 2), gl.Screen().At(56, 61)), 20) << "the gradient is back";
}

// The soft filters seen from above: a wide cube's shadow edge on a floor, with shadow-map texels
// about three screen pixels wide so that each filter's ramp can be counted along the middle
// column. Hard keeps one step; each soft filter ramps from shadow to light without going back
// (a dip in the ramp would show as a band), the rotated four as wide as the 3 x 3 grid.
TEST(GlRenderTest, SoftShadowFiltersRampSmoothlyAndTheFourTapsSpanTheNine) {
    struct Row {
        LightShadows light;
        int32_t taps;
        int minRamp, maxRamp;
    };
    int ramp9 = 0, ramp4 = 0;
    for (const Row& row : {Row{LightShadows::Hard, 9, 0, 2}, Row{LightShadows::Soft, 1, 1, 6},
                           Row{LightShadows::Soft, 4, 6, 24}, Row{LightShadows::Soft, 9, 6, 24}}) {
        SCOPED_TRACE(std::to_string(row.taps) + (row.light == LightShadows::Hard ? " taps, hard light" : " taps"));
        GlWorld gl(128, 128);
        GR_REQUIRE_GL(gl);
        Scene scene(gl);
        QualitySettings::SetShadows(ShadowQuality::All);
        QualitySettings::SetShadowMapSize(256);
        QualitySettings::SetShadowDistance(40);
        QualitySettings::SetSoftShadowTaps(row.taps);
        EXPECT_EQ(QualitySettings::SoftShadowTaps(), row.taps);
        scene.camera->GetTransform().SetPosition({0, 6, 0});
        scene.camera->GetTransform().SetEulerAngles({90, 0, 0});  // straight down
        scene.light->SetShadows(row.light);
        scene.light->SetShadowStrength(1.0f);
        // Texels this coarse need a bias to match, or the wide filters shadow the lit floor.
        scene.light->SetShadowBias(0.3f);
        scene.light->GetTransform().SetEulerAngles({60, 0, 0});
        SceneObject& floor = Primitives::CreateObject(PrimitiveType::Plane);
        floor.GetComponent<MeshRenderer>()->SetSharedMaterial(LitColor(Color::White()));
        scene.Cube({0, 1.5f, -1.5f}, LitColor(Color::White()), 2.0f);
        gl.world->Step();
        const Image image = gl.Screen();
        // Up the middle column from the cube's shadow into the light: values between the two.
        int dark = 255, lit = 0;
        for (int y = 0; y < 128; ++y) {
            dark = std::min<int>(dark, image.At(64, y).r);
            lit = std::max<int>(lit, image.At(64, y).r);
        }
        ASSERT_LT(dark, 60) << "no shadow in the middle column";
        ASSERT_GT(lit, 180);
        int ramp = 0, first = -1, last = -1;
        for (int y = 0; y < 128; ++y) {
            const int v = image.At(64, y).r;
            if (v > dark + 12 && v < lit - 12) {
                ++ramp;
                if (first < 0) first = y;
                last = y;
            }
        }
        EXPECT_GE(ramp, row.minRamp);
        EXPECT_LE(ramp, row.maxRamp);
        if (first >= 0) {
            EXPECT_EQ(last - first + 1, ramp) << "one edge, in one piece";
            const int step = image.At(64, last + 1).r > image.At(64, first - 1).r ? 1 : -1;
            for (int y = first; y <= last; ++y)
                EXPECT_GE(step * (image.At(64, y + 1).r - image.At(64, y).r), -2) << "the ramp turns back at row " << y;
        }
        if (row.light == LightShadows::Soft && row.taps == 9) ramp9 = ramp;
        if (row.light == LightShadows::Soft && row.taps == 4) ramp4 = ramp;
        QualitySettings::SetShadows(ShadowQuality::Disable);
    }
    EXPECT_GE(ramp4 * 10, ramp9 * 7) << "the rotated four reach about as wide as the nine";
    EXPECT_LE(ramp4 * 10, ramp9 * 14);
}

// Combining small meshes must not change a pixel: placement, turned and mirrored pieces, normals
// for the light, and shadows cast and received all come out as the single draws gave them.
TEST(GlRenderTest, DynamicBatchesDrawExactlyWhatSingleDrawsDraw) {
    GlWorld gl(96, 64);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    QualitySettings::SetShadows(ShadowQuality::HardOnly);
    scene.light->GetTransform().SetEulerAngles({50, -30, 0});
    scene.light->SetShadows(LightShadows::Hard);
    scene.camera->GetTransform().SetPosition({0, 3, -2});
    scene.camera->GetTransform().SetEulerAngles({30, 0, 0});
    SceneObject& floor = Primitives::CreateObject(PrimitiveType::Plane);
    floor.GetTransform().SetPosition({0, -0.5f, 6});
    floor.GetComponent<MeshRenderer>()->SetSharedMaterial(LitColor(Color::White()));
    auto orange = LitColor(Color(0.9f, 0.5f, 0.1f, 1));
    for (int i = 0; i < 5; ++i) {
        MeshRenderer& r = scene.Cube({static_cast<float>(i) * 1.3f - 2.6f, 0, 6}, orange, 0.8f);
        r.GetTransform().SetEulerAngles({0, 20.0f * static_cast<float>(i), 10});
        if (i == 3) r.GetTransform().SetLocalScale({-0.8f, 0.8f, 0.8f});  // mirrored
    }
    RenderSystem& rs = RenderSystem::Of(gl.world->GetWorld());
    gl.world->Step();
    const Image batched = gl.Screen();
    EXPECT_GT(rs.LastFrameStats().dynamicBatchedDrawCalls, 0);
    rs.SetDynamicBatching(false);
    gl.world->Step();
    const Image single = gl.Screen();
    EXPECT_EQ(rs.LastFrameStats().dynamicBatchedDrawCalls, 0);
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) worst = std::max(worst, ColorDistance(batched.At(x, y), single.At(x, y)));
    EXPECT_LE(worst, 6);
    QualitySettings::SetShadows(ShadowQuality::Disable);
}

TEST(GlRenderTest, FogBlendsDistantObjectsIntoTheFogColour) {
    GlWorld gl(32, 32);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor(Color(0, 1, 0, 1));
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogStartDistance(5);
    RenderSettings::SetFogEndDistance(15);
    MeshRenderer& cube = scene.Cube({0, 0, 10.5f}, LitColor(Color::Red()), 3);
    gl.world->Step();
    // Depth 9 at the front face, 40% of the way from 5 to 15: 60% red is left, 40% is fog.
    const Color32 c = gl.Screen().At(16, 16);
    EXPECT_NEAR(c.r, 153, 8);
    EXPECT_NEAR(c.g, 102, 8);
    cube.GetTransform().SetPosition({0, 0, 30});
    gl.world->Step();
    EXPECT_LE(ColorDistance(gl.Screen().At(16, 16), Color32(0, 255, 0, 255)), 3);
    RenderSettings::SetFog(false);
}

TEST(GlRenderTest, MeshWhoseTrianglesOutliveItsVerticesIsSkippedWithOneError) {
    GlWorld gl(16, 16);
    GR_REQUIRE_GL(gl);
    Scene scene(gl);
    MeshRenderer& r = scene.Cube({0, 0, 3}, LitColor(Color::Red()));
    auto mesh = std::make_shared<Mesh>(*Primitives::SharedMesh(PrimitiveType::Cube));
    r.Owner().GetComponent<MeshFilter>()->SetSharedMesh(mesh);
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}});
    gl.world->StepFrames(3);
    EXPECT_EQ(gl.world->CountLogs(LogType::Error), 1u);
    EXPECT_LE(ColorDistance(gl.Screen().At(8, 8), Color32(51, 102, 153, 255)), 3) << "nothing drawn";
}

TEST(GlRenderTest, OpenGlEsContextDrawsTheSameLitCube) {
    GlWorld gl(64, 64, true);
    GR_REQUIRE_GL(gl);
    if (!gl.gl->IsGles()) GTEST_SKIP() << "no OpenGL ES context here: " << gl.gl->DeviceDescription();
    Scene scene(gl);
    QualitySettings::SetShadows(ShadowQuality::HardOnly);
    scene.light->SetShadows(LightShadows::Hard);
    scene.Cube({0, 0, 4}, LitColor(Color(0.9f, 0.2f, 0.1f, 1)));
    gl.world->Step();
    const Image image = gl.Screen();
    EXPECT_LE(ColorDistance(image.At(32, 32), Color32(230, 51, 26, 255)), 8);
    EXPECT_LE(ColorDistance(image.At(2, 2), Color32(51, 102, 153, 255)), 3);
}

TEST(GlRenderTest, EveryBuiltinShaderCompilesAsGlslEs300) {
    GlWorld gl(8, 8, true);
    GR_REQUIRE_GL(gl);
    if (!gl.gl->IsGles()) GTEST_SKIP() << "no OpenGL ES context here: " << gl.gl->DeviceDescription();
    for (const auto& shader : BuiltinShaders::Create()) EXPECT_EQ(gl.gl->Compile(*shader), "") << shader->Name();
    EXPECT_EQ(gl.gl->Compile(*InvertShader(), {"INVERT"}), "");
}

}  // namespace
}  // namespace engine::testing
