#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {
class Collider;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// A zone (a box collider used as trigger volume) inside which the camera looks down more steeply.
// Zones may overlap: the view goes back down only when the player has left the last one, which
// GameCamera keeps count of across the zones.
class RaisedCameraArea : public engine::Component {
public:
    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDestroy() override;

    static void DeclareFields(engine::Declaration<RaisedCameraArea>& d);

private:
    // Entries minus exits of the player's colliders in this zone.
    int32_t _incr = 0;
};

}  // namespace game
