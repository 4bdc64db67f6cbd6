#pragma once

namespace game::testing {

// As small a level as the HUD and the screens need: the game with its level flow, the runner and
// the game UI.
inline constexpr const char* SmallLevel = R"({"version": 1, "objects": [
  {"id": "game", "name": "[GAME]",
   "components": [{"type": "Game", "fields": {"_player": "runner"}}, {"type": "LevelFlow"}]},
  {"template": "Templates/Runner", "id": "runner"},
  {"template": "Templates/GameUI", "id": "ui"}
]})";

}  // namespace game::testing
