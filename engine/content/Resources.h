#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/content/Asset.h"
#include "engine/content/Template.h"

namespace engine {

// Content by resource path, relative to the assets' resources/ folder, loaded on first use and
// kept by the running world. Templates are JSON files: Load("Templates/[GAME]") reads
// resources/Templates/[GAME].json. Other asset kinds plug in with RegisterLoader.
class Resources {
public:
    // Null when there is no such template; a broken file throws ParseError naming the file and
    // the place in it.
    static Template* Load(std::string_view path);

    template <class T>
    static T* Load(std::string_view path) {
        static_assert(std::is_base_of_v<Asset, T>, "resources are assets");
        if constexpr (std::is_same_v<T, Template>) {
            return Load(path);
        } else {
            return static_cast<T*>(LoadAsset(typeid(T), path));
        }
    }

    using Loader = std::function<std::unique_ptr<Asset>(const std::filesystem::path& file, std::string_view path)>;
    // Files of this asset type end in extension (".mat.json", ".wav"); the loader makes the
    // asset from the file. Registering again replaces the loader.
    template <class T>
    static void RegisterLoader(std::string extension,
                               std::function<std::unique_ptr<T>(const std::filesystem::path&, std::string_view)> load) {
        static_assert(std::is_base_of_v<Asset, T>, "resources are assets");
        AddLoader(typeid(T), std::move(extension),
                  [load = std::move(load)](const std::filesystem::path& file, std::string_view path)
                      -> std::unique_ptr<Asset> { return load(file, path); });
    }
    static bool HasLoader(const std::type_info& type);
    // The file an asset of this type would be read from (templates: ".json").
    static std::filesystem::path FileOf(const std::type_info& type, std::string_view path);
    static const Loader* FindLoader(const std::type_info& type);

private:
    static Asset* LoadAsset(const std::type_info& type, std::string_view path);
    static void AddLoader(const std::type_info& type, std::string extension, Loader loader);
};

}  // namespace engine
