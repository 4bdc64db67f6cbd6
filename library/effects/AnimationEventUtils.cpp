/*
 * Fires lists of scene events, one entry by index or a whole list in order. Each "All" method
 * walks its list and hands every index to the matching indexed method, so both routes share one
 * path: check the index, choose the argument, invoke. The five lists are independent, and each
 * typed list has its own shared value and switch. The declarations at the end publish the fields
 * and the invoking methods by name.
 */
#include "library/effects/AnimationEventUtils.h"

#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/core/Log.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

namespace {

// With a single entry the shared value is always the one passed.
template <class Tuple>
bool UsesGlobal(const std::vector<Tuple>& list, const Tuple& entry, bool useGlobal) {
    // The size test comes first and overrides both flags, so a lone entry's Data is ignored even
    // when UseDifferentData is set. From two entries on, the flags decide: with useGlobal true, a
    // flagged entry passes its own Data and an unflagged one the shared value; with useGlobal
    // false, both pass their own. Adding a second entry can therefore change what the first one
    // passes.
    return list.size() < 2 || (!entry.UseDifferentData && useGlobal);
}

}  // namespace

// Returns false after logging instead of throwing, so the indexed methods can simply return. With
// 3 entries, 0 to 2 pass while -1 and 3 are logged; an empty list refuses every index. The list
// argument is only text for the message.
bool AnimationEventUtils::InRange(std::size_t size, int32_t index, const char* list) const {
    if (index >= 0 && static_cast<std::size_t>(index) < size) return true;
    engine::Log::Exception(engine::ArgumentOutOfRangeError(
                               fmt::format("AnimationEventUtils on \"{}\": index {} is outside {} ({} entries)",
                                           Owner().Name(), index, list, size)),
                           this);
    return false;
}

void AnimationEventUtils::InvokeAllEvents() {
    // An exception from a callback leaves this loop, so the entries after it are not invoked.
    for (std::size_t i = 0; i < _events.size(); ++i) InvokeEventAt(static_cast<int32_t>(i));
}

void AnimationEventUtils::InvokeEventAt(int32_t index) {
    if (!InRange(_events.size(), index, "_events")) return;
    _events[static_cast<std::size_t>(index)].Invoke();
}

void AnimationEventUtils::InvokeAllIntEvents() {
    for (std::size_t i = 0; i < _intEvents.size(); ++i) InvokeIntEventAt(static_cast<int32_t>(i));
}

void AnimationEventUtils::InvokeIntEventAt(int32_t index) {
    if (!InRange(_intEvents.size(), index, "_intEvents")) return;
    IntSceneEventTuple& e = _intEvents[static_cast<std::size_t>(index)];
    // With two entries, a shared value of 7 and an entry whose Data is 3, the callbacks get 7 if
    // the switch is on and UseDifferentData is unset, and 3 otherwise.
    e.SceneEvent.Invoke(UsesGlobal(_intEvents, e, _useGlobalIntData) ? _globalIntData : e.Data);
}

void AnimationEventUtils::InvokeAllFloatEvents() {
    for (std::size_t i = 0; i < _floatEvents.size(); ++i) InvokeFloatEventAt(static_cast<int32_t>(i));
}

void AnimationEventUtils::InvokeFloatEventAt(int32_t index) {
    if (!InRange(_floatEvents.size(), index, "_floatEvents")) return;
    FloatSceneEventTuple& e = _floatEvents[static_cast<std::size_t>(index)];
    // Uses the float list's own size, switch and shared value; the int settings have no effect
    // here.
    e.SceneEvent.Invoke(UsesGlobal(_floatEvents, e, _useGlobalFloatData) ? _globalFloatData : e.Data);
}

void AnimationEventUtils::InvokeAllStringEvents() {
    for (std::size_t i = 0; i < _stringEvents.size(); ++i) InvokeStringEventAt(static_cast<int32_t>(i));
}

void AnimationEventUtils::InvokeStringEventAt(int32_t index) {
    if (!InRange(_stringEvents.size(), index, "_stringEvents")) return;
    StringSceneEventTuple& e = _stringEvents[static_cast<std::size_t>(index)];
    // The choice rests on the list size and the flags alone, so the text itself is never examined
    // and an empty one is passed on as it is.
    e.SceneEvent.Invoke(UsesGlobal(_stringEvents, e, _useGlobalStringData) ? _globalStringData : e.Data);
}

void AnimationEventUtils::InvokeAllObjectEvents() {
    for (std::size_t i = 0; i < _objectEvents.size(); ++i) InvokeObjectEventAt(static_cast<int32_t>(i));
}

void AnimationEventUtils::InvokeObjectEventAt(int32_t index) {
    if (!InRange(_objectEvents.size(), index, "_objectEvents")) return;
    ObjectSceneEventTuple& e = _objectEvents[static_cast<std::size_t>(index)];
    // Both sides call Get() because the event takes a plain pointer. A reference that is unset, or
    // whose object was destroyed, reaches the callbacks as null, with no fallback to the other
    // value, so callbacks must accept null.
    e.SceneEvent.Invoke(UsesGlobal(_objectEvents, e, _useGlobalObjectData) ? _globalObjectData.Get() : e.Data.Get());
}

// The quoted names are the keys by which files fill the fields, so changing one cuts existing data
// off from its member.
void AnimationEventUtils::IntSceneEventTuple::DeclareFields(engine::Declaration<IntSceneEventTuple>& d) {
    d.Field("UseDifferentData", &IntSceneEventTuple::UseDifferentData)
        .Field("Data", &IntSceneEventTuple::Data)
        .Field("SceneEvent", &IntSceneEventTuple::SceneEvent);
}
void AnimationEventUtils::FloatSceneEventTuple::DeclareFields(engine::Declaration<FloatSceneEventTuple>& d) {
    d.Field("UseDifferentData", &FloatSceneEventTuple::UseDifferentData)
        .Field("Data", &FloatSceneEventTuple::Data)
        .Field("SceneEvent", &FloatSceneEventTuple::SceneEvent);
}
void AnimationEventUtils::StringSceneEventTuple::DeclareFields(engine::Declaration<StringSceneEventTuple>& d) {
    d.Field("UseDifferentData", &StringSceneEventTuple::UseDifferentData)
        .Field("Data", &StringSceneEventTuple::Data)
        .Field("SceneEvent", &StringSceneEventTuple::SceneEvent);
}
void AnimationEventUtils::ObjectSceneEventTuple::DeclareFields(engine::Declaration<ObjectSceneEventTuple>& d) {
    d.Field("UseDifferentData", &ObjectSceneEventTuple::UseDifferentData)
        .Field("Data", &ObjectSceneEventTuple::Data)
        .Field("SceneEvent", &ObjectSceneEventTuple::SceneEvent);
}

// Registers the private fields together with the public methods, which makes this the list to
// extend when a new event type is added. A typed list needs its switch, shared value and entries
// declared here, plus both of its invoking methods.
void AnimationEventUtils::DeclareFields(engine::Declaration<AnimationEventUtils>& d) {
    d.Field("_events", &AnimationEventUtils::_events)
        .Field("_useGlobalIntData", &AnimationEventUtils::_useGlobalIntData)
        .Field("_globalIntData", &AnimationEventUtils::_globalIntData)
        .Field("_intEvents", &AnimationEventUtils::_intEvents)
        .Field("_useGlobalFloatData", &AnimationEventUtils::_useGlobalFloatData)
        .Field("_globalFloatData", &AnimationEventUtils::_globalFloatData)
        .Field("_floatEvents", &AnimationEventUtils::_floatEvents)
        .Field("_useGlobalStringData", &AnimationEventUtils::_useGlobalStringData)
        .Field("_globalStringData", &AnimationEventUtils::_globalStringData)
        .Field("_stringEvents", &AnimationEventUtils::_stringEvents)
        .Field("_useGlobalObjectData", &AnimationEventUtils::_useGlobalObjectData)
        .Field("_globalObjectData", &AnimationEventUtils::_globalObjectData)
        .Field("_objectEvents", &AnimationEventUtils::_objectEvents)
        .Method("InvokeAllEvents", &AnimationEventUtils::InvokeAllEvents)
        .Method("InvokeEventAt", &AnimationEventUtils::InvokeEventAt)
        .Method("InvokeAllIntEvents", &AnimationEventUtils::InvokeAllIntEvents)
        .Method("InvokeIntEventAt", &AnimationEventUtils::InvokeIntEventAt)
        .Method("InvokeAllFloatEvents", &AnimationEventUtils::InvokeAllFloatEvents)
        .Method("InvokeFloatEventAt", &AnimationEventUtils::InvokeFloatEventAt)
        .Method("InvokeAllStringEvents", &AnimationEventUtils::InvokeAllStringEvents)
        .Method("InvokeStringEventAt", &AnimationEventUtils::InvokeStringEventAt)
        .Method("InvokeAllObjectEvents", &AnimationEventUtils::InvokeAllObjectEvents)
        .Method("InvokeObjectEventAt", &AnimationEventUtils::InvokeObjectEventAt);
}

}  // namespace library

// Stands outside the namespace, hence the fully qualified class name.
GR_REGISTER_COMPONENT(library::AnimationEventUtils);
