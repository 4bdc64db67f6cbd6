#pragma once

#include <cstdint>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/render/RenderEnums.h"
#include "engine/render/assets/Image.h"

namespace engine {

class Material;
class Mesh;
class RenderTexture;
class ShaderProperties;

struct Viewport {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// Everything a draw needs to know about the view it belongs to: the camera, the light, the shadow
// map, ambient light and fog. Set once per view (camera, shadow map, blit), not per draw.
struct ViewConstants {
    Matrix4x4 view;
    Matrix4x4 projection;
    Matrix4x4 viewProjection;
    Matrix4x4 previousViewProjection;
    Vector3 cameraPosition;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    Vector4 time;          // t / 20, t, 2t, 3t
    Vector4 screenParams;  // width, height, 1 + 1/width, 1 + 1/height

    Vector3 lightDirection{0, 1, 0};    // towards the light
    Color lightColor = Color::Black();  // colour x intensity; black without a light

    bool shadows = false;
    Matrix4x4 shadowMatrix;  // world to shadow-map texture space (0..1 in x, y and depth)
    const RenderTexture* shadowMap = nullptr;
    float shadowStrength = 1.0f;
    float shadowBias = 0.0f;          // in shadow-map depth units
    float shadowNormalOffset = 0.0f;  // in scene units
    // Bilinear comparisons of the filter: 0 one texel (hard edges), 1 one comparison (2 x 2
    // texels), 4 on a rotated grid or 9 on a 3 x 3 one (both about 4 x 4 texels, the softest).
    // `shadowTexel` is one texel of the map in its 0..1 coordinates.
    int32_t shadowFilter = 0;
    float shadowTexel = 0.0f;

    Color ambientSky = Color::Black();
    Color ambientEquator = Color::Black();
    Color ambientGround = Color::Black();

    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
    float fogDensity = 0.01f;
};

// One draw: a range of a mesh's indices with one pass of a material at a placement. Values in the
// property block win over the material's, which win over the global ones.
struct DrawItem {
    const Mesh* mesh = nullptr;
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
    const Material* material = nullptr;
    int32_t pass = 0;
    Matrix4x4 objectToWorld;
    const ShaderProperties* properties = nullptr;
    bool receiveShadows = true;
};

// What the renderer asks of the graphics device. The GL backend draws; the null backend only
// remembers what it was asked (headless runs, tests, benchmarks of the engine side).
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual std::string_view Name() const = 0;
    // Whether ReadPixels gives what was drawn (the null backend gives only the clear colour).
    virtual bool ProducesPixels() const = 0;

    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    // Later draws and clears go to this target (the screen is a render texture too).
    virtual void SetTarget(const RenderTexture& target, const Viewport& viewport) = 0;
    // Clears the viewport of the current target: colour when asked, depth and stencil together.
    virtual void Clear(bool color, const Color& clearColor, bool depth) = 0;
    virtual void SetView(const ViewConstants& constants) = 0;
    virtual void Draw(const DrawItem& item) = 0;
    // The whole target as RGBA bytes, bottom row first.
    virtual Image ReadPixels(const RenderTexture& source) = 0;
    // Shows the screen texture in the window, scaled to fit (windowed platforms only).
    virtual void Present(const RenderTexture& /*screen*/, int32_t /*windowWidth*/, int32_t /*windowHeight*/) {}
};

}  // namespace engine
