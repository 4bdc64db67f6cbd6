#include "engine/input/InputSystem.h"

#include <algorithm>
#include <string>

#include "engine/base/Errors.h"

namespace engine {

std::string_view TouchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Cancelled: return "cancelled";
    }
    return "unknown";
}

InputSystem& InputSystem::Of(World& world) {
    InputSystem& system = world.GetOrAddSystem<InputSystem>({FramePhase::Input});
    system._world = &world;
    return system;
}

void InputSystem::PushTouch(int32_t fingerId, TouchPhase phase, float x, float y) {
    Push(InputEvent::MakeTouch(fingerId, phase, x, y));
}
void InputSystem::PushMouseButton(int32_t button, bool down, float x, float y) {
    Push(InputEvent::MakeMouseButton(button, down, x, y));
}
void InputSystem::PushMouseMove(float x, float y) { Push(InputEvent::MakeMouseMove(x, y)); }
void InputSystem::PushMouseScroll(float dx, float dy) { Push(InputEvent::MakeMouseScroll(dx, dy)); }
void InputSystem::PushKey(int32_t code, bool down) { Push(InputEvent::MakeKey(code, down)); }

void InputSystem::OnApplicationPause(bool paused) {
    // A replay's own pauses come from its record; live ones only matter to a recording.
    if (_replay.has_value() || _replaying || !_recording.has_value()) return;
    _queue.push_back(InputEvent::MakePause(paused));
}
void InputSystem::Push(const InputEvent& event) { _queue.push_back(event); }

const Touch& InputSystem::GetTouch(int32_t index) const {
    if (index < 0 || index >= TouchCount())
        throw ArgumentOutOfRangeError("Touch index " + std::to_string(index) + " is outside the " +
                                      std::to_string(TouchCount()) + " touches of this frame");
    return _touches[static_cast<std::size_t>(index)];
}

const Touch* InputSystem::FindTouch(int32_t fingerId) const {
    for (const Touch& t : _touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

Touch* InputSystem::FindTouchMutable(int32_t fingerId) {
    for (Touch& t : _touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool InputSystem::GetMouseButton(int32_t button) const {
    return button >= 0 && button < MouseButtonCount && _held[static_cast<std::size_t>(button)];
}
bool InputSystem::GetMouseButtonDown(int32_t button) const {
    return button >= 0 && button < MouseButtonCount && _downThisFrame[static_cast<std::size_t>(button)];
}
bool InputSystem::GetMouseButtonUp(int32_t button) const {
    return button >= 0 && button < MouseButtonCount && _upThisFrame[static_cast<std::size_t>(button)];
}

void InputSystem::StartRecording() {
    _recording.emplace();
    if (_world != nullptr) {
        _recording->SetScreenSize(_world->GetScreen().width, _world->GetScreen().height);
        _recordClock = _world->RealtimeSinceStartup();
    }
}

InputRecord InputSystem::StopRecording() {
    InputRecord record = _recording.has_value() ? std::move(*_recording) : InputRecord{};
    _recording.reset();
    return record;
}

void InputSystem::StartReplay(InputRecord record) {
    if (_world != nullptr && record.ScreenWidth() > 0 && record.ScreenHeight() > 0) {
        _world->GetScreen().width = record.ScreenWidth();
        _world->GetScreen().height = record.ScreenHeight();
    }
    _replay = std::move(record);
    _replayPosition = 0;
}

void InputSystem::StopReplay() {
    _replay.reset();
    _replayPosition = 0;
}

void InputSystem::Reset() {
    // Everything held is let go through ordinary events, so the next frame sees the cancellations
    // and the button releases (and a recording keeps them).
    _queue.clear();
    _carried.clear();
    for (const Touch& t : _touches)
        if (t.Active() && !(t.fingerId == MouseFingerId && _mouseDrivesTouch))
            _queue.push_back(InputEvent::MakeTouch(t.fingerId, TouchPhase::Cancelled, t.position.x, t.position.y));
    for (int32_t b = 0; b < MouseButtonCount; ++b)
        if (_held[static_cast<std::size_t>(b)] && !(b == 0 && _touchDrivesMouse))
            _queue.push_back(InputEvent::MakeMouseButton(b, false, _mousePosition.x, _mousePosition.y));
}

void InputSystem::OnPhase(FramePhase phase) {
    if (phase == FramePhase::Input) Settle();
}

void InputSystem::Settle() {
    // What the previous frame ended stays ended; everything else stands still until told.
    std::erase_if(_touches, [](const Touch& t) { return !t.Active(); });
    for (Touch& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2::Zero();
    }
    _downThisFrame.fill(false);
    _upThisFrame.fill(false);
    _scrollDelta = Vector2::Zero();

    // This frame's new events: the live queue, or the replay's frame (live ones are dropped).
    _incoming.clear();
    const bool replayed = _replay.has_value();
    if (replayed) {
        if (_replayPosition < _replay->FrameCount()) _incoming = _replay->FrameAt(_replayPosition).events;
        ++_replayPosition;
        if (_replayPosition >= _replay->FrameCount()) _replay.reset();
        _queue.clear();
    } else {
        _incoming.swap(_queue);
    }
    if (_recording.has_value()) {
        // The clock's own advance, not the frame's delta: the first frame of a world reads no
        // elapsed time, yet the time it started at matters to a replay.
        double dt = 0;
        if (_world != nullptr) {
            const double now = _world->RealtimeSinceStartup();
            dt = now - _recordClock;
            _recordClock = now;
        }
        _recording->AddFrame(dt).events = _incoming;
    }

    // Kept between frames (cleared, not freed): a frame with input allocates nothing.
    std::vector<InputEvent>& events = _settling;
    events.clear();
    events.insert(events.end(), _carried.begin(), _carried.end());
    events.insert(events.end(), _incoming.begin(), _incoming.end());
    _carried.clear();

    // Streams (a finger, the mouse) that had to hold an event back hold back the rest of their
    // events too, so their order is kept.
    std::vector<int32_t>& blockedFingers = _blockedFingers;
    blockedFingers.clear();
    bool mouseBlocked = false;
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::Key) {
            for (std::size_t i = 0; i < _keyListeners.size(); ++i) _keyListeners[i](e.id, e.down);
            continue;
        }
        if (e.kind == InputEvent::Kind::Pause) {
            // Live, the pause already happened between the frames; a replay makes it happen here,
            // at the same point of the run.
            if (replayed && _world != nullptr) {
                _replaying = true;
                _world->SetApplicationPaused(e.down);
                _replaying = false;
            }
            continue;
        }
        if (e.kind == InputEvent::Kind::Touch) {
            const bool blocked = std::find(blockedFingers.begin(), blockedFingers.end(), e.id) != blockedFingers.end();
            if (blocked || !ApplyTouch(e, false)) {
                _carried.push_back(e);
                if (!blocked) blockedFingers.push_back(e.id);
            }
        } else {
            if (mouseBlocked || !ApplyMouse(e)) {
                _carried.push_back(e);
                mouseBlocked = true;
            }
        }
    }
}

bool InputSystem::ApplyTouch(const InputEvent& e, bool fromMouse) {
    const Vector2 position(e.x, e.y);
    Touch* touch = FindTouchMutable(e.id);
    switch (e.phase) {
        case TouchPhase::Began: {
            if (touch != nullptr) {
                // Lifted earlier in this frame: the new press belongs to the next frame.
                if (!touch->Active()) return false;
                // A press on a finger we think is down: the platform lost the release. End the
                // old touch now and start the new one next frame.
                touch->phase = TouchPhase::Cancelled;
                return false;
            }
            Touch t;
            t.fingerId = e.id;
            t.position = position;
            t.startPosition = position;
            t.phase = TouchPhase::Began;
            _touches.push_back(t);
            if (fromMouse) _mouseDrivesTouch = true;
            if (!fromMouse) TouchToMouse(_touches.back());
            return true;
        }
        case TouchPhase::Moved: {
            if (touch == nullptr || !touch->Active()) return true;  // nothing to move: drop it
            touch->deltaPosition += position - touch->position;
            touch->position = position;
            if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
            if (!fromMouse) TouchToMouse(*touch);
            return true;
        }
        case TouchPhase::Stationary: return true;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (touch == nullptr || !touch->Active()) return true;
            // Down and up before one frame settled: show the press now, the release next frame.
            if (touch->phase == TouchPhase::Began) return false;
            touch->deltaPosition += position - touch->position;
            touch->position = position;
            touch->phase = e.phase;
            if (fromMouse) _mouseDrivesTouch = false;
            if (!fromMouse) TouchToMouse(*touch);
            return true;
        }
    }
    return true;
}

void InputSystem::TouchToMouse(const Touch& touch) {
    if (!_touchesAsMouse || touch.fingerId != 0 || _mouseDrivesTouch) return;
    if (touch.phase == TouchPhase::Began) {
        if (_held[0]) return;  // the real mouse holds the button
        _touchDrivesMouse = true;
        _held[0] = true;
        _downThisFrame[0] = true;
    } else if (!_touchDrivesMouse) {
        return;
    } else if (!touch.Active()) {
        _touchDrivesMouse = false;
        _held[0] = false;
        _upThisFrame[0] = true;
    }
    _mousePosition = touch.position;
}

bool InputSystem::ApplyMouse(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::MouseScroll: _scrollDelta += Vector2(e.x, e.y); return true;
        case InputEvent::Kind::MouseMove:
            _mousePosition = Vector2(e.x, e.y);
            if (_mouseDrivesTouch) ApplyTouch(InputEvent::MakeTouch(MouseFingerId, TouchPhase::Moved, e.x, e.y), true);
            return true;
        case InputEvent::Kind::MouseButton: {
            if (e.id < 0 || e.id >= MouseButtonCount) return true;  // buttons we do not track
            const auto b = static_cast<std::size_t>(e.id);
            if (e.down) {
                if (_held[b]) return true;          // already down
                if (_upThisFrame[b]) return false;  // released this frame: the new press waits
                if (e.id == 0 && _mouseAsTouch && !_touchDrivesMouse) {
                    // Finger 0 must be free for the mouse to play it.
                    const Touch* finger = FindTouch(MouseFingerId);
                    if (finger != nullptr && !finger->Active()) return false;
                    if (finger == nullptr)
                        ApplyTouch(InputEvent::MakeTouch(MouseFingerId, TouchPhase::Began, e.x, e.y), true);
                }
                _held[b] = true;
                _downThisFrame[b] = true;
                _mousePosition = Vector2(e.x, e.y);
                return true;
            }
            if (!_held[b]) return true;
            if (_downThisFrame[b]) return false;  // pressed this frame: the release waits
            if (e.id == 0 && _mouseDrivesTouch)
                ApplyTouch(InputEvent::MakeTouch(MouseFingerId, TouchPhase::Ended, e.x, e.y), true);
            _held[b] = false;
            _upThisFrame[b] = true;
            _mousePosition = Vector2(e.x, e.y);
            return true;
        }
        case InputEvent::Kind::Touch:
        case InputEvent::Kind::Key:
        case InputEvent::Kind::Pause: break;
    }
    return true;
}

}  // namespace engine
