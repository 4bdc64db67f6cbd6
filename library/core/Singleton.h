#pragma once

#include <string>
#include <type_traits>

#include "engine/base/Errors.h"
#include "engine/content/Cloner.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/serialization/CloneMap.h"
#include "library/core/SingletonLookup.h"
#include "library/core/SingletonOptions.h"

namespace library {

// A component that exists once: Instance() finds it in the loaded scenes, loads it from its
// template or makes it on a new scene object, and only one copy survives. T is the subclass, or
// for an abstract service the concrete class that serves it. Subclasses do their set-up in
// OnAwake, which runs once for the surviving copy, and may override the destroy hook (calling
// this one). Options come from a static `Options` member (see SingletonOptions.h).
//
// There is no editor tooling, so the game always counts as in play mode.
template <class T>
class Singleton : public engine::Component {
public:
    // True while the instance is a live object (a destroyed instance counts as absent).
    static bool HasInstance() { return static_cast<bool>(_instance); }

    static T& Instance() {
        if (T* live = _instance.Get()) return *live;
        const std::string className = ClassName();

        // In a loaded scene: set it up now, even if its creation hook has not run yet; the hook
        // then finds it already the instance.
        if (T* found = FindInScenes()) {
            found->SetUp();
            return Current(className);
        }

        if constexpr (IsTemplate()) {
            engine::Template& t = SingletonLookup::RequireTemplate(ResourcePath(), className);
            T* own = t.Root().GetComponentInChildren<T>(true);
            if (own == nullptr)
                throw engine::InvalidOperationError("The template at resource path '" + ResourcePath() + "' has no " +
                                                    className + " component.");
            if (own->DontInstantiate()) {
                own->SetUp();
                return Current(className);
            }
            engine::CloneMap map;
            engine::Cloner::Clone(t.Root(), nullptr, false, &map);
            T* clone = dynamic_cast<T*>(map.Find(own));
            // The clone's creation hook sets it up, unless it waits for an open activation batch
            // or the template is inactive: then it is set up here, as a found copy would be.
            if (!HasInstance() && clone != nullptr) clone->SetUp();
            return Current(className);
        } else if constexpr (std::is_abstract_v<T>) {
            throw engine::InvalidOperationError(
                className + " is not in the scene and is abstract, so it cannot be made on a new object.");
        } else {
            engine::SceneObject& object =
                engine::SceneObject::Create("[" + SingletonLookup::UpperInvariant(SingletonName()) + "]");
            T& added = object.AddComponent<T>();
            if (!HasInstance()) added.SetUp();
            return Current(className);
        }
    }

    // True when an instance exists and it is another object.
    bool IsNotTheSingletonInstance() const {
        const T* instance = _instance.Get();
        return instance != nullptr && static_cast<const engine::Component*>(instance) != this;
    }

    // When true, the instance's hierarchy survives scene loads.
    virtual bool UseDontDestroyOnLoad() const { return false; }
    // When true and the object comes from a template, the template's own component is the
    // instance; no clone is made.
    virtual bool DontInstantiate() const { return false; }
    // The subclass's set-up, called once for the surviving instance.
    virtual void OnAwake() {}

    void OnCreate() final { SetUp(); }
    void OnDestroy() override {
        if (static_cast<const engine::Component*>(_instance.Get()) == this) _instance.Reset();
    }

    // NAME: the options' name, or the class name, upper-cased.
    static std::string SingletonName() {
        std::string name;
        if constexpr (HasOptions()) name = std::string(T::Options.Name());
        if (name.empty()) name = ClassName();
        return SingletonLookup::UpperInvariant(name);
    }
    static std::string ResourcePath() { return SingletonLookup::TemplatePath(SingletonName()); }

protected:
    Singleton() = default;

private:
    static constexpr bool HasOptions() {
        return requires { T::Options.IsTemplate(); };
    }
    static constexpr bool IsTemplate() {
        if constexpr (HasOptions())
            return T::Options.IsTemplate();
        else
            return false;
    }
    static std::string ClassName() { return std::string(engine::TypeInfoOf<T>().name); }

    static T* FindInScenes() {
        if (!engine::World::HasCurrent()) return nullptr;
        engine::World& world = engine::World::Current();
        for (std::size_t i = 0; i < world.ObjectCount(); ++i) {
            engine::SceneObject& o = world.ObjectAt(i);
            if (!o.ActiveInHierarchy()) continue;
            if (T* t = o.GetComponent<T>()) return t;
        }
        return nullptr;
    }

    static T& Current(const std::string& className) {
        T* t = _instance.Get();
        if (t == nullptr) throw engine::InvalidOperationError("No instance of " + className + " could be set up.");
        return *t;
    }

    // The creation hook's logic.
    void SetUp() {
        if (!HasInstance()) {
            T* self = dynamic_cast<T*>(this);
            if (self == nullptr) return;
            _instance = self;
            if (UseDontDestroyOnLoad() && !DontInstantiate()) SingletonLookup::Survive(Owner());
            OnAwake();
        } else if (IsNotTheSingletonInstance()) {
            // A second copy goes at once, with everything on its object.
            engine::Object::DestroyImmediate(&Owner());
        }
    }

    static inline engine::Ref<T> _instance;
};

}  // namespace library
