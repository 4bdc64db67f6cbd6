#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// The folder that holds the game's content: scenes/, resources/ and build.json. Found, in this
// order: a folder set by SetRoot (tools, tests); the GR_ASSETS_DIR environment variable; an
// "assets" folder next to the executable (an installed game); GR_SOURCE_DIR/assets (CTest sets
// GR_SOURCE_DIR to the repository); the source tree this engine was built from.
class AssetDirectory {
public:
    static const std::filesystem::path& Root();
    static void SetRoot(std::filesystem::path root);
    // Back to finding the folder as above.
    static void ResetRoot();

    // resources/<path><extension> under the root: "Templates/[GAME]" names
    // resources/Templates/[GAME].json.
    static std::filesystem::path ResourceFile(std::string_view resourcePath, std::string_view extension = ".json");
    // A path relative to the root (scenes of the build settings).
    static std::filesystem::path File(std::string_view relativePath);
};

}  // namespace engine
