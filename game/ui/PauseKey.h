#pragma once

namespace engine {
class World;
}  // namespace engine

namespace game {

// Esc pauses and resumes the game clock (GameUI::TogglePause), the back key pauses or resumes
// (GameUI::Back). The keys come through the input
// system's key listeners rather than straight from the window, so a recorded run holds its pauses
// and a replay pauses at the same frames.
void InstallPauseKey(engine::World& world);

}  // namespace game
