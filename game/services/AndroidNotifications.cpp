/*
 * Schedules notifications through the engine's service and remembers which identifier belongs to
 * which title, so that a title can later be asked about. OnAwake registers the channels and loads
 * the registry from preferences; both Schedule overloads go through Send, which records the new
 * identifier, and IsScheduled looks it up. The registry is one static list shared by all
 * instances, and its text form is "title:id" pieces joined by semicolons. A pause saves it to
 * disk, and a return to the game clears the notifications on display.
 */
#include "game/services/AndroidNotifications.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/foundation/Extenders.h"

namespace game {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A 32-bit integer with blanks around and an optional sign.
bool ParseInt32(std::string_view text, int32_t& out) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // from_chars takes a minus but no plus, so one plus is removed here. The next check then
    // refuses a second sign, as in "++5" or "+-5", while "+5" and "-5" pass.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Trailing characters or a value beyond 32 bits make the parse fail, and out is then not to be
    // used.
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// A function-local static is built on the first call and outlives any single component, so
// instances in successive scenes work on the same list.
AndroidNotifications::Registry& AndroidNotifications::Sent() {
    static Registry registry;
    return registry;
}

void AndroidNotifications::Remember(const std::string& title, int32_t id) {
    Registry& sent = Sent();
    // A linear search keeps one entry per title and the order of first sending; a repeated title
    // only has its identifier replaced.
    const auto it = std::find_if(sent.begin(), sent.end(), [&](const auto& entry) { return entry.first == title; });
    if (it != sent.end())
        it->second = id;
    else
        sent.emplace_back(title, id);
}

// The identifier is derived from the channel's name, so renaming a channel gives it a different
// identifier. Registration and Send both call this, which keeps the two in agreement.
std::string AndroidNotifications::GetChannelId(Channel channel) {
    return library::StringExtender::ToSnake(ChannelName(channel));
}

std::string AndroidNotifications::GetChannelName(Channel channel) {
    return library::StringExtender::ToLabel(ChannelName(channel));
}

std::string AndroidNotifications::GetChannelDescription(Channel channel) {
    return fmt::format("{} notifications", ChannelName(channel));
}

engine::NotificationImportance AndroidNotifications::GetChannelImportance(Channel) {
    return engine::NotificationImportance::Default;
}

std::string AndroidNotifications::Serialize(const Registry& registry) {
    std::string out;
    for (const auto& [title, id] : registry) {
        // The separator goes before each piece but the first, so there is none at the end: Daily
        // with 7 and Gift with 12 become "Daily:7;Gift:12".
        if (!out.empty()) out += ';';
        out += fmt::format("{}:{}", title, id);
    }
    return out;
}

// Reads the text Serialize writes and drops pieces it can't use instead of failing. "A:1;B:x;A:3"
// gives a single entry, A with 3: B has no number, and the later A replaces the earlier one.
AndroidNotifications::Registry AndroidNotifications::Parse(std::string_view stored) {
    Registry registry;
    auto set = [&registry](std::string_view title, int32_t id) {
        const auto it = std::find_if(registry.begin(), registry.end(), [&](const auto& e) { return e.first == title; });
        if (it != registry.end())
            it->second = id;
        else
            registry.emplace_back(std::string(title), id);
    };
    while (true) {
        const std::size_t semicolon = stored.find(';');
        // When no semicolon is left, the position is npos and substr takes all the rest, so the
        // last piece needs no case of its own.
        const std::string_view piece = stored.substr(0, semicolon);
        // The title is what stands before the first ':', the identifier what stands between it
        // and the next one; anything after that is ignored.
        if (const std::size_t colon = piece.find(':'); colon != std::string_view::npos) {
            std::string_view idText = piece.substr(colon + 1);
            // Cuts at a second colon if there is one: "A:5:9" yields 5. Without one, npos keeps
            // the whole text.
            idText = idText.substr(0, idText.find(':'));
            int32_t id = 0;
            if (ParseInt32(idText, id)) set(piece.substr(0, colon), id);
        }
        // Tested after the piece is handled, since the last piece has no semicolon behind it and
        // would otherwise be lost.
        if (semicolon == std::string_view::npos) break;
        stored.remove_prefix(semicolon + 1);
    }
    return registry;
}

void AndroidNotifications::Load() {
    const std::string stored = engine::Prefs::GetString(NotificationsSentKey, "");
    // Replaces the shared list instead of merging into it, so an entry absent from the store is
    // gone after a load.
    Sent() = Parse(stored);
    engine::Log::Info(fmt::format("{}Loaded notifications: \"{}\"", LogPrefix, stored));
}

void AndroidNotifications::Save() {
    // SetString updates the stored value and the Save below it writes the preferences out; the log
    // line then reads the value back from the store.
    engine::Prefs::SetString(NotificationsSentKey, Serialize(Sent()));
    engine::Prefs::Save();
    engine::Log::Info(
        fmt::format("{}Saved notifications: \"{}\"", LogPrefix, engine::Prefs::GetString(NotificationsSentKey, "")));
}

void AndroidNotifications::OnAwake() {
    for (const Channel channel : Channels) {
        // Channels are registered as the component awakes, ahead of any Send from it, because a
        // notification is posted to a channel by identifier.
        engine::NotificationService::Current().RegisterChannel({GetChannelId(channel), GetChannelName(channel),
                                                                GetChannelDescription(channel),
                                                                GetChannelImportance(channel)});
    }
    Load();
}

// The common path of both Schedule overloads. Each fills in one of fireTime and repeatInterval and
// passes the other default-constructed. The identifier comes from the service, so the registry can
// be updated only after the service's Send has returned.
int32_t AndroidNotifications::Send(const std::string& title, const std::string& text, engine::DateTime fireTime,
                                   engine::TimeSpan repeatInterval, Channel channel) {
    engine::Notification n;
    n.title = title;
    n.text = text;
    n.smallIcon = SmallIcon;
    n.largeIcon = LargeIcon;
    n.fireTime = fireTime;
    n.repeatInterval = repeatInterval;
    const int32_t id = engine::NotificationService::Current().Send(n, GetChannelId(channel));
    // An older notification under the same title is forgotten, not cancelled.
    Remember(title, id);
    // Kept in step in the store's memory (written to disk with the next save), so that the next
    // scene's singleton loads this registry and not the one of the last pause.
    engine::Prefs::SetString(NotificationsSentKey, Serialize(Sent()));
    return id;
}

void AndroidNotifications::Schedule(const std::string& title, const std::string& text, engine::DateTime fireTime,
                                    Channel channel) {
    // The empty braces are a default TimeSpan, in the place of the repeat interval.
    const int32_t id = Send(title, text, fireTime, {}, channel);
    engine::Log::Info(fmt::format("{}Schedule \"{}\" #{} at {}", LogPrefix, title, id, fireTime.ToString()));
}

// Chosen by the type of the third argument: a TimeSpan repeats, a DateTime fires at a given time.
// Here the fire time is the one left at its default.
void AndroidNotifications::Schedule(const std::string& title, const std::string& text, engine::TimeSpan repeatInterval,
                                    Channel channel) {
    const int32_t id = Send(title, text, {}, repeatInterval, channel);
    engine::Log::Info(fmt::format("{}Schedule \"{}\" #{} each {}", LogPrefix, title, id, repeatInterval.ToString()));
}

bool AndroidNotifications::IsScheduled(const std::string& title) {
    const Registry& sent = Sent();
    const auto it = std::find_if(sent.begin(), sent.end(), [&](const auto& entry) { return entry.first == title; });
    // A title not in the registry is answered without asking the service, and without a log line.
    if (it == sent.end()) return false;
    const engine::NotificationStatus status = engine::NotificationService::Current().Status(it->second);
    engine::Log::Info(fmt::format("{}Status of \"{}\" #{}: {}", LogPrefix, title, it->second,
                                  engine::NotificationStatusName(status)));
    // Any status other than Scheduled gives false, even though the title stays in the registry.
    // After two sends under one title, the answer concerns the later one only.
    return status == engine::NotificationStatus::Scheduled;
}

void AndroidNotifications::ClearAllDisplayedNotifications() {
    engine::NotificationService::Current().CancelAllDisplayed();
    engine::Log::Info(fmt::format("{}Clear all displayed notifications", LogPrefix));
}

void AndroidNotifications::OnApplicationPause(bool pauseStatus) {
    // Saving at the pause matters because the process may be ended in the background without
    // further notice.
    if (pauseStatus)
        Save();
    else
        ClearAllDisplayedNotifications();
}

void AndroidNotifications::DeclareFields(engine::Declaration<AndroidNotifications>& d) { d.Base<Notifications>(); }

}  // namespace game

GR_REGISTER_COMPONENT(game::AndroidNotifications);
