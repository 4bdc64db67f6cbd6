#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// Keeps an object (the sky) on the camera rig's smoothed position and turned with its yaw, so the
// sky never comes nearer and turns with the view.
class SkyboxTracker : public engine::Component {
public:
    // After the rig's own late frame, so the sky uses this frame's position.
    static constexpr int32_t ExecutionOrder = 100;

    void OnCreate() override;
    void OnLateFrame() override;

    static void DeclareFields(engine::Declaration<SkyboxTracker>& d);

private:
    engine::Ref<engine::Transform> _transform;
};

}  // namespace game
