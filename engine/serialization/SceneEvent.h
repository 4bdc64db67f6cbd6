#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/serialization/MethodArgument.h"
#include "engine/serialization/ValueTraits.h"

namespace engine {

class TypeDescription;
struct MethodInfo;

// A call that a file wired into a scene event: a method of a target object, named in the file.
struct PersistentCall {
    Ref<Object> target;
    std::string method;
    // A fixed argument written beside the call; it replaces the event's own argument.
    bool hasArgument = false;
    ArgumentValue argument;
    // Bound when the call is added: the class and method it runs.
    const TypeDescription* targetType = nullptr;
    const MethodInfo* bound = nullptr;
};

// The part of every scene event that does not depend on its argument type.
class SceneEventBase {
public:
    std::size_t PersistentCallCount() const { return _calls.size(); }
    const std::vector<PersistentCall>& PersistentCalls() const { return _calls; }

    // Adds a call to a method that the target declares (on a scene object: SetActive, or a method
    // declared by one of its components; on a component: its class's methods or SetEnabled).
    // Throws ArgumentError naming what is wrong when there is no such method or its parameter
    // does not fit this event.
    void AddPersistentCall(Object& target, std::string_view method);
    void AddPersistentCall(Object& target, std::string_view method, ArgumentValue fixedArgument);
    void ClearPersistentCalls() { _calls.clear(); }

    // The kind of argument this event passes (None for SceneEvent<>).
    ArgumentKind EventArgument() const { return _argument; }

    // Binds a call to its method. Returns an empty text on success, else what does not fit; the
    // content layer uses it to report problems at their place in a file.
    static std::string Bind(PersistentCall& call, ArgumentKind eventArgument);
    // Takes calls that are already bound (files, cloning).
    void SetPersistentCalls(std::vector<PersistentCall> calls) { _calls = std::move(calls); }

protected:
    explicit SceneEventBase(ArgumentKind argument) : _argument(argument) {}
    // Calls whose target is gone are skipped.
    void InvokePersistent(const ArgumentValue* eventArgument) const;

    std::vector<PersistentCall> _calls;
    ArgumentKind _argument;
};

// A list of callbacks configured in a scene or template file (persistent calls: target and
// method name), plus listeners added at run time. Invoke runs the persistent calls in file
// order, then the runtime listeners in the order they were added. A copy carries the persistent
// calls over; runtime listeners stay with the event they were added to.
template <class... A>
class SceneEvent;

template <class... A>
class SceneEventListeners : public SceneEventBase {
public:
    using Id = typename Event<A...>::Id;

    template <class F>
    Id AddListener(F&& callable) {
        return Listeners().AddListener(std::forward<F>(callable));
    }
    bool RemoveListener(Id id) { return _listeners && _listeners->RemoveListener(id); }
    template <class T, class R, class... P>
    void AddListener(T* target, R (T::*method)(P...)) {
        Listeners().Add(target, method);
    }
    template <class T, class R, class... P>
    bool RemoveListener(T* target, R (T::*method)(P...)) {
        return _listeners && _listeners->Remove(target, method);
    }
    void RemoveAllListeners() {
        if (_listeners) _listeners->Clear();
    }
    std::size_t ListenerCount() const { return _listeners ? _listeners->Count() : 0; }

protected:
    explicit SceneEventListeners(ArgumentKind argument) : SceneEventBase(argument) {}
    SceneEventListeners(const SceneEventListeners& other) : SceneEventBase(other) {}
    SceneEventListeners& operator=(const SceneEventListeners& other) {
        _calls = other._calls;
        return *this;
    }
    SceneEventListeners(SceneEventListeners&&) noexcept = default;
    SceneEventListeners& operator=(SceneEventListeners&&) noexcept = default;

    Event<A...>& Listeners() {
        if (!_listeners) _listeners = std::make_unique<Event<A...>>();
        return *_listeners;
    }
    std::unique_ptr<Event<A...>> _listeners;
};

template <>
class SceneEvent<> : public SceneEventListeners<> {
public:
    SceneEvent() : SceneEventListeners<>(ArgumentKind::None) {}
    void Invoke() {
        if (!_calls.empty()) InvokePersistent(nullptr);
        if (_listeners) _listeners->Invoke();
    }
};

template <class T>
class SceneEvent<T> : public SceneEventListeners<T> {
public:
    SceneEvent() : SceneEventListeners<T>(ArgumentTraits<T>::Kind) {}
    void Invoke(T value) {
        if (!this->_calls.empty()) {
            const ArgumentValue argument = ArgumentTraits<T>::To(value);
            this->InvokePersistent(&argument);
        }
        if (this->_listeners) this->_listeners->Invoke(value);
    }
};

template <class... A>
struct ValueTraits<SceneEvent<A...>> {
    static_assert(sizeof...(A) <= 1, "scene events take no argument or one");
    static void Describe(ValueType& v) {
        v.kind = ValueKind::Event;
        v.name = sizeof...(A) == 0 ? "scene event" : "scene event with an argument";
        v.hasReferences = true;
        v.assign = &detail::Assign<SceneEvent<A...>>;
        v.event = [](void* p) -> SceneEventBase* { return static_cast<SceneEvent<A...>*>(p); };
        if constexpr (sizeof...(A) == 1) v.eventArgument = (ArgumentTraits<A>::Kind, ...);
    }
};

}  // namespace engine
