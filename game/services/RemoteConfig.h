#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "library/core/Singleton.h"

namespace engine {
template <class T>
class Declaration;
}

namespace game {

// Values a remote service can change without a new release, answered by whatever implementation
// the [REMOTE-CONFIG] template carries. Once the implementation is ready the two values the game
// reads are applied to the rating popup: "rateme_enabled" switches it, and "review_mode" equal to
// this build's version switches it off (a build under store review never asks for a rating).
//
// The service outlives scene loads, but each scene brings a new popup: the game calls
// ApplyToScene at every scene start, which applies the values again once the first application
// (from the start hook) is behind. The popup is UI, above services: the UI installs the finder
// that names the current one (SetRatingPopupHooks), and the values only switch it on and off.
class RemoteConfig : public library::Singleton<RemoteConfig> {
public:
    static constexpr library::SingletonOptions Options{"REMOTE-CONFIG", true};
    static constexpr std::string_view LogPrefix = "REMOTE CONFIG \u25BA ";
    static constexpr std::string_view RateMeEnabledKey = "rateme_enabled";
    static constexpr std::string_view ReviewModeKey = "review_mode";

    bool UseDontDestroyOnLoad() const override { return true; }

    virtual bool IsReady() const = 0;
    // The value under the key as a T (bool, 32- or 64-bit integer, float, double or string), or
    // the default when there is none or it does not convert.
    template <class T>
    T GetValue(const std::string& key, T defaultValue) {
        return GetValueOf(key, std::move(defaultValue));
    }

    void ApplyConfig();
    // A new scene started: its popup gets the values too.
    void ApplyToScene();

    void OnStart() override;

    // The current scene's rating popup (nullptr when it has none: a test panel) and its own
    // Enabled flag, as the UI defines them.
    struct RatingPopupHooks {
        engine::Component* (*find)();
        bool (*enabled)(const engine::Component& popup);
        void (*setEnabled)(engine::Component& popup, bool enabled);
    };
    static void SetRatingPopupHooks(RatingPopupHooks hooks) { _ratingPopup = hooks; }

    static void DeclareFields(engine::Declaration<RemoteConfig>& d);

protected:
    RemoteConfig() = default;

    virtual bool GetValueOf(const std::string& key, bool defaultValue) = 0;
    virtual int32_t GetValueOf(const std::string& key, int32_t defaultValue) = 0;
    virtual int64_t GetValueOf(const std::string& key, int64_t defaultValue) = 0;
    virtual float GetValueOf(const std::string& key, float defaultValue) = 0;
    virtual double GetValueOf(const std::string& key, double defaultValue) = 0;
    virtual std::string GetValueOf(const std::string& key, std::string defaultValue) = 0;

private:
    void StartApplying();

    static engine::Component* RatingPopup() { return _ratingPopup.find != nullptr ? _ratingPopup.find() : nullptr; }

    static inline RatingPopupHooks _ratingPopup{};
    bool _started = false;
    bool _applying = false;
    engine::Ref<engine::Component> _appliedTo;
};

// Reads its values from the table of texts its template sets (_testConfig) and converts them to
// the asked type. On this machine a tester can lay an optional "remote-config.json" (an object of
// key to text) in the data folder: its values stand over the template's. A broken file is logged
// with its place, and the template's values stand alone.
class DummyRemoteConfig : public RemoteConfig {
public:
    static constexpr std::string_view OverrideFileName = "remote-config.json";

    bool IsReady() const override { return true; }

    void OnAwake() override;

    static void DeclareFields(engine::Declaration<DummyRemoteConfig>& d);

protected:
    bool GetValueOf(const std::string& key, bool defaultValue) override;
    int32_t GetValueOf(const std::string& key, int32_t defaultValue) override;
    int64_t GetValueOf(const std::string& key, int64_t defaultValue) override;
    float GetValueOf(const std::string& key, float defaultValue) override;
    double GetValueOf(const std::string& key, double defaultValue) override;
    std::string GetValueOf(const std::string& key, std::string defaultValue) override;

private:
    template <class T>
    T Convert(const std::string& key, T defaultValue);
    std::optional<std::string> Find(const std::string& key) const;

    std::map<std::string, std::string> _testConfig;  // editor-set
    std::map<std::string, std::string> _overrides;   // from the data folder's file
};

}  // namespace game
