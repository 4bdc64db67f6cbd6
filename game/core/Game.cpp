#include "game/core/Game.h"

#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/serialization/JsonSerializer.h"
#include "engine/tween/Tweens.h"
#include "game/core/GameLogger.h"
#include "game/core/Settings.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/services/Analytics.h"
#include "game/services/RemoteConfig.h"
#include "library/foundation/FileLogger.h"

namespace game {

using engine::Prefs;

namespace {

// Shifts the kept states down by one, dropping the oldest, and keeps the text as the newest.
void KeepUnreadable(const std::string& text) {
    for (int n = Game::KeptUnreadableStates; n > 1; --n) {
        const std::string newer = Game::UnreadableGameDataKeyAt(n - 1);
        if (Prefs::HasKey(newer))
            Prefs::SetString(Game::UnreadableGameDataKeyAt(n), Prefs::GetString(newer));
        else
            Prefs::DeleteKey(Game::UnreadableGameDataKeyAt(n));
    }
    Prefs::SetString(Game::UnreadableGameDataKey, text);
}

}  // namespace

std::string Game::UnreadableGameDataKeyAt(int n) {
    if (n <= 1) return std::string(UnreadableGameDataKey);
    return std::string(UnreadableGameDataKey) + "." + std::to_string(n);
}

void Game::AndroidResolution(int32_t screenWidth, int32_t screenHeight, int32_t& width, int32_t& height) {
    // Single precision throughout, truncating toward zero, as the phones' own arithmetic does.
    float w = static_cast<float>(screenWidth);
    float h = static_cast<float>(screenHeight);
    if (w > 1080.0f) {
        h = std::trunc(1080.0f / (w / h));
        w = 1080.0f;
    }
    const float H = std::max(std::trunc(h * 2.0f / 3.0f), 1334.0f);
    const float W = std::trunc(w / (h / H));
    width = static_cast<int32_t>(W);
    height = static_cast<int32_t>(H);
}

PlayerInfo* Game::Player() const { return _player.Get(); }

game::Settings* Game::Settings() const { return _settings.Get(); }
void Game::SetSettings(game::Settings* settings) { _settings = settings; }

void Game::OnAwake() {
    // The log files should hold the whole run, so the file logger is the first thing made.
    library::FileLogger::Instance();
    _settings = GetComponent<game::Settings>();
    engine::Application::SetTargetFrameRate(300);
    engine::Application::SetVSyncCount(0);
    if (engine::Application::Platform() == engine::RuntimePlatform::Android) {
        int32_t w = 0, h = 0;
        AndroidResolution(engine::Screen::Width(), engine::Screen::Height(), w, h);
        engine::Screen::SetResolution(w, h, true);
    }
    engine::Tweens::SetCapacity(500, 50);
}

void Game::OnStart() {
    _data = _defaultData ? std::make_unique<GameData>(*_defaultData) : std::make_unique<GameData>();
    LoadData();
    Analytics::Instance().Initialize();
    if (!Prefs::HasKey(FirstGameStartSentKey)) {
        Analytics::Instance().FirstGameStart();
        Prefs::SetInt(FirstGameStartSentKey, 1);
    }
    // The remote values reach this scene's rating popup (the service itself outlives scenes).
    RemoteConfig::Instance().ApplyToScene();
}

void Game::LoadData() {
    try {
        if (Prefs::HasKey(GameDataKey)) {
            GameLogger::Log("Loading...");
            const std::string text = Prefs::GetString(GameDataKey, "{}");
            if (text != "{}") {
                auto fresh = std::make_unique<GameData>();
                try {
                    engine::JsonSerializer::FromJsonOverwrite(text, *fresh, GameDataKey);
                    _data = std::move(fresh);
                } catch (const std::bad_alloc&) {
                    throw;  // not the state's fault: nothing is set aside
                } catch (const std::exception& error) {
                    // A broken save must not stop every later start: keep the text aside, go on
                    // with the default state, and save normally from now on. Any failure to read
                    // it (syntax, a number out of range, a value a setter refuses) takes this path.
                    engine::Log::Error(std::string(GameLogger::Prefix) + "The stored game state under \"" +
                                           std::string(GameDataKey) + "\" cannot be read (" + error.what() +
                                           "); it is kept under \"" + std::string(UnreadableGameDataKey) +
                                           "\" and the game goes on from the default state.",
                                       this);
                    KeepUnreadable(text);
                    Prefs::DeleteKey(GameDataKey);
                    Prefs::Save();
                }
            }
        }
        _data->Version = engine::Application::Version();
        if (PlayerInfo* player = _player.Get()) player->LoadData(_data->PlayerInfo);
        _isInitialized = true;
        FastForwardData();
    } catch (...) {
        _dontSave = true;
        engine::Application::Quit(1);
        throw;
    }
}

void Game::SaveData() {
    if (_dontSave || !_data) return;
    GameLogger::Log("Saving...");
    _data->SaveDate.SaveNow();
    Prefs::SetString(GameDataKey, engine::JsonSerializer::ToJson(*_data));
}

void Game::FastForwardData() {
    if (!_isInitialized) return;
    if (_data->SaveDate.ElapsedSeconds() > 9) GameLogger::Log("Fast forwarding...");
    _data->SaveDate.Clear();
}

float Game::AppRatingRequestDelay(int32_t iteration) {
    if (iteration == 1 || iteration == 2) return 3600.0f;
    if (iteration == 3 || iteration == 4) return 7200.0f;
    if (iteration >= 5 && iteration <= 8) return 14400.0f;
    return 21600.0f;
}

void Game::TryShowAppRatingRequest() {
    if (!_data || _data->AppRatingRequestTimeLeft > 0 || _appRatingRequestSequence == nullptr) return;
    engine::Routines::Run(_appRatingRequestSequence(engine::Ref<Game>(this)), engine::Segment::Frame, Owner());
}

void Game::Quit(bool dontSave) {
    if (dontSave) _dontSave = true;
    engine::Application::Quit();
}

void Game::OnFrame() {
    // Real time, with no lower bound: the value keeps falling, and infinity stays infinite.
    if (_data) _data->AppRatingRequestTimeLeft -= engine::Time::UnscaledDeltaTime();
}

void Game::OnApplicationPause(bool paused) {
    if (!_isInitialized) return;
    if (paused) {
        GameLogger::Log("Application paused");
        SaveData();
    } else {
        GameLogger::Log("Application resumed");
        FastForwardData();
    }
}

void Game::OnApplicationQuit() {
    if (!_isInitialized) return;
    GameLogger::Log("Application quit");
    SaveData();
}

void Game::DeclareFields(engine::Declaration<Game>& d) {
    d.Field("_player", &Game::_player).Field("_data", &Game::_defaultData);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::Game);
GR_REGISTER_COMPONENT(game::GameResources);
