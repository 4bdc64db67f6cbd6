#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/NotificationService.h"

namespace engine {

// Local notifications on a desktop, where no system service keeps them for the game: what was
// scheduled is kept in memory and delivered while the game runs, once its local time has come.
// A delivered notification goes to the presenter (the log, and the desktop's notification daemon
// where the app installs one) and stays "in the tray" until CancelAllDisplayed. A repeating one
// first comes one interval after it was sent and stays scheduled; missed repeats (the game was not
// running) are not made up. Nothing survives the process: identifiers a previous run handed out
// read as unavailable.
class DesktopNotifications : public NotificationBackend {
public:
    using Presenter = std::function<void(const Notification&, const NotificationChannel&)>;

    // Without a presenter deliveries are logged only.
    explicit DesktopNotifications(Presenter presenter = {});

    void RegisterChannel(const NotificationChannel& channel) override;
    // A channel nobody registered refuses the notification (a warning; its identifier reads as
    // unavailable), as a phone's service does.
    int32_t Send(const Notification& notification, std::string_view channelId) override;
    NotificationStatus Status(int32_t id) const override;
    void CancelAllDisplayed() override;
    void Update(DateTime localNow) override;

    std::size_t PendingCount() const { return _pending.size(); }
    std::size_t DisplayedCount() const { return _displayed.size(); }

private:
    struct Pending {
        int32_t id = 0;
        Notification notification;
        std::string channelId;
        DateTime due;
    };

    Presenter _presenter;
    std::map<std::string, NotificationChannel, std::less<>> _channels;
    std::vector<Pending> _pending;
    std::vector<int32_t> _displayed;
    std::map<int32_t, NotificationStatus> _status;
    int32_t _nextId;
};

}  // namespace engine
