#include "engine/platform/SocialSdk.h"

#include "engine/core/Time.h"

namespace engine {

void SocialSdk::Init(std::function<void()> onInitComplete) {
    ++_initRequests;
    if (onInitComplete) _callbacks.push_back(std::move(onInitComplete));
    if (_initializing) return;
    _initializing = true;
    _requestedFrame = Time::FrameCount();
}

void SocialSdk::OnPhase(FramePhase phase) {
    if (phase != FramePhase::AfterFrame || !_initializing || Time::FrameCount() <= _requestedFrame) return;
    _initializing = false;
    _initialized = _initSucceeds;
    // A callback may ask again: it then waits for the next frame with a list of its own.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(_callbacks);
    for (auto& callback : callbacks) callback();
}

}  // namespace engine
