#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/NotificationService.h"

namespace engine::testing {

// A notification service for tests: it delivers nothing by itself and records every call;
// identifiers count up from FirstId, and a test sets what Status answers.
class RecordingNotifications : public NotificationBackend {
public:
    static constexpr int32_t FirstId = 100;

    struct Sent {
        int32_t id = 0;
        Notification notification;
        std::string channelId;
    };

    // Installs a new one as the world's service and returns it (the service owns it).
    static RecordingNotifications& Install(World& world);

    void RegisterChannel(const NotificationChannel& channel) override { channels.push_back(channel); }
    int32_t Send(const Notification& notification, std::string_view channelId) override {
        const int32_t id = _nextId++;
        sent.push_back({id, notification, std::string(channelId)});
        status[id] = NotificationStatus::Scheduled;
        return id;
    }
    NotificationStatus Status(int32_t id) const override {
        ++statusQueries;
        const auto it = status.find(id);
        return it == status.end() ? NotificationStatus::Unavailable : it->second;
    }
    void CancelAllDisplayed() override { ++cancelAllDisplayed; }

    std::vector<NotificationChannel> channels;
    std::vector<Sent> sent;
    std::map<int32_t, NotificationStatus> status;
    mutable int32_t statusQueries = 0;
    int32_t cancelAllDisplayed = 0;

private:
    int32_t _nextId = FirstId;
};

inline RecordingNotifications& RecordingNotifications::Install(World& world) {
    auto backend = std::make_unique<RecordingNotifications>();
    RecordingNotifications& ref = *backend;
    NotificationService::Of(world).SetBackend(std::move(backend));
    return ref;
}

}  // namespace engine::testing
