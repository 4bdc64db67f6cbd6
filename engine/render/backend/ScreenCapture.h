#pragma once

#include <filesystem>

namespace engine {

// Saves the screen as a PNG once the current frame has been rendered (UI included).
class ScreenCapture {
public:
    static void CaptureScreenshot(const std::filesystem::path& path);
};

}  // namespace engine
