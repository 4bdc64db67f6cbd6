#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorControllerAsset.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/animation/AnimatorUpdateMode.h"
#include "engine/animation/StringToHash.h"
#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class AnimationClip;
class AnimatorSystem;
class StateBehaviour;
class Transform;

// Runs a controller on its scene object: parameters, one state machine per layer, the blended pose
// written to the objects its clips animate, animation events and state behaviour hooks.
// Animation events call the methods that the components of the animator's object declare for
// files (DeclareFields ... .Method("Name", &Class::Method)), with the event's argument of the kind
// the method takes.
// A disabled animator (or one on an inactive object) is frozen: its pose, states and times stay as
// they were, and it goes on from there when it runs again. Parameters can be set at any time.
class Animator : public Component {
public:
    // A clip of a state with its weight inside the state (1 for a plain clip; a blend's share).
    struct ClipInfo {
        const AnimationClip* clip = nullptr;
        float weight = 0;
    };

    Animator();
    ~Animator() override;

    // The identifier for a parameter or state name (see StringToHash.h).
    static constexpr int32_t StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }
    // The controller must be finalized (ArgumentError otherwise). Parameters go back to their
    // defaults, every layer to its default state (entered on the next update), the objects are
    // bound again and the state behaviours made anew.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    AnimatorUpdateMode UpdateMode() const { return _updateMode; }
    // A value outside the enumeration throws ArgumentOutOfRangeError.
    void SetUpdateMode(AnimatorUpdateMode mode);
    // Multiplies every state's speed and every cross-fade.
    float Speed() const { return _speed; }
    void SetSpeed(float speed);

    // --- parameters, by identifier or by name. An unknown parameter, or one of another kind, is
    // left alone and logged as a warning (once per animator and identifier); reading one gives 0 /
    // false. A non-finite float is refused with ArgumentOutOfRangeError.
    void SetFloat(int32_t id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    float GetFloat(int32_t id) const;
    float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    void SetInteger(int32_t id, int32_t value);
    void SetInteger(std::string_view name, int32_t value) { SetInteger(StringToHash(name), value); }
    int32_t GetInteger(int32_t id) const;
    int32_t GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
    void SetBool(int32_t id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    // Also reads whether a trigger is set.
    bool GetBool(int32_t id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    // A trigger stays set until a transition that tests it fires (which unsets it) or it is reset.
    void SetTrigger(int32_t id);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int32_t id);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    // Every parameter back to its default; triggers unset.
    void ResetParameters();
    bool HasParameter(int32_t id) const;

    // --- layers and states. Layer indices outside the controller throw ArgumentOutOfRangeError.
    int32_t LayerCount() const;
    int32_t LayerIndex(std::string_view name) const;  // -1 when absent
    float LayerWeight(int32_t layer) const;
    // The base layer always weighs 1; the weight of the others is clamped to [0, 1].
    void SetLayerWeight(int32_t layer, float weight);
    // The state the layer is in (during a cross-fade: the one it is leaving).
    AnimatorStateInfo CurrentStateInfo(int32_t layer) const;
    // The state a cross-fade leads to; not valid outside a cross-fade.
    AnimatorStateInfo NextStateInfo(int32_t layer) const;
    bool IsInTransition(int32_t layer) const;
    // The clips of the current (or next) state with their weights inside the state, heaviest
    // first; clips of weight 0 in a blend are left out.
    void GetCurrentClips(int32_t layer, std::vector<ClipInfo>& out) const;
    std::vector<ClipInfo> CurrentClips(int32_t layer) const;
    void GetNextClips(int32_t layer, std::vector<ClipInfo>& out) const;
    std::vector<ClipInfo> NextClips(int32_t layer) const;
    // Switches the layer to the state on the next update, cutting any cross-fade short; the state
    // starts at the normalized time. An unknown state is logged as a warning and changes nothing.
    void Play(std::string_view stateName, int32_t layer = 0, float normalizedTime = 0);
    void Play(int32_t stateId, int32_t layer = 0, float normalizedTime = 0);

    // The blended value of a float curve (0 before any clip animated it).
    float CurveValue(std::string_view name) const;

    // Advances by deltaTime seconds of the animator's clock. The animator system calls this; tests
    // and tools may call it directly.
    void Update(float deltaTime);
    // Finds the animated objects again and takes their current local values as the rest pose
    // (after the hierarchy below the animator changed).
    void Rebind();

    // Files set "_controller" (a controller resource path), "_updateMode" and "_speed"; scene
    // events may call SetTrigger, ResetTrigger and Rebind.
    static void DeclareFields(Declaration<Animator>& d);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct LayerRun;
    struct Notice;
    struct PendingEvent;
    struct ParamValue {
        float f = 0;
        int32_t i = 0;
        bool b = false;
    };
    struct Channel {
        float v[4] = {0, 0, 0, 0};
    };

    int32_t ParameterIndex(int32_t id, AnimatorParameterType type, bool forWrite) const;
    void WarnParameter(int32_t id, std::string_view problem) const;
    void CheckLayer(int32_t layer, const char* operation) const;
    void Bind();
    void MakeBehaviours();
    float StateLength(const AnimatorController::State& s) const;
    float StateSpeed(const AnimatorController::State& s) const;
    void BlendWeights(const AnimatorController::State& s, std::vector<float>& weights) const;
    AnimatorStateInfo MakeInfo(int32_t layer, int32_t state, float normalizedTime) const;
    void GetClips(int32_t layer, int32_t state, std::vector<ClipInfo>& out) const;
    bool ConditionsHold(const AnimatorController::Transition& t) const;
    bool ExitTimeReached(const AnimatorController::Transition& t, const AnimatorController::State& s, float previous,
                         float now) const;
    void ConsumeTriggers(const AnimatorController::Transition& t);
    void StepLayer(int32_t layer, float deltaTime);
    void CollectEvents(int32_t layer, int32_t state, float previous, float now);
    void EvaluatePose();
    void AddMotion(const AnimatorController::Motion& motion, float normalizedTime, float weight);
    void WriteMotion(const AnimatorController::Motion& motion, float normalizedTime);
    void ApplyPose();
    void Dispatch();
    Object* ResolveObject(const AnimationEvent& e);

    AssetRef<AnimatorControllerAsset> _controllerAsset;  // editor-set; taken at creation
    std::shared_ptr<const AnimatorController> _controller;
    AnimatorUpdateMode _updateMode = AnimatorUpdateMode::Normal;
    float _speed = 1;
    std::vector<ParamValue> _params;
    std::vector<LayerRun> _layers;
    // [layer][state] -> the behaviours made for this animator
    std::vector<std::vector<std::vector<std::unique_ptr<StateBehaviour>>>> _behaviours;
    std::vector<std::vector<std::vector<std::unique_ptr<StateBehaviour>>>> _retiredBehaviours;
    bool _bound = false;
    bool _updating = false;
    uint32_t _controllerGeneration = 0;  // bumped by SetController: hooks running on the old one stop

    // Per controller path: the bound object; per binding: rest pose, blend scratch, result.
    std::vector<Ref<Transform>> _paths;
    std::vector<Transform*> _livePaths;  // _paths resolved once per update (null when gone)
    std::vector<Channel> _rest;
    std::vector<Channel> _layerAcc;
    std::vector<float> _layerWeight;
    std::vector<uint8_t> _inLayer;
    std::vector<int32_t> _layerTouched;
    std::vector<Channel> _final;
    std::vector<uint8_t> _inFinal;  // animated by a playing clip this update
    std::vector<float> _floatValues;
    std::vector<int32_t> _floatParameter;  // per binding: the float parameter a float curve drives, or -1
    mutable std::vector<float> _blendScratch;

    std::vector<Notice> _notices;
    std::vector<PendingEvent> _events;
    mutable std::vector<int32_t> _warnedIds;
    std::vector<std::string> _warnedFunctions;
    AnimatorSystem* _system = nullptr;
};

}  // namespace engine
