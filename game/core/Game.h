#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/core/GameData.h"
#include "library/core/Singleton.h"

namespace engine {
template <class T>
class Declaration;
}

namespace game {

class PlayerInfo;
class Settings;

// The first service of the running game: frame rate and resolution, the persisted game state
// (loaded at start, written at every pause and at quit), and the way to the player.
class Game : public library::Singleton<Game> {
public:
    static constexpr library::SingletonOptions Options{"GAME", true};
    static constexpr std::string_view GameDataKey = "Game.Data";
    static constexpr std::string_view FirstGameStartSentKey = "Game.FirstGameStartSent";
    // Where an unreadable stored state is kept, so that a broken save never stops the game.
    static constexpr std::string_view UnreadableGameDataKey = "Game.Data.Unreadable";
    // The last few unreadable states are kept, newest under UnreadableGameDataKey and older ones
    // under "<key>.2", "<key>.3": a second break does not overwrite the first.
    static constexpr int KeptUnreadableStates = 3;
    // The key of the n-th newest kept state (1 is UnreadableGameDataKey).
    static std::string UnreadableGameDataKeyAt(int n);

    PlayerInfo* Player() const;
    // The settings component on the game's own object (taken at set-up); null when it has none.
    game::Settings* Settings() const;
    void SetSettings(game::Settings* settings);
    bool UsesSave() const { return true; }
    bool IsInitialized() const { return _isInitialized; }
    void SetIsInitialized(bool value) { _isInitialized = value; }
    // The running state; null before the start hook.
    GameData* Data() const { return _data.get(); }

    void Quit(bool dontSave);
    void SaveData();
    void LoadData();
    void FastForwardData();
    // Asks for a rating once the countdown has run out: a moment later, when the camera is back on
    // the player, the popup shows; a yes stops the asking for good, a no or a close restarts the
    // countdown with AppRatingRequestDelay.
    void TryShowAppRatingRequest();
    // The request's sequence waits for the camera and shows the UI's popup, both above the game's
    // core: the UI installs it (UIAppRatingRequestPopup) and the request does nothing without it.
    using AppRatingRequestSequence = engine::Routine (*)(engine::Ref<Game> game);
    static void SetAppRatingRequestSequence(AppRatingRequestSequence sequence) { _appRatingRequestSequence = sequence; }
    // Seconds until the next request after this many refusals: 1 h, 1 h, 2 h, 2 h, 4 h four
    // times, then 6 h (also for counts that make no sense).
    static float AppRatingRequestDelay(int32_t iteration);
    static constexpr float AppRatingRequestWait = 2.0f;         // seconds of game time
    static constexpr float AppRatingRequestCameraCheck = 0.5f;  // seconds of game time

    // The rendering resolution on a phone: at most 1080 wide, about two thirds of the screen's
    // height but never under 1334 high, the aspect ratio kept.
    static void AndroidResolution(int32_t screenWidth, int32_t screenHeight, int32_t& width, int32_t& height);

    void OnAwake() override;
    void OnStart() override;
    void OnFrame() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    static void DeclareFields(engine::Declaration<Game>& d);

private:
    engine::Ref<PlayerInfo> _player;
    engine::Ref<game::Settings> _settings;
    std::optional<GameData> _defaultData;  // editor-set ("_data" in files)
    std::unique_ptr<GameData> _data;
    bool _dontSave = false;
    bool _isInitialized = false;
    static inline AppRatingRequestSequence _appRatingRequestSequence = nullptr;
};

// A per-scene service without members of its own: its template holds the game's shared resources.
class GameResources : public library::Singleton<GameResources> {
public:
    static constexpr library::SingletonOptions Options{"GAME-RESOURCES", true};
    bool DontInstantiate() const override { return true; }
};

}  // namespace game
