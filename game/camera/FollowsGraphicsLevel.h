#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/Settings.h"

namespace game {

// A component that applies the player's graphics level to something beside it, now and whenever
// the level changes.
//
// The tricky rule: the game's settings may start after this component, so Follow takes the level
// the settings will apply (Settings::AppliedGraphics) at once and then follows the change event.
// Without a running game (a showcase scene) it applies nothing, leaving the scene as it is.
class FollowsGraphicsLevel : public engine::Component {
public:
    void OnDestroy() override;

protected:
    // Call from OnStart once the component has found what it changes.
    void Follow();
    // The level's row for the level now applied; only called while following.
    virtual void Apply(const Settings::GraphicsLevel& level) = 0;

private:
    void OnChanged(Settings::GraphicsTypes type);

    engine::Ref<Settings> _settings;
};

}  // namespace game
