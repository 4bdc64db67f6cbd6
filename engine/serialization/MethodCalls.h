#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/serialization/MethodArgument.h"
#include "engine/serialization/TypeDescription.h"

namespace engine {

class Object;
class SceneObject;

// A method found by name on an object, ready to call.
struct BoundMethod {
    Object* target = nullptr;  // the object that declares it (a component of a scene object)
    const TypeDescription* type = nullptr;
    const MethodInfo* method = nullptr;
};

// Methods called by name from files: scene events' persistent calls and animation events.
// A scene object offers SetActive(bool) and the declared methods of its components (the first
// component that declares the name wins); a component offers its class's declared methods and
// SetEnabled(bool).
class MethodCalls {
public:
    static std::optional<BoundMethod> Find(Object& target, std::string_view name);
    // "SetActive, PlayerInput.Jump, ..." for messages.
    static std::string Offered(Object& target);
    // Calls a bound method; the argument is ignored by a method that takes none.
    static void Call(const BoundMethod& bound, const ArgumentValue* argument);
    // Calls the named method on every component of the object that declares it, the way
    // animation events reach their object. Returns how many were called.
    static int Send(SceneObject& object, std::string_view name, const ArgumentValue* argument = nullptr);
};

}  // namespace engine
