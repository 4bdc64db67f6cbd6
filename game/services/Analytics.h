#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "library/core/Singleton.h"

namespace engine {
template <class T>
class Declaration;
}

namespace game {

// Analytics events, answered by whatever implementation the [ANALYTICS] template carries, and a
// play-time counter that survives restarts through the preferences store.
class Analytics : public library::Singleton<Analytics> {
public:
    static constexpr library::SingletonOptions Options{"ANALYTICS", true};
    static constexpr std::string_view LogPrefix = "ANALYTICS \u25BA ";
    static constexpr std::string_view CurrentGameplayTimeKey = "CurrentGameplayTime";

    bool UseDontDestroyOnLoad() const override { return true; }

    virtual void FirstGameStart() = 0;
    virtual void ItemUnlocked(const std::string& itemName) = 0;
    virtual void TutorialCompleted() = 0;
    virtual void AdInterstitialStart(const std::string& placement) = 0;
    virtual void AdInterstitialCompleted() = 0;
    virtual void AdRewardedSuggested(const std::string& placement) = 0;
    virtual void AdRewardedStart(const std::string& placement) = 0;
    virtual void AdRewardedCompleted() = 0;
    // Starts the play-time counter; the game calls it once at start.
    virtual void Initialize();

    // Seconds of play: the stored count plus the time since the last resume.
    int64_t GetTotalGameplayTime() const;

    void OnApplicationPause(bool paused) override;

    static void DeclareFields(engine::Declaration<Analytics>& d);

protected:
    Analytics() = default;

private:
    void Resume();
    static int64_t NowUnixSeconds();

    int64_t _currentGameplayTime = 0;
    int64_t _gameplayResumedTimestamp = 0;
};

// Sends nothing: writes each event to the log.
class DummyAnalytics : public Analytics {
public:
    void FirstGameStart() override;
    void ItemUnlocked(const std::string& itemName) override;
    void TutorialCompleted() override;
    void AdInterstitialStart(const std::string& placement) override;
    void AdInterstitialCompleted() override;
    void AdRewardedSuggested(const std::string& placement) override;
    void AdRewardedStart(const std::string& placement) override;
    void AdRewardedCompleted() override;

    static void DeclareFields(engine::Declaration<DummyAnalytics>& d);

private:
    void Fake(std::string_view operation, std::string_view argument = {});

    std::string _adInterstitialPlacement;
    std::string _adRewardedPlacement;
};

}  // namespace game
