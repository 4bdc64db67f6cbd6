#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

// A call placed at a time in a clip: when playback passes it, the animator calls the method named
// functionName on the components of its scene object. Every argument kind is carried at once; the
// receiving method takes the one its signature asks for (none, int, float, string or object).
struct AnimationEvent {
    float time = 0.0f;  // seconds into the clip
    std::string functionName;
    int32_t intParameter = 0;
    float floatParameter = 0.0f;
    std::string stringParameter;
    // An object set in code. Data files name the object instead (objectName): it is looked up when
    // the event fires, first as a child path under the animator's object, then as a scene object.
    Ref<Object> objectParameter;
    std::string objectName;
};

}  // namespace engine
