#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputRecord.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector2.h"

namespace engine {

// The world's input: the platform pushes raw events at any time; in the Input phase of each frame
// they settle into the frame's state (touches with phases, mouse buttons down/up this frame).
//
// Settling never loses a press: a finger or button that goes down and up again before one frame
// settles shows as down in this frame and as up in the next (the rest of that finger's events wait
// with it). On the desktop the left mouse button also drives finger 0, and on phones finger 0
// also drives mouse button 0, so code written for either works on both.
class InputSystem final : public WorldSystem {
public:
    static constexpr int32_t MouseButtonCount = 3;
    // The finger id the left mouse button plays.
    static constexpr int32_t MouseFingerId = 0;

    // The world's input system, made on first use.
    static InputSystem& Of(World& world);
    static InputSystem& Current() { return Of(World::Current()); }

    // --- what the platform (and tests) push; positions in screen pixels from the bottom-left
    void PushTouch(int32_t fingerId, TouchPhase phase, float x, float y);
    void PushMouseButton(int32_t button, bool down, float x, float y);
    void PushMouseMove(float x, float y);
    void PushMouseScroll(float dx, float dy);
    // A key's press or release (the platform's key code). Keys reach the game through the key
    // listeners when the frame settles, so they are recorded and replayed with the rest.
    void PushKey(int32_t code, bool down);
    void Push(const InputEvent& event);
    // Events pushed but not settled yet.
    std::size_t PendingCount() const { return _queue.size(); }

    // The left mouse button acts as finger 0 (on by default).
    bool MouseAsTouch() const { return _mouseAsTouch; }
    void SetMouseAsTouch(bool enabled) { _mouseAsTouch = enabled; }
    // Finger 0 also drives mouse button 0 and the mouse position (on by default).
    bool TouchesAsMouse() const { return _touchesAsMouse; }
    void SetTouchesAsMouse(bool enabled) { _touchesAsMouse = enabled; }

    // --- the frame's state
    const std::vector<Touch>& Touches() const { return _touches; }
    int32_t TouchCount() const { return static_cast<int32_t>(_touches.size()); }
    // In the order the fingers went down. An index outside the list throws ArgumentOutOfRangeError.
    const Touch& GetTouch(int32_t index) const;
    const Touch* FindTouch(int32_t fingerId) const;
    Vector2 MousePosition() const { return _mousePosition; }
    bool GetMouseButton(int32_t button) const;
    bool GetMouseButtonDown(int32_t button) const;
    bool GetMouseButtonUp(int32_t button) const;
    Vector2 MouseScrollDelta() const { return _scrollDelta; }

    // Called, in the order added, for every key event as the frame settles (live or replayed).
    using KeyListener = std::function<void(int32_t code, bool down)>;
    void AddKeyListener(KeyListener listener) { _keyListeners.push_back(std::move(listener)); }

    // --- recording and replay
    // Records the events of every frame from the next Input phase on, with the real time that
    // passed before each frame (from the call on, for the first).
    void StartRecording();
    bool Recording() const { return _recording.has_value(); }
    // The record so far; recording stops. Without a recording: an empty record.
    InputRecord StopRecording();
    // From the next Input phase on, frame i of the record supplies the events (live events are
    // dropped meanwhile, so the replay stays exact). The record's screen size is applied now.
    void StartReplay(InputRecord record);
    bool Replaying() const { return _replay.has_value(); }
    // Frames of the replay already fed; the replay ends by itself after the last one.
    std::size_t ReplayPosition() const { return _replayPosition; }
    void StopReplay();

    // Settles the queued events into this frame's state (the Input phase calls it).
    void Settle();
    // Forgets every touch, button and queued event (the application lost focus).
    void Reset();

    void OnPhase(FramePhase phase) override;
    // A pause or resume of the application is recorded into the next frame's events; a replay
    // plays it back there (and live pauses leave a replay alone: see PlayerLoop).
    void OnApplicationPause(bool paused) override;

private:
    bool ApplyTouch(const InputEvent& e, bool fromMouse);
    bool ApplyMouse(const InputEvent& e);
    Touch* FindTouchMutable(int32_t fingerId);
    void TouchToMouse(const Touch& touch);

    std::vector<InputEvent> _queue;
    std::vector<InputEvent> _carried;  // events held back for the next frame
    std::vector<InputEvent> _incoming;
    std::vector<InputEvent> _settling;     // the frame's events in order, carried ones first
    std::vector<int32_t> _blockedFingers;  // fingers holding events back this frame
    std::vector<Touch> _touches;
    std::array<bool, MouseButtonCount> _held{};
    std::array<bool, MouseButtonCount> _downThisFrame{};
    std::array<bool, MouseButtonCount> _upThisFrame{};
    Vector2 _mousePosition;
    Vector2 _scrollDelta;
    bool _mouseAsTouch = true;
    bool _touchesAsMouse = true;
    bool _mouseDrivesTouch = false;  // finger 0 is currently the mouse's
    bool _touchDrivesMouse = false;  // mouse button 0 is currently finger 0's

    std::vector<KeyListener> _keyListeners;
    std::optional<InputRecord> _recording;
    double _recordClock = 0;  // real time of the last recorded frame
    std::optional<InputRecord> _replay;
    std::size_t _replayPosition = 0;
    bool _replaying = false;  // inside a replayed pause
    World* _world = nullptr;
};

}  // namespace engine
