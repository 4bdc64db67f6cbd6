/*
 * Subscribes to the settings' change event and hands the matching level row to Apply, first
 * straight from Follow and later from the event, until OnDestroy unsubscribes.
 */
#include "game/camera/FollowsGraphicsLevel.h"

#include "game/core/Game.h"

namespace game {

void FollowsGraphicsLevel::Follow() {
    if (!Game::HasInstance() || Game::Instance().Settings() == nullptr) return;
    Settings* settings = Game::Instance().Settings();
    // Stored before OnChanged runs, which reads the row through this reference and skips Apply
    // while it is empty.
    _settings = settings;
    settings->OnGraphicsChanged.Add(this, &FollowsGraphicsLevel::OnChanged);
    OnChanged(settings->AppliedGraphics());
}

void FollowsGraphicsLevel::OnDestroy() {
    if (Settings* settings = _settings.Get(); settings != nullptr)
        settings->OnGraphicsChanged.Remove(this, &FollowsGraphicsLevel::OnChanged);
    _settings.Reset();
}

void FollowsGraphicsLevel::OnChanged(Settings::GraphicsTypes type) {
    if (const Settings* settings = _settings.Get(); settings != nullptr) Apply(settings->LevelOf(type));
}

}  // namespace game
