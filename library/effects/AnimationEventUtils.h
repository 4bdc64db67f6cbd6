#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/SceneEvent.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// Animation events that fire scene events: plain ones, and typed ones (int, float, string, scene
// object) whose argument is a value shared by the whole list or the entry's own. The shared
// value is passed when the list has fewer than two entries, or when the entry does not ask for
// its own data and the shared value is switched on; otherwise the entry's Data. An index outside
// a list is logged as an exception and invokes nothing; what a callback throws is not caught.
class AnimationEventUtils : public engine::Component {
public:
    struct IntSceneEventTuple {
        bool UseDifferentData = false;
        int32_t Data = 0;
        engine::SceneEvent<int32_t> SceneEvent;
        static void DeclareFields(engine::Declaration<IntSceneEventTuple>& d);
    };
    struct FloatSceneEventTuple {
        bool UseDifferentData = false;
        float Data = 0;
        engine::SceneEvent<float> SceneEvent;
        static void DeclareFields(engine::Declaration<FloatSceneEventTuple>& d);
    };
    struct StringSceneEventTuple {
        bool UseDifferentData = false;
        std::string Data;
        engine::SceneEvent<std::string> SceneEvent;
        static void DeclareFields(engine::Declaration<StringSceneEventTuple>& d);
    };
    struct ObjectSceneEventTuple {
        bool UseDifferentData = false;
        engine::Ref<engine::SceneObject> Data;
        engine::SceneEvent<engine::SceneObject*> SceneEvent;
        static void DeclareFields(engine::Declaration<ObjectSceneEventTuple>& d);
    };

    void InvokeAllEvents();
    void InvokeEventAt(int32_t index);
    void InvokeAllIntEvents();
    void InvokeIntEventAt(int32_t index);
    void InvokeAllFloatEvents();
    void InvokeFloatEventAt(int32_t index);
    void InvokeAllStringEvents();
    void InvokeStringEventAt(int32_t index);
    void InvokeAllObjectEvents();
    void InvokeObjectEventAt(int32_t index);

    // Code-side access for wiring and tests; files fill the same fields.
    std::vector<engine::SceneEvent<>>& Events() { return _events; }
    std::vector<IntSceneEventTuple>& IntEvents() { return _intEvents; }
    std::vector<FloatSceneEventTuple>& FloatEvents() { return _floatEvents; }
    std::vector<StringSceneEventTuple>& StringEvents() { return _stringEvents; }
    std::vector<ObjectSceneEventTuple>& ObjectEvents() { return _objectEvents; }
    void SetGlobalIntData(bool use, int32_t value) { _useGlobalIntData = use, _globalIntData = value; }
    void SetGlobalFloatData(bool use, float value) { _useGlobalFloatData = use, _globalFloatData = value; }
    void SetGlobalStringData(bool use, std::string value) {
        _useGlobalStringData = use, _globalStringData = std::move(value);
    }
    void SetGlobalObjectData(bool use, engine::SceneObject* value) {
        _useGlobalObjectData = use, _globalObjectData = value;
    }

    static void DeclareFields(engine::Declaration<AnimationEventUtils>& d);

private:
    bool InRange(std::size_t size, int32_t index, const char* list) const;

    std::vector<engine::SceneEvent<>> _events;
    bool _useGlobalIntData = true;
    int32_t _globalIntData = 0;
    std::vector<IntSceneEventTuple> _intEvents;
    bool _useGlobalFloatData = true;
    float _globalFloatData = 0;
    std::vector<FloatSceneEventTuple> _floatEvents;
    bool _useGlobalStringData = true;
    std::string _globalStringData;
    std::vector<StringSceneEventTuple> _stringEvents;
    bool _useGlobalObjectData = true;
    engine::Ref<engine::SceneObject> _globalObjectData;
    std::vector<ObjectSceneEventTuple> _objectEvents;
};

}  // namespace library
