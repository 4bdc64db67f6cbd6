/*
 * Turns scene text into live objects in the current world, either fully or not at all. Each public
 * entry point parses first and then goes through one shared build, which opens an activation
 * batch, makes the objects, resolves their fields and closes the batch. Loading for play adds one
 * step: the registered hooks receive the finished roots.
 */
#include "engine/content/SceneLoader.h"

#include "engine/content/AssetDirectory.h"
#include "engine/content/ContentBuilder.h"
#include "engine/content/ResourceCache.h"

namespace engine {

namespace {

std::vector<SceneLoader::PlayHook>& PlayHooks() {
    static std::vector<SceneLoader::PlayHook> hooks;
    return hooks;
}

std::vector<SceneObject*> Build(World& world, const json::Json& document, const std::string& source) {
    ContentBuilder builder(world, ResourceCache::Of(world), source, nullptr);
    json::ReadContext& ctx = builder.Context();
    // Must be open before the first object is made, and closed exactly once on both the normal and
    // the failing path.
    world.BeginActivationBatch();
    try {
        if (!document.is_object())
            json::Fail(ctx, "expected a scene file {\"objects\": [...]}, found " + json::Describe(document));
        ContentBuilder::CheckMembers(document, {"version", "objects"}, "a scene file", ctx);
        // A missing version is accepted; one that is present must equal 1.
        if (auto v = document.find("version"); v != document.end() && *v != 1) {
            json::PathScope at(ctx, "version");
            json::Fail(ctx, "this engine reads scene files of version 1, found " + json::Describe(*v));
        }
        auto objects = document.find("objects");
        if (objects == document.end()) json::Fail(ctx, "the scene file has no \"objects\" list");
        {
            json::PathScope at(ctx, "objects");
            builder.BuildList(*objects, nullptr);
        }
        builder.Finish();
    } catch (...) {
        // Rollback comes before the batch closes, because closing it first could run hooks on
        // half-built objects.
        builder.Rollback();
        world.EndActivationBatch();
        throw;
    }
    world.EndActivationBatch();
    // Returned as a copy, since the builder and its list end with this function.
    return builder.Roots();
}

}  // namespace

std::vector<SceneObject*> SceneLoader::Load(const std::filesystem::path& file) {
    const std::string source = file.string();
    const std::string text = json::ReadTextFile(file);
    return Build(World::Current(), json::Parse(text, source), source);
}

std::vector<SceneObject*> SceneLoader::LoadText(std::string_view text, const std::string& source) {
    return Build(World::Current(), json::Parse(text, source), source);
}

std::vector<SceneObject*> SceneLoader::LoadAsset(std::string_view relativePath) {
    return Load(AssetDirectory::File(relativePath));
}

std::vector<SceneObject*> SceneLoader::LoadForPlay(const std::filesystem::path& file) {
    std::vector<SceneObject*> roots = Load(file);
    // Runs after the build has closed its batch. A load that throws never reaches the hooks.
    for (const PlayHook& hook : PlayHooks()) hook(roots);
    return roots;
}

void SceneLoader::AddPlayHook(PlayHook hook) { PlayHooks().push_back(std::move(hook)); }

std::vector<SceneDefinition> SceneLoader::Definitions(const std::vector<std::string>& relativePaths) {
    std::vector<SceneDefinition> out;
    out.reserve(relativePaths.size());
    for (const std::string& path : relativePaths) {
        SceneDefinition d;
        // Drops the folder and the last extension: "scenes/Game.json" becomes "Game".
        d.name = std::filesystem::path(path).stem().string();
        // The path is captured by value because the callback outlives this loop. The file is read
        // when the callback runs, so a missing or broken one shows up then, not here.
        d.build = [path](Scene&) { LoadForPlay(AssetDirectory::File(path)); };
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace engine
