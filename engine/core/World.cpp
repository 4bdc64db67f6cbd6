/*
 * Owns the scene objects and drives their lives: creation, activation, the frame's hooks and
 * phases, scene loads and destruction. Activity flags and component states decide which hooks run;
 * StartComponent and StopComponent keep the per-frame lists in step with them. Destruction has two
 * stages: objects are first unlinked, marked dead and moved to _graveyard, and ReleaseDestroyed
 * frees them later, so pointers held by running loops stay valid meanwhile. Hooks may call back
 * into the world at almost any point, which is why flags are set before calls, conditions are
 * tested again after them, and many loops go by index.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

World::World(Clock& clock) : _clock(&clock), _startSeconds(clock.MonotonicSeconds()) {
    if (_current != nullptr) throw InvalidOperationError("Only one world can run at a time.");
    _current = this;
    Log::SetMainThread();
    _activeScene = std::make_unique<Scene>(*this, "Untitled", -1);
    _survivors = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    // The three built-in scenes carry index -1, which no build scene has. FindObject searches the
    // first two but not this one.
    _prototypes = std::make_unique<Scene>(*this, "Prototypes", -1);
}

World::~World() {
    // Runs while the systems are still registered and _current is set, since shutdown hooks and
    // notifications may use both. The lists of plain system pointers are then emptied before the
    // owned systems go.
    Shutdown();
    _systems.clear();
    _foundSystems.clear();
    _systemEntries.clear();
    _ownedSystems.clear();
    _current = nullptr;
}

World& World::Current() {
    if (_current == nullptr) throw InvalidOperationError("No world is running.");
    return *_current;
}

// ---------------------------------------------------------------- objects

SceneObject& World::CreateObject(std::string name, Transform* parent) {
    return CreateObject(std::move(name), parent, std::unique_ptr<Transform>(new Transform()), TypeInfoOf<Transform>());
}

SceneObject& World::CreateObject(std::string name, Transform* parent, std::unique_ptr<Transform> transform,
                                 const ComponentTypeInfo& type) {
    if (transform == nullptr) throw ArgumentError("CreateObject needs a transform for \"" + name + "\"");
    // A child belongs to its parent's scene, which need not be the active one.
    Scene& scene = parent != nullptr ? parent->Owner().GetScene() : *_activeScene;
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, scene, std::move(name)));
    SceneObject& object = *owned;
    // _ownerIndex must equal the object's position in _objects; DestroyObjectNow relies on it to
    // remove the object without a search.
    object._ownerIndex = _objects.size();
    _objects.push_back(std::move(owned));

    // The transform comes first and exists before anything can look at the object.
    object._transform = transform.get();
    transform->_owner = &object;
    transform->_type = &type;
    transform->_sequence = ++_nextSequence;
    object._components.push_back(std::move(transform));

    if (parent != nullptr) {
        // Linked directly, without SetParent: a new transform starts out dirty, and its local
        // values are meant relative to this parent.
        object._transform->_parent = parent;
        parent->_children.push_back(object._transform);
        object._activeInHierarchy = parent->Owner()._activeInHierarchy;
    } else {
        scene._roots.push_back(object._transform);
        object._activeInHierarchy = true;
    }
    object._transform->_created = true;
    // The transform's _running flag just mirrors the object's activity, here and in
    // RefreshActivity. ActivateComponents therefore finds it created and running and passes it by.
    object._transform->_running = object._activeInHierarchy;
    return object;
}

// The active scene wins when both scenes hold an object of this name.
SceneObject* World::FindObject(std::string_view name) const {
    if (SceneObject* o = _activeScene->Find(name)) return o;
    return _survivors->Find(name);
}

void World::BeginActivationBatch() { ++_batchDepth; }

void World::EndActivationBatch() {
    // Batches nest by count, so only the outermost end runs the pass. An end without a begin does
    // nothing.
    if (_batchDepth == 0 || --_batchDepth > 0) return;
    // Hooks may create more objects; those join the end of this same pass.
    for (std::size_t i = 0; i < _pendingActivation.size(); ++i) {
        SceneObject* o = _pendingActivation[i];
        // Cleared before the hooks run, so the object can be queued again by a batch that one of
        // them opens.
        o->_activationPending = false;
        // An object destroyed or switched off since it was queued is dropped here; its later
        // activation goes through RefreshActivity.
        if (o->IsAlive() && o->_activeInHierarchy) ActivateComponents(*o);
    }
    _pendingActivation.clear();
}

// Logs what a hook throws and returns normally, so one failing component does not keep the others
// from running. Callers set their state flags beforehand, so a hook that threw is not repeated.
template <class F>
void World::CallHook(Component& c, F&& call) {
    try {
        call();
    } catch (const std::bad_alloc&) {
        throw;  // no hook can go on without memory; the player loop ends the program
    } catch (const std::exception& e) {
        Log::Exception(e, &c);
    } catch (...) {
        Log::Exception("A hook of " + std::string(c.TypeInfo().name) + " threw a non-standard exception.", &c);
    }
}

void World::AttachComponent(SceneObject& owner, Component& c) {
    c._sequence = ++_nextSequence;
    // On an inactive object even OnCreate waits; ActivateComponents calls it when the object first
    // becomes active.
    if (!owner._activeInHierarchy) return;
    if (_batchDepth > 0) {
        // The flag keeps an object to one entry, however many components it gains during the
        // batch. Its whole component list is gone through when the batch ends.
        if (!owner._activationPending) {
            owner._activationPending = true;
            _pendingActivation.push_back(&owner);
        }
        return;
    }
    if (!c._created) {
        c._created = true;
        CallHook(c, [&] { c.OnCreate(); });
    }
    // OnCreate may have disabled, destroyed or already started the component, or switched off its
    // owner, so everything is tested anew.
    if (c._enabled && !c._running && c.IsAlive() && owner._activeInHierarchy) StartComponent(c);
}

void World::ActivateComponents(SceneObject& object) {
    // Index loop: hooks may add components to this very object.
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        // The component lives on the heap, so this reference holds even when a hook adds a
        // component and the list reallocates.
        Component& c = *object._components[i];
        // A hook of an earlier component may have switched the object off or destroyed it; the
        // rest then stay unstarted.
        if (!object._activeInHierarchy || !object.IsAlive()) return;
        if (!c.IsAlive() || c._destroying) continue;
        if (!c._created) {
            c._created = true;
            CallHook(c, [&] { c.OnCreate(); });
        }
        if (c._enabled && !c._running && c.IsAlive() && object._activeInHierarchy) StartComponent(c);
    }
}

void World::DeactivateComponents(SceneObject& object) {
    for (std::size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        if (object._activeInHierarchy) return;  // a hook turned it back on
        if (c._running) StopComponent(c);
    }
}

// Registers the component before calling OnEnable. If that hook disables the component again,
// StopComponent finds complete state to undo.
void World::StartComponent(Component& c) {
    c._running = true;
    const uint32_t hooks = c.TypeInfo().hooks;
    if (hooks & HookFrame) _frameList.Join(c);
    if (hooks & HookLateFrame) _lateList.Join(c);
    if (hooks & HookFixedStep) _fixedList.Join(c);
    // A component stopped before its OnStart and then started again can be listed twice; RunStarts
    // skips the second entry by _started.
    if (!c._started) _startQueue.push_back(&c);
    // Systems hear only when the object's count goes from 0 to 1, and in StopComponent from 1 to
    // 0; changes in between are silent.
    if ((hooks & HookVisibility) && ++c._owner->_visibilityHooks == 1)
        for (auto* s : _systems) s->OnVisibilityHooksChanged(*c._owner);
    if (hooks & HookEnable) CallHook(c, [&] { c.OnEnable(); });
}

void World::StopComponent(Component& c) {
    c._running = false;
    const uint32_t hooks = c.TypeInfo().hooks;
    if (hooks & HookFrame) _frameList.Leave(c);
    if (hooks & HookLateFrame) _lateList.Leave(c);
    if (hooks & HookFixedStep) _fixedList.Leave(c);
    if ((hooks & HookVisibility) && --c._owner->_visibilityHooks == 0)
        for (auto* s : _systems) s->OnVisibilityHooksChanged(*c._owner);
    if (hooks & HookDisable) CallHook(c, [&] { c.OnDisable(); });
    // Systems are told after OnDisable, so the hook runs before they react to the stop.
    for (auto* s : _systems) s->OnComponentStopped(c);
}

void World::SetComponentEnabled(Component& c, bool enabled) {
    if (c._enabled == enabled || !c.IsAlive()) return;
    // The flag is recorded even when the owner is inactive; ActivateComponents reads it when the
    // owner comes on.
    c._enabled = enabled;
    SceneObject& owner = c.Owner();
    if (!owner._activeInHierarchy || c._destroying) return;
    if (enabled) {
        if (owner._activationPending) return;  // the open batch will start it
        if (!c._created) {
            c._created = true;
            CallHook(c, [&] { c.OnCreate(); });
        }
        // OnCreate may have reversed the setting or started the component itself, hence the second
        // look.
        if (!c._running && c._enabled && owner._activeInHierarchy) StartComponent(c);
    } else if (c._running) {
        StopComponent(c);
    }
}

// Lists a parent before its children, an order RefreshActivity needs for its flags. It appends to
// out without clearing it.
void World::CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root._transform->_children) CollectSubtree(child->Owner(), out);
}

void World::RefreshActivity(SceneObject& object) {
    const Transform* parent = object._transform->_parent;
    const bool parentActive = parent == nullptr || parent->Owner()._activeInHierarchy;
    const bool active = parentActive && object._activeSelf;
    if (active == object._activeInHierarchy) return;

    // Flags first, for the whole subtree, so that every hook sees the final state of the
    // hierarchy; then the hooks, parent before children.
    if (_activityScratch.size() <= _activityDepth) _activityScratch.push_back(std::make_unique<ActivityScratch>());
    // A hook may change activity again and re-enter this method while the loops below still use
    // their lists, so each nesting depth has its own. They sit behind pointers and stay put when
    // _activityScratch grows.
    ActivityScratch& scratch = *_activityScratch[_activityDepth];
    // A destructor restores the depth even when bad_alloc escapes from a hook.
    struct Nesting {
        std::size_t& depth;
        explicit Nesting(std::size_t& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(_activityDepth);
    std::vector<SceneObject*>& affected = scratch.affected;
    std::vector<SceneObject*>& changed = scratch.changed;
    affected.clear();
    changed.clear();
    CollectSubtree(object, affected);
    changed.reserve(affected.size());
    for (SceneObject* o : affected) {
        const Transform* p = o->_transform->_parent;
        // The list runs parent first, so p's flag is already final. If the top is switched on
        // above a child with _activeSelf false, that child and everything below it stay inactive
        // and out of changed.
        const bool pa = (o == &object) ? parentActive : p->Owner()._activeInHierarchy;
        const bool now = pa && o->_activeSelf;
        if (now != o->_activeInHierarchy) {
            o->_activeInHierarchy = now;
            o->_transform->_running = now;
            changed.push_back(o);
        }
    }
    for (SceneObject* o : changed) {
        // Earlier hooks in this loop may have destroyed the object; its memory is still held by
        // the graveyard, so the test can be made.
        if (!o->IsAlive() || o->_destroying) continue;
        if (active) {
            if (_batchDepth > 0) {
                if (!o->_activationPending) {
                    o->_activationPending = true;
                    _pendingActivation.push_back(o);
                }
            } else if (o->_activeInHierarchy) {
                // Reached only if no earlier hook has switched the object off again in the
                // meantime.
                ActivateComponents(*o);
            }
        } else if (!o->_activeInHierarchy) {
            DeactivateComponents(*o);
        }
    }
}

void World::MoveToScene(SceneObject& object, Scene& scene) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    // Changes only the scene pointers; the callers, MoveRoot and Transform::SetParent, keep the
    // root lists right.
    for (SceneObject* o : subtree) o->_scene = &scene;
}

void World::MarkSurvivor(SceneObject& root) { MoveRoot(root, *_survivors); }

void World::MoveRoot(SceneObject& root, Scene& scene) {
    // Only a root can move by itself, because a child has to share its parent's scene.
    if (&root.GetScene() == &scene || root._transform->Parent() != nullptr) return;
    std::erase(root._scene->_roots, root._transform);
    scene._roots.push_back(root._transform);
    MoveToScene(root, scene);
}

// ---------------------------------------------------------------- destruction

void World::QueueDestroy(Object& object) {
    // The queued flag keeps an object to one entry, and one whose destruction has begun is not
    // queued at all.
    if (auto* o = dynamic_cast<SceneObject*>(&object)) {
        if (o->_destroyQueued || o->_destroying) return;
        o->_destroyQueued = true;
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        if (c->_destroyQueued || c->_destroying) return;
        c->_destroyQueued = true;
    }
    _destroyQueue.push_back(&object);
}

void World::DestroyObjectNow(SceneObject& object) {
    if (object._destroying || !object.IsAlive()) return;
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    // Marked before any hook runs, so a hook that destroys a member of this subtree returns at
    // once instead of starting over.
    for (SceneObject* o : subtree) o->_destroying = true;

    // Disable hooks first over the whole subtree, then destroy hooks: a destroy hook may still
    // look at its siblings and children, which are all disabled by then but not yet gone.
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->_components.size(); ++i) {
            Component& c = *o->_components[i];
            c._destroying = true;
            if (c._running) StopComponent(c);
        }
    }
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->_components.size(); ++i) {
            Component& c = *o->_components[i];
            // A component that never got OnCreate gets no OnDestroy either.
            if (c._created && c.IsAlive() && (c.TypeInfo().hooks & HookDestroy)) CallHook(c, [&] { c.OnDestroy(); });
        }
    }

    // Unlink the top of the subtree from its parent or scene; the rest travels with it.
    Transform& top = *object._transform;
    if (top._parent != nullptr) {
        std::erase(top._parent->_children, &top);
        top._parent = nullptr;
    } else {
        std::erase(object._scene->_roots, &top);
    }
    for (SceneObject* o : subtree) {
        for (auto& c : o->_components) c->MarkDestroyed();
        o->MarkDestroyed();
        o->_activeInHierarchy = false;
        // Swap-remove from the table of owned objects; the memory waits for the end of the frame.
        const std::size_t index = o->_ownerIndex;
        std::unique_ptr<SceneObject> owned = std::move(_objects[index]);
        // The last object fills the gap and takes over its index: with five objects, removing
        // index 1 moves the one at 4 to 1. If the removed object was last, nothing moves.
        if (index + 1 != _objects.size()) {
            _objects[index] = std::move(_objects.back());
            _objects[index]->_ownerIndex = index;
        }
        _objects.pop_back();
        _graveyard.push_back(std::move(owned));
    }
}

void World::DestroyComponentNow(Component& c) {
    if (c._destroying || !c.IsAlive()) return;
    // Code throughout the world follows _transform without a null test, so it must last as long as
    // its object.
    if (&c == c._owner->_transform) {
        Log::Error("A transform cannot be destroyed on its own; destroy its scene object instead.", &c);
        return;
    }
    c._destroying = true;
    if (c._running) StopComponent(c);
    if (c._created && (c.TypeInfo().hooks & HookDestroy)) CallHook(c, [&] { c.OnDestroy(); });
    c.MarkDestroyed();
    ++c._owner->_componentsVersion;
    // The component stays in its owner's list (dead, skipped by lookups) until the end of the
    // frame, so hooks iterating the owner's components never see the list shift under them.
    _componentsToCompact.push_back(c._owner);
}

void World::ProcessDestroyQueue() {
    // Going by index picks up objects that destroy hooks queue during the pass. An entry may
    // already have died with an earlier one's subtree, hence the IsAlive test.
    for (std::size_t i = 0; i < _destroyQueue.size(); ++i) {
        Object* o = _destroyQueue[i];
        // Only scene objects and components queue here; each knows how it goes (no type tests
        // in the frame).
        if (o->IsAlive()) Object::DestroyImmediate(o);
    }
    _destroyQueue.clear();
}

void World::ReleaseDestroyed() {
    if (_graveyard.empty() && _componentsToCompact.empty()) return;
    // Systems hear first, while the dead objects are still in memory, so they can let go of
    // pointers to them.
    for (auto* s : _systems) s->OnBeforeRelease();
    _frameList.Compact();
    _lateList.Compact();
    _fixedList.Compact();
    // Dead components must leave the start queue now, because RunStarts would read them after they
    // are freed.
    std::erase_if(_startQueue, [](Component* c) { return !c->IsAlive(); });
    for (SceneObject* owner : _componentsToCompact) {
        if (!owner->IsAlive()) continue;  // its components went with it
        auto& list = owner->_components;
        // Moving a dead component out leaves a null entry, which the next statement removes; the
        // living ones keep their order.
        for (auto& c : list)
            if (!c->IsAlive()) _graveyard.push_back(std::move(c));
        std::erase_if(list, [](const std::unique_ptr<Component>& c) { return c == nullptr; });
    }
    // These owners may themselves lie in the graveyard, so the list is emptied before they are
    // freed.
    _componentsToCompact.clear();
    _graveyard.clear();
    ReleaseRetiredScenes();
}

// A scene replaced by a load is kept while objects may still name it; once the graveyard is empty
// and no object names it, it goes. Kept for ever, every reload would add one.
void World::ReleaseRetiredScenes() {
    if (_retiredScenes.empty()) return;
    std::erase_if(_retiredScenes, [this](const std::unique_ptr<Scene>& scene) {
        for (const auto& o : _objects)
            if (o->_scene == scene.get()) return false;
        return true;
    });
}

// ---------------------------------------------------------------- the frame

void World::RunPhase(FramePhase phase) {
    // Builds the same bit that AddSystem put into the mask: a phase of value 2 tests 1 << 2 = 4.
    const uint32_t bit = 1u << static_cast<uint32_t>(phase);
    for (std::size_t i = 0; i < _systemEntries.size(); ++i)
        if (_systemEntries[i].phases & bit) _systemEntries[i].system->OnPhase(phase);
}

void World::RunStarts() {
    // Starts made by start hooks run in this same pass.
    for (std::size_t i = 0; i < _startQueue.size(); ++i) {
        Component& c = *_startQueue[i];
        // A component stopped while waiting loses its entry here, and StartComponent queues it
        // again the next time it runs.
        if (!c.IsAlive() || !c._running || c._started) continue;
        c._started = true;
        if (c.TypeInfo().hooks & HookStart) CallHook(c, [&] { c.OnStart(); });
    }
    _startQueue.clear();
}

void World::Frame() {
    if (_shutDown) return;
    const double now = _clock->MonotonicSeconds();
    // A negative last time means no frame has run yet, so the first delta is 0. A clock that goes
    // backwards also gives 0.
    const double real = _lastFrameSeconds < 0 ? 0.0 : std::max(0.0, now - _lastFrameSeconds);
    _lastFrameSeconds = now;

    TimeState& t = _time;
    ++t.frameCount;
    t.unscaledDeltaTime = static_cast<float>(real);
    t.unscaledTime = now - _startSeconds;
    // The cap applies before the scale: after a 2 s stall with a cap of 0.25 and a scale of 0.5,
    // deltaTime is 0.125 while unscaledDeltaTime stays 2.
    t.deltaTime = std::min(static_cast<float>(real), t.maximumDeltaTime) * t.timeScale;
    // Taken now because the fixed steps overwrite t.time; it is put back after them.
    const double frameEnd = t.time + t.deltaTime;

    // 1. input
    RunPhase(FramePhase::Input);

    // 2. fixed steps catch scaled time up with this frame
    _fixedAccumulator += t.deltaTime;
    const float frameDelta = t.deltaTime;
    // With 0.05 s saved up and a step of 0.02, two steps run and about 0.01 carries over to the
    // next frame. A step of zero or less runs none, as the loop could not end.
    while (t.fixedDeltaTime > 0 && _fixedAccumulator >= t.fixedDeltaTime) {
        _fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.time = t.fixedTime;
        t.inFixedStep = true;
        // During a step, hooks read the step's own time and delta, not the frame's.
        t.deltaTime = t.fixedDeltaTime;
        _fixedList.Run([this](Component& c) { CallHook(c, [&] { c.OnFixedStep(); }); });
        RunPhase(FramePhase::FixedStep);
        t.inFixedStep = false;
    }
    t.deltaTime = frameDelta;
    t.time = frameEnd;

    // 3. UI pointer events
    RunPhase(FramePhase::PointerEvents);
    // 4. starts
    RunStarts();
    // 5. frame hooks
    _frameList.Run([this](Component& c) { CallHook(c, [&] { c.OnFrame(); }); });
    // 6. sequences and tweens
    RunPhase(FramePhase::AfterFrame);
    // 7. task continuations
    RunPhase(FramePhase::Continuations);
    // 8. late-frame hooks
    _lateList.Run([this](Component& c) { CallHook(c, [&] { c.OnLateFrame(); }); });
    // 9. end of frame: sequences waiting for it, deferred destruction, a requested scene load
    RunPhase(FramePhase::EndOfFrame);
    ProcessDestroyQueue();
    if (_pendingScene >= 0) {
        const int32_t index = _pendingScene;
        // Cleared before loading, so a request made by the new scene's hooks is kept for the next
        // frame.
        _pendingScene = -1;
        LoadSceneNow(index);
    }
    // Follows the load so that the old scene's objects are freed in this same frame, before
    // rendering.
    ReleaseDestroyed();
    // 10. render
    RunPhase(FramePhase::Render);
}

// ---------------------------------------------------------------- scenes

void World::SetBuildScenes(std::vector<SceneDefinition> scenes) { _buildScenes = std::move(scenes); }

void World::LoadScene(int32_t buildIndex) {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= _buildScenes.size())
        throw ArgumentOutOfRangeError("Scene index " + std::to_string(buildIndex) + " is not in the build's " +
                                      std::to_string(_buildScenes.size()) + " scenes.");
    // Only notes the request; Frame carries it out near its end. Of several requests in one frame,
    // the last wins.
    _pendingScene = buildIndex;
}

void World::UnloadScene(Scene& scene) {
    // In scene order; hooks may add roots while we go, so take the first root each time.
    while (!scene._roots.empty()) DestroyObjectNow(scene._roots.front()->Owner());
}

void World::LoadSceneNow(int32_t buildIndex) {
    // Checked again because SetBuildScenes may have replaced the list since the request.
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= _buildScenes.size())
        throw ArgumentOutOfRangeError("Scene index " + std::to_string(buildIndex) + " is not in the build's " +
                                      std::to_string(_buildScenes.size()) + " scenes.");
    // The old scene is still the active one while its hooks run. Roots moved by MarkSurvivor are
    // no longer on its list and stay.
    UnloadScene(*_activeScene);
    // The old scene object may still be named by objects waiting in the graveyard.
    _retiredScenes.push_back(std::move(_activeScene));
    const SceneDefinition& def = _buildScenes[static_cast<std::size_t>(buildIndex)];
    _activeScene = std::make_unique<Scene>(*this, def.name, buildIndex);
    // Holds back activation until build has returned, so the first OnCreate can already find the
    // whole scene.
    BeginActivationBatch();
    try {
        if (def.build) def.build(*_activeScene);
    } catch (...) {
        // A scene loads whole or not at all.
        UnloadScene(*_activeScene);
        // The objects just unloaded may still be queued; they are dead by now, so ending the batch
        // skips them and restores the depth. An empty scene stays active.
        EndActivationBatch();
        throw;
    }
    EndActivationBatch();
}

// ---------------------------------------------------------------- application

void World::BroadcastPause(bool paused) {
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        SceneObject& o = *_objects[i];
        if (!o._activeInHierarchy) continue;
        for (std::size_t k = 0; k < o._components.size(); ++k) {
            Component& c = *o._components[k];
            // Asks only whether the component was created, so disabled components on active
            // objects hear of it too.
            if (c._created && c.IsAlive() && (c.TypeInfo().hooks & HookApplicationPause))
                CallHook(c, [&] { c.OnApplicationPause(paused); });
        }
    }
}

void World::SetApplicationPaused(bool paused) {
    if (_app.paused == paused) return;
    // Set before the broadcast, so hooks that read the state see the new value. Components hear
    // before systems.
    _app.paused = paused;
    BroadcastPause(paused);
    for (std::size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnApplicationPause(paused);
}

// Records the wish and stops nothing here; a later call replaces the exit code.
void World::RequestQuit(int32_t exitCode) {
    _app.quitRequested = true;
    _app.exitCode = exitCode;
}

void World::Shutdown() {
    if (_shutDown) return;
    // Set first, so a hook that calls Shutdown again returns at once and Frame does nothing from
    // here on.
    _shutDown = true;
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        SceneObject& o = *_objects[i];
        if (!o._activeInHierarchy) continue;
        for (std::size_t k = 0; k < o._components.size(); ++k) {
            Component& c = *o._components[k];
            if (c._created && c.IsAlive() && (c.TypeInfo().hooks & HookApplicationQuit))
                CallHook(c, [&] { c.OnApplicationQuit(); });
        }
    }
    for (std::size_t i = 0; i < _systems.size(); ++i) _systems[i]->OnApplicationQuit();
    // The active scene goes first, so its destroy hooks can still reach the survivors.
    UnloadScene(*_activeScene);
    UnloadScene(*_survivors);
    UnloadScene(*_prototypes);
    // Handles requests left over or made by the hooks above, before ReleaseDestroyed frees what
    // the queue points to.
    ProcessDestroyQueue();
    ReleaseDestroyed();
}

// ---------------------------------------------------------------- modules

void World::AddSystem(WorldSystem& system, std::initializer_list<FramePhase> phases) {
    uint32_t mask = 0;
    // Each phase adds one bit. A system given no phases has mask 0 and gets no OnPhase, but still
    // hears the other notifications through _systems.
    for (FramePhase p : phases) mask |= 1u << static_cast<uint32_t>(p);
    _systems.push_back(&system);
    _systemEntries.push_back({&system, mask});
}

// Only unregisters the system; _ownedSystems is left alone, so a system held there lives on until
// the world ends.
void World::RemoveSystem(WorldSystem& system) {
    std::erase(_systems, &system);
    _foundSystems.clear();
    std::erase_if(_systemEntries, [&](const SystemEntry& e) { return e.system == &system; });
}

}  // namespace engine
