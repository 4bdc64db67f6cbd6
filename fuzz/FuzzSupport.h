#pragma once

// What every fuzz target shares: the input as text, the assets folder, and the rule for what may
// leave a loader. A loader answers bad input with an EngineError (a ParseError naming the place,
// mostly); anything else escaping it - another exception, a crash, a sanitizer report, a hang - is
// a fault, and libFuzzer stops there with the input that shows it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <stdlib.h>

#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/core/Log.h"

namespace fuzz {

// The loaders log every refusal; at thousands of inputs a second that is all the output would be.
inline const bool quietLog = [] {
    engine::Log::SetEcho(false);
    return true;
}();

inline std::string_view Text(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The game's own assets, so scenes and controllers from the seed corpus find what they name.
inline void UseGameAssets() {
    static const bool done = [] {
        engine::AssetDirectory::SetRoot(std::filesystem::path(GR_FUZZ_SOURCE_DIR) / "assets");
        return true;
    }();
    (void)done;
}

// A scratch folder of this process for loaders that read files: in memory where the system has
// such a file system, since every input is written there first.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "gr-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    // Forked runs start many processes one after another: each takes its folder with it.
    static const bool removedAtExit = [] {
        return std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }) == 0;
    }();
    (void)removedAtExit;
    return folder;
}

// Runs the loader; a refusal is the expected answer to most inputs.
template <class F>
int Refusing(F&& load) {
    try {
        load();
    } catch (const engine::EngineError&) {
    }
    return 0;
}

}  // namespace fuzz
