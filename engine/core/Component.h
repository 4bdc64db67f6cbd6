#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class RenderTexture;

// Which hooks a component class overrides. The engine only lists a component for a per-frame pass
// when its class overrides that hook, so idle components cost nothing per frame.
enum HookBit : uint32_t {
    HookCreate = 1u << 0,
    HookEnable = 1u << 1,
    HookStart = 1u << 2,
    HookFrame = 1u << 3,
    HookLateFrame = 1u << 4,
    HookFixedStep = 1u << 5,
    HookDisable = 1u << 6,
    HookDestroy = 1u << 7,
    HookTriggerEnter = 1u << 8,
    HookTriggerExit = 1u << 9,
    HookApplicationPause = 1u << 10,
    HookApplicationQuit = 1u << 11,
    HookVisibility = 1u << 12,
    HookParticleCollision = 1u << 13,
    HookParticleStopped = 1u << 14,
    HookRenderImage = 1u << 15,
};

// What the engine knows about a component class: its name, the hooks it overrides and its
// execution order. Filled once per class at first use; the content layer adds its field list.
struct ComponentTypeInfo {
    std::string_view name;
    uint32_t hooks = 0;
    int32_t executionOrder = 0;
    const std::type_info* type = nullptr;
};

// A piece of behaviour on a scene object. The engine calls the hooks below at fixed points of the
// component's life; they are public so that classes can override them freely, but only the engine
// calls them.
class Component : public Object {
public:
    ~Component() override;

    SceneObject& Owner() const { return *_owner; }
    Transform& GetTransform() const;
    std::string_view Name() const override;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its scene object active in the hierarchy: the component runs.
    bool IsActiveAndEnabled() const;

    const ComponentTypeInfo& TypeInfo() const { return *_type; }
    bool Started() const { return _started; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Hooks.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnFixedStep() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnParticleCollision(SceneObject& /*other*/) {}
    virtual void OnParticleSystemStopped() {}
    virtual void OnRenderImage(RenderTexture& /*source*/, RenderTexture& /*destination*/) {}

protected:
    Component() = default;
    void DestroyNow() override;
    void DestroyLater() override;

private:
    friend class SceneObject;
    friend class World;
    friend class HookList;

    // The per-frame passes read these two right next to the vtable pointer: keep them first.
    uint32_t _listTickets[3] = {};  // per-frame pass membership, see HookList
    bool _started = false;          // start hook has run
    bool _running = false;          // enable hook has run without a matching disable
    bool _enabled = true;
    bool _created = false;  // creation hook has run
    bool _destroying = false;
    bool _destroyQueued = false;
    SceneObject* _owner = nullptr;
    const ComponentTypeInfo* _type = nullptr;
    uint64_t _sequence = 0;  // creation order: ties in execution order keep it
};

namespace detail {

template <class T>
constexpr uint32_t HookMaskOf() {
    uint32_t m = 0;
    if (!std::is_same_v<decltype(&T::OnCreate), void (Component::*)()>) m |= HookCreate;
    if (!std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>) m |= HookEnable;
    if (!std::is_same_v<decltype(&T::OnStart), void (Component::*)()>) m |= HookStart;
    if (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) m |= HookFrame;
    if (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) m |= HookLateFrame;
    if (!std::is_same_v<decltype(&T::OnFixedStep), void (Component::*)()>) m |= HookFixedStep;
    if (!std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>) m |= HookDisable;
    if (!std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>) m |= HookDestroy;
    if (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>) m |= HookTriggerEnter;
    if (!std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>) m |= HookTriggerExit;
    if (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>) m |= HookApplicationPause;
    if (!std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>) m |= HookApplicationQuit;
    if (!std::is_same_v<decltype(&T::OnBecameVisible), void (Component::*)()> ||
        !std::is_same_v<decltype(&T::OnBecameInvisible), void (Component::*)()>)
        m |= HookVisibility;
    if (!std::is_same_v<decltype(&T::OnParticleCollision), void (Component::*)(SceneObject&)>)
        m |= HookParticleCollision;
    if (!std::is_same_v<decltype(&T::OnParticleSystemStopped), void (Component::*)()>) m |= HookParticleStopped;
    if (!std::is_same_v<decltype(&T::OnRenderImage), void (Component::*)(RenderTexture&, RenderTexture&)>)
        m |= HookRenderImage;
    return m;
}

template <class T>
concept HasExecutionOrder = requires {
    { T::ExecutionOrder } -> std::convertible_to<int32_t>;
};

std::string_view DemangledName(const std::type_info& type);

}  // namespace detail

// The per-class record, made once. A class sets its execution order with a static member
// `static constexpr int32_t ExecutionOrder = -100;` (lower runs first; the default is 0).
template <class T>
const ComponentTypeInfo& TypeInfoOf() {
    static const ComponentTypeInfo info = [] {
        ComponentTypeInfo i;
        i.name = detail::DemangledName(typeid(T));
        i.hooks = detail::HookMaskOf<T>();
        if constexpr (detail::HasExecutionOrder<T>) i.executionOrder = T::ExecutionOrder;
        i.type = &typeid(T);
        return i;
    }();
    return info;
}

}  // namespace engine
