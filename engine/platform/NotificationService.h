#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "engine/core/TimeSpan.h"
#include "engine/core/World.h"

namespace engine {

// What the service can say about a notification it was given.
enum class NotificationStatus : int32_t {
    Unavailable = 0,   // the service does not know the identifier (never sent, or removed)
    Undetermined = 1,  // the service cannot tell
    Scheduled = 2,     // waiting for its time
    Delivered = 3,     // shown in the tray
};
std::string_view NotificationStatusName(NotificationStatus status);

// On the scale the phones use: none 0, min 1, low 2, default 3, high 4.
enum class NotificationImportance : int32_t { None = 0, Min = 1, Low = 2, Default = 3, High = 4 };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::Default;
};

// A local notification as the game hands it over. A one-time notification has a fire time (local
// date and time) and no repeat interval; a repeating one has an interval and its fire time at
// zero, and the service chooses its first delivery (here: one interval after sending).
struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    DateTime fireTime;
    TimeSpan repeatInterval;

    bool Repeats() const { return repeatInterval.ticks > 0; }
};

// The operating system's side of local notifications: what a phone's notification service offers,
// and no more. Implementations: DesktopNotifications (this machine), a recording one for tests.
class NotificationBackend {
public:
    virtual ~NotificationBackend() = default;
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Hands the notification to the service; returns the identifier the service gave it.
    virtual int32_t Send(const Notification& notification, std::string_view channelId) = 0;
    virtual NotificationStatus Status(int32_t id) const = 0;
    // Removes what the tray shows; scheduled notifications stay scheduled.
    virtual void CancelAllDisplayed() = 0;
    // Once a frame with the local time: a service that runs inside the game delivers what is due.
    virtual void Update(DateTime /*localNow*/) {}
};

// The world's way to the notification service. Until a platform sets another backend it is a
// DesktopNotifications that only logs what it delivers.
class NotificationService : public WorldSystem {
public:
    static NotificationService& Of(World& world) {
        return world.GetOrAddSystem<NotificationService>({FramePhase::AfterFrame});
    }
    static NotificationService& Current() { return Of(World::Current()); }

    NotificationService();
    ~NotificationService() override;

    NotificationBackend& Backend() const { return *_backend; }
    void SetBackend(std::unique_ptr<NotificationBackend> backend);

    void RegisterChannel(const NotificationChannel& channel) { _backend->RegisterChannel(channel); }
    int32_t Send(const Notification& notification, std::string_view channelId) {
        return _backend->Send(notification, channelId);
    }
    NotificationStatus Status(int32_t id) const { return _backend->Status(id); }
    void CancelAllDisplayed() { _backend->CancelAllDisplayed(); }

    void OnPhase(FramePhase phase) override;

private:
    std::unique_ptr<NotificationBackend> _backend;
};

}  // namespace engine
