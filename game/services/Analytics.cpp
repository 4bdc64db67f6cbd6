/*
 * Counts play time across sessions and provides an analytics implementation that only logs. The
 * counter is a stored number of seconds plus the time since the last resume: Resume loads the
 * number and stamps the clock, and a pause writes the sum back. Initialize has to run before the
 * total is read, because with both fields at 0 the total would be the whole Unix time.
 * DummyAnalytics sends its events through Fake and remembers placements between a start and its
 * completion.
 */
#include "game/services/Analytics.h"

#include <charconv>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

namespace {
// A decimal integer as the store keeps it: optional blanks around, optional sign, digits.
bool ParseDecimal(std::string_view text, int64_t& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a leading minus but not a plus, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "12x" parses as 12 but stops before the x and is refused, as
    // is a number too large for 64 bits.
    return error == std::errc() && end == text.data() + text.size();
}
}  // namespace

int64_t Analytics::NowUnixSeconds() { return engine::DateTime::UtcNow().ToUnixMilliseconds() / 1000; }

void Analytics::Initialize() { Resume(); }

void Analytics::Resume() {
    const std::string stored = engine::Prefs::GetString(CurrentGameplayTimeKey, "0");
    int64_t parsed = 0;
    if (!ParseDecimal(stored, parsed)) {
        // Counting from zero beats never counting again: the broken value is reported and the
        // next pause writes a good one over it.
        engine::Log::Error(std::string(LogPrefix) + "The stored play time under \"" +
                               std::string(CurrentGameplayTimeKey) + "\" is not a whole number (\"" + stored +
                               "\"); play time counts from 0 again.",
                           this);
        // Needed because a refused text can still have written a value: "12x" leaves 12 in parsed.
        parsed = 0;
    }
    _currentGameplayTime = parsed;
    _gameplayResumedTimestamp = NowUnixSeconds();
}

int64_t Analytics::GetTotalGameplayTime() const {
    // With 100 stored and a resume at second 5000, a call at second 5060 gives 160.
    return _currentGameplayTime + (NowUnixSeconds() - _gameplayResumedTimestamp);
}

void Analytics::OnApplicationPause(bool paused) {
    // Coming back reloads the stored count and restamps the clock, so time spent paused is left
    // out: 160 written at the pause is still 160 on return, however long the break was.
    if (!paused) {
        Resume();
        return;
    }
    // The fields stay as they are, so a second pause without a resume between writes the full
    // total again and adds nothing twice.
    engine::Prefs::SetString(CurrentGameplayTimeKey, std::to_string(GetTotalGameplayTime()));
    engine::Prefs::Save();
}

void Analytics::DeclareFields(engine::Declaration<Analytics>&) {}

void DummyAnalytics::Fake(std::string_view operation, std::string_view argument) {
    engine::Log::Info(std::string(LogPrefix) + "Fake " + std::string(operation) + "(" + std::string(argument) + ")");
}

void DummyAnalytics::FirstGameStart() { Fake("FirstGameStart"); }
void DummyAnalytics::ItemUnlocked(const std::string& itemName) { Fake("ItemUnlocked", itemName); }
void DummyAnalytics::TutorialCompleted() { Fake("TutorialCompleted"); }
void DummyAnalytics::AdInterstitialStart(const std::string& placement) {
    // Kept for AdInterstitialCompleted, which receives no placement of its own.
    _adInterstitialPlacement = placement;
    Fake("AdInterstitialStart", placement);
}
void DummyAnalytics::AdInterstitialCompleted() { Fake("AdInterstitialCompleted", _adInterstitialPlacement); }
void DummyAnalytics::AdRewardedSuggested(const std::string& placement) {
    // A suggestion and a start share this field, so the completion logs whichever placement came
    // last.
    _adRewardedPlacement = placement;
    Fake("AdRewardedSuggested", placement);
}
void DummyAnalytics::AdRewardedStart(const std::string& placement) {
    _adRewardedPlacement = placement;
    Fake("AdRewardedStart", placement);
}
void DummyAnalytics::AdRewardedCompleted() { Fake("AdRewardedCompleted", _adRewardedPlacement); }

void DummyAnalytics::DeclareFields(engine::Declaration<DummyAnalytics>& d) { d.Base<Analytics>(); }

}  // namespace game

GR_REGISTER_COMPONENT(game::Analytics);
GR_REGISTER_COMPONENT(game::DummyAnalytics);
