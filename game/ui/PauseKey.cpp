#include "game/ui/PauseKey.h"

#include <cstdint>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/KeyCode.h"
#include "game/ui/GameUI.h"

namespace game {

void InstallPauseKey(engine::World& world) {
    engine::InputSystem::Of(world).AddKeyListener([](int32_t key, bool pressed) {
        if (key != static_cast<int32_t>(engine::KeyCode::Escape) || !pressed || !GameUI::HasInstance()) return;
        GameUI::Instance().TogglePause();
    });
}

}  // namespace game
