#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/routine/Routine.h"
#include "engine/routine/Segment.h"

namespace engine {

class Component;
class Object;
class SceneObject;

// A handle to a started routine. It owns nothing: the scheduler does. Once the routine has ended
// every call on it does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(uint32_t index, uint32_t serial) : _index(index), _serial(serial) {}

    bool IsRunning() const;
    // Ends it without running it further (if it stops itself, at its next suspension).
    void Stop() const;

    uint32_t Index() const { return _index; }
    uint32_t Serial() const { return _serial; }

private:
    uint32_t _index = 0;
    uint32_t _serial = 0;
};

// Starting and stopping routines.
//
// Owned by a component (Start): the routine runs in the component's name and is stopped, without
// running further, as soon as the component stops running: disabled, its object deactivated, or
// destroyed. Starting one on a component that is not running logs an error and starts nothing.
//
// On the scheduler (Run): the routine belongs to no component and runs until it ends or is
// stopped. Tied to a scene object, it ends as soon as that object is destroyed or is no longer
// active in the hierarchy; tied to any other object, when that object is destroyed.
class Routines {
public:
    static RoutineHandle Start(Component& owner, Routine routine, Segment segment = Segment::Frame);
    static RoutineHandle Run(Routine routine, Segment segment = Segment::Frame);
    static RoutineHandle Run(Routine routine, Segment segment, const SceneObject& tiedTo);
    static RoutineHandle Run(Routine routine, Segment segment, const Object& tiedTo);

    static void Stop(RoutineHandle handle) { handle.Stop(); }
    // Every routine the component owns. Returns how many were stopped.
    static int32_t StopAll(const Component& owner);
    // Routines alive in the current world.
    static std::size_t Count();
    static std::size_t CountOwnedBy(const Component& owner);
};

}  // namespace engine
