#include "game/ui/PauseKey.h"

#include <cstdint>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/KeyCode.h"
#include "game/ui/GameUI.h"

namespace game {

void InstallPauseKey(engine::World& world) {
    engine::InputSystem::Of(world).AddKeyListener([](int32_t key, bool pressed) {
        if (!pressed || !GameUI::HasInstance()) return;
        if (key == static_cast<int32_t>(engine::KeyCode::Escape)) GameUI::Instance().TogglePause();
        // A phone's back key: pauses a running level and, on the pause view, resumes it.
        if (key == static_cast<int32_t>(engine::KeyCode::Back)) GameUI::Instance().Back();
    });
}

}  // namespace game
