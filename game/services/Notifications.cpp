#include "game/services/Notifications.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

std::string_view Notifications::ChannelName(Channel channel) {
    switch (channel) {
        case Channel::Divers: return "Divers";
    }
    // Reached only by a value outside the enumerators, such as one cast from another integer; the
    // name is then empty.
    return {};
}

void Notifications::OnStart() { ClearAllDisplayedNotifications(); }

void Notifications::OnApplicationPause(bool pauseStatus) {
    if (!pauseStatus) ClearAllDisplayedNotifications();
}

void Notifications::DeclareFields(engine::Declaration<Notifications>&) {}

void DummyNotifications::Schedule(const std::string& title, const std::string&, engine::DateTime fireTime, Channel) {
    engine::Log::Info(fmt::format("{}Fake schedule notification \"{}\" at {}", LogPrefix, title, fireTime.ToString()));
}

void DummyNotifications::Schedule(const std::string& title, const std::string&, engine::TimeSpan repeatInterval,
                                  Channel) {
    engine::Log::Info(
        fmt::format("{}Fake schedule notification \"{}\" each {}", LogPrefix, title, repeatInterval.ToString()));
}

// Nothing was really scheduled, so no title is waiting, even right after Schedule.
bool DummyNotifications::IsScheduled(const std::string&) { return false; }

void DummyNotifications::ClearAllDisplayedNotifications() {
    engine::Log::Info(fmt::format("{}Fake clear all delivered notifications", LogPrefix));
}

void DummyNotifications::DeclareFields(engine::Declaration<DummyNotifications>& d) { d.Base<Notifications>(); }

}  // namespace game

GR_REGISTER_COMPONENT(game::Notifications);
GR_REGISTER_COMPONENT(game::DummyNotifications);
