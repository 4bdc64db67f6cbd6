/*
 * Runs an animator controller's layered state machines on a scene object. Update is the centre: it
 * steps the layers' clocks and transitions, blends the clips of the playing states into one pose,
 * writes that pose to transforms and float parameters, and only then calls state behaviours and
 * clip event receivers. Stepping just records notices and events, so user code runs when no layer
 * is half changed. The pose arrays share one index, the controller's binding index, and are sized
 * by Bind, which must run before a pose is evaluated. Requests made between updates, such as Play
 * or a trigger, take effect in the next step.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <fmt/format.h>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/animation/StateBehaviour.h"
#include "engine/base/Errors.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/MethodCalls.h"

namespace engine {

namespace {

// A state without a clip, or with a clip of no duration, still needs a clock for exit times and
// cross-fades: it counts as one second long.
constexpr float EmptyStateLength = 1.0f;
// A huge step (a long hitch on a short looping clip) fires each event at most this many times.
constexpr int MaxLoopsPerUpdate = 8;

// A clip without keys reports zero, which would make StepLayer divide by zero when it turns
// seconds into normalized time. The fallback keeps the result above zero.
float ClipLength(const AnimationClip& clip) {
    const float l = clip.Length();
    return l > 0 ? l : EmptyStateLength;
}

}  // namespace

// Playback of one layer. State numbers index the layer's states, with -1 for none, and next >= 0
// is what marks a running cross-fade. Normalized times keep growing past 1: 2.25 is a quarter of
// the way into the third loop.
struct Animator::LayerRun {
    int32_t current = -1;
    float currentTime = 0;  // normalized
    int32_t next = -1;
    float nextTime = 0;
    float elapsed = 0;   // seconds into the cross-fade
    float duration = 0;  // seconds of the cross-fade
    float weight = 1;
    // A state asked for by Play, held until StepLayer takes it; -1 when nothing is asked for.
    int32_t pendingPlay = -1;
    float pendingTime = 0;
};

// A state entered (enter true) or left (enter false) during the step, to be told to its behaviours
// later. The info is taken at that moment, because the layer may have moved on by the time
// Dispatch delivers it.
struct Animator::Notice {
    bool enter = true;
    int32_t layer = 0;
    int32_t state = 0;
    AnimatorStateInfo info;
};

// Points into the clip's own event list, so it is good only while the controller holding the clip
// lives; Update holds a reference to it for that reason. The clip is carried for its name in the
// warning about missing receivers.
struct Animator::PendingEvent {
    const AnimationEvent* event = nullptr;
    const AnimationClip* clip = nullptr;
};

// Defined here, below the nested structs, because the vectors holding them need the complete types
// to be destroyed.
Animator::Animator() = default;
Animator::~Animator() = default;

// ---------------------------------------------------------------- set-up

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Tested before anything is changed, so a refused controller leaves the old one playing. A
    // null controller is accepted and empties the animator.
    if (controller && !controller->Finalized())
        throw ArgumentError(
            fmt::format("Animator::SetController: the controller \"{}\" is not finalized", controller->Name()));
    // Hooks of the old behaviours may be running right now (a behaviour swapping the controller).
    if (_updating)
        for (auto& layer : _behaviours) _retiredBehaviours.push_back(std::move(layer));
    _behaviours.clear();
    // Dispatch compares this number after each hook; a change tells it that the rest of its
    // notices and events belong to the old controller.
    ++_controllerGeneration;
    _controller = std::move(controller);
    _params.clear();
    _layers.clear();
    // Binding waits for the next Update, so the rest pose is the one the objects have then, not
    // the one at this call.
    _bound = false;
    _warnedIds.clear();
    if (!_controller) return;
    // Sized first, because ResetParameters writes by the index of the controller's parameters.
    _params.resize(_controller->Parameters().size());
    ResetParameters();
    // New layers have no current state; the first step enters the default state and sends its
    // notice.
    _layers.resize(_controller->Layers().size());
    // The base layer has full weight whatever weight the controller declares for it.
    for (std::size_t i = 0; i < _layers.size(); ++i)
        _layers[i].weight = i == 0 ? 1.0f : _controller->Layers()[i].defaultWeight;
    MakeBehaviours();
}

// Makes this animator's own behaviour instances, so animators sharing a controller do not share
// behaviour state. The result is indexed by layer, then state, the same numbers a Notice carries.
void Animator::MakeBehaviours() {
    const auto& layers = _controller->Layers();
    _behaviours.resize(layers.size());
    for (std::size_t l = 0; l < layers.size(); ++l) {
        _behaviours[l].resize(layers[l].states.size());
        for (std::size_t s = 0; s < layers[l].states.size(); ++s)
            for (const auto& b : layers[l].states[s].behaviours) {
                auto instance = b.factory(b.fields);
                // A factory may give nothing. The empty result is dropped, so Dispatch can call
                // each entry without testing it.
                if (instance) _behaviours[l][s].push_back(std::move(instance));
            }
    }
}

void Animator::SetUpdateMode(AnimatorUpdateMode mode) {
    // An enum can hold a number cast from elsewhere, so the value is compared with the known
    // modes.
    if (mode != AnimatorUpdateMode::Normal && mode != AnimatorUpdateMode::Physics &&
        mode != AnimatorUpdateMode::UnscaledTime)
        throw ArgumentOutOfRangeError(
            fmt::format("Animator::SetUpdateMode: {} is not an update mode", static_cast<int32_t>(mode)));
    _updateMode = mode;
}

void Animator::SetSpeed(float speed) {
    // Zero (frozen) and negative (backwards) speeds are allowed. NaN or infinity would be added
    // into the layers' clocks and stay there after the speed is put right.
    if (!std::isfinite(speed)) throw ArgumentOutOfRangeError("Animator::SetSpeed: the speed must be finite");
    _speed = speed;
}

// Looks the paths up again and takes the objects' present local values as the new rest pose,
// including whatever the last update wrote to them. The playing states and their times are kept.
void Animator::Rebind() {
    _bound = false;
    if (_controller) Bind();
}

// Finds the objects the controller animates and records their rest values. Needs a controller;
// both callers check for one first.
void Animator::Bind() {
    const AnimatorController& c = *_controller;
    const std::size_t n = c.Bindings().size();
    // One entry per distinct path, which bindings reach through pathIndex, so several properties
    // of one object cost a single lookup.
    _paths.assign(c.Paths().size(), Ref<Transform>());
    for (std::size_t p = 0; p < c.Paths().size(); ++p) {
        Transform* t = GetTransform().Find(c.Paths()[p]);
        // Not fatal: the null reference is stored, and the motions skip its tracks while the rest
        // of the controller plays on.
        if (t == nullptr)
            Log::Warning(fmt::format("Animator on \"{}\": the controller \"{}\" animates \"{}\", which is not below it",
                                     Owner().Name(), c.Name(), c.Paths()[p]),
                         this);
        _paths[p] = Ref<Transform>(t);
    }
    // From here on, entry i of each of these arrays belongs to binding i. The _inLayer flags must
    // be all zero whenever a layer starts blending, which EvaluatePose restores after each layer.
    _rest.assign(n, Channel{});
    _layerAcc.assign(n, Channel{});
    _layerWeight.assign(n, 0.0f);
    _inLayer.assign(n, 0);
    _final.assign(n, Channel{});
    _inFinal.assign(n, 0);
    _floatValues.assign(n, 0.0f);
    _floatParameter.assign(n, -1);
    _layerTouched.clear();
    for (std::size_t b = 0; b < n; ++b) {
        const AnimatorController::Binding& binding = c.Bindings()[b];
        Channel& r = _rest[b];
        if (binding.isFloat) {
            // A float curve named like a Float parameter drives that parameter, and rests at its
            // default. With no such parameter, or one of another kind, the value rests at 0 and is
            // read only through CurveValue.
            const int32_t p = c.FindParameter(AnimatorStringToHash(binding.floatName));
            if (p >= 0 && c.Parameters()[static_cast<std::size_t>(p)].type == AnimatorParameterType::Float) {
                _floatParameter[b] = p;
                r.v[0] = c.Parameters()[static_cast<std::size_t>(p)].defaultFloat;
            }
            // Lets CurveValue give the rest value before the first pose is applied.
            _floatValues[b] = r.v[0];
            continue;
        }
        const Transform* t = _paths[static_cast<std::size_t>(binding.pathIndex)].Get();
        if (t == nullptr) continue;
        if (binding.property == TransformProperty::LocalPosition) {
            const Vector3 p = t->LocalPosition();
            r = Channel{{p.x, p.y, p.z, 0}};
        } else if (binding.property == TransformProperty::LocalScale) {
            const Vector3 s = t->LocalScale();
            r = Channel{{s.x, s.y, s.z, 0}};
        } else {
            // Rest rotations are kept as quaternions; the motions turn them into Euler angles only
            // when a track leaves an axis without a curve.
            const Quaternion q = t->LocalRotation();
            r = Channel{{q.x, q.y, q.z, q.w}};
        }
    }
    _bound = true;
}

// ---------------------------------------------------------------- parameters

void Animator::WarnParameter(int32_t id, std::string_view problem) const {
    // One warning per id, whatever the problem, so a call made each frame does not flood the log.
    // SetController empties the list, as ids mean something else in another controller.
    if (std::find(_warnedIds.begin(), _warnedIds.end(), id) != _warnedIds.end()) return;
    _warnedIds.push_back(id);
    Log::Warning(fmt::format("Animator on \"{}\": parameter {} {}", Owner().Name(), id, problem), this);
}

// The one gate for the parameter accessors: turns an id into an index into _params, or warns and
// gives -1. On -1 setters do nothing and getters return zero or false, so a wrong id does not
// throw.
int32_t Animator::ParameterIndex(int32_t id, AnimatorParameterType type, bool forWrite) const {
    // Reading without a controller is silent; only a write, whose value would be lost, is
    // reported.
    if (!_controller) {
        if (forWrite) WarnParameter(id, "cannot be set: the animator has no controller");
        return -1;
    }
    const int32_t index = _controller->FindParameter(id);
    if (index < 0) {
        WarnParameter(id, fmt::format("does not exist in the controller \"{}\"", _controller->Name()));
        return -1;
    }
    const auto& p = _controller->Parameters()[static_cast<std::size_t>(index)];
    const bool boolish = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    // Writing needs the exact kind, reading lets Bool and Trigger stand for each other: GetBool on
    // a trigger tells whether it is set, while SetBool on it warns and changes nothing.
    const bool matches =
        p.type == type ||
        (!forWrite && boolish && (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger));
    if (!matches) {
        WarnParameter(id, fmt::format("(\"{}\") is not of the kind used here", p.name));
        return -1;
    }
    return index;
}

void Animator::SetFloat(int32_t id, float value) {
    // A NaN would fail each comparison in BlendWeights and leave a blend with no weight on any
    // motion.
    if (!std::isfinite(value))
        throw ArgumentOutOfRangeError(
            fmt::format("Animator::SetFloat: {} is not a usable value for parameter {}", value, id));
    const int32_t i = ParameterIndex(id, AnimatorParameterType::Float, true);
    if (i >= 0) _params[static_cast<std::size_t>(i)].f = value;
}

// While a playing clip animates a curve of the same name, this is the value ApplyPose last wrote,
// not the last SetFloat.
float Animator::GetFloat(int32_t id) const {
    const int32_t i = ParameterIndex(id, AnimatorParameterType::Float, false);
    return i >= 0 ? _params[static_cast<std::size_t>(i)].f : 0.0f;
}

void Animator::SetInteger(int32_t id, int32_t value) {
    const int32_t i = ParameterIndex(id, AnimatorParameterType::Int, true);
    if (i >= 0) _params[static_cast<std::size_t>(i)].i = value;
}

int32_t Animator::GetInteger(int32_t id) const {
    const int32_t i = ParameterIndex(id, AnimatorParameterType::Int, false);
    return i >= 0 ? _params[static_cast<std::size_t>(i)].i : 0;
}

void Animator::SetBool(int32_t id, bool value) {
    const int32_t i = ParameterIndex(id, AnimatorParameterType::Bool, true);
    if (i >= 0) _params[static_cast<std::size_t>(i)].b = value;
}

bool Animator::GetBool(int32_t id) const {
    const int32_t i = ParameterIndex(id, AnimatorParameterType::Bool, false);
    return i >= 0 && _params[static_cast<std::size_t>(i)].b;
}

// The trigger stays set across updates until a transition that tests it starts, or until
// ResetTrigger or ResetParameters clears it.
void Animator::SetTrigger(int32_t id) {
    const int32_t i = ParameterIndex(id, AnimatorParameterType::Trigger, true);
    if (i >= 0) _params[static_cast<std::size_t>(i)].b = true;
}

void Animator::ResetTrigger(int32_t id) {
    const int32_t i = ParameterIndex(id, AnimatorParameterType::Trigger, true);
    if (i >= 0) _params[static_cast<std::size_t>(i)].b = false;
}

// Puts back the controller's defaults; playing states and layer weights are left alone.
void Animator::ResetParameters() {
    if (!_controller) return;
    const auto& defs = _controller->Parameters();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        _params[i].f = defs[i].defaultFloat;
        _params[i].i = defs[i].defaultInt;
        // Triggers start unset even if their definition carries a true default.
        _params[i].b = defs[i].type == AnimatorParameterType::Bool && defs[i].defaultBool;
    }
}

// Asks without the warning the getters give, so it suits code that probes for optional parameters.
bool Animator::HasParameter(int32_t id) const { return _controller && _controller->FindParameter(id) >= 0; }

// ---------------------------------------------------------------- layers and states

void Animator::CheckLayer(int32_t layer, const char* operation) const {
    // Without a controller there are no layers, so any number throws. Methods that pass this check
    // can therefore use _controller without testing it. The sign is tested before the cast, which
    // would turn -1 into a huge index.
    if (layer < 0 || static_cast<std::size_t>(layer) >= _layers.size())
        throw ArgumentOutOfRangeError(
            fmt::format("Animator::{}: layer {} is not one of the {} layers", operation, layer, _layers.size()));
}

int32_t Animator::LayerCount() const { return static_cast<int32_t>(_layers.size()); }

int32_t Animator::LayerIndex(std::string_view name) const { return _controller ? _controller->FindLayer(name) : -1; }

float Animator::LayerWeight(int32_t layer) const {
    CheckLayer(layer, "LayerWeight");
    return _layers[static_cast<std::size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int32_t layer, float weight) {
    CheckLayer(layer, "SetLayerWeight");
    // The base layer cannot be faded: EvaluatePose gives it full weight, so a request to change it
    // is ignored.
    if (layer == 0) return;
    // NaN becomes 0, which takes the layer out of the pose.
    _layers[static_cast<std::size_t>(layer)].weight = std::isnan(weight) ? 0.0f : Math::Clamp01(weight);
}

// The seconds that one unit of the state's normalized time lasts; greater than zero, so StepLayer
// may divide by it. With weights 0.25 and 0.75 on clips of 1 and 2 seconds a blend's loop lasts
// 0.25 * 1 + 0.75 * 2 = 1.75 seconds.
float Animator::StateLength(const AnimatorController::State& s) const {
    if (s.motions.empty()) return EmptyStateLength;
    if (s.motions.size() == 1) return ClipLength(*s.motions[0].clip);
    // A blend's motions share one normalized time; its loop lasts as long as their weighted mean.
    std::vector<float>& weights = _blendScratch;
    // This overwrites the shared scratch vector, so do not call StateLength, or MakeInfo which
    // uses it, while still reading weights from there.
    BlendWeights(s, weights);
    float length = 0;
    for (std::size_t i = 0; i < s.motions.size(); ++i) length += weights[i] * ClipLength(*s.motions[i].clip);
    return length > 0 ? length : EmptyStateLength;
}

// The speed parameter is read at each call, so a change counts from the next step. The animator's
// own speed is not included; StepLayer applies it.
float Animator::StateSpeed(const AnimatorController::State& s) const {
    float speed = s.speed;
    if (s.speedParameterIndex >= 0) speed *= _params[static_cast<std::size_t>(s.speedParameterIndex)].f;
    return speed;
}

// Spreads a weight of 1 over the two motions whose thresholds enclose the parameter, and relies on
// thresholds in ascending order. With thresholds 0, 2 and 6 and a value of 3, t is (3 - 2) / (6 -
// 2) = 0.25, giving weights 0, 0.75 and 0.25.
void Animator::BlendWeights(const AnimatorController::State& s, std::vector<float>& weights) const {
    const std::size_t n = s.motions.size();
    weights.assign(n, 0.0f);
    if (n == 0) return;
    // Without a parameter to blend by, the first motion plays alone.
    if (n == 1 || s.blendParameterIndex < 0) {
        weights[0] = 1;
        return;
    }
    const float p = _params[static_cast<std::size_t>(s.blendParameterIndex)].f;
    // Values outside the thresholds hold the nearest end motion; nothing is extrapolated.
    if (p <= s.motions.front().threshold) {
        weights.front() = 1;
        return;
    }
    if (p >= s.motions.back().threshold) {
        weights.back() = 1;
        return;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const float a = s.motions[i].threshold, b = s.motions[i + 1].threshold;
        // The upper bound is left out, so two equal thresholds cannot match here and the division
        // below does not meet a zero width.
        if (p >= a && p < b) {
            const float t = (p - a) / (b - a);
            weights[i] = 1 - t;
            weights[i + 1] = t;
            return;
        }
    }
}

AnimatorStateInfo Animator::MakeInfo(int32_t layer, int32_t state, float normalizedTime) const {
    AnimatorStateInfo info;
    // No state, such as the next state outside a cross-fade or the current one before the first
    // update: the info goes back as constructed, without being marked valid.
    if (!_controller || state < 0) return info;
    const AnimatorController::State& s =
        _controller->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    info.valid = true;
    info.nameHash = s.id;
    info.name = s.name;
    info.normalizedTime = normalizedTime;
    info.length = StateLength(s);
    info.speed = StateSpeed(s);
    // The first motion decides for the whole blend, as it does in ExitTimeReached.
    info.loop = !s.motions.empty() && s.motions[0].clip->Loop();
    return info;
}

AnimatorStateInfo Animator::CurrentStateInfo(int32_t layer) const {
    CheckLayer(layer, "CurrentStateInfo");
    const LayerRun& l = _layers[static_cast<std::size_t>(layer)];
    return MakeInfo(layer, l.current, l.currentTime);
}

AnimatorStateInfo Animator::NextStateInfo(int32_t layer) const {
    CheckLayer(layer, "NextStateInfo");
    const LayerRun& l = _layers[static_cast<std::size_t>(layer)];
    return MakeInfo(layer, l.next, l.nextTime);
}

// True from the step that starts a timed cross-fade until the step that ends it. A transition with
// no duration switches at once and does not show here.
bool Animator::IsInTransition(int32_t layer) const {
    CheckLayer(layer, "IsInTransition");
    return _layers[static_cast<std::size_t>(layer)].next >= 0;
}

// Lists the motions that have weight, heaviest first, ties in the order of the state's motions.
// Weights are shares within the state; neither the cross-fade nor the layer weight is counted in.
// The clip pointers are borrowed from the controller.
void Animator::GetClips(int32_t layer, int32_t state, std::vector<ClipInfo>& out) const {
    // Cleared before the early return, so the caller's old entries do not pass for an answer when
    // there is no state.
    out.clear();
    if (state < 0) return;
    const AnimatorController::State& s =
        _controller->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    std::vector<float> weights;
    BlendWeights(s, weights);
    for (std::size_t i = 0; i < s.motions.size(); ++i)
        if (weights[i] > 0) out.push_back(ClipInfo{s.motions[i].clip.get(), weights[i]});
    std::stable_sort(out.begin(), out.end(), [](const ClipInfo& a, const ClipInfo& b) { return a.weight > b.weight; });
}

void Animator::GetCurrentClips(int32_t layer, std::vector<ClipInfo>& out) const {
    CheckLayer(layer, "GetCurrentClips");
    GetClips(layer, _layers[static_cast<std::size_t>(layer)].current, out);
}

// Allocates a vector per call; GetCurrentClips lets a caller reuse its own.
std::vector<Animator::ClipInfo> Animator::CurrentClips(int32_t layer) const {
    std::vector<ClipInfo> out;
    GetCurrentClips(layer, out);
    return out;
}

void Animator::GetNextClips(int32_t layer, std::vector<ClipInfo>& out) const {
    CheckLayer(layer, "GetNextClips");
    GetClips(layer, _layers[static_cast<std::size_t>(layer)].next, out);
}

std::vector<Animator::ClipInfo> Animator::NextClips(int32_t layer) const {
    std::vector<ClipInfo> out;
    GetNextClips(layer, out);
    return out;
}

void Animator::Play(std::string_view stateName, int32_t layer, float normalizedTime) {
    CheckLayer(layer, "Play");
    // CheckLayer has just proved that a controller is set, as layers exist only with one.
    const int32_t state = _controller->FindState(layer, StringToHash(stateName));
    if (state < 0) {
        Log::Warning(fmt::format("Animator on \"{}\": no state \"{}\" in layer {} of \"{}\"", Owner().Name(), stateName,
                                 layer, _controller->Name()),
                     this);
        return;
    }
    // Passes on the state's own id rather than the hash of the given name, and leaves recording
    // the request to the other overload.
    Play(_controller->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)].id, layer,
         normalizedTime);
}

// Only records the request. Until the next step CurrentStateInfo still tells of the old state, and
// a second Play on the same layer replaces the first. Asking for the state already playing
// restarts it, with exit and enter notices.
void Animator::Play(int32_t stateId, int32_t layer, float normalizedTime) {
    CheckLayer(layer, "Play");
    const int32_t state = _controller->FindState(layer, stateId);
    if (state < 0) {
        Log::Warning(fmt::format("Animator on \"{}\": no state {} in layer {} of \"{}\"", Owner().Name(), stateId,
                                 layer, _controller->Name()),
                     this);
        return;
    }
    LayerRun& l = _layers[static_cast<std::size_t>(layer)];
    l.pendingPlay = state;
    l.pendingTime = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
}

float Animator::CurveValue(std::string_view name) const {
    if (!_controller) return 0.0f;
    const auto& bindings = _controller->Bindings();
    // The second bound covers the time before the first Bind, when the controller has bindings but
    // the values are not sized yet.
    for (std::size_t b = 0; b < bindings.size() && b < _floatValues.size(); ++b)
        if (bindings[b].isFloat && bindings[b].floatName == name) return _floatValues[b];
    return 0.0f;
}

// ---------------------------------------------------------------- the update

bool Animator::ConditionsHold(const AnimatorController::Transition& t) const {
    // All conditions must hold, and an empty list holds, which leaves the transition to its exit
    // time alone. Nothing is changed here: triggers are cleared only once the transition really
    // starts.
    for (const AnimatorController::Condition& c : t.conditions) {
        const ParamValue& v = _params[static_cast<std::size_t>(c.parameterIndex)];
        const AnimatorParameterType type = _controller->Parameters()[static_cast<std::size_t>(c.parameterIndex)].type;
        const float number = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: holds = v.b; break;
            case AnimatorConditionMode::IfNot: holds = !v.b; break;
            case AnimatorConditionMode::Greater: holds = number > c.threshold; break;
            case AnimatorConditionMode::Less: holds = number < c.threshold; break;
            // The threshold is a float but the comparison is between integers, so it is rounded
            // first: 2.9999 matches 3.
            case AnimatorConditionMode::Equals: holds = v.i == static_cast<int32_t>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::NotEqual: holds = v.i != static_cast<int32_t>(std::lround(c.threshold)); break;
        }
        if (!holds) return false;
    }
    return true;
}

bool Animator::ExitTimeReached(const AnimatorController::Transition& t, const AnimatorController::State& s,
                               float previous, float now) const {
    if (!t.hasExitTime) return true;
    // Counted from the state's start, so an exit time of 2.5 waits for two and a half loops.
    if (now < t.exitTime) return false;
    const bool loop = !s.motions.empty() && s.motions[0].clip->Loop();
    // Past 1 (or on a clip that does not loop) the exit time is a point reached once; below 1 on a
    // looping clip it comes round in every loop, and holds from there to the loop's end.
    if (t.exitTime >= 1 || !loop) return true;
    const float fraction = now - std::floor(now);
    // With an exit time of 0.75, a step from 1.6 to 1.8 passes by its fraction of 0.8. A step from
    // 1.7 to 2.05 has a fraction of only 0.05 but crossed into a new loop, so it passes by the
    // second test; without that, a long step could jump over the window.
    return fraction >= t.exitTime || std::floor(now) > std::floor(previous);
}

// Called once a transition is sure to start, so a trigger waits while the exit time or another
// condition holds it back. Parameters are shared by the layers, which step in order: a trigger
// used up by a lower layer is gone when a higher one looks.
void Animator::ConsumeTriggers(const AnimatorController::Transition& t) {
    for (const AnimatorController::Condition& c : t.conditions)
        if (_controller->Parameters()[static_cast<std::size_t>(c.parameterIndex)].type ==
            AnimatorParameterType::Trigger)
            _params[static_cast<std::size_t>(c.parameterIndex)].b = false;
}

void Animator::CollectEvents(int32_t layer, int32_t state, float previous, float now) {
    if (!(now > previous)) return;  // standing still or playing backwards sends nothing
    const AnimatorController::State& s =
        _controller->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    if (s.motions.empty()) return;
    // In a blend only the heaviest motion speaks, so a footstep is not heard twice.
    const AnimatorController::Motion* motion = &s.motions[0];
    if (s.motions.size() > 1) {
        BlendWeights(s, _blendScratch);
        // On equal weights the earlier motion is taken.
        const auto heaviest = std::max_element(_blendScratch.begin(), _blendScratch.end());
        motion = &s.motions[static_cast<std::size_t>(heaviest - _blendScratch.begin())];
    }
    const AnimationClip& clip = *motion->clip;
    if (clip.Events().empty()) return;
    const float length = clip.Length();
    if (clip.Loop()) {
        const float first = std::floor(previous);
        // Starting in loop 3, at most loops 3 to 10 are searched; events of later loops in the
        // same step are dropped.
        const float last = std::min(std::floor(now), first + static_cast<float>(MaxLoopsPerUpdate - 1));
        for (float k = first; k <= last; k += 1) {
            for (const AnimationEvent& e : clip.Events()) {
                // Event times are seconds, the state's clock is normalized. In a looping clip of 2
                // seconds an event at 0.5 s falls at k + 0.25, so a step from 0.9 to 1.3 finds it
                // at 1.25. A clip without length has its events at the start of each loop.
                const float at = k + (length > 0 ? e.time / length : 0.0f);
                // The start of the step counts and its end does not, so an event exactly where two
                // steps meet is sent once, by the later step.
                if (at >= previous && at < now) _events.push_back(PendingEvent{&e, &clip});
            }
        }
    } else {
        // The clock runs on past 1 when the clip has stopped, so an event at the very end is sent
        // by the step that goes beyond 1, and nothing is sent after it.
        for (const AnimationEvent& e : clip.Events()) {
            const float at = length > 0 ? e.time / length : 0.0f;
            if (at >= previous && at < now) _events.push_back(PendingEvent{&e, &clip});
        }
    }
}

// Moves one layer on by one update: take a Play request or enter the default state, advance the
// clocks, end a finished cross-fade, then start at most one transition. No user code runs in here,
// so the references to the layer stay good throughout.
void Animator::StepLayer(int32_t li, float dt) {
    const AnimatorController::Layer& layer = _controller->Layers()[static_cast<std::size_t>(li)];
    LayerRun& l = _layers[static_cast<std::size_t>(li)];
    const auto state = [&](int32_t i) -> const AnimatorController::State& {
        return layer.states[static_cast<std::size_t>(i)];
    };
    const auto enter = [&](int32_t s, float t) { _notices.push_back(Notice{true, li, s, MakeInfo(li, s, t)}); };
    const auto exit = [&](int32_t s, float t) { _notices.push_back(Notice{false, li, s, MakeInfo(li, s, t)}); };

    // A request from Play beats everything else and cuts a cross-fade short. Both of its states
    // have been entered, so both get an exit notice before the new state's enter.
    if (l.pendingPlay >= 0) {
        if (l.next >= 0) exit(l.next, l.nextTime);
        if (l.current >= 0) exit(l.current, l.currentTime);
        l.current = l.pendingPlay;
        l.currentTime = l.pendingTime;
        l.next = -1;
        l.pendingPlay = -1;
        enter(l.current, l.currentTime);
    } else if (l.current < 0) {
        l.current = layer.defaultStateIndex;
        l.currentTime = 0;
        enter(l.current, 0);
    }

    const float scaled = dt * _speed;
    // Advance what plays.
    const float previous = l.currentTime;
    // From seconds to normalized time: a step of 0.1 s at state speed 2 in a state lasting 0.5 s
    // adds 0.1 * 2 / 0.5 = 0.4.
    l.currentTime += scaled * StateSpeed(state(l.current)) / StateLength(state(l.current));
    CollectEvents(li, l.current, previous, l.currentTime);
    // Kept apart because a cross-fade ending below changes the current state, and ExitTimeReached
    // needs the start time of the state it is asked about.
    float currentPrevious = previous;
    if (l.next >= 0) {
        const float nextPrevious = l.nextTime;
        l.nextTime += scaled * StateSpeed(state(l.next)) / StateLength(state(l.next));
        CollectEvents(li, l.next, nextPrevious, l.nextTime);
        // The size of the step, so a cross-fade still ends when the animator plays backwards. The
        // animator's speed counts, the states' speeds do not: a fade of 0.2 s at speed 0.5 takes
        // 0.4 s.
        l.elapsed += std::fabs(scaled);
        if (l.elapsed >= l.duration) {
            // Only the exit is told here; the incoming state had its enter notice when the
            // cross-fade began.
            exit(l.current, l.currentTime);
            l.current = l.next;
            l.currentTime = l.nextTime;
            currentPrevious = nextPrevious;
            l.next = -1;
        }
    }
    if (l.next >= 0) return;  // a cross-fade runs to its end before the next transition

    const auto tryStart = [&](const AnimatorController::Transition& t, bool anyState) {
        // The state already playing is left alone unless the transition allows it; otherwise an
        // any-state transition whose conditions stay true would restart its own target at each
        // step.
        if (anyState && t.destinationIndex == l.current && !t.canTransitionToSelf) return false;
        // Both tests come before ConsumeTriggers, so an attempt that fails leaves the triggers set
        // for a later one.
        if (!ExitTimeReached(t, state(l.current), currentPrevious, l.currentTime) || !ConditionsHold(t)) return false;
        ConsumeTriggers(t);
        // Without a duration the switch is immediate, exit before enter. Otherwise the new state
        // is entered now and the old one plays on until the cross-fade ends. Either way the new
        // state starts at the offset; the time the step went past the exit time is not carried
        // over.
        if (t.duration <= 0) {
            exit(l.current, l.currentTime);
            l.current = t.destinationIndex;
            l.currentTime = t.offset;
        } else {
            l.next = t.destinationIndex;
            l.nextTime = t.offset;
            l.elapsed = 0;
            l.duration = t.duration;
        }
        enter(t.destinationIndex, t.offset);
        return true;
    };
    // Any-state transitions go before the state's own, each list in the controller's order, and
    // the first that starts ends the step.
    for (const auto& t : layer.anyStateTransitions)
        if (tryStart(t, true)) return;
    for (const auto& t : state(l.current).transitions)
        if (tryStart(t, false)) return;
}

namespace {

// Turns normalized time into seconds within the clip. At 2.25 a clip of 2 seconds gives 4.5, which
// wraps to 0.5 when looping and holds at 2 when not. The clip's real length is used here, so one
// without keys is sampled at 0.
float ClipTime(const AnimationClip& clip, float normalizedTime) {
    const float length = clip.Length();
    if (!(length > 0)) return 0.0f;
    return clip.Loop() ? Math::Repeat(normalizedTime * length, length)
                       : Math::Clamp(normalizedTime * length, 0.0f, length);
}

}  // namespace

// The common case (the base layer playing one clip, no cross-fade): the clip's values are the
// result, with nothing to blend.
void Animator::WriteMotion(const AnimatorController::Motion& m, float normalizedTime) {
    const AnimationClip& clip = *m.clip;
    const float time = ClipTime(clip, normalizedTime);
    const auto& bindings = _controller->Bindings();
    const auto& tracks = clip.TransformTracks();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        // trackBindings runs parallel to the clip's tracks and gives each track its place in the
        // pose arrays.
        const std::size_t b = static_cast<std::size_t>(m.trackBindings[t]);
        // The object was not found at binding time or is gone since.
        if (_livePaths[static_cast<std::size_t>(bindings[b].pathIndex)] == nullptr) continue;
        const auto& track = tracks[t];
        Channel& out = _final[b];  // holds the rest pose
        _inFinal[b] = 1;
        if (track.property == TransformProperty::LocalRotation) {
            Vector3 euler;
            // Axes without a curve keep their rest angle, so the rest rotation is turned into
            // Euler angles; that work is skipped when all three are animated.
            if (!(track.animated[0] && track.animated[1] && track.animated[2]))
                euler = Quaternion(out.v[0], out.v[1], out.v[2], out.v[3]).EulerAngles();
            if (track.animated[0]) euler.x = track.curves[0].Evaluate(time);
            if (track.animated[1]) euler.y = track.curves[1].Evaluate(time);
            if (track.animated[2]) euler.z = track.curves[2].Evaluate(time);
            const Quaternion q = Quaternion::Euler(euler);
            out = Channel{{q.x, q.y, q.z, q.w}};
        } else {
            for (std::size_t k = 0; k < 3; ++k)
                if (track.animated[k]) out.v[k] = track.curves[k].Evaluate(time);
        }
    }
    const auto& floats = clip.FloatTracks();
    for (std::size_t t = 0; t < floats.size(); ++t) {
        const std::size_t b = static_cast<std::size_t>(m.floatBindings[t]);
        _final[b].v[0] = floats[t].curve.Evaluate(time);
        // Tells ApplyPose that a clip drives this value, so it may overwrite a parameter of the
        // same name.
        _inFinal[b] = 1;
    }
}

// Adds one motion's share to the layer's running sums. The sums are unfinished until EvaluatePose
// fills in the missing weight, normalizes rotations and lays the layer over those below.
void Animator::AddMotion(const AnimatorController::Motion& m, float normalizedTime, float weight) {
    const AnimationClip& clip = *m.clip;
    const float time = ClipTime(clip, normalizedTime);
    const auto& bindings = _controller->Bindings();
    // Clears a binding's sums when the layer first meets it and lists it for the finishing loop,
    // so the cost follows the bindings a layer uses, not all the controller has.
    const auto touch = [&](int32_t b) {
        const std::size_t i = static_cast<std::size_t>(b);
        if (_inLayer[i]) return;
        _inLayer[i] = 1;
        _layerTouched.push_back(b);
        _layerAcc[i] = Channel{};
        _layerWeight[i] = 0;
    };
    const auto& tracks = clip.TransformTracks();
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const int32_t b = m.trackBindings[t];
        const AnimatorController::Binding& binding = bindings[static_cast<std::size_t>(b)];
        // Skipped before touch, so a binding without an object does not get into the finishing
        // loop.
        if (_livePaths[static_cast<std::size_t>(binding.pathIndex)] == nullptr) continue;
        const auto& track = tracks[t];
        const Channel& rest = _rest[static_cast<std::size_t>(b)];
        touch(b);
        Channel& acc = _layerAcc[static_cast<std::size_t>(b)];
        // The sum of weights that animated this binding; whatever it lacks of 1 is made up from
        // the rest value later.
        _layerWeight[static_cast<std::size_t>(b)] += weight;
        if (track.property == TransformProperty::LocalRotation) {
            Vector3 euler;
            const bool partial = !(track.animated[0] && track.animated[1] && track.animated[2]);
            if (partial) euler = Quaternion(rest.v[0], rest.v[1], rest.v[2], rest.v[3]).EulerAngles();
            if (track.animated[0]) euler.x = track.curves[0].Evaluate(time);
            if (track.animated[1]) euler.y = track.curves[1].Evaluate(time);
            if (track.animated[2]) euler.z = track.curves[2].Evaluate(time);
            Quaternion q = Quaternion::Euler(euler);
            // Sum on the rest pose's side of the sphere so opposite signs do not cancel.
            if (q.x * rest.v[0] + q.y * rest.v[1] + q.z * rest.v[2] + q.w * rest.v[3] < 0) q = {-q.x, -q.y, -q.z, -q.w};
            acc.v[0] += weight * q.x;
            acc.v[1] += weight * q.y;
            acc.v[2] += weight * q.z;
            acc.v[3] += weight * q.w;
        } else {
            // Components without a curve add their rest value at the same weight; leaving them out
            // would pull them towards zero.
            for (std::size_t k = 0; k < 3; ++k)
                acc.v[k] += weight * (track.animated[k] ? track.curves[k].Evaluate(time) : rest.v[k]);
        }
    }
    const auto& floats = clip.FloatTracks();
    for (std::size_t t = 0; t < floats.size(); ++t) {
        const int32_t b = m.floatBindings[t];
        touch(b);
        _layerAcc[static_cast<std::size_t>(b)].v[0] += weight * floats[t].curve.Evaluate(time);
        _layerWeight[static_cast<std::size_t>(b)] += weight;
    }
}

// Fills _final from the rest pose and the layers, lowest first, without touching the scene. Update
// must refresh _livePaths beforehand, as both motion functions read it.
void Animator::EvaluatePose() {
    const auto& bindings = _controller->Bindings();
    // Every bound property starts from its rest value, so one that the playing states leave alone
    // goes back to rest instead of keeping whatever the last state put there.
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        _final[i] = _rest[i];
        _inFinal[i] = 0;
    }
    // The same vector StateLength and CollectEvents use. AddMotion runs while the weights are
    // being read, so it must not call anything that refills them.
    std::vector<float>& weights = _blendScratch;
    for (std::size_t li = 0; li < _layers.size(); ++li) {
        const LayerRun& l = _layers[li];
        const AnimatorController::Layer& layer = _controller->Layers()[li];
        // A layer without weight is left out of the pose only; it is still stepped and still sends
        // its notices and events.
        if (li > 0 && l.weight <= 0) continue;
        // The shortcut overwrites _final, which is right only for the base layer, where nothing
        // but the rest pose lies below. Higher layers have to be mixed in by weight.
        if (li == 0 && l.next < 0) {
            const AnimatorController::State& only = layer.states[static_cast<std::size_t>(l.current)];
            if (only.motions.size() == 1) {
                WriteMotion(only.motions[0], l.currentTime);
                continue;
            }
        }
        _layerTouched.clear();
        float fade = 0;
        if (l.next >= 0) fade = l.duration > 0 ? Math::Clamp01(l.elapsed / l.duration) : 1.0f;
        // Adds a state at its share of the cross-fade, split among its motions. A state without
        // motions adds nothing, so its share turns into missing weight and the pose fades towards
        // rest.
        const auto addState = [&](int32_t s, float time, float stateWeight) {
            if (stateWeight <= 0) return;
            const AnimatorController::State& state = layer.states[static_cast<std::size_t>(s)];
            if (state.motions.size() == 1) {
                AddMotion(state.motions[0], time, stateWeight);
                return;
            }
            BlendWeights(state, weights);
            for (std::size_t m = 0; m < state.motions.size(); ++m)
                if (weights[m] > 0) AddMotion(state.motions[m], time, stateWeight * weights[m]);
        };
        addState(l.current, l.currentTime, 1 - fade);
        if (l.next >= 0) addState(l.next, l.nextTime, fade);

        const float w = li == 0 ? 1.0f : l.weight;
        for (int32_t b : _layerTouched) {
            const std::size_t i = static_cast<std::size_t>(b);
            // Cleared here so that the next layer starts with no binding touched.
            _inLayer[i] = 0;
            _inFinal[i] = 1;
            Channel& acc = _layerAcc[i];
            const Channel& rest = _rest[i];
            // Where only some of the blended motions animate a property, the others hold it at rest.
            const float missing = 1 - _layerWeight[i];
            // If only the outgoing state moves a property and the fade stands at 0.25, its weight
            // is 0.75. A sampled value of 8 with a rest value of 4 then gives 0.75 * 8 + 0.25 * 4
            // = 7. The small limit ignores rounding in the weights.
            if (missing > 1e-6f)
                for (int k = 0; k < 4; ++k) acc.v[k] += missing * rest.v[k];
            Channel& out = _final[i];
            if (!bindings[i].isFloat && bindings[i].property == TransformProperty::LocalRotation) {
                // A weighted sum of quaternions is shorter than unit length, so it is normalized
                // before it counts as a rotation.
                Quaternion q = Quaternion(acc.v[0], acc.v[1], acc.v[2], acc.v[3]).Normalized();
                if (w < 1) q = Quaternion::LerpUnclamped(Quaternion(out.v[0], out.v[1], out.v[2], out.v[3]), q, w);
                out = Channel{{q.x, q.y, q.z, q.w}};
            } else {
                // Moves from the lower layers' result towards this layer's: from 2 to 6 at weight
                // 0.5 gives 4. Bindings this layer did not touch keep what lies below.
                for (int k = 0; k < 4; ++k) out.v[k] += (acc.v[k] - out.v[k]) * w;
            }
        }
    }
}

// Writes the whole pose, including properties no playing clip animates, which go to their rest
// value. Whatever other code wrote to a bound property since the last update is therefore
// replaced.
void Animator::ApplyPose() {
    const auto& bindings = _controller->Bindings();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const AnimatorController::Binding& binding = bindings[i];
        const Channel& v = _final[i];
        if (binding.isFloat) {
            _floatValues[i] = v.v[0];
            // A float parameter is only driven while a playing clip animates it; otherwise it is
            // the game's to set.
            if (_inFinal[i] && _floatParameter[i] >= 0)
                _params[static_cast<std::size_t>(_floatParameter[i])].f = v.v[0];
            continue;
        }
        Transform* t = _livePaths[static_cast<std::size_t>(binding.pathIndex)];
        if (t == nullptr) continue;
        switch (binding.property) {
            case TransformProperty::LocalPosition: t->SetLocalPosition(Vector3(v.v[0], v.v[1], v.v[2])); break;
            case TransformProperty::LocalRotation:
                t->SetLocalRotation(Quaternion(v.v[0], v.v[1], v.v[2], v.v[3]));
                break;
            case TransformProperty::LocalScale: t->SetLocalScale(Vector3(v.v[0], v.v[1], v.v[2])); break;
        }
    }
}

// Tries the object set in code first, then a child path, then the whole world. Null when nothing
// fits, and the receiver is still called.
Object* Animator::ResolveObject(const AnimationEvent& e) {
    if (Object* o = e.objectParameter.Get()) return o;
    if (e.objectName.empty()) return nullptr;
    if (Transform* t = GetTransform().Find(e.objectName)) return &t->Owner();
    return Owner().GetWorld().FindObject(e.objectName);
}

// Delivers what the step recorded: first state notices, then clip events, each in the order they
// were collected. The pose is already applied, so receivers see this update's transforms.
void Animator::Dispatch() {
    // An exception from one receiver is logged and the others still get their call.
    const auto guarded = [&](auto&& call, const Object* context) {
        try {
            call();
        } catch (const std::exception& ex) {
            Log::Exception(ex, context);
        } catch (...) {
            Log::Exception("unknown exception", context);
        }
    };
    // Hooks may change the animator (disable it, swap its controller, destroy it): work on copies.
    const std::vector<Notice> notices = std::move(_notices);
    _notices.clear();
    const std::vector<PendingEvent> events = std::move(_events);
    _events.clear();
    // Finds the behaviours of a notice's state, or null when the numbers do not fit the present
    // behaviour lists.
    const auto behaviours = [&](const Notice& n) -> std::vector<std::unique_ptr<StateBehaviour>>* {
        if (static_cast<std::size_t>(n.layer) >= _behaviours.size()) return nullptr;
        auto& perState = _behaviours[static_cast<std::size_t>(n.layer)];
        if (static_cast<std::size_t>(n.state) >= perState.size()) return nullptr;
        return &perState[static_cast<std::size_t>(n.state)];
    };
    const uint32_t generation = _controllerGeneration;
    for (const Notice& n : notices) {
        if (!IsAlive() || _controllerGeneration != generation) return;
        // This pointer survives a behaviour swapping the controller: SetController moves the
        // per-layer vectors into _retiredBehaviours, and moving a vector leaves its elements where
        // they are.
        auto* list = behaviours(n);
        if (list == nullptr) continue;
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (!IsAlive() || _controllerGeneration != generation) return;
            StateBehaviour* b = (*list)[i].get();
            guarded([&] { n.enter ? b->OnStateEnter(*this, n.info, n.layer) : b->OnStateExit(*this, n.info, n.layer); },
                    this);
        }
    }
    for (const PendingEvent& p : events) {
        // A frozen animator sends nothing more, even the rest of this update's events.
        if (!IsAlive() || !IsActiveAndEnabled() || _controllerGeneration != generation) return;
        const AnimationEvent& e = *p.event;
        // Every kind filled in: each method reads the one its parameter wants.
        ArgumentValue arg;
        arg.boolean = e.intParameter != 0;
        arg.integer = e.intParameter;
        arg.number = e.floatParameter;
        arg.text = e.stringParameter;
        arg.object = ResolveObject(e);
        int32_t called = 0;
        SceneObject& owner = Owner();
        // Components added by a receiver wait for the next event; removed ones are skipped.
        const std::size_t count = owner.ComponentCount();
        // Each component that declares the method is called, not just the first. The size is
        // tested again each time round because a receiver may remove components.
        for (std::size_t i = 0; i < count && i < owner.ComponentCount(); ++i) {
            Component& c = owner.ComponentAt(i);
            if (!c.IsAlive()) continue;
            const ComponentClass* cls = ComponentRegistry::Of(c);
            if (cls == nullptr) continue;
            const TypeDescription& description = cls->Description();
            const MethodInfo* method = description.FindMethod(e.functionName);
            if (method == nullptr) continue;
            // Counted before the call, so a receiver that throws still counts as found and no
            // missing-method warning follows.
            ++called;
            guarded([&] { MethodCalls::Call(BoundMethod{&c, &description, method}, &arg); }, &c);
        }
        if (called == 0 &&
            std::find(_warnedFunctions.begin(), _warnedFunctions.end(), e.functionName) == _warnedFunctions.end()) {
            // One warning per function name for the animator's lifetime; unlike the parameter
            // warnings, a new controller does not reset it.
            _warnedFunctions.push_back(e.functionName);
            Log::Warning(fmt::format("Animator on \"{}\": no component declares \"{}\", called by clip \"{}\"",
                                     owner.Name(), e.functionName, p.clip->Name()),
                         this);
        }
    }
}

// One frame of animation; the order of the steps matters, as each reads what the one before left.
// A hook calling Update on the same animator gets nothing, because the outer call is still
// running, and a step that is not finite is ignored before it reaches the clocks.
void Animator::Update(float deltaTime) {
    if (!_controller || _updating || !std::isfinite(deltaTime)) return;
    // Keep the controller (and its clips, which pending events point into) alive through the hooks.
    const std::shared_ptr<const AnimatorController> keep = _controller;
    // Its destructor ends the update even if something throws. Behaviours retired by a controller
    // swap are freed only here, when none of their hooks can still be on the stack.
    struct Running {
        Animator& a;
        explicit Running(Animator& animator) : a(animator) { a._updating = true; }
        ~Running() {
            a._updating = false;
            a._retiredBehaviours.clear();
        }
    } running(*this);
    if (!_bound) Bind();
    // All layers step before the pose is evaluated, so a parameter driven by ApplyPose influences
    // transitions from the next update on.
    for (int32_t l = 0; l < static_cast<int32_t>(_layers.size()); ++l) StepLayer(l, deltaTime);
    // Turns the references into plain pointers once per update, so the per-track tests are cheap.
    // They are good for this update's pose only, since an object may be destroyed before the next.
    _livePaths.resize(_paths.size());
    for (std::size_t p = 0; p < _paths.size(); ++p) _livePaths[p] = _paths[p].Get();
    EvaluatePose();
    ApplyPose();
    // Last, because hooks may swap the controller and resize the arrays the steps above work on.
    Dispatch();
}

// ---------------------------------------------------------------- files and the frame

void Animator::DeclareFields(Declaration<Animator>& d) {
    // The strings are the names files and by-name calls use, so changing one breaks what refers to
    // it. The casts choose the overloads taking a name, since SetTrigger and ResetTrigger also
    // take an id.
    d.Field("_controller", &Animator::_controllerAsset)
        .Field("_updateMode", &Animator::_updateMode)
        .Field("_speed", &Animator::_speed)
        .Method("SetTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::SetTrigger))
        .Method("ResetTrigger", static_cast<void (Animator::*)(std::string_view)>(&Animator::ResetTrigger))
        .Method("Rebind", &Animator::Rebind);
}
GR_REGISTER_COMPONENT(Animator);

namespace {

// Beside the registration: whatever links the animator (and so lets files name it) links the
// loader of the controllers its fields name.
[[maybe_unused]] const bool controllerLoader = [] {
    // Runs during static initialization; the constant exists only to make that happen.
    Resources::RegisterLoader<AnimatorControllerAsset>(
        AnimatorControllerAsset::Extension, [](const std::filesystem::path& file, std::string_view path) {
            return std::make_unique<AnimatorControllerAsset>(std::string(path), AnimatorController::LoadFile(file));
        });
    return true;
}();

}  // namespace

void Animator::OnCreate() {
    // Files write the fields directly; anything a setter would refuse is put right here.
    if (!std::isfinite(_speed)) {
        Log::Error(fmt::format("Animator on \"{}\": a speed of {} is not usable; 1 is used", Owner().Name(), _speed),
                   this);
        _speed = 1;
    }
    // An unknown mode falls back to Normal without a log entry, unlike an unusable speed.
    if (_updateMode != AnimatorUpdateMode::Normal && _updateMode != AnimatorUpdateMode::Physics &&
        _updateMode != AnimatorUpdateMode::UnscaledTime)
        _updateMode = AnimatorUpdateMode::Normal;
    // A controller already set in code wins over the one the file names.
    if (_controller || _controllerAsset.Empty()) return;
    if (const AnimatorControllerAsset* asset = _controllerAsset.Get())
        SetController(asset->Controller());
    else
        Log::Error(fmt::format("Animator on \"{}\": there is no controller \"{}\"", Owner().Name(),
                               _controllerAsset.Path()),
                   this);
}

// The system is remembered so that OnDisable leaves the same one it joined. Layers and parameters
// are not reset, so a disabled animator goes on where it stopped.
void Animator::OnEnable() {
    _system = &AnimatorSystem::Of(Owner().GetWorld());
    _system->Add(*this);
}

void Animator::OnDisable() {
    // The pointer is null when the animator has not joined a system, and it is cleared below, so a
    // repeated call removes nothing twice.
    if (_system != nullptr) _system->Remove(*this);
    _system = nullptr;
}

}  // namespace engine
