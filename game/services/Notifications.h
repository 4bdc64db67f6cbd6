#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "engine/core/TimeSpan.h"
#include "library/core/Singleton.h"

namespace engine {
template <class T>
class Declaration;
}

namespace game {

class AndroidNotifications;

// Local notifications. The singleton's type is AndroidNotifications: Instance() finds or makes
// that one (on a new object "[NOTIFICATIONS]"), so a DummyNotifications only ever answers when
// code holds it directly. Every implementation clears the tray at start and whenever the game
// comes back to the foreground: what is shown there was about a moment the player is now in.
class Notifications : public library::Singleton<AndroidNotifications> {
public:
    static constexpr library::SingletonOptions Options{"NOTIFICATIONS", false};
    static constexpr std::string_view LogPrefix = "NOTIFICATIONS \u25BA ";

    enum class Channel : int32_t { Divers = 0 };
    static constexpr std::array<Channel, 1> Channels{Channel::Divers};
    static std::string_view ChannelName(Channel channel);

    // One notification at a local date and time.
    virtual void Schedule(const std::string& title, const std::string& text, engine::DateTime fireTime,
                          Channel channel) = 0;
    // A notification repeated at an interval.
    virtual void Schedule(const std::string& title, const std::string& text, engine::TimeSpan repeatInterval,
                          Channel channel) = 0;
    // A notification with this title is still waiting for its time.
    virtual bool IsScheduled(const std::string& title) = 0;
    virtual void ClearAllDisplayedNotifications() = 0;

    void OnStart() override;
    void OnApplicationPause(bool pauseStatus) override;

    static void DeclareFields(engine::Declaration<Notifications>& d);

protected:
    Notifications() = default;
};

// Schedules nothing: writes what it would do to the log.
class DummyNotifications : public Notifications {
public:
    void Schedule(const std::string& title, const std::string& text, engine::DateTime fireTime,
                  Channel channel) override;
    void Schedule(const std::string& title, const std::string& text, engine::TimeSpan repeatInterval,
                  Channel channel) override;
    bool IsScheduled(const std::string& title) override;
    void ClearAllDisplayedNotifications() override;

    static void DeclareFields(engine::Declaration<DummyNotifications>& d);
};

}  // namespace game

// The singleton's type must be complete wherever the base is used.
#include "game/services/AndroidNotifications.h"
