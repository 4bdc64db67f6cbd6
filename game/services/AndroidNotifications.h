#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/NotificationService.h"
#include "game/services/Notifications.h"

namespace game {

// Local notifications through the platform's notification service (on a phone the system's, on
// this machine the desktop one of the engine), with a registry from title to the identifier the
// service gave, so that IsScheduled can ask about a title later. The registry is stored under
// "Notifications.Sent" as "title:id" pieces joined by ";" (titles are not escaped: one holding ':'
// or ';' does not come back whole), written when the game goes to the background and read when
// the singleton is made; pieces that do not read are skipped one by one.
//
// The registry belongs to the process and outlives the singleton, which each scene makes anew;
// every Schedule also puts the registry into the store (unflushed), so the next scene's load finds
// what this one scheduled instead of the state of the last pause.
class AndroidNotifications : public Notifications {
public:
    static constexpr std::string_view NotificationsSentKey = "Notifications.Sent";
    static constexpr std::string_view SmallIcon = "default_small";
    static constexpr std::string_view LargeIcon = "default_large";

    // Title and identifier in the order titles were first scheduled.
    using Registry = std::vector<std::pair<std::string, int32_t>>;
    static const Registry& NotificationsSent() { return Sent(); }

    static std::string GetChannelId(Channel channel);
    static std::string GetChannelName(Channel channel);
    static std::string GetChannelDescription(Channel channel);
    static engine::NotificationImportance GetChannelImportance(Channel channel);

    // The registry as stored: "title:id" pieces joined by ";".
    static std::string Serialize(const Registry& registry);
    // Pieces without a ':' or with an identifier that is not a 32-bit integer are skipped.
    static Registry Parse(std::string_view stored);

    static void Load();
    static void Save();

    void Schedule(const std::string& title, const std::string& text, engine::DateTime fireTime,
                  Channel channel) override;
    void Schedule(const std::string& title, const std::string& text, engine::TimeSpan repeatInterval,
                  Channel channel) override;
    bool IsScheduled(const std::string& title) override;
    void ClearAllDisplayedNotifications() override;

    void OnAwake() override;
    void OnApplicationPause(bool pauseStatus) override;

    static void DeclareFields(engine::Declaration<AndroidNotifications>& d);

private:
    static Registry& Sent();
    static void Remember(const std::string& title, int32_t id);
    int32_t Send(const std::string& title, const std::string& text, engine::DateTime fireTime,
                 engine::TimeSpan repeatInterval, Channel channel);
};

}  // namespace game
