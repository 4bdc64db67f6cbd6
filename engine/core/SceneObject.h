#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class Scene;
class Transform;
class World;

// An object in a scene: a name, an activity flag, a layer, a static flag, exactly one transform
// and any number of components. Made through World (or SceneObject::Create) and owned by it.
class SceneObject final : public Object {
public:
    ~SceneObject() override;

    // Makes an object in the active scene of the current world, at the root or under a parent.
    static SceneObject& Create(std::string name = "New Object", Transform* parent = nullptr);

    std::string_view Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Hooks of every affected component run before this returns (see docs/engine-core.md).
    void SetActive(bool active);

    int32_t Layer() const { return _layer; }
    void SetLayer(int32_t layer);
    bool IsStatic() const { return _isStatic; }
    void SetStatic(bool isStatic) { _isStatic = isStatic; }

    Transform& GetTransform() const { return *_transform; }
    Scene& GetScene() const { return *_scene; }
    World& GetWorld() const { return *_world; }

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto component = std::unique_ptr<T>(new T(std::forward<A>(args)...));
        T& ref = *component;
        Attach(std::move(component), TypeInfoOf<T>());
        return ref;
    }
    // For factories that made a component of a registered class by name.
    Component& AddComponent(std::unique_ptr<Component> component, const ComponentTypeInfo& type) {
        Component& ref = *component;
        Attach(std::move(component), type);
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        CountLookup();
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && c->IsAlive()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        CountLookup();
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && c->IsAlive()) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Changes whenever a component joins the object or is destroyed: a component that needs a
    // sibling every frame keeps it and looks again only when this moved.
    uint32_t ComponentsVersion() const { return _componentsVersion; }
    // Typed lookups (GetComponent and its kin, which test every component's type) made so far in
    // the program: tests and benchmarks check that steady frames make none.
    static uint64_t TypedLookups() { return _typedLookups.load(std::memory_order_relaxed); }
    // Running components (enabled, object active) whose class has visibility hooks: the render
    // system reports visibility changes of this object's renderers only while some are.
    uint32_t VisibilityHooks() const { return _visibilityHooks; }

    std::size_t ComponentCount() const { return _components.size(); }
    Component& ComponentAt(std::size_t index) const { return *_components[index]; }

    // Keeps the object (it must be a root) and its children when a new scene loads.
    void DontDestroyOnLoad();

protected:
    void DestroyNow() override;
    void DestroyLater() override;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    SceneObject(World& world, Scene& scene, std::string name);
    void Attach(std::unique_ptr<Component> component, const ComponentTypeInfo& type);
    static void CountLookup() { _typedLookups.fetch_add(1, std::memory_order_relaxed); }

    static inline std::atomic<uint64_t> _typedLookups{0};

    World* _world;
    Scene* _scene;
    std::string _name;
    std::vector<std::unique_ptr<Component>> _components;
    Transform* _transform = nullptr;
    std::size_t _ownerIndex = 0;  // position in the world's table of owned objects
    uint32_t _componentsVersion = 0;
    uint32_t _visibilityHooks = 0;
    int32_t _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _isStatic = false;
    bool _destroying = false;
    bool _destroyQueued = false;
    bool _activationPending = false;
};

}  // namespace engine

#include "engine/core/Transform.h"

namespace engine {

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (std::size_t i = 0; i < _transform->ChildCount(); ++i)
        if (T* t = _transform->GetChild(i).Owner().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy) return;
    GetComponents<T>(out);
    for (std::size_t i = 0; i < _transform->ChildCount(); ++i)
        _transform->GetChild(i).Owner().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = _transform; t != nullptr; t = t->Parent()) {
        const SceneObject& o = t->Owner();
        if (!includeInactive && !o._activeInHierarchy) continue;
        if (T* c = o.GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return _owner->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return _owner->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _owner->GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine
