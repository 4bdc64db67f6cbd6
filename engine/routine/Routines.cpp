/*
 * Static front end that turns start, stop and count calls into calls on the world's
 * RoutineScheduler. Starting goes through Current(), which yields a reference, so it has no path
 * for a missing scheduler. Stopping and querying go through Instance() and treat null as nothing
 * running: false, 0 or no action.
 */
#include "engine/routine/Routines.h"

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/routine/Wait.h"

namespace engine {

// NaN is refused because it compares false with every clock value, so a due time built from it
// could not be ordered. Negative and infinite values pass through unchanged.
WaitForSeconds Wait::Seconds(float seconds) {
    if (std::isnan(seconds)) throw ArgumentOutOfRangeError("A routine cannot wait NaN seconds.");
    return {seconds, false};
}

WaitForSeconds Wait::RealSeconds(float seconds) {
    if (std::isnan(seconds)) throw ArgumentOutOfRangeError("A routine cannot wait NaN seconds.");
    return {seconds, true};
}

bool RoutineHandle::IsRunning() const {
    const RoutineScheduler* s = RoutineScheduler::Instance();
    return s != nullptr && s->IsRunning(*this);
}

void RoutineHandle::Stop() const {
    if (RoutineScheduler* s = RoutineScheduler::Instance()) s->Stop(*this);
}

RoutineHandle Routines::Start(Component& owner, Routine routine, Segment segment) {
    return RoutineScheduler::Current().Start(std::move(routine), segment, &owner, nullptr, false);
}

RoutineHandle Routines::Run(Routine routine, Segment segment) {
    return RoutineScheduler::Current().Start(std::move(routine), segment, nullptr, nullptr, false);
}

RoutineHandle Routines::Run(Routine routine, Segment segment, const SceneObject& tiedTo) {
    return RoutineScheduler::Current().Start(std::move(routine), segment, nullptr, &tiedTo, true);
}

// Overloads are picked by static type: a SceneObject passed as a const Object& lands here with
// tieActivity false, so deactivating it does not end the routine.
RoutineHandle Routines::Run(Routine routine, Segment segment, const Object& tiedTo) {
    return RoutineScheduler::Current().Start(std::move(routine), segment, nullptr, &tiedTo, false);
}

int32_t Routines::StopAll(const Component& owner) {
    RoutineScheduler* s = RoutineScheduler::Instance();
    return s != nullptr ? s->StopAll(owner) : 0;
}

std::size_t Routines::Count() {
    const RoutineScheduler* s = RoutineScheduler::Instance();
    return s != nullptr ? s->Count() : 0;
}

std::size_t Routines::CountOwnedBy(const Component& owner) {
    const RoutineScheduler* s = RoutineScheduler::Instance();
    return s != nullptr ? s->CountOwnedBy(owner) : 0;
}

}  // namespace engine
