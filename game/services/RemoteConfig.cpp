/*
 * Applies the remote values to the rating popup and holds an implementation that answers from
 * stored texts. The start hook or a new scene leads to StartApplying, which lets one routine run
 * at a time; that routine waits for IsReady and then calls ApplyConfig, whose reads go through
 * GetValue to the typed overloads. In the dummy these all meet in Convert: Find picks the text,
 * FromText turns it into the type, and a failed conversion comes back as the caller's default.
 */
#include "game/services/RemoteConfig.h"

#include <cctype>
#include <charconv>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/routine/Routine.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/serialization/JsonSerializer.h"

namespace game {

namespace {

// Why a text does not convert to the asked type.
struct ConversionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The routine keeps references, not copies, to the service and its flag, so both must outlive it.
// A service that is ready at once is applied without waiting a frame.
engine::Routine ApplyWhenReady(RemoteConfig& config, bool& applying) {
    while (!config.IsReady()) co_await engine::Wait::NextFrame();
    engine::Log::Info(fmt::format("{}Ready", RemoteConfig::LogPrefix));
    // Cleared before the values are applied, so that a request made during ApplyConfig starts a
    // new routine instead of being dropped.
    applying = false;
    config.ApplyConfig();
}

// The result is a view into the caller's text and must not outlive it. The casts matter because
// isspace is undefined for negative char values.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The conversions of our one culture. Each throws FormatError with the reason.
template <class T>
T FromText(const std::string& text);

// Case and surrounding blanks do not count, so " True " is true; "1" or "yes" throws.
template <>
bool FromText<bool>(const std::string& text) {
    const std::string_view t = Trim(text);
    if (EqualsNoCase(t, "true")) return true;
    if (EqualsNoCase(t, "false")) return false;
    throw ConversionError(fmt::format("String '{}' was not recognized as a valid Boolean.", text));
}

// Unlike the other types, a string keeps its surrounding blanks.
template <>
std::string FromText<std::string>(const std::string& text) {
    return text;
}

template <class N>
N Number(const std::string& text, std::string_view typeName) {
    std::string_view t = Trim(text);
    // from_chars takes a minus sign but no plus, so "+5" would be refused without this.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    N value{};
    const auto [end, error] = t.empty() ? std::from_chars_result{t.data(), std::errc::invalid_argument}
                                        : std::from_chars(t.data(), t.data() + t.size(), value);
    // A number that is well formed but does not fit, such as "3000000000" for Int32, gets its own
    // message; the general test below would catch it too, but blame the format.
    if (error == std::errc::result_out_of_range)
        throw ConversionError(fmt::format("Value '{}' was either too large or too small for {}.", text, typeName));
    // The whole text must be used up: "1.5" read as an integer stops at the point with value 1 and
    // is refused rather than cut short.
    if (error != std::errc() || end != t.data() + t.size())
        throw ConversionError(fmt::format("The input string '{}' was not in a correct format.", text));
    return value;
}

template <>
int32_t FromText<int32_t>(const std::string& text) {
    return Number<int32_t>(text, "Int32");
}
template <>
int64_t FromText<int64_t>(const std::string& text) {
    return Number<int64_t>(text, "Int64");
}
template <>
float FromText<float>(const std::string& text) {
    return Number<float>(text, "Single");
}
template <>
double FromText<double>(const std::string& text) {
    return Number<double>(text, "Double");
}

template <class T>
constexpr std::string_view TypeName() {
    if constexpr (std::is_same_v<T, bool>)
        return "Boolean";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "Int32";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "Int64";
    else if constexpr (std::is_same_v<T, float>)
        return "Single";
    else if constexpr (std::is_same_v<T, double>)
        return "Double";
    else
        return "String";
}

}  // namespace

void RemoteConfig::OnStart() {
    _started = true;
    StartApplying();
}

void RemoteConfig::ApplyToScene() {
    // Before the start hook the first application is still to come; a popup that has its values
    // already (the scene whose start ran the first one) needs nothing.
    if (!_started) return;
    const engine::Component* popup = RatingPopup();
    // Compared with the popup last applied to, not with the scene: the same popup is left alone,
    // so whatever its flag was set to since then stays.
    if (popup != nullptr && popup == _appliedTo.Get()) return;
    StartApplying();
}

void RemoteConfig::StartApplying() {
    // The waiting routine looks the popup up only when it applies, so it also serves a request
    // that comes in meanwhile.
    if (_applying) return;
    _applying = true;
    engine::Routines::Start(*this, ApplyWhenReady(*this, _applying));
}

void RemoteConfig::ApplyConfig() {
    // A scene without the game's UI (a test panel) has no popup to switch.
    engine::Component* popup = RatingPopup();
    // Remembered even when null, so that ApplyToScene does not take a popup of an earlier scene
    // for one already served.
    _appliedTo = popup;
    if (popup != nullptr) {
        // The popup's own flag is the default, so a missing or unreadable value leaves it as the
        // scene set it.
        _ratingPopup.setEnabled(*popup, GetValue<bool>(std::string(RateMeEnabledKey), _ratingPopup.enabled(*popup)));
        // Comes after the switch so that it wins: with "rateme_enabled" true and a matching
        // version the popup still ends up off. The match is on exact text, so "1.4" does not match
        // "1.4.0".
        if (engine::Application::Version() == GetValue<std::string>(std::string(ReviewModeKey), ""))
            _ratingPopup.setEnabled(*popup, false);
    }
    engine::Log::Info(fmt::format("{}Config applied", LogPrefix));
}

void RemoteConfig::DeclareFields(engine::Declaration<RemoteConfig>&) {}

void DummyRemoteConfig::OnAwake() {
    const std::filesystem::path file = engine::Application::PersistentDataPath() / OverrideFileName;
    std::error_code ec;
    // With an empty data path the name alone would be looked up in the working directory, hence
    // the first test. The error code keeps a failed lookup from throwing; it counts as no file.
    if (engine::Application::PersistentDataPath().empty() || !std::filesystem::is_regular_file(file, ec)) return;
    // Filled apart from _overrides and moved over only after a full read, so a file that breaks
    // halfway leaves none of its values behind.
    std::map<std::string, std::string> values;
    try {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that could not be opened fails without reaching its end; throwing here sends it
        // down the same path as broken JSON.
        if (!in && !in.eof()) throw std::runtime_error(file.string() + ": the file cannot be read");
        engine::JsonSerializer::FromJsonOverwrite(text.str(), values, file.string());
    } catch (const std::exception& error) {
        engine::Log::Error(fmt::format("{}The remote configuration file is not used ({}); the template's values stand.",
                                       LogPrefix, error.what()),
                           this);
        return;
    }
    _overrides = std::move(values);
    engine::Log::Info(
        fmt::format("{}{} value(s) from {} stand over the template's", LogPrefix, _overrides.size(), file.string()));
}

// Looks in the file's values first and in the template's second, key by key, so a file with one
// key changes only that one. An entry with empty text still counts as found.
std::optional<std::string> DummyRemoteConfig::Find(const std::string& key) const {
    if (const auto it = _overrides.find(key); it != _overrides.end()) return it->second;
    if (const auto it = _testConfig.find(key); it != _testConfig.end()) return it->second;
    return std::nullopt;
}

// T comes from the overload that was called. A missing key gives the default silently; a text that
// does not convert gives it with an error in the log, so "abc" asked for as an integer with
// default 3 is logged and returns 3.
template <class T>
T DummyRemoteConfig::Convert(const std::string& key, T defaultValue) {
    const std::optional<std::string> raw = Find(key);
    if (!raw) return defaultValue;
    engine::Log::Info(fmt::format("{}{} = \"{}\"", LogPrefix, key, *raw));
    try {
        return FromText<T>(*raw);
    } catch (const ConversionError& error) {
        engine::Log::Error(fmt::format("{}Error on {} value \"{}\": {}", LogPrefix, TypeName<T>(), *raw, error.what()),
                           this);
        return defaultValue;
    }
}

bool DummyRemoteConfig::GetValueOf(const std::string& key, bool defaultValue) { return Convert(key, defaultValue); }
int32_t DummyRemoteConfig::GetValueOf(const std::string& key, int32_t defaultValue) {
    return Convert(key, defaultValue);
}
int64_t DummyRemoteConfig::GetValueOf(const std::string& key, int64_t defaultValue) {
    return Convert(key, defaultValue);
}
float DummyRemoteConfig::GetValueOf(const std::string& key, float defaultValue) { return Convert(key, defaultValue); }
double DummyRemoteConfig::GetValueOf(const std::string& key, double defaultValue) { return Convert(key, defaultValue); }
std::string DummyRemoteConfig::GetValueOf(const std::string& key, std::string defaultValue) {
    return Convert(key, std::move(defaultValue));
}

void DummyRemoteConfig::DeclareFields(engine::Declaration<DummyRemoteConfig>& d) {
    // Only the template's table is declared as a field; _overrides is filled in OnAwake.
    d.Base<RemoteConfig>().Field("_testConfig", &DummyRemoteConfig::_testConfig);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::RemoteConfig);
GR_REGISTER_COMPONENT(game::DummyRemoteConfig);
