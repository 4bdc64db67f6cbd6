#pragma once

// The GL benchmarks' windows: a hidden 64 x 64 one for those that draw into their own targets, and
// a phone-sized one for those that draw a level to the screen.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "engine/platform/SdlWindow.h"

namespace bench {

// Null, with the reason on stderr, where there is no OpenGL here.
inline std::unique_ptr<engine::SdlWindow> OpenHiddenWindow() {
    engine::SdlWindow::PreferOffscreenDriver();
    engine::WindowOptions options;
    options.visible = false;
    options.vsync = false;
    options.width = 64;
    options.height = 64;
    try {
        return std::make_unique<engine::SdlWindow>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "no OpenGL context: %s\n", e.what());
        return nullptr;
    }
}

// The level benchmarks' screen: a window under a display (Xvfb), otherwise hidden on the offscreen
// video driver. Throws where there is no OpenGL: a level benchmark without it has nothing to time.
inline std::unique_ptr<engine::SdlWindow> OpenScreenWindow(int width, int height) {
    engine::WindowOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    if (std::getenv("DISPLAY") == nullptr) {
        engine::SdlWindow::PreferOffscreenDriver();
        options.visible = false;
    }
    return std::make_unique<engine::SdlWindow>(options);
}

}  // namespace bench
