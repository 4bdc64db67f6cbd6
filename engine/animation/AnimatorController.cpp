/*
 * Holds a controller's parameters, layers, states and transitions as they are built up, checks
 * them, and reads them from JSON. The Add methods store what they are given, with links kept as
 * plain names and no checks. Finalize then validates the whole, turns names into identifiers and
 * indices, and merges the tracks of the clips into one binding table. The Find lookups by
 * identifier rely on what Finalize filled in, so it has to run after the last change. FromJson
 * goes the same way: it parses, adds and finalizes, and LoadFile feeds it from disk.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "engine/animation/AnimationJson.h"
#include "engine/animation/StringToHash.h"

namespace engine {

namespace {

using animjson::Element;
using animjson::Json;
using animjson::Member;

// The words match the type names the JSON form accepts, so an error message uses the term written
// in the file. The final return is reached just for a value outside the enumeration.
std::string_view KindName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Spelled as ReadMode accepts them; a new mode needs an entry in both places, and in ModeSuits.
std::string_view ModeName(AnimatorConditionMode mode) {
    switch (mode) {
        case AnimatorConditionMode::If: return "if";
        case AnimatorConditionMode::IfNot: return "ifNot";
        case AnimatorConditionMode::Greater: return "greater";
        case AnimatorConditionMode::Less: return "less";
        case AnimatorConditionMode::Equals: return "equals";
        case AnimatorConditionMode::NotEqual: return "notEqual";
    }
    return "?";
}

// Decides which tests a condition may make on a parameter of the given kind. Floats compare by
// order alone, so Equals on a float is refused, while an int takes the four comparing modes:
// Greater, Less, Equals and NotEqual. Finalize rejects a condition for which this is false.
bool ModeSuits(AnimatorParameterType type, AnimatorConditionMode mode) {
    switch (type) {
        case AnimatorParameterType::Bool:
            return mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
        // A trigger is only ever tested for being set: "not set" would hold nearly every frame.
        case AnimatorParameterType::Trigger: return mode == AnimatorConditionMode::If;
        case AnimatorParameterType::Float:
            return mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less;
        case AnimatorParameterType::Int:
            return mode != AnimatorConditionMode::If && mode != AnimatorConditionMode::IfNot;
    }
    return false;
}

// The noreturn mark matters to callers: the floatParameter lambda in Finalize ends in this call
// with no return after it. The location names the faulty element in the terms of the JSON form,
// which lets FromJson pass it on unchanged.
[[noreturn]] void Fail(const std::string& location, const std::string& problem) {
    throw AnimatorDataError(location, problem);
}

}  // namespace

// Clears the finalized flag because the new parameter has no computed identifier and is absent
// from the sorted list FindParameter searches. The name is not checked here; an empty or repeated
// one makes Finalize throw.
AnimatorController::Parameter& AnimatorController::AddParameter(std::string name, AnimatorParameterType type) {
    _finalized = false;
    Parameter& p = _parameters.emplace_back();
    p.name = std::move(name);
    p.type = type;
    return p;
}

// The layer starts without states, which Finalize refuses, so at least one AddState must follow.
AnimatorController::Layer& AnimatorController::AddLayer(std::string name) {
    _finalized = false;
    Layer& l = _layers.emplace_back();
    l.name = std::move(name);
    return l;
}

// A null clip gives a state without motions, which Finalize accepts. FromJson passes null and
// appends the motions itself, since it may have several with thresholds. A clip given here becomes
// a single motion with threshold 0 and empty binding lists, which Finalize fills.
AnimatorController::State& AnimatorController::AddState(Layer& layer, std::string name,
                                                        std::shared_ptr<const AnimationClip> clip) {
    _finalized = false;
    State& s = layer.states.emplace_back();
    s.name = std::move(name);
    if (clip) s.motions.push_back(Motion{std::move(clip), 0, {}, {}});
    return s;
}

// The destination stays a name for now, so a transition can lead to a state that is added later.
// Finalize looks it up among the states of the same layer.
AnimatorController::Transition& AnimatorController::AddTransition(State& from, std::string to) {
    _finalized = false;
    Transition& t = from.transitions.emplace_back();
    t.destination = std::move(to);
    return t;
}

// Stored on the layer instead of on a state; the destination is resolved by the same rules as for
// an ordinary transition.
AnimatorController::Transition& AnimatorController::AddAnyStateTransition(Layer& layer, std::string to) {
    _finalized = false;
    Transition& t = layer.anyStateTransitions.emplace_back();
    t.destination = std::move(to);
    return t;
}

// Binary search over the (identifier, index) pairs that Finalize sorts. Pairing the identifier
// with INT32_MIN gives the smallest possible pair for it, so the search lands on its entry if
// there is one. With pairs (-5, 1) and (7, 0), looking for 7 finds the second pair and returns
// index 0; looking for 8 reaches the end and returns -1.
int32_t AnimatorController::FindParameter(int32_t id) const {
    const auto it = std::lower_bound(_parameterIds.begin(), _parameterIds.end(), std::make_pair(id, INT32_MIN));
    return it != _parameterIds.end() && it->first == id ? it->second : -1;
}

// Compares exact names, so it works before Finalize too, which is what later guarantees that at
// most one layer matches.
int32_t AnimatorController::FindLayer(std::string_view name) const {
    for (std::size_t i = 0; i < _layers.size(); ++i)
        if (_layers[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

// A layer index out of range gives -1, the same answer as an unknown state, so a caller that must
// tell the two apart has to check the layer first. State identifiers are set by Finalize.
int32_t AnimatorController::FindState(int32_t layer, int32_t stateId) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= _layers.size()) return -1;
    const auto& states = _layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].id == stateId) return static_cast<int32_t>(i);
    return -1;
}

// Can be run again after changes: the flag is dropped and the derived tables are emptied before
// anything is checked. The first problem found throws AnimatorDataError, which leaves the flag
// false and the tables possibly half filled. Parameters come first because transitions and states
// refer to them, and within a layer the state names are checked before anything is looked up by
// name.
void AnimatorController::Finalize() {
    _finalized = false;
    _bindings.clear();
    _paths.clear();
    _parameterIds.clear();

    // Parameters: names unique, identifiers unique.
    for (std::size_t i = 0; i < _parameters.size(); ++i) {
        Parameter& p = _parameters[i];
        const std::string at = Element("parameters", i);
        if (p.name.empty()) Fail(at, "a parameter needs a name");
        p.id = AnimatorStringToHash(p.name);
        // Equal names also hash equally, so the name is compared first to give the clearer
        // message. Two different names with the same hash are refused as well, because a lookup by
        // identifier could not tell them apart.
        for (std::size_t j = 0; j < i; ++j) {
            if (_parameters[j].name == p.name) Fail(at, fmt::format("a second parameter named \"{}\"", p.name));
            if (_parameters[j].id == p.id)
                Fail(at, fmt::format("\"{}\" and \"{}\" have the same identifier", p.name, _parameters[j].name));
        }
        if (p.type == AnimatorParameterType::Float && !std::isfinite(p.defaultFloat))
            Fail(at, "the default of a float parameter must be finite");
        // The second half is the position in _parameters, which itself is not reordered. Sorting
        // these pairs therefore leaves parameter indices intact while making the binary search in
        // FindParameter valid.
        _parameterIds.emplace_back(p.id, static_cast<int32_t>(i));
    }
    std::sort(_parameterIds.begin(), _parameterIds.end());

    // Resolves a parameter name to its index for the two roles that need a float, a state's speed
    // and its blend. The role appears in the message. Conditions do their own lookup because they
    // accept other kinds too.
    const auto floatParameter = [&](const std::string& name, const std::string& at, std::string_view role) {
        for (std::size_t i = 0; i < _parameters.size(); ++i)
            if (_parameters[i].name == name) {
                if (_parameters[i].type != AnimatorParameterType::Float)
                    Fail(at, fmt::format("the {} \"{}\" is a {} parameter; it must be a float", role, name,
                                         KindName(_parameters[i].type)));
                return static_cast<int32_t>(i);
            }
        Fail(at, fmt::format("the {} \"{}\" is not a parameter of the controller", role, name));
    };

    if (_layers.empty()) Fail("layers", "a controller needs at least one layer");
    // These maps live outside the layer loop, so clips in different layers that animate the same
    // target share one binding. The values are indices into _bindings, and for the last map into
    // _paths.
    std::map<std::pair<std::string, int32_t>, int32_t> transformBindings;
    std::map<std::string, int32_t> floatBindings;
    std::map<std::string, int32_t> paths;

    for (std::size_t li = 0; li < _layers.size(); ++li) {
        Layer& layer = _layers[li];
        const std::string lat = Element("layers", li);
        if (layer.name.empty()) Fail(lat, "a layer needs a name");
        for (std::size_t j = 0; j < li; ++j)
            if (_layers[j].name == layer.name) Fail(lat, fmt::format("a second layer named \"{}\"", layer.name));
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused along with values outside the range. The checks on exit time, duration and
        // offset below use the same form.
        if (!(layer.defaultWeight >= 0 && layer.defaultWeight <= 1))
            Fail(Member(lat, "weight"), "a layer weight lies between 0 and 1");
        if (layer.states.empty()) Fail(Member(lat, "states"), "a layer needs at least one state");

        // Identifiers have to be unique inside a layer but not across layers, since FindState
        // takes the layer as well. Two layers may both have a state called "Idle".
        for (std::size_t si = 0; si < layer.states.size(); ++si) {
            State& s = layer.states[si];
            const std::string sat = Element(Member(lat, "states"), si);
            if (s.name.empty()) Fail(sat, "a state needs a name");
            s.id = AnimatorStringToHash(s.name);
            for (std::size_t j = 0; j < si; ++j) {
                if (layer.states[j].name == s.name) Fail(sat, fmt::format("a second state named \"{}\"", s.name));
                if (layer.states[j].id == s.id)
                    Fail(sat, fmt::format("\"{}\" and \"{}\" have the same identifier", s.name, layer.states[j].name));
            }
        }
        // Without a named default the first state is used. With one, -1 marks "not found" until
        // the search succeeds; names are unique by now, so at most one state matches.
        layer.defaultStateIndex = 0;
        if (!layer.defaultState.empty()) {
            layer.defaultStateIndex = -1;
            for (std::size_t si = 0; si < layer.states.size(); ++si)
                if (layer.states[si].name == layer.defaultState) layer.defaultStateIndex = static_cast<int32_t>(si);
            if (layer.defaultStateIndex < 0)
                Fail(Member(lat, "defaultState"), fmt::format("there is no state \"{}\"", layer.defaultState));
        }

        // Links one transition to its target state and parameters, for both the transitions of a
        // state and those from any state. The search covers just the states of the current layer,
        // so a transition cannot lead into another layer.
        const auto resolveTransition = [&](Transition& t, const std::string& at) {
            t.destinationIndex = -1;
            for (std::size_t si = 0; si < layer.states.size(); ++si)
                if (layer.states[si].name == t.destination) t.destinationIndex = static_cast<int32_t>(si);
            if (t.destinationIndex < 0)
                Fail(Member(at, "to"),
                     fmt::format("there is no state \"{}\" in layer \"{}\"", t.destination, layer.name));
            if (!t.hasExitTime && t.conditions.empty())
                Fail(at, "a transition without exit time needs at least one condition (it would fire every frame)");
            // There is no upper limit: 2.5 is accepted, whereas the offset below must not exceed
            // 1. Without an exit time the stored number is ignored.
            if (t.hasExitTime && !(t.exitTime >= 0 && std::isfinite(t.exitTime)))
                Fail(Member(at, "exitTime"), "an exit time is a normalized time of 0 or more");
            if (!(t.duration >= 0 && std::isfinite(t.duration)))
                Fail(Member(at, "duration"), "a duration is 0 or more seconds");
            if (!(t.offset >= 0 && t.offset <= 1)) Fail(Member(at, "offset"), "an offset lies between 0 and 1");
            for (std::size_t ci = 0; ci < t.conditions.size(); ++ci) {
                Condition& c = t.conditions[ci];
                const std::string cat = Element(Member(at, "conditions"), ci);
                c.parameterIndex = -1;
                for (std::size_t pi = 0; pi < _parameters.size(); ++pi)
                    if (_parameters[pi].name == c.parameter) c.parameterIndex = static_cast<int32_t>(pi);
                if (c.parameterIndex < 0)
                    Fail(Member(cat, "parameter"),
                         fmt::format("\"{}\" is not a parameter of the controller", c.parameter));
                // The index is known to be valid here, so the kind can be read and matched against
                // the mode. For example, "greater" on a bool parameter is refused with both the
                // mode and the kind named in the message.
                const AnimatorParameterType type = _parameters[static_cast<std::size_t>(c.parameterIndex)].type;
                if (!ModeSuits(type, c.mode))
                    Fail(Member(cat, "mode"), fmt::format("\"{}\" does not apply to the {} parameter \"{}\"",
                                                          ModeName(c.mode), KindName(type), c.parameter));
                if (!std::isfinite(c.threshold)) Fail(Member(cat, "threshold"), "a threshold must be finite");
            }
        };
        for (std::size_t ti = 0; ti < layer.anyStateTransitions.size(); ++ti)
            resolveTransition(layer.anyStateTransitions[ti], Element(Member(lat, "anyState"), ti));

        for (std::size_t si = 0; si < layer.states.size(); ++si) {
            State& s = layer.states[si];
            const std::string sat = Element(Member(lat, "states"), si);
            if (!std::isfinite(s.speed)) Fail(Member(sat, "speed"), "a speed must be finite");
            // An index of -1 records that the state names no speed parameter. An unknown name, or
            // one of another kind than float, throws instead of falling back to -1.
            s.speedParameterIndex =
                s.speedParameter.empty()
                    ? -1
                    : floatParameter(s.speedParameter, Member(sat, "speedParameter"), "speed parameter");
            s.blendParameterIndex = -1;
            // A blend parameter needs at least one motion, and more than one motion needs a blend
            // parameter. What remains valid without a parameter is a single clip or no motion at
            // all.
            if (!s.blendParameter.empty()) {
                s.blendParameterIndex = floatParameter(s.blendParameter, Member(sat, "blend"), "blend parameter");
                if (s.motions.empty()) Fail(Member(sat, "blend"), "a blend needs at least one motion");
            } else if (s.motions.size() > 1) {
                Fail(sat, "several motions blend by a parameter, and none is named");
            }
            for (std::size_t mi = 0; mi < s.motions.size(); ++mi) {
                Motion& m = s.motions[mi];
                // Points at the place the motion has in the JSON form: directly under "clip" for a
                // plain clip, or at its entry in the blend's motion list.
                const std::string mat = s.blendParameter.empty() ? Member(sat, "clip")
                                                                 : Element(Member(Member(sat, "blend"), "motions"), mi);
                if (!m.clip) Fail(mat, "a motion needs a clip");
                if (!std::isfinite(m.threshold)) Fail(mat, "a threshold must be finite");
                // Strictly increasing, so equal neighbours fail too: 0, 0.5, 1 passes, while 0,
                // 0.5, 0.5 is refused at the third motion. The motions are not sorted here; the
                // order given must already be right.
                if (mi > 0 && !(m.threshold > s.motions[mi - 1].threshold))
                    Fail(mat, "blend thresholds must increase from one motion to the next");
                // Emptied first because a second Finalize would otherwise append to the old lists.
                // Afterwards entry i of a list holds the binding of the clip's track i, so the
                // order of the pushes below must follow the order of the tracks.
                m.trackBindings.clear();
                m.floatBindings.clear();
                // Path and property together identify a binding, and bindings of one path share a
                // path index. Say the first clip has position and rotation tracks for "Arm", and
                // the second has rotation for "Arm" and position for "Leg". The paths become Arm 0
                // and Leg 1, the bindings are numbered 0, 1 and 2, and the two motions get the
                // lists 0, 1 and 1, 2.
                for (const auto& track : m.clip->TransformTracks()) {
                    const auto key = std::make_pair(track.path, static_cast<int32_t>(track.property));
                    auto it = transformBindings.find(key);
                    if (it == transformBindings.end()) {
                        auto pit = paths.find(track.path);
                        if (pit == paths.end()) {
                            pit = paths.emplace(track.path, static_cast<int32_t>(_paths.size())).first;
                            _paths.push_back(track.path);
                        }
                        Binding b;
                        b.path = track.path;
                        b.property = track.property;
                        b.pathIndex = pit->second;
                        it = transformBindings.emplace(key, static_cast<int32_t>(_bindings.size())).first;
                        _bindings.push_back(std::move(b));
                    }
                    m.trackBindings.push_back(it->second);
                }
                // Float tracks are matched by name alone and numbered in the same table as the
                // transform tracks, so isFloat is what tells the two sorts apart. In the example
                // above, a float track in the second clip would get binding 3.
                for (const auto& track : m.clip->FloatTracks()) {
                    auto it = floatBindings.find(track.name);
                    if (it == floatBindings.end()) {
                        Binding b;
                        b.isFloat = true;
                        b.floatName = track.name;
                        it = floatBindings.emplace(track.name, static_cast<int32_t>(_bindings.size())).first;
                        _bindings.push_back(std::move(b));
                    }
                    m.floatBindings.push_back(it->second);
                }
            }
            for (std::size_t bi = 0; bi < s.behaviours.size(); ++bi)
                if (!s.behaviours[bi].factory)
                    Fail(Element(Member(sat, "behaviours"), bi), "a behaviour without a class to make it");
            for (std::size_t ti = 0; ti < s.transitions.size(); ++ti)
                resolveTransition(s.transitions[ti], Element(Member(sat, "transitions"), ti));
        }
    }
    // Set last, so a controller counts as finalized just when each check above has passed.
    _finalized = true;
}

// ---------------------------------------------------------------- the data form

namespace {

// The match is exact, including case: "ifnot" is refused. Whether the mode suits the parameter is
// left to Finalize, which knows the parameter's kind.
AnimatorConditionMode ReadMode(const animjson::Reader& r, const Json& v, const std::string& at) {
    const std::string name = r.String(v, at);
    static const std::pair<const char*, AnimatorConditionMode> modes[] = {
        {"if", AnimatorConditionMode::If},           {"ifNot", AnimatorConditionMode::IfNot},
        {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
        {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual}};
    for (const auto& [n, m] : modes)
        if (name == n) return m;
    r.Fail(at, fmt::format("unknown mode \"{}\" (if, ifNot, greater, less, equals or notEqual)", name));
}

// Turns nested objects into flat names joined with dots: {"a": {"b": 1}, "c": true} sets "a.b" to
// 1 and "c" to true. Numbers are stored as double, whole ones included. An empty object sets
// nothing, while arrays and null are refused with the location of the nested field.
void FlattenFields(const animjson::Reader& r, const Json& v, const std::string& prefix, const std::string& at,
                   StateBehaviourFields& out) {
    for (const auto& item : v.items()) {
        const std::string name = prefix.empty() ? item.key() : prefix + "." + item.key();
        const std::string where = Member(at, item.key().c_str());
        const Json& x = item.value();
        if (x.is_object()) {
            FlattenFields(r, x, name, where, out);
        } else if (x.is_boolean()) {
            out.Set(name, x.get<bool>());
        } else if (x.is_number()) {
            out.Set(name, static_cast<double>(r.Number(x, where)));
        } else if (x.is_string()) {
            out.Set(name, x.get<std::string>());
        } else {
            r.Fail(where, "a behaviour field is a number, true/false, a string or an object of those");
        }
    }
}

// The anyState flag decides whether "canTransitionToSelf" belongs to the allowed keys. Ranges, the
// destination and the parameter names are not checked here but in Finalize.
AnimatorController::Transition ReadTransition(const animjson::Reader& r, const Json& v, const std::string& at,
                                              bool anyState) {
    if (anyState)
        r.CheckObject(v, at, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
    else
        r.CheckObject(v, at, {"to", "conditions", "exitTime", "duration", "offset"});
    AnimatorController::Transition t;
    t.destination = r.String(r.Require(v, at, "to"), Member(at, "to"));
    // The presence of the key is what turns the exit time on, so an exit time of 0 differs from
    // none. With 0 and no conditions the transition is valid; with neither, Finalize refuses it.
    if (const Json* exit = r.Find(v, "exitTime")) {
        t.hasExitTime = true;
        t.exitTime = r.Number(*exit, Member(at, "exitTime"));
    }
    t.duration = r.NumberOr(v, at, "duration", 0.0f);
    t.offset = r.NumberOr(v, at, "offset", 0.0f);
    t.canTransitionToSelf = r.BooleanOr(v, at, "canTransitionToSelf", false);
    if (const Json* conditions = r.Find(v, "conditions")) {
        const std::string cat = Member(at, "conditions");
        r.Array(*conditions, cat);
        for (std::size_t i = 0; i < conditions->size(); ++i) {
            const std::string c = Element(cat, i);
            const Json& cv = (*conditions)[i];
            r.CheckObject(cv, c, {"parameter", "mode", "threshold"});
            AnimatorController::Condition cond;
            cond.parameter = r.String(r.Require(cv, c, "parameter"), Member(c, "parameter"));
            cond.mode = ReadMode(r, r.Require(cv, c, "mode"), Member(c, "mode"));
            // The threshold is optional for each mode. A comparison that leaves it out tests
            // against 0, and "if" and "ifNot" have no need of one.
            cond.threshold = r.NumberOr(cv, c, "threshold", 0.0f);
            t.conditions.push_back(std::move(cond));
        }
    }
    return t;
}

}  // namespace

// Reads in the order of dependence: parameters, then clips, then layers, whose states look up
// clips by name. Parameters and clips may be missing, but layers are required. Relative clip files
// are taken from baseFolder, and sourceName is what error messages show as the origin. The result
// is already finalized.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(std::string_view text, std::string_view sourceName,
                                                                 const std::filesystem::path& baseFolder) {
    const animjson::Reader r{std::string(sourceName)};
    const Json root = r.Parse(text);
    r.CheckObject(root, "", {"name", "parameters", "clips", "layers"});
    auto controller = std::make_shared<AnimatorController>(r.StringOr(root, "", "name", ""));

    if (const Json* params = r.Find(root, "parameters")) {
        r.Array(*params, "parameters");
        for (std::size_t i = 0; i < params->size(); ++i) {
            const std::string at = Element("parameters", i);
            const Json& p = (*params)[i];
            r.CheckObject(p, at, {"name", "type", "default"});
            const std::string name = r.String(r.Require(p, at, "name"), Member(at, "name"));
            const std::string type = r.String(r.Require(p, at, "type"), Member(at, "type"));
            // When no default is given, the parameter keeps the one it was constructed with. The
            // expected kind of the value follows the declared type, and a trigger refuses a
            // default altogether.
            const Json* def = r.Find(p, "default");
            const std::string dat = Member(at, "default");
            Parameter* param = nullptr;
            if (type == "float") {
                param = &controller->AddParameter(name, AnimatorParameterType::Float);
                if (def) param->defaultFloat = r.Number(*def, dat);
            } else if (type == "int") {
                param = &controller->AddParameter(name, AnimatorParameterType::Int);
                if (def) param->defaultInt = r.Integer(*def, dat);
            } else if (type == "bool") {
                param = &controller->AddParameter(name, AnimatorParameterType::Bool);
                if (def) param->defaultBool = r.Boolean(*def, dat);
            } else if (type == "trigger") {
                controller->AddParameter(name, AnimatorParameterType::Trigger);
                if (def) r.Fail(dat, "a trigger starts unset; it has no default");
            } else {
                r.Fail(Member(at, "type"), fmt::format("unknown type \"{}\" (float, int, bool or trigger)", type));
            }
        }
    }

    // Keyed by the name the clip itself carries, not by its file name. States and blend motions
    // must refer to that name.
    std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
    if (const Json* list = r.Find(root, "clips")) {
        r.Array(*list, "clips");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string at = Element("clips", i);
            const Json& c = (*list)[i];
            std::shared_ptr<AnimationClip> clip;
            if (c.is_string()) {
                // An absolute path in the file replaces baseFolder, as the path operator does; a
                // relative one is appended to it.
                const std::filesystem::path file = baseFolder / r.String(c, at);
                try {
                    clip = AnimationClip::LoadFile(file);
                } catch (const ParseError& e) {
                    // Keep the clip file's own location, and say which entry pulled it in.
                    throw ParseError(e.Source(), e.Location(),
                                     fmt::format("{} (loaded for {} of {})", e.Problem(), at,
                                                 r.Source().empty() ? "the controller" : r.Source()));
                }
            } else {
                clip = r.Clip(c, at);
            }
            // The insertion fails when the name is taken, so two entries with the same clip name
            // are an error instead of one silently hiding the other.
            if (!clips.emplace(clip->Name(), clip).second)
                r.Fail(at, fmt::format("a second clip named \"{}\"", clip->Name()));
        }
    }
    // Hands out the shared clip, so several states can play one loaded clip without a copy. The
    // iterator is used after the check, which relies on r.Fail not returning.
    const auto findClip = [&](const std::string& name, const std::string& at) {
        const auto it = clips.find(name);
        if (it == clips.end()) r.Fail(at, fmt::format("there is no clip \"{}\"", name));
        return it->second;
    };

    const Json& layers = r.Array(r.Require(root, "", "layers"), "layers");
    for (std::size_t li = 0; li < layers.size(); ++li) {
        const std::string lat = Element("layers", li);
        const Json& lv = layers[li];
        r.CheckObject(lv, lat, {"name", "weight", "defaultState", "states", "anyState"});
        // The reference is used until this layer's states and any-state transitions are read; the
        // next layer is added after that.
        Layer& layer = controller->AddLayer(r.String(r.Require(lv, lat, "name"), Member(lat, "name")));
        layer.defaultWeight = r.NumberOr(lv, lat, "weight", 1.0f);
        layer.defaultState = r.StringOr(lv, lat, "defaultState", "");
        const std::string sat0 = Member(lat, "states");
        const Json& states = r.Array(r.Require(lv, lat, "states"), sat0);
        for (std::size_t si = 0; si < states.size(); ++si) {
            const std::string sat = Element(sat0, si);
            const Json& sv = states[si];
            r.CheckObject(sv, sat, {"name", "clip", "blend", "speed", "speedParameter", "behaviours", "transitions"});
            State& state =
                controller->AddState(layer, r.String(r.Require(sv, sat, "name"), Member(sat, "name")), nullptr);
            state.speed = r.NumberOr(sv, sat, "speed", 1.0f);
            state.speedParameter = r.StringOr(sv, sat, "speedParameter", "");
            const Json* clip = r.Find(sv, "clip");
            const Json* blend = r.Find(sv, "blend");
            // Having neither is allowed and gives a state without motions.
            if (clip && blend) r.Fail(sat, "a state plays either a clip or a blend, not both");
            if (clip) {
                state.motions.push_back(
                    Motion{findClip(r.String(*clip, Member(sat, "clip")), Member(sat, "clip")), 0, {}, {}});
            } else if (blend) {
                const std::string bat = Member(sat, "blend");
                r.CheckObject(*blend, bat, {"parameter", "motions"});
                state.blendParameter = r.String(r.Require(*blend, bat, "parameter"), Member(bat, "parameter"));
                const std::string mat0 = Member(bat, "motions");
                const Json& motions = r.Array(r.Require(*blend, bat, "motions"), mat0);
                for (std::size_t mi = 0; mi < motions.size(); ++mi) {
                    const std::string mat = Element(mat0, mi);
                    r.CheckObject(motions[mi], mat, {"clip", "threshold"});
                    Motion m;
                    m.clip = findClip(r.String(r.Require(motions[mi], mat, "clip"), Member(mat, "clip")),
                                      Member(mat, "clip"));
                    // Required for each motion of a blend, unlike the threshold of a condition.
                    // The increasing order is checked by Finalize.
                    m.threshold = r.Number(r.Require(motions[mi], mat, "threshold"), Member(mat, "threshold"));
                    state.motions.push_back(std::move(m));
                }
            }
            if (const Json* behaviours = r.Find(sv, "behaviours")) {
                const std::string bat0 = Member(sat, "behaviours");
                r.Array(*behaviours, bat0);
                for (std::size_t bi = 0; bi < behaviours->size(); ++bi) {
                    const std::string bat = Element(bat0, bi);
                    const Json& bv = (*behaviours)[bi];
                    r.CheckObject(bv, bat, {"type", "fields"});
                    Behaviour b;
                    b.type = r.String(r.Require(bv, bat, "type"), Member(bat, "type"));
                    // The class must be registered before the controller is read. Looking it up
                    // here reports an unknown name at the place in the file where it stands.
                    const StateBehaviour::Factory* factory = StateBehaviour::Find(b.type);
                    if (factory == nullptr)
                        r.Fail(Member(bat, "type"),
                               fmt::format("no state behaviour class is registered as \"{}\"", b.type));
                    b.factory = *factory;
                    if (const Json* fields = r.Find(bv, "fields")) {
                        if (!fields->is_object()) r.Fail(Member(bat, "fields"), "expected an object");
                        FlattenFields(r, *fields, "", Member(bat, "fields"), b.fields);
                    }
                    state.behaviours.push_back(std::move(b));
                }
            }
            if (const Json* transitions = r.Find(sv, "transitions")) {
                const std::string tat0 = Member(sat, "transitions");
                r.Array(*transitions, tat0);
                for (std::size_t ti = 0; ti < transitions->size(); ++ti)
                    state.transitions.push_back(ReadTransition(r, (*transitions)[ti], Element(tat0, ti), false));
            }
        }
        if (const Json* any = r.Find(lv, "anyState")) {
            const std::string aat = Member(lat, "anyState");
            r.Array(*any, aat);
            for (std::size_t ti = 0; ti < any->size(); ++ti)
                layer.anyStateTransitions.push_back(ReadTransition(r, (*any)[ti], Element(aat, ti), true));
        }
    }

    // Finalize knows the element at fault but not the file. Passing its location and problem
    // through the reader gives these errors the same form, with the source, as those found while
    // parsing.
    try {
        controller->Finalize();
    } catch (const AnimatorDataError& e) {
        r.Fail(e.Location(), e.Problem());
    }
    return controller;
}

// Clip files are found relative to the controller's own folder: a controller "chars/hero.json"
// that lists "walk.json" loads "chars/walk.json". For a bare file name the parent path is empty,
// so clips are then sought from the working directory.
std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& path) {
    return FromJson(animjson::ReadTextFile(path), path.string(), path.parent_path());
}

}  // namespace engine
