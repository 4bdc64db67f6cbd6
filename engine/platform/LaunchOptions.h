#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The player's command line.
struct LaunchOptions {
    bool headless = false;
    std::optional<int64_t> frames;         // stop after this many frames
    std::optional<double> fixedDeltaTime;  // seconds per frame on a manual clock (repeatable runs)
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> scene;
    std::optional<std::filesystem::path> screenshot;  // written after the last frame
    // With a screenshot: also every this many frames, as FILE's name plus "-" and the frame number.
    std::optional<int64_t> screenshotEvery;
    std::optional<std::filesystem::path> record;  // the input stream, written at the end
    std::optional<std::filesystem::path> replay;  // an input stream to play instead of live input
    // The rendering resolution (the window shows it scaled), as a phone's screen would be.
    std::optional<std::pair<int32_t, int32_t>> resolution;
    // Pixels of the screen cut off at the top, bottom, left and right: a notched phone's safe area.
    std::optional<std::array<float, 4>> safeArea;
    bool help = false;
};

// Reads the arguments after the program name; "--name value" and "--name=value" both work.
// Throws ArgumentError saying which argument is wrong and why.
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& arguments);
LaunchOptions ParseLaunchOptions(int argc, const char* const* argv);
std::string LaunchUsage(std::string_view program);

}  // namespace engine
