#pragma once

#include <string>

namespace engine {

class Component;
class SceneObject;

// A readable dump of objects for debugging, in the shape of the scene file format: names, flags,
// the transform and every component's declared fields. References show what they point at.
class ObjectDump {
public:
    static std::string Describe(const SceneObject& object, bool withChildren = true);
    static std::string Describe(const Component& component);
};

}  // namespace engine
