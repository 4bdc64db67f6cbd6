#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/serialization/Declaration.h"

namespace engine {

// A component class that files may name.
struct ComponentClass {
    std::string name;       // with its namespaces: "game::PlayerInput"
    std::string shortName;  // "PlayerInput"
    const ComponentTypeInfo* typeInfo = nullptr;
    // Adds a new one to a scene object; null for classes that cannot be made by name (abstract
    // classes, the transform).
    Component& (*create)(SceneObject&) = nullptr;
    const TypeDescription& (*describe)() = nullptr;
    // For a transform class (RectTransform): makes a scene object whose transform is one, through
    // the class's static CreateObject(name, parent). Null for other classes.
    SceneObject& (*createObject)(std::string name, Transform* parent) = nullptr;
    // The address the declared fields are relative to, for a component of exactly this class
    // (no dynamic cast: the class is known from the component's type record).
    void* (*fieldsOf)(Component*) = nullptr;

    const TypeDescription& Description() const { return describe(); }
};

// Component classes by name. Each class registers itself from its own source file with
// GR_REGISTER_COMPONENT(Class); there is no central list. Files may name a class by its short
// name ("PlayerInput") or, where two namespaces hold the same short name, by its qualified name
// ("library::UIEventTrigger").
class ComponentRegistry {
public:
    template <class T>
    static const ComponentClass& Register() {
        static_assert(std::is_base_of_v<Component, T>, "only components are registered");
        ComponentClass c;
        c.typeInfo = &TypeInfoOf<T>();
        c.describe = &DescriptionOf<T>;
        c.fieldsOf = [](Component* component) -> void* { return static_cast<T*>(component); };
        if constexpr (std::is_base_of_v<Transform, T>) {
            if constexpr (requires(std::string name, Transform * parent) { T::CreateObject(std::move(name), parent); })
                c.createObject = [](std::string name, Transform* parent) -> SceneObject& {
                    return T::CreateObject(std::move(name), parent);
                };
        } else if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            c.create = [](SceneObject& o) -> Component& { return o.AddComponent<T>(); };
        }
        return Add(std::move(c), typeid(T));
    }

    // By qualified or short name; null when there is none or the short name is ambiguous (the
    // problem, if asked for, says which).
    static const ComponentClass* Find(std::string_view name, std::string* problem = nullptr);
    static const ComponentClass* Find(const ComponentTypeInfo& type);
    static const ComponentClass* Of(const Component& component) { return Find(component.TypeInfo()); }
    static std::vector<const ComponentClass*> Classes();

private:
    static const ComponentClass& Add(ComponentClass component, const std::type_info& type);
};

template <class T>
struct ComponentRegistration {
    ComponentRegistration() { ComponentRegistry::Register<T>(); }
};

}  // namespace engine

#define GR_REGISTRATION_CONCAT_INNER(a, b) a##b
#define GR_REGISTRATION_CONCAT(a, b) GR_REGISTRATION_CONCAT_INNER(a, b)
// Registers a component class by name, beside its definition (in its .cpp file):
//   GR_REGISTER_COMPONENT(PlayerInput);
#define GR_REGISTER_COMPONENT(...)                                                                     \
    [[maybe_unused]] static const ::engine::ComponentRegistration<__VA_ARGS__> GR_REGISTRATION_CONCAT( \
        grComponentRegistration_, __LINE__) {}
