/*
 * Checks and records changes to a scene object, then hands the wider work to its world: creation,
 * activity, attaching components, surviving scene loads and destruction.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/core/TransformFeed.h"
#include "engine/core/World.h"

namespace engine {

SceneObject::SceneObject(World& world, Scene& scene, std::string name)
    : _world(&world), _scene(&scene), _name(std::move(name)) {}

SceneObject::~SceneObject() = default;

SceneObject& SceneObject::Create(std::string name, Transform* parent) {
    return World::Current().CreateObject(std::move(name), parent);
}

void SceneObject::SetActive(bool active) {
    // Setting the same value again stops here, so it triggers no activity refresh.
    if (_activeSelf == active || !IsAlive()) return;
    _activeSelf = active;
    _world->RefreshActivity(*this);
}

void SceneObject::SetLayer(int32_t layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("A layer must be between 0 and 31; " + std::to_string(layer) + " was asked for " + _name, this);
        return;
    }
    _layer = layer;
    TransformFeed::NoteLayerSet();
    // Whoever watches the transform (the physics world) learns of the new layer with its moves.
    Transform& t = GetTransform();
    // Reports only if some watching feed is not queued yet: with watch bits 0b11 and queued bits
    // 0b01, 0b10 remains and the report is made.
    if (t._feedWatch & ~t._feedQueued) t.ReportToFeeds();
}

void SceneObject::Attach(std::unique_ptr<Component> component, const ComponentTypeInfo& type) {
    Component& c = *component;
    // Owner, type and storage are all in place before the world sees the component. The reference
    // stays valid when the vector grows, because the component lives on the heap.
    c._owner = this;
    c._type = &type;
    _components.push_back(std::move(component));
    ++_componentsVersion;
    _world->AttachComponent(*this, c);
}

void SceneObject::DontDestroyOnLoad() {
    if (_transform->Parent() != nullptr) {
        Log::Warning("Only root objects can survive scene loads; " + _name + " has a parent.", this);
        return;
    }
    _world->MarkSurvivor(*this);
}

void SceneObject::DestroyNow() { _world->DestroyObjectNow(*this); }

void SceneObject::DestroyLater() { _world->QueueDestroy(*this); }

}  // namespace engine
