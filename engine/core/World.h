#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/HookList.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

namespace engine {

class Component;
struct ComponentTypeInfo;
class Object;
class SceneObject;
class Transform;
class TransformFeed;

// The points of the frame where engine modules (physics, tweens, sequences, UI, rendering) plug in.
enum class FramePhase : int32_t {
    Input = 0,          // platform events have been read; input state settles
    FixedStep = 1,      // once per fixed step, after the components' fixed-step hooks
    PointerEvents = 2,  // UI pointer-event dispatch
    AfterFrame = 3,     // after the frame hooks: sequences of the frame and real-time segments, tweens
    Continuations = 4,  // the main thread's task continuation queue
    EndOfFrame = 5,     // after the late-frame hooks, before deferred destruction
    Render = 6,
};

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void OnPhase(FramePhase phase) = 0;
    // A component stopped running (disabled, deactivated or being destroyed).
    virtual void OnComponentStopped(Component&) {}
    // The object's first running component with visibility hooks started, or its last one
    // stopped (SceneObject::VisibilityHooks() went from 0 or to 0).
    virtual void OnVisibilityHooksChanged(SceneObject&) {}
    // Runs before the memory of destroyed objects is released.
    virtual void OnBeforeRelease() {}
    // After the components' pause hooks (the application went to the background, or came back).
    virtual void OnApplicationPause(bool /*paused*/) {}
    // After the components' quit hooks, before any object is destroyed.
    virtual void OnApplicationQuit() {}
};

struct SceneDefinition {
    std::string name;
    std::function<void(Scene&)> build;
};

// The running game: every scene object, the frame loop, time, and the engine's services. One world
// is current at a time; the static facades (Time, Application, Screen, Random, Prefs) read it.
class World {
public:
    explicit World(Clock& clock);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent() { return _current != nullptr; }

    // --- objects
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // The same with a transform of a Transform subclass (the UI's RectTransform) as the object's
    // first component; `type` is that class's record (TypeInfoOf<Subclass>()).
    SceneObject& CreateObject(std::string name, Transform* parent, std::unique_ptr<Transform> transform,
                              const ComponentTypeInfo& type);
    Scene& ActiveScene() { return *_activeScene; }
    // The scene of objects that survive scene loads.
    Scene& SurvivorScene() { return *_survivors; }
    // Where loaded templates keep their prototypes: it survives scene loads like the survivors,
    // but no lookup by name or scene walk sees it, so a prototype is never mistaken for a live object.
    Scene& PrototypeScene() { return *_prototypes; }
    std::size_t ObjectCount() const { return _objects.size(); }
    SceneObject& ObjectAt(std::size_t index) const { return *_objects[index]; }
    // Depth-first over the active scene, then the survivors.
    SceneObject* FindObject(std::string_view name) const;

    // While a batch is open, creation and enable hooks wait; closing the last batch runs them in
    // creation order. Scene and template loading use this so hooks see whole hierarchies.
    void BeginActivationBatch();
    void EndActivationBatch();

    // --- the frame
    // Runs one frame: reads the clock, then the steps of the frame order.
    void Frame();
    TimeState& GetTime() { return _time; }
    Clock& GetClock() const { return *_clock; }
    double RealtimeSinceStartup() const { return _clock->MonotonicSeconds() - _startSeconds; }

    // --- scenes
    void SetBuildScenes(std::vector<SceneDefinition> scenes);
    std::size_t BuildSceneCount() const { return _buildScenes.size(); }
    // Loads at the end of this frame. An index outside the list throws ArgumentOutOfRangeError.
    void LoadScene(int32_t buildIndex);
    // Loads now (start-up, tests).
    void LoadSceneNow(int32_t buildIndex);
    void MarkSurvivor(SceneObject& root);
    // Moves a root object (with its subtree) to the end of another scene's roots.
    void MoveRoot(SceneObject& root, Scene& scene);

    // --- application
    ApplicationState& App() { return _app; }
    ScreenState& GetScreen() { return _screen; }
    RandomGenerator& GetRandom() { return _random; }
    // The pause hook: the application went to the background (true) or came back (false).
    void SetApplicationPaused(bool paused);
    void RequestQuit(int32_t exitCode);
    bool QuitRequested() const { return _app.quitRequested; }
    int32_t ExitCode() const { return _app.exitCode; }
    // Quit hooks, then the systems' quit hooks (the preferences are saved there), then every
    // object is destroyed. Runs once.
    void Shutdown();

    // --- modules
    // Systems run in the order they were added within each phase.
    void AddSystem(WorldSystem& system, std::initializer_list<FramePhase> phases);
    void RemoveSystem(WorldSystem& system);
    // The world keeps the system and drops it after every object is gone (so components can still
    // unregister from it in their disable and destroy hooks).
    template <class T, class... A>
    T& AddOwnedSystem(std::initializer_list<FramePhase> phases, A&&... args) {
        auto system = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *system;
        AddSystem(ref, phases);
        _ownedSystems.push_back(std::move(system));
        return ref;
    }
    // The owned system of this type, made on first use.
    template <class T>
    T& GetOrAddSystem(std::initializer_list<FramePhase> phases) {
        if (T* found = FindSystem<T>()) return *found;
        return AddOwnedSystem<T>(phases);
    }
    // Systems are asked for every frame (RenderSystem::Current): a type's answer is kept, so only
    // the first ask of a type tests the systems' types.
    template <class T>
    T* FindSystem() const {
        const void* key = &SystemKey<T>;
        for (const auto& [k, system] : _foundSystems)
            if (k == key) return static_cast<T*>(system);
        for (auto* s : _systems) {
            if (auto* t = dynamic_cast<T*>(s)) {
                _foundSystems.emplace_back(key, t);
                return t;
            }
        }
        return nullptr;
    }

    // --- used by SceneObject, Component and Transform
    void AttachComponent(SceneObject& owner, Component& component);
    void SetComponentEnabled(Component& component, bool enabled);
    void RefreshActivity(SceneObject& object);
    void DestroyObjectNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void QueueDestroy(Object& object);
    void MoveToScene(SceneObject& object, Scene& scene);

    // How many TransformFeeds a world can have at once.
    static constexpr int TransformFeeds = 8;

private:
    friend class Transform;
    friend class TransformFeed;
    template <class F>
    void CallHook(Component& c, F&& call);
    void ActivateComponents(SceneObject& object);
    void DeactivateComponents(SceneObject& object);
    void StartComponent(Component& c);
    void StopComponent(Component& c);
    void RunPhase(FramePhase phase);
    void RunStarts();
    void ProcessDestroyQueue();
    void ReleaseDestroyed();
    void UnloadScene(Scene& scene);
    void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out);
    void BroadcastPause(bool paused);

    static inline World* _current = nullptr;

    Clock* _clock;
    double _startSeconds;
    double _lastFrameSeconds = -1;
    double _fixedAccumulator = 0;
    TimeState _time;
    ApplicationState _app;
    ScreenState _screen;
    RandomGenerator _random;
    uint64_t _nextSequence = 0;

    std::unique_ptr<Scene> _activeScene;
    std::unique_ptr<Scene> _survivors;
    std::unique_ptr<Scene> _prototypes;
    std::vector<std::unique_ptr<Scene>> _retiredScenes;
    void ReleaseRetiredScenes();
    std::vector<std::unique_ptr<SceneObject>> _objects;
    std::vector<SceneDefinition> _buildScenes;
    int32_t _pendingScene = -1;

    HookList _frameList{0};
    HookList _lateList{1};
    HookList _fixedList{2};
    std::vector<Component*> _startQueue;
    std::vector<Object*> _destroyQueue;
    std::vector<std::unique_ptr<Object>> _graveyard;
    std::vector<SceneObject*> _componentsToCompact;
    int32_t _batchDepth = 0;
    std::vector<SceneObject*> _pendingActivation;
    // RefreshActivity's lists, one pair per nesting level (a hook may switch other objects),
    // kept so that showing and hiding objects allocates nothing once they have grown.
    struct ActivityScratch {
        std::vector<SceneObject*> affected;
        std::vector<SceneObject*> changed;
    };
    std::vector<std::unique_ptr<ActivityScratch>> _activityScratch;
    std::size_t _activityDepth = 0;

    struct SystemEntry {
        WorldSystem* system;
        uint32_t phases;
    };
    std::vector<WorldSystem*> _systems;
    std::vector<SystemEntry> _systemEntries;
    // FindSystem's answers by type. Systems are only appended, so an answer stays the first match
    // until a system is removed, which forgets them all.
    template <class T>
    static constexpr char SystemKey = 0;
    mutable std::vector<std::pair<const void*, WorldSystem*>> _foundSystems;

    // Declared before the systems that own feeds, so it outlives them.
    TransformFeed* _transformFeeds[TransformFeeds] = {};
    std::vector<std::unique_ptr<WorldSystem>> _ownedSystems;
    bool _shutDown = false;
};

}  // namespace engine
