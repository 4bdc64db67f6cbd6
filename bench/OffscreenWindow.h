#pragma once

// The GL benchmarks' context: a hidden 64 x 64 window, on the offscreen video driver where this
// machine has one. The benchmarks draw into their own targets, so the window's size is not theirs.

#include <cstdio>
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

}  // namespace bench
