// The renderer's components as scene files write them.
#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/Cloner.h"
#include "engine/content/SceneLoader.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/render/components/SpriteRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::testing {
namespace {

// tw isn't passed to LoadText, yet the loaded light turns up in tw's render system below, so the
// world has to exist before the scene text is read. The checks go through the public getters,
// which ties the field and enum spellings in the text to the state they set.
TEST(RenderFieldsTest, SceneFileSetsCameraLightLineAndParticleFields) {
    TestWorld tw;
    const auto roots = SceneLoader::LoadText(R"({
      "version": 1,
      "objects": [
        {"id": "cam", "name": "Main Camera", "components": [
          {"type": "Camera", "fields": {"_isMain": true, "_fieldOfView": 40, "_clearFlags": "SolidColor",
                                        "_backgroundColor": "#336699", "_depthTextureMode": 5, "_cullingMask": 7}}]},
        {"id": "sun", "name": "Sun", "components": [
          {"type": "Light", "fields": {"_shadows": "Hard", "_intensity": 0.8, "_color": [1, 0.5, 0.25, 1]}}]},
        {"id": "ring", "name": "Outline", "children": [{"id": "plane", "name": "Floor"}], "components": [
          {"type": "LineRenderer", "fields": {"_positions": [[0, 0, 0], [1, 0, 0], [1, 1, 0]], "_loop": true,
                                              "_alignment": "TransformZ", "_useWorldSpace": false,
                                              "_shadowCastingMode": "Off", "_widthMultiplier": 0.15}},
          {"type": "ParticleSystem", "fields": {
             "main": {"loop": false, "startSpeed": {"constantMin": 2, "constantMax": 3}, "stopAction": "Callback"},
             "emission": {"rateOverTime": 0, "bursts": [{"time": 0.5, "count": 4}]},
             "colorOverLifetime": {"enabled": true, "color": {"colorKeys": [{"color": [1, 0, 0, 1], "time": 0},
                                                                           {"color": [0, 0, 1, 1], "time": 1}]}},
             "collision": {"enabled": true, "planes": ["plane"], "sendCollisionMessages": true}}}]}
      ]})",
                                             "inline scene");
    // The text holds four objects but three roots: "Floor" is nested under "Outline". Roots come
    // back in file order, which the indexes 1 and 2 below depend on.
    ASSERT_EQ(roots.size(), 3u);
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->FieldOfView(), 40);
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::SolidColor);
    // "#336699" has no alpha digits and must load as opaque, hence the 255. Comparing as Color32
    // keeps the check in whole bytes, away from float rounding.
    EXPECT_EQ(camera->BackgroundColor().ToColor32(), Color32(0x33, 0x66, 0x99, 255));
    // The file writes this mode as the plain number 5, so the numeric values of these two flags
    // are part of the scene format. Renumbering them would change what existing files mean.
    EXPECT_EQ(camera->GetDepthTextureMode(), DepthTextureDepth | DepthTextureMotionVectors);
    EXPECT_EQ(camera->CullingMask(), 7);

    const Light* light = roots[1]->GetComponent<Light>();
    EXPECT_EQ(light->Shadows(), LightShadows::Hard);
    EXPECT_FLOAT_EQ(light->Intensity(), 0.8f);
    // The file doesn't mark the light as the sun. Being the one light in the scene is enough for
    // it to be picked.
    EXPECT_EQ(RenderSystem::Of(tw.GetWorld()).ActiveSun(), light);

    const LineRenderer* line = roots[2]->GetComponent<LineRenderer>();
    EXPECT_EQ(line->PositionCount(), 3);
    EXPECT_TRUE(line->Loop());
    EXPECT_EQ(line->Alignment(), LineAlignment::TransformZ);
    EXPECT_EQ(line->ShadowCasting(), ShadowCastingMode::Off);
    EXPECT_FLOAT_EQ(line->WidthMultiplier(), 0.15f);

    ParticleSystem* ps = roots[2]->GetComponent<ParticleSystem>();
    EXPECT_FALSE(ps->Main().loop);
    EXPECT_EQ(ps->Main().startSpeed.constantMax, 3);
    EXPECT_EQ(ps->Main().stopAction, ParticleSystemStopAction::Callback);
    ASSERT_EQ(ps->Emission().bursts.size(), 1u);
    EXPECT_EQ(ps->Emission().bursts[0].count, 4);
    // The keys are red at time 0 and blue at time 1, so halfway gives half of each: (0.5, 0, 0.5).
    // Alpha stays 1, as both keys have it.
    EXPECT_EQ(ps->ColorOverLifetime().color.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 1));
    ASSERT_EQ(ps->Collision().planes.size(), 1u);
    // The file's "plane" is an object id, not a name: the object it refers to is called "Floor".
    // The reference must resolve to that very child's transform, so addresses are compared.
    EXPECT_EQ(ps->Collision().planes[0].Get(), &roots[2]->GetTransform().GetChild(0));
    EXPECT_TRUE(ps->IsPlaying()) << "play on awake";
}

// A failed load has two duties here: say which field was wrong, and leave the world as it was
// before the call.
TEST(RenderFieldsTest, BadEnumNameIsAnErrorNamingThePlace) {
    TestWorld tw;
    try {
        SceneLoader::LoadText(R"({"version": 1, "objects": [{"components": [
            {"type": "Light", "fields": {"_shadows": "Blurry"}}]}]})",
                              "bad.json");
        ADD_FAILURE() << "accepted";
    } catch (const ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("_shadows"), std::string::npos) << e.what();
    }
    // The test above shows that a lone loaded light becomes the sun, so a null sun here means the
    // rejected file's light did not stay registered.
    EXPECT_EQ(RenderSystem::Of(tw.GetWorld()).ActiveSun(), nullptr) << "nothing of the file is left";
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A throwaway assets folder with render assets, chosen as the assets root for one test.
class AssetFolder {
public:
    // The process id in the path keeps test processes running side by side out of each other's
    // folder. Two instances within one process would share the path and the root, so only one may
    // be alive at a time.
    AssetFolder() : _root(std::filesystem::temp_directory_path() / ("gr-render-assets-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(_root / "resources");
        AssetDirectory::SetRoot(_root);
    }
    ~AssetFolder() {
        // The root is reset first, so that it doesn't go on naming a folder that is being deleted.
        AssetDirectory::ResetRoot();
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing. An exception
        // leaving a destructor would end the whole test run.
        std::filesystem::remove_all(_root, ignored);
    }
    // Paths are relative to "resources", the folder that resource paths in scenes start from. The
    // file name carries the suffix the scene leaves out: "Materials/Track" is read from
    // "Materials/Track.mat.json". Writing the same path again replaces the text.
    void Write(const std::string& relative, const std::string& text) const {
        const auto path = _root / "resources" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void WritePngFile(const std::string& relative, const Color32& color) const {
        Image image;
        image.width = image.height = 2;
        // Four pixels of four bytes fill the 2 x 2 image with 16 bytes. They are all the same
        // colour, so row order can't affect a test that reads a pixel back.
        for (int i = 0; i < 4; ++i) image.rgba.insert(image.rgba.end(), {color.r, color.g, color.b, color.a});
        WritePng(_root / "resources" / relative, image);
    }

private:
    std::filesystem::path _root;
};

// The files refer to one another: Track and the sprite use the Coin texture, and Glow uses the
// Tint shader. All of them are therefore written before the scene that starts the loading.
TEST(RenderFieldsTest, RenderersTakeMaterialsMeshesSpritesAndTargetsByResourcePath) {
    TestWorld tw;
    AssetFolder assets;
    assets.WritePngFile("Textures/Coin.png", Color32(255, 200, 0, 255));
    assets.Write("Shaders/Tint.shader.json", R"({"name": "Test/Tint", "queue": 3000, "passes": [
        {"vertex": "layout(location = 0) in vec3 a_Position; uniform mat4 u_ObjectToWorld; uniform mat4 u_MatrixVP;\nvoid main() { gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(a_Position, 1.0)); }",
         "fragment": "uniform vec4 _Tint; layout(location = 0) out vec4 o_Color; void main() { o_Color = _Tint; }",
         "blend": "Alpha", "zWrite": false, "keywords": ["GLOW"]}],
        "defaults": {"_Tint": [1, 0, 0, 1]}})");
    assets.Write("Materials/Track.mat.json",
                 R"({"shader": "Standard", "color": "#336699", "mainTexture": "Textures/Coin",
        "floats": {"_Stencil": 2}, "keywords": ["BLUR"], "renderQueue": 2450})");
    // Glow gives nothing but its shader, so the queue 3000 and the red _Tint checked below can
    // only come from the shader file.
    assets.Write("Materials/Glow.mat.json", R"({"shader": "Shaders/Tint"})");
    assets.Write("Meshes/Tile.mesh.json",
                 R"({"vertices": [[0,0,0],[0,0,1],[1,0,1],[1,0,0]], "triangles": [0,1,2,0,2,3]})");
    assets.Write("Meshes/Box.mesh.json", R"({"primitive": "Cube"})");
    assets.Write("Meshes/Pebble.mesh.json", R"({"primitive": "Sphere", "rings": 6, "segments": 8})");
    assets.Write("Sprites/Coin.sprite.json", R"({"texture": "Textures/Coin", "pixelsPerUnit": 2})");
    assets.Write("Targets/Reflection.rendertexture.json", R"({"width": 64, "height": 32})");

    const auto roots = SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"name": "Tile", "components": [
            {"type": "MeshFilter", "fields": {"_mesh": "Meshes/Tile"}},
            {"type": "MeshRenderer", "fields": {"_materials": ["Materials/Track", "Materials/Glow"]}}],
         "children": [{"name": "Box", "components": [{"type": "MeshFilter", "fields": {"_mesh": "Meshes/Box"}}]},
                      {"name": "Pebble", "components": [{"type": "MeshFilter", "fields": {"_mesh": "Meshes/Pebble"}}]}]},
        {"name": "Coin", "components": [{"type": "SpriteRenderer", "fields": {"_sprite": "Sprites/Coin"}}]},
        {"name": "Mirror", "components": [{"type": "Camera", "fields": {"_targetTexture": "Targets/Reflection"}}]}
      ]})",
                                             "assets scene");
    ASSERT_EQ(roots.size(), 3u);
    auto* renderer = roots[0]->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->MaterialCount(), 2);
    const Material* track = renderer->SharedMaterials()[0].get();
    EXPECT_EQ(track->AssetPath(), "Materials/Track");
    EXPECT_EQ(track->GetColor().ToColor32(), Color32(0x33, 0x66, 0x99, 255));
    EXPECT_EQ(track->GetFloat("_Stencil"), 2);
    EXPECT_TRUE(track->IsKeywordEnabled("BLUR"));
    // Track sets its own queue in the material file, while Glow below takes the one its shader
    // declares.
    EXPECT_EQ(track->RenderQueueValue(), 2450);
    ASSERT_NE(track->MainTexture(), nullptr);
    EXPECT_EQ(dynamic_cast<const Texture2D*>(track->MainTexture())->GetPixel(0, 0).ToColor32(),
              Color32(255, 200, 0, 255));
    const Material* glow = renderer->SharedMaterials()[1].get();
    EXPECT_EQ(glow->GetShader()->Name(), "Test/Tint");
    EXPECT_EQ(glow->RenderQueueValue(), 3000);
    EXPECT_EQ(glow->GetColor("_Tint"), Color::Red());
    EXPECT_EQ(Shader::Find("Test/Tint"), glow->GetShader()) << "a loaded shader is findable by name";
    // GetMaterial hands out the renderer's own instance in place of the shared material. The
    // checks on the loaded track and glow come before it, while the renderer's list is still as
    // loaded.
    EXPECT_NE(renderer->GetMaterial(), track) << "instances still work on loaded lists";

    const Mesh* tile = roots[0]->GetComponent<MeshFilter>()->SharedMesh();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->VertexCount(), 4);
    // The first triangle's edges from vertex 0 are (0,0,1) and (1,0,1); their cross product is
    // (0,1,0), which is up. Reversing the winding in the file would flip it.
    EXPECT_EQ(tile->Normals()[0], Vector3::Up()) << "normals are recalculated when the file has none";
    // 24 is 6 faces with 4 corners each: corners aren't shared between faces, so each face can
    // have its own flat normal.
    EXPECT_EQ(roots[0]->GetTransform().GetChild(0).Owner().GetComponent<MeshFilter>()->SharedMesh()->VertexCount(), 24);
    const Mesh* pebble = roots[0]->GetTransform().GetChild(1).Owner().GetComponent<MeshFilter>()->SharedMesh();
    // The wide margin shows that "rings" and "segments" from the file took effect, without fixing
    // an exact vertex count.
    EXPECT_LT(pebble->VertexCount(), Primitives::SharedMesh(PrimitiveType::Sphere)->VertexCount() / 5);
    // Extents are half sizes, so less detail must still leave a sphere one unit high.
    EXPECT_NEAR(pebble->GetBounds().extents.y, 0.5f, 1e-4f);

    const auto* sprite = roots[1]->GetComponent<SpriteRenderer>();
    ASSERT_NE(sprite->GetSprite(), nullptr);
    // The texture is 2 pixels a side and the sprite has 2 pixels per unit, so it measures 2 / 2 =
    // 1 unit each way.
    EXPECT_EQ(sprite->GetSprite()->Size(), Vector2(1, 1));

    const auto& target = roots[2]->GetComponent<Camera>()->TargetTexture();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Width(), 64);

    // A clone shares what the original holds, loaded or made at run time.
    auto own = std::make_shared<Material>("Unlit/Color");
    renderer->SetSharedMaterials({own});
    SceneObject& copy = Cloner::Clone(*roots[0], nullptr);
    // Pointers are compared, not contents, since an equal copy would not be sharing. The material
    // covers the run-time case and the mesh on the next line the loaded one.
    EXPECT_EQ(copy.GetComponent<MeshRenderer>()->SharedMaterial(), own.get());
    EXPECT_EQ(copy.GetComponent<MeshFilter>()->SharedMesh(), tile);
}

TEST(RenderFieldsTest, BrokenRenderAssetFilesNameTheFileAndThePlace) {
    struct Case {
        const char* file;
        const char* text;
        const char* mentions;
    };
    // The expected text is either a path into the JSON, such as "/floats/_X", or part of the
    // message. For a missing key the path names the key that should be there, as "/shader" does.
    const Case cases[] = {
        {"Materials/Bad.mat.json", R"({"shader": "No/Such"})", "no shader is named 'No/Such'"},
        {"Materials/Bad.mat.json", R"({"shader": "Standard", "floats": {"_X": "big"}})", "/floats/_X"},
        {"Materials/Bad.mat.json", R"({"shader": "Standard", "mainTexture": "Textures/Missing"})", "Textures/Missing"},
        {"Materials/Bad.mat.json", R"({"shader": )", "the JSON is malformed"},
        {"Materials/Bad.mat.json", R"({"color": [1, 0, 0]})", "/shader"},
        {"Meshes/Bad.mesh.json", R"({"primitive": "Sphere", "rings": 1})", "/rings"},
        {"Meshes/Bad.mesh.json", R"({"primitive": "Cube", "segments": 8})", "only a Sphere"},
    };
    for (const Case& c : cases) {
        // Cases reuse the same file names with different text, so each gets a fresh world and
        // folder, and nothing from the case before can answer for it.
        TestWorld tw;
        AssetFolder assets;
        assets.Write(c.file, c.text);
        // The folder in the case's file name decides which component asks for the asset. Both
        // scenes have a fixed path, so a new case must be called Materials/Bad or Meshes/Bad.
        try {
            if (std::string_view(c.file).starts_with("Meshes/"))
                SceneLoader::LoadText(R"({"version": 1, "objects": [{"components": [
                    {"type": "MeshFilter", "fields": {"_mesh": "Meshes/Bad"}}]}]})",
                                      "scene");
            else
                SceneLoader::LoadText(R"({"version": 1, "objects": [{"components": [
                    {"type": "MeshRenderer", "fields": {"_materials": ["Materials/Bad"]}}]}]})",
                                      "scene");
            // This failure doesn't stop the loop, so the remaining cases still run and report.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const ParseError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
            // The name is expected with its suffix, though the scene wrote only "Materials/Bad".
            // In the missing texture case the error must therefore name both the texture and the
            // material that asked for it.
            EXPECT_NE(what.find(std::filesystem::path(c.file).filename().string()), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace engine::testing
