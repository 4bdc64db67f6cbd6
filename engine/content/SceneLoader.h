#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class SceneObject;

// Builds the objects of a scene file ({"objects": [...]}, see docs/content-format.md) at the
// root of the active scene, inside an activation batch: every creation and enable hook runs once
// the whole file is built. A bad file is a ParseError naming the file, the place in it and what
// was expected, and leaves nothing of the file in the world.
class SceneLoader {
public:
    static std::vector<SceneObject*> Load(const std::filesystem::path& file);
    static std::vector<SceneObject*> LoadText(std::string_view text, const std::string& source);
    // A scene by its path inside the assets folder ("scenes/Game.json").
    static std::vector<SceneObject*> LoadAsset(std::string_view relativePath);

    // A scene as the player opens it: loaded, then handed to every play hook (render combines the
    // static scenery into batches there, as a player build would have it baked). The build's
    // scenes load this way.
    static std::vector<SceneObject*> LoadForPlay(const std::filesystem::path& file);

    // Modules above content that prepare a scene for play register here, from a static
    // initialiser of their own; hooks run in registration order.
    using PlayHook = std::function<void(std::span<SceneObject* const> roots)>;
    static void AddPlayHook(PlayHook hook);

    // Scene definitions for World::SetBuildScenes: each named after its file and built from it
    // with LoadForPlay.
    static std::vector<SceneDefinition> Definitions(const std::vector<std::string>& relativePaths);
};

}  // namespace engine
