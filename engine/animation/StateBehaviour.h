#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/animation/AnimatorStateInfo.h"
#include "engine/animation/StateBehaviourFields.h"

namespace engine {

class Animator;

// Behaviour attached to an animator state. Each animator gets its own instances (made when it binds
// to its controller), so a behaviour may keep per-animator state in its members. The hooks run on
// the main thread inside the animator's update, after the new pose has been applied.
class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    // The state became the layer's current or next state (a transition into it started, the layer's
    // default state on the first update, or Play).
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int32_t /*layer*/) {}
    // The layer left the state (its outgoing transition finished, or Play replaced it).
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int32_t /*layer*/) {}

    using Factory = std::function<std::unique_ptr<StateBehaviour>(const StateBehaviourFields&)>;

    // Behaviour classes that data files name by type. Registering a name twice replaces the
    // factory. Registration is explicit (call it at start-up): a registration in a static
    // initializer of a static library's object file is dropped when nothing else references it.
    static void Register(std::string typeName, Factory factory);
    template <class T>
    static void Register(std::string typeName) {
        Register(std::move(typeName), [](const StateBehaviourFields& fields) -> std::unique_ptr<StateBehaviour> {
            if constexpr (std::is_constructible_v<T, const StateBehaviourFields&>)
                return std::make_unique<T>(fields);
            else
                return std::make_unique<T>();
        });
    }
    // Null when no class is registered under the name.
    static const Factory* Find(std::string_view typeName);
};

}  // namespace engine
