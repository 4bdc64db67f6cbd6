#pragma once

#include <string>
#include <string_view>

namespace engine {
class Component;
class SceneObject;
class Template;
}  // namespace engine

namespace library {

// The parts of Singleton<T>::Instance that do not depend on T.
class SingletonLookup {
public:
    // Upper case, the same in every culture.
    static std::string UpperInvariant(std::string_view text);
    // "Templates/[NAME]"
    static std::string TemplatePath(std::string_view name);
    // The template at the path; a missing one is an InvalidOperationError naming the path and the
    // file it was looked for in.
    static engine::Template& RequireTemplate(const std::string& path, std::string_view className);
    // Marks the hierarchy that holds the object to survive scene loads.
    static void Survive(engine::SceneObject& object);
};

}  // namespace library
