/*
 * Emits, moves and draws particles as camera-facing quads. Enabling registers the system with the
 * world's render system, and Play starts the emission clock. Each Advance then emits, moves and
 * collides the particles, drops the expired ones and ends in Notify, which sends collision and
 * stopped messages. Collisions gather in _events, which Notify and GetCollisionEvents read until
 * the next unpaused Advance clears them. CollectDraws turns the living particles into one mesh
 * that is refilled for each call.
 */
#include "engine/render/components/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/ParticleCollisionWorld.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/serialization/MathFields.h"

namespace engine {

namespace {
constexpr float Gravity = 9.81f;

// Calls the components of an object that implement a hook. The targets are gathered as references
// first, because a handler may add, remove or destroy components while the calls run. Each one is
// checked again just before its turn, and an exception is logged against its component so that the
// remaining ones still get their call.
template <class F>
void ForEachHookTarget(SceneObject& object, uint32_t hook, F&& call) {
    std::vector<Ref<Component>> targets;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& c = object.ComponentAt(i);
        if ((c.TypeInfo().hooks & hook) != 0 && c.IsAlive()) targets.emplace_back(&c);
    }
    for (auto& ref : targets) {
        Component* c = ref.Get();
        if (c == nullptr || !c->IsActiveAndEnabled()) continue;
        try {
            call(*c);
        } catch (const std::exception& e) {
            Log::Exception(e, c);
        }
    }
}
}  // namespace

void MinMaxCurve::DeclareFields(Declaration<MinMaxCurve>& d) {
    d.Field("constantMin", &MinMaxCurve::constantMin).Field("constantMax", &MinMaxCurve::constantMax);
}
void ParticleSystem::MainModule::DeclareFields(Declaration<MainModule>& d) {
    d.Field("duration", &MainModule::duration)
        .Field("loop", &MainModule::loop)
        .Field("startDelay", &MainModule::startDelay)
        .Field("startLifetime", &MainModule::startLifetime)
        .Field("startSpeed", &MainModule::startSpeed)
        .Field("startSize", &MainModule::startSize)
        .Field("startColor", &MainModule::startColor)
        .Field("startColorMax", &MainModule::startColorMax)
        .Field("gravityModifier", &MainModule::gravityModifier)
        .Field("simulationSpace", &MainModule::simulationSpace)
        .Field("playOnAwake", &MainModule::playOnAwake)
        .Field("maxParticles", &MainModule::maxParticles)
        .Field("stopAction", &MainModule::stopAction)
        .Field("useUnscaledTime", &MainModule::useUnscaledTime);
}
void ParticleSystem::Burst::DeclareFields(Declaration<Burst>& d) {
    d.Field("time", &Burst::time).Field("count", &Burst::count);
}
void ParticleSystem::EmissionModule::DeclareFields(Declaration<EmissionModule>& d) {
    d.Field("enabled", &EmissionModule::enabled)
        .Field("rateOverTime", &EmissionModule::rateOverTime)
        .Field("bursts", &EmissionModule::bursts);
}
void ParticleSystem::ShapeModule::DeclareFields(Declaration<ShapeModule>& d) {
    d.Field("enabled", &ShapeModule::enabled)
        .Field("shapeType", &ShapeModule::shapeType)
        .Field("angle", &ShapeModule::angle)
        .Field("radius", &ShapeModule::radius)
        .Field("boxSize", &ShapeModule::boxSize);
}
void ParticleSystem::SizeOverLifetimeModule::DeclareFields(Declaration<SizeOverLifetimeModule>& d) {
    d.Field("enabled", &SizeOverLifetimeModule::enabled).Field("size", &SizeOverLifetimeModule::size);
}
void ParticleSystem::ColorOverLifetimeModule::DeclareFields(Declaration<ColorOverLifetimeModule>& d) {
    d.Field("enabled", &ColorOverLifetimeModule::enabled).Field("color", &ColorOverLifetimeModule::color);
}
void ParticleSystem::CollisionModule::DeclareFields(Declaration<CollisionModule>& d) {
    d.Field("enabled", &CollisionModule::enabled)
        .Field("type", &CollisionModule::type)
        .Field("planes", &CollisionModule::planes)
        .Field("bounce", &CollisionModule::bounce)
        .Field("dampen", &CollisionModule::dampen)
        .Field("lifetimeLoss", &CollisionModule::lifetimeLoss)
        .Field("collidesWith", &CollisionModule::collidesWith)
        .Field("sendCollisionMessages", &CollisionModule::sendCollisionMessages);
}
void ParticleSystem::DeclareFields(Declaration<ParticleSystem>& d) {
    d.Base<Renderer>()
        .Field("main", &ParticleSystem::_main)
        .Field("emission", &ParticleSystem::_emission)
        .Field("shape", &ParticleSystem::_shape)
        .Field("sizeOverLifetime", &ParticleSystem::_sizeOverLifetime)
        .Field("colorOverLifetime", &ParticleSystem::_colorOverLifetime)
        .Field("collision", &ParticleSystem::_collision);
    d.Method("Play", &ParticleSystem::Play).Method("Clear", &ParticleSystem::Clear);
}
GR_REGISTER_COMPONENT(ParticleSystem);

// Built on the first call and shared by every system that keeps the default, so a change to this
// material shows in all of them.
const std::shared_ptr<Material>& ParticleSystem::DefaultMaterial() {
    static const std::shared_ptr<Material> m = [] {
        auto material = std::make_shared<Material>("Particles/Standard Unlit");
        material->SetName("Default-Particle");
        material->SetMainTexture(Texture2D::ParticleTexture());
        return material;
    }();
    return m;
}

// The seed comes from the instance id, so systems created together don't emit the same pattern.
// The multiplier is odd and the product wraps at 32 bits, hence two different 32-bit ids can't end
// up with the same seed.
ParticleSystem::ParticleSystem() : _random(static_cast<uint32_t>(InstanceId()) * 2654435761u + 1u) {
    SetDefaultMaterial(DefaultMaterial());
    SetShadowCastingMode(ShadowCastingMode::Off);
    SetReceiveShadows(false);
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    _simulator = &RenderSystem::Of(Owner().GetWorld());
    _simulator->AddParticleSystem(*this);
    if (_main.playOnAwake) Play();
}

// Particles are dropped without a stopped message, since that is sent from Notify. _emitting may
// stay set, but Play treats a system as running only when _playing is set as well.
void ParticleSystem::OnDisable() {
    if (_simulator != nullptr) _simulator->RemoveParticleSystem(*this);
    _simulator = nullptr;
    _playing = false;
    _particles.clear();
    Renderer::OnDisable();
}

// Has three outcomes: a paused system resumes where it was, one that is still emitting is left
// alone, and otherwise the clock, the emission carry and the start delay begin anew. Particles
// still alive from an earlier run are kept. Clearing _stopReported lets Notify report the end of
// this run.
void ParticleSystem::Play() {
    if (_paused) {
        _paused = false;
        return;
    }
    if (_playing && _emitting) return;
    _playing = true;
    _emitting = true;
    _stopReported = false;
    Reserve();
    _time = 0;
    _emitCarry = 0;
    _delayLeft = _main.startDelay;
}

// By default this only ends emission: _playing stays set and the living particles age out in
// Advance. The pause is lifted as well, because a paused Advance returns at once and the particles
// would never finish.
void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    _emitting = false;
    _paused = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) _particles.clear();
}

// Works whether or not the system is playing. What goes over the limit is dropped, not postponed:
// with 95 alive and a limit of 100, Emit(10) adds 5. A positive count also arms the stopped
// message again, so a burst fired by hand reports its end.
void ParticleSystem::Emit(int32_t count) {
    for (int32_t i = 0; i < count && static_cast<int32_t>(_particles.size()) < _main.maxParticles; ++i) EmitOne();
    if (count > 0) _stopReported = false;
}

// Runs the time in steps of at most 1/30 s, so that 0.05 s becomes one step of 0.0333 and one of
// 0.0167. Every step is a full Advance: handlers may be called along the way, and only the last
// step's collision events remain afterwards.
void ParticleSystem::Simulate(float seconds) {
    if (!_playing) Play();
    const float step = 1.0f / 30.0f;
    for (float t = 0; t < seconds; t += step) Advance(std::min(step, seconds - t));
}

// Creates one particle in the object's space, then moves it to world space if the system simulates
// there. Without a shape it starts at the origin and flies along +z. The limit on the particle
// count is not checked here; Emit does that.
void ParticleSystem::EmitOne() {
    auto pick = [&](const MinMaxCurve& c) {
        return c.constantMin + (c.constantMax - c.constantMin) * _random.NextFloatInclusive();
    };
    Particle p;
    Vector3 position, direction(0, 0, 1);
    if (_shape.enabled) {
        switch (_shape.shapeType) {
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                Vector3 d;
                // Points are drawn in a cube and redrawn until they fall inside the unit ball,
                // which spreads them evenly through its volume. Points almost at the centre are
                // rejected too, as they have no usable direction to normalise.
                do {
                    d = Vector3(_random.NextFloatInclusive() * 2 - 1, _random.NextFloatInclusive() * 2 - 1,
                                _random.NextFloatInclusive() * 2 - 1);
                } while (d.SqrMagnitude() > 1 || d.SqrMagnitude() < 1e-6f);
                // Folding the back half onto the front keeps the spread even and sends every
                // particle towards +z.
                if (_shape.shapeType == ParticleSystemShapeType::Hemisphere) d.z = std::fabs(d.z);
                position = d * _shape.radius;
                direction = d.Normalized();
                break;
            }
            case ParticleSystemShapeType::Cone: {
                const float a = _random.NextFloatInclusive() * 2 * Math::PI;
                // The square root spreads the points evenly over the disc: a quarter of them land
                // within half the radius, as sqrt(0.25) = 0.5. Without it they would crowd the
                // centre.
                const float r = std::sqrt(_random.NextFloatInclusive());
                const Vector3 disc(std::cos(a) * r, std::sin(a) * r, 0);
                position = disc * _shape.radius;
                // The tilt grows from the axis to the rim. At an angle of 45 a rim particle leaves
                // at 45 degrees, one halfway out at about 26.6 and one at the centre straight
                // ahead. The clamp stays below 90 degrees, where the tangent has no finite value.
                const float spread = std::tan(std::clamp(_shape.angle, 0.0f, 89.0f) * Math::Deg2Rad);
                direction = Vector3(disc.x * spread, disc.y * spread, 1).Normalized();
                break;
            }
            // The box is centred on the origin and its size is the full edge length, so 2 gives -1
            // to 1. The direction stays +z.
            case ParticleSystemShapeType::Box:
                position = Vector3((_random.NextFloatInclusive() - 0.5f) * _shape.boxSize.x,
                                   (_random.NextFloatInclusive() - 0.5f) * _shape.boxSize.y,
                                   (_random.NextFloatInclusive() - 0.5f) * _shape.boxSize.z);
                break;
        }
    }
    const float speed = pick(_main.startSpeed);
    // World particles are placed once at birth and stay behind when the object moves. Local ones
    // keep object coordinates and are carried along with it.
    if (_main.simulationSpace == ParticleSystemSimulationSpace::World) {
        const Transform& t = GetTransform();
        p.position = t.TransformPoint(position);
        p.velocity = t.TransformDirection(direction) * speed;
    } else {
        p.position = position;
        p.velocity = direction * speed;
    }
    // The lower limit keeps the division of age by lifetime in Advance away from zero for a new
    // particle.
    p.lifetime = std::max(0.0001f, pick(_main.startLifetime));
    // The start values are kept beside the current ones because Advance scales from them afresh
    // each step; scaling the current value would compound the curve.
    p.startSize = p.size = pick(_main.startSize);
    // One random number serves all channels, so the colour lies on the straight blend between the
    // two ends.
    p.startColor = p.color = Color::Lerp(_main.startColor, _main.startColorMax, _random.NextFloatInclusive());
    _particles.push_back(p);
}

// Tests one step of a particle and, on a hit, records an event and changes its velocity, position
// and lifetime. The segment and p.velocity must be in world space, and the new position is written
// in world space too; Advance converts for local systems. On a miss the particle is left as it
// was.
bool ParticleSystem::Collide(Particle& p, const Vector3& from, const Vector3& to) {
    ParticleCollisionHit hit;
    bool found = false;
    if (_collision.type == ParticleSystemCollisionType::World) {
        if (ParticleCollisionWorld* w = _simulator != nullptr ? _simulator->GetParticleCollisionWorld() : nullptr)
            found = w->Linecast(from, to, _collision.collidesWith, hit);
    } else {
        // Starts above any possible crossing, since a crossing fraction lies from 0 up to but not
        // including 1.
        float best = 2;
        for (const Ref<Transform>& ref : _collision.planes) {
            Transform* plane = ref.Get();
            if (plane == nullptr) continue;
            const Vector3 n = plane->Up();
            const float d0 = Vector3::Dot(from - plane->Position(), n), d1 = Vector3::Dot(to - plane->Position(), n);
            // Planes are endless and stop only what crosses from the side their up axis points to.
            // With distances 3 before and -1 after, the crossing is at 3 / (3 + 1) = 0.75 of the
            // step. The smallest fraction wins, so the order of the planes doesn't decide the hit.
            if (d0 >= 0 && d1 < 0) {
                const float t = d0 / (d0 - d1);
                if (t < best) {
                    best = t;
                    hit.point = Vector3::LerpUnclamped(from, to, t);
                    hit.normal = n;
                    hit.object = &plane->Owner();
                    found = true;
                }
            }
        }
    }
    if (!found) return false;
    // Recorded before the bounce below, so the event carries the velocity of the impact.
    _events.push_back(ParticleCollisionEvent{hit.point, hit.normal, p.velocity, Ref<SceneObject>(hit.object)});
    // Bounce keeps this share of the speed into the surface, dampen takes a share of the rest.
    const Vector3 n = hit.normal.Normalized();
    // For normal (0, 1, 0), velocity (4, -10, 0), dampen 0.25 and bounce 0.5, the part into the
    // surface is (0, -10, 0) and the part along it (4, 0, 0). The result is (3, 5, 0).
    const Vector3 into = n * Vector3::Dot(p.velocity, n);
    const Vector3 along = p.velocity - into;
    p.velocity = along * (1 - _collision.dampen) - into * _collision.bounce;
    // The small lift puts the start of the next segment in front of the surface instead of on it,
    // where rounding could place it behind. The rest of this step's travel is given up.
    p.position = hit.point + n * 0.001f;
    // The loss is a share of the whole lifetime, not of the time left: 4 s with a loss of 0.25
    // becomes 3 s. The age stays, so a hit can end the particle in this very step.
    p.lifetime -= p.lifetime * _collision.lifetimeLoss;
    return true;
}

// Emission comes before the particle loop: adding to the list inside it would invalidate the
// references it holds. New particles therefore also age and move by the full dt in the step that
// creates them.
void ParticleSystem::Advance(float dt) {
    if (_paused) return;
    _events.clear();
    if (_playing && _emitting) {
        // The step that uses up the delay emits nothing, and its leftover time isn't carried over.
        // Looping doesn't bring the delay back; only a restart through Play does.
        if (_delayLeft > 0) {
            _delayLeft -= dt;
        } else {
            const float before = _time;
            _time += dt;
            if (_emission.enabled) {
                // The fraction is carried over so that low rates still emit. At a rate of 15 and a
                // dt of 0.1, the first step collects 1.5, emits 1 and keeps 0.5; the next reaches
                // 2 and emits 2.
                _emitCarry += _emission.rateOverTime * dt;
                const auto n = static_cast<int32_t>(_emitCarry);
                _emitCarry -= static_cast<float>(n);
                Emit(n);
                // The window includes its start and excludes its end. A burst at time 0 thus goes
                // off in the first emitting step after Play, and neighbouring steps of a cycle
                // never fire the same burst twice.
                for (const Burst& b : _emission.bursts)
                    if (b.time >= before && b.time < _time) Emit(b.count);
            }
            if (_time >= _main.duration) {
                if (_main.loop) {
                    // Keeps the overshoot, so 5.02 in a cycle of 5 goes on at 0.02. The lower
                    // limit avoids fmod by zero, which gives NaN.
                    _time = std::fmod(_time, std::max(_main.duration, 0.0001f));
                } else {
                    _time = _main.duration;
                    _emitting = false;
                }
            }
        }
    }

    const bool world = _main.simulationSpace == ParticleSystemSimulationSpace::World;
    const Matrix4x4& toWorld = GetTransform().LocalToWorldMatrix();
    const Vector3 gravity = Vector3(0, -Gravity * _main.gravityModifier, 0);
    // Turned into the object's space for local systems, so particles still fall towards the
    // world's down when the object is tilted.
    const Vector3 localGravity = world ? gravity : GetTransform().InverseTransformDirection(gravity);
    for (Particle& p : _particles) {
        p.age += dt;
        // Velocity changes before position: from rest, with a gravity modifier of 1 and a dt of
        // 0.1, the speed becomes 0.981 and the particle already drops 0.0981 in this step.
        p.velocity += (world ? gravity : localGravity) * dt;
        const Vector3 next = p.position + p.velocity * dt;
        bool bounced = false;
        if (_collision.enabled) {
            const Vector3 from = world ? p.position : toWorld.MultiplyPoint3x4(p.position);
            const Vector3 to = world ? next : toWorld.MultiplyPoint3x4(next);
            // Collide needs world values, so the velocity is converted before the call and back
            // after it, hit or not. The position is converted back only after a hit, since only
            // then has Collide written one.
            if (!world) p.velocity = GetTransform().TransformDirection(p.velocity);
            bounced = Collide(p, from, to);
            if (!world) {
                p.velocity = GetTransform().InverseTransformDirection(p.velocity);
                if (bounced) p.position = GetTransform().InverseTransformPoint(p.position);
            }
        }
        if (!bounced) p.position = next;
        // Clamped because a particle can pass its lifetime in this step and is removed only after
        // the loop.
        const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        p.size = _sizeOverLifetime.enabled ? p.startSize * _sizeOverLifetime.size.Evaluate(life) : p.startSize;
        p.color = _colorOverLifetime.enabled ? p.startColor * _colorOverLifetime.color.Evaluate(life) : p.startColor;
    }
    // Expired particles go before Notify runs, so handlers don't meet them in the list.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    Notify();
}

// Sends each object hit in this step one message, however many particles struck it, and tells both
// sides: first this object's components, then those of the object hit, unless the two are the
// same. Details of the single hits are available to handlers through GetCollisionEvents.
void ParticleSystem::Notify() {
    if (_collision.enabled && _collision.sendCollisionMessages && !_events.empty()) {
        std::vector<SceneObject*> others;
        for (const ParticleCollisionEvent& e : _events)
            if (SceneObject* o = e.other.Get();
                o != nullptr && std::find(others.begin(), others.end(), o) == others.end())
                others.push_back(o);
        Ref<SceneObject> self(&Owner());
        for (SceneObject* o : others) {
            Ref<SceneObject> other(o);
            if (SceneObject* s = self.Get())
                ForEachHookTarget(*s, HookParticleCollision, [&](Component& c) {
                    if (SceneObject* hit = other.Get()) c.OnParticleCollision(*hit);
                });
            if (SceneObject* hit = other.Get(); hit != nullptr && hit != self.Get())
                ForEachHookTarget(*hit, HookParticleCollision, [&](Component& c) {
                    if (SceneObject* s = self.Get()) c.OnParticleCollision(*s);
                });
        }
    }
    if (!_stopReported && !IsAlive()) {
        // The flags are set before the handlers run, so a handler that calls Play or Emit has its
        // changes kept. The stop action follows in any case, even if a handler has restarted the
        // system.
        _stopReported = true;
        _playing = false;
        SceneObject& owner = Owner();
        ForEachHookTarget(owner, HookParticleStopped, [](Component& c) { c.OnParticleSystemStopped(); });
        if (_main.stopAction == ParticleSystemStopAction::Disable && owner.IsAlive()) owner.SetActive(false);
        if (_main.stopAction == ParticleSystemStopAction::Destroy) Object::Destroy(owner);
    }
}

// Replaces the contents of `out` with the latest step's hits on one object; an object hit by three
// particles gives three entries.
int32_t ParticleSystem::GetCollisionEvents(const SceneObject& other, std::vector<ParticleCollisionEvent>& out) const {
    out.clear();
    for (const ParticleCollisionEvent& e : _events)
        if (e.other.Get() == &other) out.push_back(e);
    return static_cast<int32_t>(out.size());
}

Bounds ParticleSystem::WorldBounds() const {
    const bool world = _main.simulationSpace == ParticleSystemSimulationSpace::World;
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    // Without particles the infinite start values below would never be replaced, so an empty
    // system gives a box of no size at its position.
    if (_particles.empty()) return Bounds(GetTransform().Position(), Vector3::Zero());
    Vector3 lo = Vector3::PositiveInfinity(), hi = Vector3::NegativeInfinity();
    float size = 0;
    for (const Particle& p : _particles) {
        const Vector3 w = world ? p.position : m.MultiplyPoint3x4(p.position);
        lo = Vector3::Min(lo, w), hi = Vector3::Max(hi, w);
        // The box is first built from particle centres, then grown by the largest size so that the
        // quads count too. For local systems that size follows the object's x scale alone,
        // matching CollectDraws.
        size = std::max(size, p.size);
    }
    Bounds b;
    b.SetMinMax(lo, hi);
    b.Expand(size * (world ? 1.0f : GetTransform().LossyScale().x));
    return b;
}

void ParticleSystem::CollectDraws(const RenderView& view, std::vector<RendererDraw>& out) {
    if (_particles.empty()) return;
    const bool world = _main.simulationSpace == ParticleSystemSimulationSpace::World;
    const Matrix4x4& m = GetTransform().LocalToWorldMatrix();
    // Billboards in world space, parallel to the view plane, far ones first so blending works.
    // The order and the mesh are refilled in place: once they have grown, a frame (or another
    // burst of a pooled effect) allocates nothing.
    _order.clear();
    for (std::size_t i = 0; i < _particles.size(); ++i) {
        const Vector3 w = world ? _particles[i].position : m.MultiplyPoint3x4(_particles[i].position);
        _order.emplace_back(Vector3::Dot(w - view.position, view.forward), i);
    }
    std::sort(_order.begin(), _order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Up crossed with forward gives right here: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
    const Vector3 right = Vector3::Cross(view.up, view.forward).Normalized();
    const Vector3 up = view.up;
    _mesh._vertices.clear();
    _mesh._normals.clear();
    _mesh._uv.clear();
    _mesh._colors.clear();
    _mesh._indices.clear();
    const float scale = world ? 1.0f : GetTransform().LossyScale().x;
    for (const auto& [depth, i] : _order) {
        (void)depth;
        const Particle& p = _particles[i];
        const Vector3 c = world ? p.position : m.MultiplyPoint3x4(p.position);
        const float h = p.size * 0.5f * scale;
        // Taken before the four corners are added, so the indices start at this quad's first
        // vertex. The second particle gets 4, 5, 6 and 4, 6, 7.
        const auto base = static_cast<uint32_t>(_mesh._vertices.size());
        _mesh._vertices.insert(_mesh._vertices.end(), {c - right * h - up * h, c - right * h + up * h,
                                                       c + right * h + up * h, c + right * h - up * h});
        _mesh._uv.insert(_mesh._uv.end(), {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
        _mesh._colors.insert(_mesh._colors.end(), {p.color, p.color, p.color, p.color});
        _mesh._indices.insert(_mesh._indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    _mesh._subMeshes.assign(1, Mesh::SubMesh{0, static_cast<uint32_t>(_mesh._indices.size())});
    _mesh._bounds = Bounds();
    _mesh.Changed();
    // Each living material draws the whole mesh, with an identity matrix because the corners are
    // already in world space. The draws point at _mesh and so describe this view only until the
    // next call refills it.
    for (const auto& material : SharedMaterials()) {
        if (!Object::Alive(material.get())) continue;
        out.push_back(RendererDraw{&_mesh, 0, _mesh.IndexCount(0), material.get(), Matrix4x4::Identity(), nullptr});
    }
}

// With bursts of 20 in total, a rate of 10, lifetimes of 1 to 3 and a duration of 5, this gives 20
// + 10 * 3 = 50, or 40 if the limit is 40. It is only a reservation: particles from extra Emit
// calls still fit, at the cost of an allocation.
void ParticleSystem::Reserve() {
    // Room for what one cycle can have alive at once: the bursts and what the rate adds over a
    // particle's longest life (or the cycle, if shorter), never more than the system allows.
    int64_t most = 0;
    for (const Burst& b : _emission.bursts) most += std::max(0, b.count);
    const float span = std::min(std::max(_main.startLifetime.constantMin, _main.startLifetime.constantMax),
                                std::max(_main.duration, 0.0f));
    most += static_cast<int64_t>(std::ceil(std::max(0.0f, _emission.rateOverTime) * span));
    const auto n = static_cast<std::size_t>(std::clamp<int64_t>(most, 0, std::max(0, _main.maxParticles)));
    _particles.reserve(n);
    _order.reserve(n);
    _mesh._vertices.reserve(n * 4);
    _mesh._uv.reserve(n * 4);
    _mesh._colors.reserve(n * 4);
    _mesh._indices.reserve(n * 6);
}

}  // namespace engine
