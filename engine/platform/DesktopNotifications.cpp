#include "engine/platform/DesktopNotifications.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Seconds from 2024-01-01 to the first identifier of this run: a later run starts above the
// identifiers an earlier one handed out (unless it sent more than one a second), so a title the
// game remembers from before never picks up a stranger's status.
constexpr int64_t IdEpochUnixSeconds = 1704067200;
}  // namespace

DesktopNotifications::DesktopNotifications(Presenter presenter) : _presenter(std::move(presenter)) {
    const int64_t seconds = World::HasCurrent() ? DateTime::UtcNow().ToUnixMilliseconds() / 1000 : 0;
    _nextId = static_cast<int32_t>(std::clamp<int64_t>(seconds - IdEpochUnixSeconds, 1, 1'500'000'000));
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) { _channels[channel.id] = channel; }

int32_t DesktopNotifications::Send(const Notification& notification, std::string_view channelId) {
    const int32_t id = _nextId++;
    if (!_channels.contains(channelId)) {
        Log::Warning(
            fmt::format("Notification \"{}\" was sent to the channel '{}', which is not registered; it will not show.",
                        notification.title, channelId));
        return id;
    }
    Pending p{id, notification, std::string(channelId), notification.fireTime};
    if (notification.Repeats()) p.due = DateTime::FromTicks(DateTime::Now().ticks + notification.repeatInterval.ticks);
    _pending.push_back(std::move(p));
    _status[id] = NotificationStatus::Scheduled;
    return id;
}

NotificationStatus DesktopNotifications::Status(int32_t id) const {
    const auto it = _status.find(id);
    return it == _status.end() ? NotificationStatus::Unavailable : it->second;
}

void DesktopNotifications::CancelAllDisplayed() {
    for (const int32_t id : _displayed) {
        const auto it = _status.find(id);
        if (it != _status.end() && it->second == NotificationStatus::Delivered) _status.erase(it);
    }
    _displayed.clear();
}

void DesktopNotifications::Update(DateTime localNow) {
    // Deliveries may schedule more (a presenter that logs, a listener that reacts): walk by index
    // over what was pending when the frame began.
    std::vector<Pending> due;
    for (auto it = _pending.begin(); it != _pending.end();) {
        if (it->due > localNow) {
            ++it;
            continue;
        }
        due.push_back(*it);
        if (it->notification.Repeats()) {
            const int64_t step = it->notification.repeatInterval.ticks;
            const int64_t behind = (localNow.ticks - it->due.ticks) / step + 1;
            it->due = DateTime::FromTicks(it->due.ticks + behind * step);
            ++it;
        } else {
            _status[it->id] = NotificationStatus::Delivered;
            it = _pending.erase(it);
        }
    }
    for (const Pending& p : due) {
        if (std::find(_displayed.begin(), _displayed.end(), p.id) == _displayed.end()) _displayed.push_back(p.id);
        const NotificationChannel& channel = _channels[p.channelId];
        Log::Info(fmt::format("Notification #{} on '{}': {} - {}", p.id, channel.id, p.notification.title,
                              p.notification.text));
        if (_presenter) _presenter(p.notification, channel);
    }
}

}  // namespace engine
