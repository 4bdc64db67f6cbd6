/*
 * Passes the stored depth texture flags to the Camera on the same object, at creation and whenever
 * SetMode is called.
 */
#include "library/camera/CameraDepth.h"

#include "engine/core/Log.h"
#include "engine/render/components/Camera.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

int32_t CameraDepth::Mode() const {
    // The camera's own value comes first, as it may have been set by other means; the stored flags
    // answer only when there is no camera.
    const auto* camera = GetComponent<engine::Camera>();
    return camera != nullptr ? camera->GetDepthTextureMode() : _depthTextureMode;
}

void CameraDepth::SetMode(int32_t mode) {
    // Stored even without a camera, so Mode still returns what was set.
    _depthTextureMode = mode;
    if (auto* camera = GetComponent<engine::Camera>(); camera != nullptr) camera->SetDepthTextureMode(mode);
}

void CameraDepth::OnCreate() {
    auto* camera = GetComponent<engine::Camera>();
    if (camera == nullptr) {
        engine::Log::Warning("CameraDepth needs a Camera on its object.", this);
        return;
    }
    camera->SetDepthTextureMode(_depthTextureMode);
}

void CameraDepth::DeclareFields(engine::Declaration<CameraDepth>& d) {
    d.Field("_depthTextureMode", &CameraDepth::_depthTextureMode);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::CameraDepth);
