/*
 * Loads each template or asset file at most once while its cached result stays usable, and keeps
 * what it made for the world. A template request looks in the cache, then for the file, then
 * builds a prototype under a shared inactive holder and stores it. Building can call back into the
 * template load for a file that places another one, so the paths in progress form a stack that the
 * cycle message and depth limit read. Assets take a shorter path through the loader registered for
 * their type.
 */
#include "engine/content/ResourceCache.h"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/ContentBuilder.h"
#include "engine/content/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

ResourceCache& ResourceCache::Of(World& world) {
    if (auto* cache = world.FindSystem<ResourceCache>()) return *cache;
    return world.AddOwnedSystem<ResourceCache>({}, world);
}

Transform& ResourceCache::Holder() {
    // True on first use, and again if the holder has been destroyed, since the Ref then tests
    // false.
    if (!_holder) {
        SceneObject& holder = _world->CreateObject("Templates");
        // Inactive before anything is put under it: prototypes never run a hook.
        holder.SetActive(false);
        _world->MoveRoot(holder, _world->PrototypeScene());
        _holder = &holder;
    }
    return _holder->GetTransform();
}

bool ResourceCache::IsLoading(std::string_view path) const {
    for (const std::string& p : _loading)
        if (p == path) return true;
    return false;
}

std::string ResourceCache::LoadingChain(std::string_view closing) const {
    std::string chain;
    bool inCycle = false;
    for (const std::string& p : _loading) {
        // Once the closing path is met the flag stays set, so entries that merely led to the cycle
        // are dropped: with a, b, c loading and b closing, the text is "b -> c -> b". A path that
        // is not loading comes back alone.
        inCycle |= p == closing;
        if (inCycle) chain += p + " -> ";
    }
    return chain + std::string(closing);
}

Template* ResourceCache::LoadTemplate(std::string_view path, const Placement* placedAt) {
    // An entry whose prototype is gone counts as a miss. The file is then read again and the new
    // Template replaces the old one below, which ends the life of pointers to the old one.
    if (auto it = _templates.find(path); it != _templates.end() && it->second->IsLoaded()) return it->second.get();
    const std::filesystem::path file = AssetDirectory::ResourceFile(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;

    const std::string source = file.string();
    // Set only by the outermost load; nested loads keep it, so the depth error can name the start
    // of the chain.
    if (_loading.empty()) _chainStart = placedAt != nullptr ? *placedAt : Placement{source, ""};
    // With 32 files in progress the 33rd is refused before it is read. The message may index the
    // second entry because the list is that long here.
    if (_loading.size() >= MaxTemplateChain) {
        throw ParseError(_chainStart.file, _chainStart.place,
                         fmt::format("templates place templates through more than {} files ({} -> {} -> ... -> {} "
                                     "-> {}, placed at {} {})",
                                     MaxTemplateChain, _loading.front(), _loading[1], _loading.back(), path,
                                     placedAt != nullptr ? placedAt->file : std::string("code"),
                                     placedAt != nullptr ? placedAt->place : std::string()));
    }
    const std::string text = json::ReadTextFile(file);
    const json::Json document = json::Parse(text, source);

    // Pushed only after reading and parsing succeed, so a failure there leaves the stack
    // unchanged. From here the guard pops the entry on return and on throw alike; nested loads
    // have popped theirs by then, so the last entry is this one.
    _loading.emplace_back(path);
    struct PopOnExit {
        std::vector<std::string>& loading;
        ~PopOnExit() { loading.pop_back(); }
    } pop{_loading};

    ContentBuilder builder(*_world, *this, source, &Holder());
    json::ReadContext& ctx = builder.Context();
    SceneObject* root = nullptr;
    try {
        if (!document.is_object())
            json::Fail(ctx, "expected a template file {\"root\": {...}}, found " + json::Describe(document));
        ContentBuilder::CheckMembers(document, {"version", "root"}, "a template file", ctx);
        if (auto v = document.find("version"); v != document.end() && *v != 1) {
            json::PathScope at(ctx, "version");
            json::Fail(ctx, "this engine reads template files of version 1, found " + json::Describe(*v));
        }
        auto r = document.find("root");
        if (r == document.end()) json::Fail(ctx, "the template file has no \"root\" object");
        json::PathScope at(ctx, "root");
        root = &builder.Build(*r, &Holder());
        builder.Finish();
    } catch (...) {
        // Removes the partly built prototype from under the holder before the error travels on to
        // an enclosing load, which rolls back its own objects in turn.
        builder.Rollback();
        throw;
    }
    auto loaded = std::make_unique<Template>(std::string(path), *root, builder.TakeIds());
    Template* result = loaded.get();
    // Stored only once the build has finished, so a failed load leaves no new entry and the next
    // request tries the file again.
    _templates[std::string(path)] = std::move(loaded);
    return result;
}

Asset* ResourceCache::LoadAsset(const std::type_info& type, std::string_view path) {
    // The type is part of the key, so one path can hold a separate asset for each type.
    auto key = std::make_pair(std::type_index(type), std::string(path));
    if (auto it = _assets.find(key); it != _assets.end()) return it->second.get();
    const Resources::Loader* loader = Resources::FindLoader(type);
    if (loader == nullptr) return nullptr;
    const std::filesystem::path file = Resources::FileOf(type, path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    std::unique_ptr<Asset> asset = (*loader)(file, path);
    Asset* result = asset.get();
    // A null result from the loader is not cached, nor is a missing file, so a later call looks
    // again.
    if (asset) _assets[std::move(key)] = std::move(asset);
    return result;
}

}  // namespace engine
