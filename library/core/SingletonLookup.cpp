/*
 * Does the steps of Singleton<T>::Instance that need no type: a singleton's name becomes a
 * resource path, the template at that path is loaded or an error is thrown, and a hierarchy is
 * marked to outlive scene loads.
 */
#include "library/core/SingletonLookup.h"

#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace library {

std::string SingletonLookup::UpperInvariant(std::string_view text) {
    std::string out(text);
    // Only the bytes a to z change, so digits, punctuation and non-ASCII bytes pass through:
    // "Game-1" becomes "GAME-1".
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Case is left as given, so callers pass the name already upper-cased, as Singleton::ResourcePath
// does.
std::string SingletonLookup::TemplatePath(std::string_view name) { return "Templates/[" + std::string(name) + "]"; }

engine::Template& SingletonLookup::RequireTemplate(const std::string& path, std::string_view className) {
    engine::Template* t = engine::Resources::Load(path);
    if (t == nullptr)
        throw engine::InvalidOperationError(std::string(className) + " is loaded from the template at resource path '" +
                                            path + "', and there is none (" +
                                            engine::AssetDirectory::ResourceFile(path).string() + " does not exist).");
    return *t;
}

void SingletonLookup::Survive(engine::SceneObject& object) {
    // Only whole hierarchies survive scene loads: a service below a root takes its root along.
    object.GetTransform().Root().Owner().DontDestroyOnLoad();
}

}  // namespace library
