#pragma once

#include "engine/core/Component.h"

namespace game {

// Puts the canvas on its object in front of the camera rig's UI camera, at the rig's distance, so
// the UI draws through that camera (the rig is made if the scene has none yet).
class UICanvasCameraSetup : public engine::Component {
public:
    void OnCreate() override;
};

}  // namespace game
