/*
 * Sets its object's facing from the main camera's late in each frame. The first late frame that
 * finds a camera stores both transforms and the starting facing; until then nothing is turned.
 * From then on the mode alone decides which of the stored values is applied.
 */
#include "library/camera/Billboard.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/Camera.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/foundation/Extenders.h"

namespace library {

// Works on the camera passed in and leaves the stored one alone, so it can be called before a main
// camera has been found.
void Billboard::ResetTransform(engine::Transform& cameraTransform) {
    engine::Transform& own = GetTransform();
    switch (_mode) {
        // A camera forward of (0, -0.6, 0.8) becomes (0, 0, 0.8): same heading, no tilt.
        case ModeType::Vertical: own.SetForward(Vector3Extender::Y(cameraTransform.Forward(), 0)); break;
        case ModeType::Default: own.SetForward(cameraTransform.Forward()); break;
        case ModeType::Static: break;
    }
}

void Billboard::OnLateFrame() {
    if (!_cameraTransformIsSet) {
        engine::Camera* camera = engine::Camera::Main();
        if (camera == nullptr) return;  // looked for again next frame
        _cameraTransform = &camera->GetTransform();
        _cameraTransformIsSet = true;
        ResetTransform(camera->GetTransform());
        _transform = &GetTransform();
        // Read after ResetTransform, which does not turn a Static billboard, so for that mode this
        // is still the facing the object had by itself.
        _initialForward = GetTransform().Forward();
        // Deferred: the steps below still run this once.
        if (Owner().IsStatic()) engine::Object::Destroy(this);
    }
    engine::Transform* camera = _cameraTransform.Get();
    engine::Transform* own = _transform.Get();
    if (own == nullptr) return;
    switch (_mode) {
        case ModeType::Default:
            if (camera != nullptr) own->SetForward(camera->Forward());
            break;
        case ModeType::Vertical:
            if (camera != nullptr) own->SetForward(Vector3Extender::Y(camera->Forward(), 0));
            break;
        // Written again each frame, so a turning parent does not carry the object round with it.
        case ModeType::Static: own->SetForward(_initialForward); break;
    }
}

void DeclareEnum(engine::EnumDeclaration<Billboard::ModeType>& e) {
    e.Value("Default", Billboard::ModeType::Default)
        .Value("Vertical", Billboard::ModeType::Vertical)
        .Value("Static", Billboard::ModeType::Static);
}

void Billboard::DeclareFields(engine::Declaration<Billboard>& d) { d.Field("_mode", &Billboard::_mode); }

}  // namespace library

GR_REGISTER_COMPONENT(library::Billboard);
