/*
 * Checks and runs the calls that files wire into scene events. Binding looks the method name up on
 * the target and tests the argument it will receive; invoking then uses the stored method without
 * another lookup. Binding problems come back as text, which the adding functions turn into an
 * exception before the list changes.
 */
#include "engine/serialization/SceneEvent.h"

#include "engine/base/Errors.h"
#include "engine/serialization/MethodCalls.h"

namespace engine {

namespace {
std::string Quoted(const Object& o) {
    std::string q = "'";
    q += o.Name();
    q += "'";
    return q;
}

std::string WhatItPasses(ArgumentKind kind) {
    if (kind == ArgumentKind::None) return "no argument";
    std::string text = "a ";
    text += ArgumentKindName(kind);
    return text;
}
}  // namespace

// The call is written to only after the checks have passed, so a failed bind leaves it as it came.
std::string SceneEventBase::Bind(PersistentCall& call, ArgumentKind eventArgument) {
    Object* target = call.target.Get();
    if (target == nullptr) return "the call has no target";
    auto found = MethodCalls::Find(*target, call.method);
    if (!found) {
        return Quoted(*target) + " has no method '" + call.method + "' that files may call; it offers " +
               MethodCalls::Offered(*target);
    }
    const MethodInfo& m = *found->method;
    const std::string qualified = found->type->name + "." + m.name;
    // A fixed argument decides the check when there is one; the event's own kind matters only
    // without it.
    if (m.argument == ArgumentKind::None) {
        if (call.hasArgument) return qualified + " takes no argument, but one is given";
    } else if (call.hasArgument) {
        if (!ArgumentFits(call.argument.kind, m.argument))
            return qualified + " takes a " + m.argumentType + ", but the argument given is a " +
                   std::string(ArgumentKindName(call.argument.kind));
        // A null object passes without a class check, since there is nothing to adapt.
        if (m.argument == ArgumentKind::Object && call.argument.object.Get() != nullptr &&
            m.adaptArgument(call.argument.object.Get()) == nullptr)
            return qualified + " takes a " + m.argumentType + ", and " + Quoted(*call.argument.object.Get()) +
                   " is not one";
    } else if (!ArgumentFits(eventArgument, m.argument)) {
        return qualified + " takes a " + m.argumentType + " and this event passes " + WhatItPasses(eventArgument) +
               ": give the call an argument";
    }
    // The target narrows to the object that declares the method: a call aimed at a scene object
    // may from here on hold one of its components.
    call.target = found->target;
    call.targetType = found->type;
    call.bound = found->method;
    return {};
}

void SceneEventBase::AddPersistentCall(Object& target, std::string_view method) {
    PersistentCall call;
    call.target = &target;
    call.method = std::string(method);
    if (std::string problem = Bind(call, _argument); !problem.empty()) throw ArgumentError(problem);
    _calls.push_back(std::move(call));
}

void SceneEventBase::AddPersistentCall(Object& target, std::string_view method, ArgumentValue fixedArgument) {
    PersistentCall call;
    call.target = &target;
    call.method = std::string(method);
    call.hasArgument = true;
    call.argument = std::move(fixedArgument);
    if (std::string problem = Bind(call, _argument); !problem.empty()) throw ArgumentError(problem);
    _calls.push_back(std::move(call));
}

void SceneEventBase::InvokePersistent(const ArgumentValue* eventArgument) const {
    // By index: a call may add calls to this very event; those run from the next invoke.
    const std::size_t count = _calls.size();
    // The count is fixed up front and the live size is tested as well: with 3 calls, one added by
    // call 0 waits, and if call 0 clears the list the loop ends at i = 1.
    for (std::size_t i = 0; i < count && i < _calls.size(); ++i) {
        const PersistentCall& call = _calls[i];
        // SetPersistentCalls stores calls without binding them, so an unbound one is passed over
        // here.
        if (call.bound == nullptr) continue;
        BoundMethod bound{call.target.Get(), call.targetType, call.bound};
        if (bound.target == nullptr) continue;
        if (call.hasArgument) {
            // A copy: the call may add calls to this event and move the list.
            const ArgumentValue fixed = call.argument;
            MethodCalls::Call(bound, &fixed);
        } else {
            MethodCalls::Call(bound, eventArgument);
        }
    }
}

}  // namespace engine
