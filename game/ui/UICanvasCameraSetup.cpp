/*
 * Sets up the canvas once, at creation, by copying the camera and distance from the rig; later
 * changes to the rig's values are not followed here.
 */
#include "game/ui/UICanvasCameraSetup.h"

#include "engine/core/Log.h"
#include "engine/render/components/Camera.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/ui/Canvas.h"
#include "library/camera/TargetCamera.h"

namespace game {

void UICanvasCameraSetup::OnCreate() {
    engine::Canvas* canvas = GetComponent<engine::Canvas>();
    if (canvas == nullptr) {
        engine::Log::Error("UICanvasCameraSetup needs a canvas on its object.", this);
        // Leaving before Instance keeps an object without a canvas from creating a rig.
        return;
    }
    library::TargetCamera& rig = library::TargetCamera::Instance();
    canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(rig.UICamera());
    canvas->SetPlaneDistance(rig.Distance());
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UICanvasCameraSetup);
