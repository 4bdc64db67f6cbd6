#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/World.h"

namespace engine {

// The settings of the build, from assets/build.json: the scenes by build index, the version
// string, the store and legal addresses, the physics layer table and the
// layer pairs that never collide.
class BuildSettings {
public:
    struct Layer {
        std::string name;
        int32_t index = 0;
    };

    // A ParseError names the file and the place for a bad or missing file.
    static BuildSettings Load(const std::filesystem::path& file);
    static BuildSettings Parse(std::string_view text, const std::string& source);
    // <assets>/build.json, read once per assets folder.
    static const BuildSettings& Current();

    // Paths inside the assets folder, by build index.
    const std::vector<std::string>& Scenes() const { return _scenes; }
    const std::string& Version() const { return _version; }
    const std::string& StoreUrl() const { return _storeUrl; }
    const std::string& TermsOfServiceUrl() const { return _termsOfServiceUrl; }
    const std::string& PrivacyPolicyUrl() const { return _privacyPolicyUrl; }

    // Physics layers by name, in the file's order.
    const std::vector<Layer>& Layers() const { return _layers; }
    // -1 for a name that has no layer.
    int32_t LayerIndex(std::string_view name) const;
    // Empty for an index without a name.
    std::string_view LayerName(int32_t index) const;
    std::string LayerNames() const;
    // Pairs of layer indices that neither touch nor trigger each other, each pair once.
    const std::vector<std::pair<int32_t, int32_t>>& IgnoredCollisions() const { return _ignoredCollisions; }

    // For World::SetBuildScenes.
    std::vector<SceneDefinition> SceneDefinitions() const;
    // The version into the application state and the scene list into the
    // world, then every apply hook (physics takes the layer table and collision matrix there).
    void ApplyTo(World& world) const;

    // Modules above content that read the build settings register here, from a static
    // initialiser of their own; hooks run in registration order.
    using ApplyHook = std::function<void(const BuildSettings&, World&)>;
    static void AddApplyHook(ApplyHook hook);

private:
    std::vector<std::string> _scenes;
    std::string _version;
    std::string _storeUrl;
    std::string _termsOfServiceUrl;
    std::string _privacyPolicyUrl;
    std::vector<Layer> _layers;
    std::vector<std::pair<int32_t, int32_t>> _ignoredCollisions;
};

}  // namespace engine
