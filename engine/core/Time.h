#pragma once

#include <cstdint>

namespace engine {

// The running world's clocks, as the frame loop last set them.
struct TimeState {
    float deltaTime = 0;          // scaled, clamped to maximumDeltaTime before scaling
    float unscaledDeltaTime = 0;  // real seconds since the previous frame
    double time = 0;              // scaled game time since start
    double unscaledTime = 0;      // real time of this frame since start
    double fixedTime = 0;         // scaled time of the current (or last) fixed step
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    // Inside a fixed step this is the fixed step, as fixed-step code expects.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static double GameTime();
    static double UnscaledTime();
    static double RealtimeSinceStartup();
    static double FixedTime();
    static float TimeScale();
    // Negative and non-finite scales are refused (ArgumentOutOfRangeError): they would run the
    // game backwards or stop it with no way to tell.
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static int64_t FrameCount();
    static bool InFixedStep();

    static TimeState& State();
};

}  // namespace engine
