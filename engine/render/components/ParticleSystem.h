#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/render/assets/Gradient.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/components/Renderer.h"

namespace engine {

class RenderSystem;
class SceneObject;
class Transform;
template <class T>
class Declaration;

// A constant or a value picked uniformly between two constants for each particle.
struct MinMaxCurve {
    float constantMin = 0;
    float constantMax = 0;
    MinMaxCurve() = default;
    MinMaxCurve(float constant)
        : constantMin(constant), constantMax(constant) {}  // NOLINT: a plain value reads naturally
    MinMaxCurve(float min, float max) : constantMin(min), constantMax(max) {}
    static void DeclareFields(Declaration<MinMaxCurve>& d);
};

// Where a particle hit something, with its velocity just before.
struct ParticleCollisionEvent {
    Vector3 intersection;
    Vector3 normal;
    Vector3 velocity;
    Ref<SceneObject> other;
};

enum class ParticleSystemSimulationSpace : int32_t { Local = 0, World = 1 };
enum class ParticleSystemStopAction : int32_t { None = 0, Disable = 1, Destroy = 2, Callback = 3 };
enum class ParticleSystemStopBehavior : int32_t { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemShapeType : int32_t { Sphere = 0, Hemisphere = 1, Cone = 4, Box = 5 };
enum class ParticleSystemCollisionType : int32_t { Planes = 0, World = 1 };

inline void DeclareEnum(EnumDeclaration<ParticleSystemSimulationSpace>& e) {
    e.Value("Local", ParticleSystemSimulationSpace::Local).Value("World", ParticleSystemSimulationSpace::World);
}
inline void DeclareEnum(EnumDeclaration<ParticleSystemStopAction>& e) {
    e.Value("None", ParticleSystemStopAction::None)
        .Value("Disable", ParticleSystemStopAction::Disable)
        .Value("Destroy", ParticleSystemStopAction::Destroy)
        .Value("Callback", ParticleSystemStopAction::Callback);
}
inline void DeclareEnum(EnumDeclaration<ParticleSystemShapeType>& e) {
    e.Value("Sphere", ParticleSystemShapeType::Sphere)
        .Value("Hemisphere", ParticleSystemShapeType::Hemisphere)
        .Value("Cone", ParticleSystemShapeType::Cone)
        .Value("Box", ParticleSystemShapeType::Box);
}
inline void DeclareEnum(EnumDeclaration<ParticleSystemCollisionType>& e) {
    e.Value("Planes", ParticleSystemCollisionType::Planes).Value("World", ParticleSystemCollisionType::World);
}

// Camera-facing particles: emitted over time and in bursts from a shape, moved by speed and
// gravity, sized and coloured over their life, optionally bouncing off collision planes or the
// world's colliders. When a system has stopped and its last particle is gone, the components on
// its object get the particle-stopped hook (and the stop action runs); with collision messages
// on, the components on both sides of a collision get the particle-collision hook.
class ParticleSystem final : public Renderer {
public:
    struct MainModule {
        float duration = 5;
        bool loop = true;
        float startDelay = 0;
        MinMaxCurve startLifetime{5};
        MinMaxCurve startSpeed{5};
        MinMaxCurve startSize{1};
        Color startColor = Color::White();
        Color startColorMax = Color::White();  // colours are picked between startColor and this
        float gravityModifier = 0;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        bool playOnAwake = true;
        int32_t maxParticles = 1000;
        ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
        bool useUnscaledTime = false;
        static void DeclareFields(Declaration<MainModule>& d);
    };
    struct Burst {
        float time = 0;
        int32_t count = 10;
        static void DeclareFields(Declaration<Burst>& d);
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;
        std::vector<Burst> bursts;
        static void DeclareFields(Declaration<EmissionModule>& d);
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float angle = 25;  // cone half-angle in degrees, opening along the object's z axis
        float radius = 1;
        Vector3 boxSize{1, 1, 1};
        static void DeclareFields(Declaration<ShapeModule>& d);
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        AnimationCurve size = AnimationCurve::Linear(0, 1, 1, 1);
        static void DeclareFields(Declaration<SizeOverLifetimeModule>& d);
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color;
        static void DeclareFields(Declaration<ColorOverLifetimeModule>& d);
    };
    struct CollisionModule {
        bool enabled = false;
        ParticleSystemCollisionType type = ParticleSystemCollisionType::Planes;
        std::vector<Ref<Transform>> planes;  // each plane passes through its transform, facing its up axis
        float bounce = 1;
        float dampen = 0;
        float lifetimeLoss = 0;
        int32_t collidesWith = -1;
        bool sendCollisionMessages = false;
        static void DeclareFields(Declaration<CollisionModule>& d);
    };
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float startSize = 1;
        float size = 1;
        Color startColor = Color::White();
        Color color = Color::White();
        float lifetime = 1;
        float age = 0;
    };

    ParticleSystem();

    MainModule& Main() { return _main; }
    EmissionModule& Emission() { return _emission; }
    ShapeModule& Shape() { return _shape; }
    SizeOverLifetimeModule& SizeOverLifetime() { return _sizeOverLifetime; }
    ColorOverLifetimeModule& ColorOverLifetime() { return _colorOverLifetime; }
    CollisionModule& Collision() { return _collision; }
    bool UseUnscaledTime() const { return _main.useUnscaledTime; }

    void Play();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause() { _paused = true; }
    // Removes every particle now.
    void Clear() { _particles.clear(); }
    // Emits particles now, playing or not.
    void Emit(int32_t count);
    // Starts the system if it is not playing and moves it forward by the given seconds (as
    // frames of 1/30 s): a prewarm.
    void Simulate(float seconds);

    bool IsPlaying() const { return _playing && !_paused; }
    bool IsEmitting() const { return _playing && !_paused && _emitting; }
    bool IsPaused() const { return _paused; }
    bool IsStopped() const { return !_playing && _particles.empty(); }
    // Still emitting or still showing particles.
    bool IsAlive() const { return (_playing && _emitting) || !_particles.empty(); }
    int32_t ParticleCount() const { return static_cast<int32_t>(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }
    // Seconds into the current cycle.
    float Time() const { return _time; }
    void SetRandomSeed(uint32_t seed) { _random.Seed(seed); }

    // The collisions of the last step with that object; returns how many.
    int32_t GetCollisionEvents(const SceneObject& other, std::vector<ParticleCollisionEvent>& out) const;

    Bounds WorldBounds() const override;
    void CollectDraws(const RenderView& view, std::vector<RendererDraw>& out) override;

    static const std::shared_ptr<Material>& DefaultMaterial();
    // The modules as editor-set fields ("main", "emission", ...); methods Play, Stop, Clear.
    static void DeclareFields(Declaration<ParticleSystem>& d);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    // One step of the simulation; the render system calls this at the end of each frame.
    void Advance(float dt);
    void EmitOne();
    // Grows the particle list and the mesh to what one cycle can hold (Play does), so that the
    // cycle itself allocates nothing.
    void Reserve();
    bool Collide(Particle& p, const Vector3& from, const Vector3& to);
    void Notify();

    MainModule _main;
    EmissionModule _emission;
    ShapeModule _shape;
    SizeOverLifetimeModule _sizeOverLifetime;
    ColorOverLifetimeModule _colorOverLifetime;
    CollisionModule _collision;

    std::vector<Particle> _particles;
    std::vector<ParticleCollisionEvent> _events;
    RandomGenerator _random;
    float _time = 0;
    float _delayLeft = 0;
    float _emitCarry = 0;
    bool _playing = false;
    bool _emitting = false;
    bool _paused = false;
    bool _stopReported = true;
    RenderSystem* _simulator = nullptr;
    std::vector<std::pair<float, std::size_t>> _order;  // CollectDraws' far-to-near order
    Mesh _mesh;
};

}  // namespace engine
