/*
 * Passes the world's notification calls to a replaceable backend and hands that backend the
 * current time after each frame.
 */
#include "engine/platform/NotificationService.h"

#include "engine/platform/DesktopNotifications.h"

namespace engine {

std::string_view NotificationStatusName(NotificationStatus status) {
    switch (status) {
        case NotificationStatus::Unavailable: return "Unavailable";
        case NotificationStatus::Undetermined: return "Undetermined";
        case NotificationStatus::Scheduled: return "Scheduled";
        case NotificationStatus::Delivered: return "Delivered";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "Undetermined";
}

NotificationService::NotificationService() : _backend(std::make_unique<DesktopNotifications>()) {}
NotificationService::~NotificationService() = default;

void NotificationService::SetBackend(std::unique_ptr<NotificationBackend> backend) {
    // A null backend is ignored and the old one stays, because the other methods use _backend
    // without checking it.
    if (backend) _backend = std::move(backend);
}

void NotificationService::OnPhase(FramePhase phase) {
    if (phase == FramePhase::AfterFrame) _backend->Update(DateTime::Now());
}

}  // namespace engine
