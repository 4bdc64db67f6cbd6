#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorDataError.h"
#include "engine/animation/StateBehaviour.h"
#include "engine/animation/StateBehaviourFields.h"

namespace engine {

enum class AnimatorParameterType : int32_t { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

// How a transition tests one parameter: If / IfNot for bools and triggers; Greater / Less for
// floats and ints; Equals / NotEqual for ints.
enum class AnimatorConditionMode : int32_t { If = 0, IfNot = 1, Greater = 2, Less = 3, Equals = 4, NotEqual = 5 };

// The state machines that animators run: parameters with defaults, layers of states with clips or
// one-dimensional blends, and transitions between them. Built in code or loaded from data, then
// finalized once; animators share a finalized controller read-only.
class AnimatorController {
public:
    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Float;
        float defaultFloat = 0;
        int32_t defaultInt = 0;
        bool defaultBool = false;
        int32_t id = 0;  // filled by Finalize
    };
    struct Condition {
        std::string parameter;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0;
        int32_t parameterIndex = -1;  // filled by Finalize
    };
    struct Transition {
        std::string destination;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1;                // normalized time of the source state
        float duration = 0;                // seconds of cross-fade
        float offset = 0;                  // normalized time the destination starts at
        bool canTransitionToSelf = false;  // any-state transitions only
        int32_t destinationIndex = -1;     // filled by Finalize
    };
    // A clip of a state; in a blend, with the parameter value at which it has full weight.
    struct Motion {
        std::shared_ptr<const AnimationClip> clip;
        float threshold = 0;
        std::vector<int32_t> trackBindings;  // per transform track of the clip; filled by Finalize
        std::vector<int32_t> floatBindings;  // per float track
    };
    struct Behaviour {
        std::string type;  // informative; the factory makes the instances
        StateBehaviourFields fields;
        StateBehaviour::Factory factory;
    };
    struct State {
        std::string name;
        // One motion plays as is; several blend by blendParameter (a float), sorted by threshold.
        std::vector<Motion> motions;
        std::string blendParameter;
        float speed = 1;
        std::string speedParameter;  // a float multiplying speed; empty for none
        std::vector<Transition> transitions;
        std::vector<Behaviour> behaviours;
        int32_t id = 0;                    // filled by Finalize
        int32_t blendParameterIndex = -1;  // filled by Finalize
        int32_t speedParameterIndex = -1;  // filled by Finalize
    };
    struct Layer {
        std::string name;
        float defaultWeight = 1;   // the base layer (index 0) always weighs 1
        std::string defaultState;  // empty: the first state
        std::vector<State> states;
        std::vector<Transition> anyStateTransitions;
        int32_t defaultStateIndex = -1;  // filled by Finalize
    };
    // One animated property of one object (or one named float) across all clips of the controller.
    struct Binding {
        std::string path;
        TransformProperty property = TransformProperty::LocalPosition;
        bool isFloat = false;
        std::string floatName;
        int32_t pathIndex = -1;
    };

    explicit AnimatorController(std::string name = {}) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // Building (before Finalize).
    Parameter& AddParameter(std::string name, AnimatorParameterType type);
    Layer& AddLayer(std::string name);
    State& AddState(Layer& layer, std::string name, std::shared_ptr<const AnimationClip> clip);
    Transition& AddTransition(State& from, std::string to);
    Transition& AddAnyStateTransition(Layer& layer, std::string to);
    template <class T, class... A>
    void AddBehaviour(State& state, A... args) {
        Behaviour b;
        b.type = "code";
        b.factory = [args...](const StateBehaviourFields&) -> std::unique_ptr<StateBehaviour> {
            return std::make_unique<T>(args...);
        };
        state.behaviours.push_back(std::move(b));
    }
    std::vector<Parameter>& Parameters() { return _parameters; }
    std::vector<Layer>& Layers() { return _layers; }

    // Checks the whole machine, resolves every name to an index and builds the binding table.
    // Throws AnimatorDataError naming the place ("layers[0].states[2].transitions[1]") and the
    // problem: unknown or duplicate names, conditions that do not suit their parameter's kind, a
    // transition that could never fire or would fire every frame, two names with one identifier.
    void Finalize();
    bool Finalized() const { return _finalized; }

    const std::vector<Parameter>& Parameters() const { return _parameters; }
    const std::vector<Layer>& Layers() const { return _layers; }
    const std::vector<Binding>& Bindings() const { return _bindings; }
    const std::vector<std::string>& Paths() const { return _paths; }
    // Index into Parameters(), or -1.
    int32_t FindParameter(int32_t id) const;
    int32_t FindLayer(std::string_view name) const;
    // Index into the layer's states, or -1.
    int32_t FindState(int32_t layer, int32_t stateId) const;

    // Loads and finalizes a controller from its data form (docs/animation-and-audio.md). Clips are
    // given inline or as file names relative to the controller's file (or to baseFolder for a
    // text). Errors are ParseErrors with the source, the location and the problem.
    static std::shared_ptr<AnimatorController> FromJson(std::string_view text, std::string_view sourceName = {},
                                                        const std::filesystem::path& baseFolder = {});
    static std::shared_ptr<AnimatorController> LoadFile(const std::filesystem::path& path);

private:
    std::string _name;
    std::vector<Parameter> _parameters;
    std::vector<Layer> _layers;
    std::vector<Binding> _bindings;
    std::vector<std::string> _paths;
    std::vector<std::pair<int32_t, int32_t>> _parameterIds;  // (id, index), sorted by id
    bool _finalized = false;
};

}  // namespace engine
