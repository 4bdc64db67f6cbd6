#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderEnums.h"

namespace engine {

class RenderSystem;
class RenderTexture;
template <class T>
class Declaration;

// A view of the world. Cameras render in order of depth (lower first; equal depths keep the
// order they were enabled in), each into its target texture or the screen, clearing first by its
// clear flags. Components on the camera's object that override the render-image hook receive the
// rendered image and must copy it to the destination (Graphics::Blit), in component order.
// Screen points are pixels from the bottom-left corner; viewport points are 0..1.
class Camera final : public Component {
public:
    // The enabled camera marked as the main one (first by depth), or nullptr.
    static Camera* Main();
    // Every enabled camera, in rendering order.
    static std::vector<Camera*> AllCameras();

    bool IsMain() const { return _isMain; }
    void SetIsMain(bool isMain) { _isMain = isMain; }

    // Vertical field of view in degrees; values are kept within (0.00001, 179].
    float FieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);
    float NearClipPlane() const { return _near; }
    void SetNearClipPlane(float distance) { _near = distance; }
    float FarClipPlane() const { return _far; }
    void SetFarClipPlane(float distance) { _far = distance; }
    bool Orthographic() const { return _orthographic; }
    void SetOrthographic(bool ortho) { _orthographic = ortho; }
    // Half the vertical size of the view, in scene units, for orthographic cameras.
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }

    Color BackgroundColor() const { return _background; }
    void SetBackgroundColor(const Color& color) { _background = color; }
    // No sky box is drawn: Skybox clears to the background colour like SolidColor.
    CameraClearFlags ClearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { _clearFlags = flags; }
    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }
    // Bit i set: objects on layer i are drawn.
    int32_t CullingMask() const { return _cullingMask; }
    void SetCullingMask(int32_t mask) { _cullingMask = mask; }

    // Whether this camera's picture takes the quality level's anti-aliasing samples (on by
    // default). A camera that draws only flat, already smooth things (a HUD's text and sprites)
    // turns it off so that the screen it draws into can go without samples.
    bool AllowMsaa() const { return _allowMsaa; }
    void SetAllowMsaa(bool allow) { _allowMsaa = allow; }

    const std::shared_ptr<RenderTexture>& TargetTexture() const { return _target; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture) { _target = std::move(texture); }

    // DepthTextureMode flags: which depth textures this camera renders before its image, for
    // shaders to read ("_CameraDepthTexture", "_CameraDepthNormalsTexture",
    // "_CameraMotionVectorsTexture").
    int32_t GetDepthTextureMode() const { return _depthTextureMode; }
    void SetDepthTextureMode(int32_t mode) { _depthTextureMode = mode & 7; }

    // Normalised part of the target this camera draws into.
    Rect ViewportRect() const { return _rect; }
    void SetViewportRect(const Rect& rect) { _rect = rect; }
    // The same in pixels of the current target.
    Rect PixelRect() const;
    int32_t PixelWidth() const;
    int32_t PixelHeight() const;
    float Aspect() const;

    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 ProjectionMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // z is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    // The view-projection matrix of the previous frame (for motion vectors).
    const Matrix4x4& PreviousViewProjection() const { return _previousViewProjection; }

    // Editor-set fields; the target texture is written by resource path.
    static void DeclareFields(Declaration<Camera>& d);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    // Size of what the camera renders into: its texture or the screen.
    void TargetSize(int32_t& width, int32_t& height) const;

    RenderSystem* _system = nullptr;
    bool _isMain = false;
    float _fieldOfView = 60.0f;
    float _near = 0.3f;
    float _far = 1000.0f;
    bool _orthographic = false;
    float _orthographicSize = 5.0f;
    Color _background{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    CameraClearFlags _clearFlags = CameraClearFlags::Skybox;
    float _depth = 0.0f;
    int32_t _cullingMask = -1;
    bool _allowMsaa = true;
    std::shared_ptr<RenderTexture> _target;
    int32_t _depthTextureMode = DepthTextureNone;
    Rect _rect{0, 0, 1, 1};
    uint64_t _enableOrder = 0;
    Matrix4x4 _previousViewProjection;
    bool _hasPrevious = false;
};

}  // namespace engine
