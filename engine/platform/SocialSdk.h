#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/World.h"

namespace engine {

// The social network SDK as the game needs it: whether it is initialised, an initialisation that
// answers through a callback, and the app-activation report. This machine has no such SDK, so
// this is a stand-in with the same shape: initialisation completes in the frame after it was
// asked for (the real one answers from the network, never on the spot), succeeding unless a test
// or the platform said it should fail; activations are counted.
class SocialSdk : public WorldSystem {
public:
    static SocialSdk& Of(World& world) { return world.GetOrAddSystem<SocialSdk>({FramePhase::AfterFrame}); }
    static SocialSdk& Current() { return Of(World::Current()); }

    bool IsInitialized() const { return _initialized; }
    // Starts the initialisation; the callback runs once it is over, whatever the outcome (read
    // IsInitialized then). Asking again while it runs adds the callback to the same start.
    void Init(std::function<void()> onInitComplete);
    void ActivateApp() { ++_activations; }

    int32_t Activations() const { return _activations; }
    int32_t InitRequests() const { return _initRequests; }
    // Whether the next initialisation succeeds (true unless set).
    void SetInitSucceeds(bool succeeds) { _initSucceeds = succeeds; }

    void OnPhase(FramePhase phase) override;

private:
    bool _initialized = false;
    bool _initSucceeds = true;
    bool _initializing = false;
    int64_t _requestedFrame = 0;
    int32_t _activations = 0;
    int32_t _initRequests = 0;
    std::vector<std::function<void()>> _callbacks;
};

}  // namespace engine
