/*
 * Looks up methods by name on a scene object or component and calls them with at most one
 * argument. Find returns the target, its type description and the method together, because Call
 * needs the description to turn the Object pointer into the right class before it can use the
 * method. Find settles on one match, while Send calls every live component that declares the name.
 */
#include "engine/serialization/MethodCalls.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

namespace {

// Built by hand rather than through DescriptionOf: these are the engine's own classes, and their
// file-callable methods are the same everywhere.
const TypeDescription& SceneObjectMethods() {
    // Built on the first call and kept for the whole run, because each BoundMethod holds pointers
    // into it.
    static const TypeDescription d = [] {
        TypeDescription t;
        t.name = "SceneObject";
        t.fromObject = [](Object* o) -> void* { return dynamic_cast<SceneObject*>(o); };
        Declaration<SceneObject> declare(t);
        declare.Method("SetActive", &SceneObject::SetActive);
        return t;
    }();
    return d;
}

const TypeDescription& ComponentMethods() {
    static const TypeDescription d = [] {
        TypeDescription t;
        t.name = "Component";
        t.fromObject = [](Object* o) -> void* { return dynamic_cast<Component*>(o); };
        Declaration<Component> declare(t);
        declare.Method("SetEnabled", &Component::SetEnabled);
        return t;
    }();
    return d;
}

// The class's own methods are searched first, so one named SetEnabled hides the built-in. Without
// withBuiltIns, a component whose class is not registered offers nothing.
std::optional<BoundMethod> OnComponent(Component& c, std::string_view name, bool withBuiltIns) {
    if (const ComponentClass* cls = ComponentRegistry::Of(c)) {
        const TypeDescription& d = cls->Description();
        if (const MethodInfo* m = d.FindMethod(name)) return BoundMethod{&c, &d, m};
    }
    if (withBuiltIns) {
        const TypeDescription& d = ComponentMethods();
        if (const MethodInfo* m = d.FindMethod(name)) return BoundMethod{&c, &d, m};
    }
    return std::nullopt;
}

}  // namespace

std::optional<BoundMethod> MethodCalls::Find(Object& target, std::string_view name) {
    if (auto* so = dynamic_cast<SceneObject*>(&target)) {
        const TypeDescription& d = SceneObjectMethods();
        // The scene object's own methods win: SetActive here never reaches a component that
        // declares the same name.
        if (const MethodInfo* m = d.FindMethod(name)) return BoundMethod{so, &d, m};
        for (std::size_t i = 0; i < so->ComponentCount(); ++i) {
            Component& c = so->ComponentAt(i);
            if (!c.IsAlive()) continue;
            // The first match in component order is taken; if components 0 and 2 both declare the
            // name, only 0 is bound. Built-ins are off, so SetEnabled sent to a scene object does
            // not switch whichever component comes first.
            if (auto found = OnComponent(c, name, false)) return found;
        }
        return std::nullopt;
    }
    if (auto* c = dynamic_cast<Component*>(&target)) return OnComponent(*c, name, true);
    return std::nullopt;
}

// Builds a list for messages, such as "SetActive, Door.Open"; the prefix shows which component
// class a method comes from.
std::string MethodCalls::Offered(Object& target) {
    std::string out;
    auto add = [&](std::string_view prefix, const TypeDescription& d) {
        for (const MethodInfo& m : d.methods) {
            out += out.empty() ? "" : ", ";
            if (!prefix.empty()) out += std::string(prefix) + ".";
            out += m.name;
        }
    };
    if (auto* so = dynamic_cast<SceneObject*>(&target)) {
        add("", SceneObjectMethods());
        for (std::size_t i = 0; i < so->ComponentCount(); ++i) {
            const Component& c = so->ComponentAt(i);
            if (const ComponentClass* cls = ComponentRegistry::Of(c)) add(cls->shortName, cls->Description());
        }
    } else if (auto* c = dynamic_cast<Component*>(&target)) {
        if (const ComponentClass* cls = ComponentRegistry::Of(*c)) add("", cls->Description());
        add("", ComponentMethods());
    }
    return out.empty() ? "no methods" : out;
}

void MethodCalls::Call(const BoundMethod& bound, const ArgumentValue* argument) {
    // The target may have been destroyed between Find and this call.
    if (!Object::Alive(bound.target)) return;
    void* self = bound.type->fromObject(bound.target);
    if (self == nullptr) return;
    // A method without a parameter can still be bound to an event that carries an argument; the
    // argument is dropped.
    const ArgumentValue* arg = bound.method->argument == ArgumentKind::None ? nullptr : argument;
    // The offset counts bytes from the address fromObject returned, hence the char cast.
    bound.method->call(static_cast<char*>(self) + bound.method->offset, arg);
}

int MethodCalls::Send(SceneObject& object, std::string_view name, const ArgumentValue* argument) {
    int calls = 0;
    // The count is read again on each pass because a called method may add components.
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& c = object.ComponentAt(i);
        if (!c.IsAlive()) continue;
        if (auto found = OnComponent(c, name, false)) {
            Call(*found, argument);
            ++calls;
        }
    }
    return calls;
}

}  // namespace engine
