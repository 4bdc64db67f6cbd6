/*
 * Keeps the process-wide table of asset loaders, keyed by type, and forwards load requests to the
 * cache of the current world. Loaders therefore outlast any one world, while loaded content
 * belongs to the world that was current at the call.
 */
#include "engine/content/Resources.h"

#include <map>
#include <typeindex>

#include "engine/content/AssetDirectory.h"
#include "engine/content/ResourceCache.h"
#include "engine/core/World.h"

namespace engine {

namespace {

struct LoaderEntry {
    std::string extension;
    Resources::Loader load;
};

// Created on the first call, so static initialisers in other source files can register loaders
// whatever order they run in.
std::map<std::type_index, LoaderEntry>& Loaders() {
    static std::map<std::type_index, LoaderEntry> loaders;
    return loaders;
}

}  // namespace

Template* Resources::Load(std::string_view path) { return ResourceCache::Of(World::Current()).LoadTemplate(path); }

Asset* Resources::LoadAsset(const std::type_info& type, std::string_view path) {
    return ResourceCache::Of(World::Current()).LoadAsset(type, path);
}

void Resources::AddLoader(const std::type_info& type, std::string extension, Loader loader) {
    Loaders()[std::type_index(type)] = LoaderEntry{std::move(extension), std::move(loader)};
}

bool Resources::HasLoader(const std::type_info& type) { return FindLoader(type) != nullptr; }

const Resources::Loader* Resources::FindLoader(const std::type_info& type) {
    auto it = Loaders().find(std::type_index(type));
    // Points into the map: adding other types leaves it valid, and registering the same type again
    // changes the loader behind it.
    return it != Loaders().end() ? &it->second.load : nullptr;
}

std::filesystem::path Resources::FileOf(const std::type_info& type, std::string_view path) {
    // Templates are built without a registered loader, so their extension is fixed here.
    if (type == typeid(Template)) return AssetDirectory::ResourceFile(path, ".json");
    auto it = Loaders().find(std::type_index(type));
    return AssetDirectory::ResourceFile(path, it != Loaders().end() ? it->second.extension : std::string());
}

}  // namespace engine
