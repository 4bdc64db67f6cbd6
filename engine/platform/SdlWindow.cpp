/*
 * Opens an SDL window with an OpenGL context and owns both until destruction. The constructor
 * tries desktop OpenGL and OpenGL ES in the preferred order, setting the attributes before each
 * window is made, and throws with the reasons of both attempts if neither gives a context. Once a
 * context is current, the driver's libraries are pinned and the swap interval is set, which acts
 * on the current context. PreferOffscreenDriver has to run before the first window, because SDL
 * picks its video driver when the video system starts.
 */
#include "engine/platform/SdlWindow.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include "engine/base/Errors.h"

namespace engine {

namespace {
// SDL reads these when the window and its context are created. The reset keeps the second attempt
// from inheriting settings of the first.
void Attributes(bool gles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}
// The graphics driver's libraries stay loaded once a context has been made. Unloaded at the
// window's end, the blocks the driver keeps to the end of the process would be reported by the
// leak checker with no library name, and its suppressions (which name the driver) could not
// match them. They would be unloaded only at exit otherwise.
void KeepDriverLoaded() {
    // The names are collected first and opened after the walk, so no library is opened from inside
    // the loader's own iteration.
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos || name.find("libgallium") != std::string_view::npos ||
                name.find("_mesa.so") != std::string_view::npos || name.find("libglapi") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            return 0;
        },
        &paths);
    // RTLD_NOLOAD only finds libraries already loaded, and RTLD_NODELETE marks them as staying, so
    // the returned handles need not be kept.
    for (const std::string& path : paths) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

void SdlWindow::PreferOffscreenDriver() {
    // A driver named in the environment wins; an empty variable counts as unset.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen == nullptr || *chosen == '\0') SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

SdlWindow::SdlWindow(const WindowOptions& options) : _visible(options.visible) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw EngineError(std::string("cannot start the video system: ") + SDL_GetError());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    std::string reasons;
    // With preferGles false this runs desktop first, then ES; with true, the other way round.
    for (const bool gles : {options.preferGles, !options.preferGles}) {
        Attributes(gles);
        _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                   options.height, flags);
        if (_window == nullptr) {
            reasons += std::string(gles ? "OpenGL ES 3.0 window: " : "OpenGL 3.3 window: ") + SDL_GetError() + "; ";
            continue;
        }
        _context = SDL_GL_CreateContext(_window);
        if (_context != nullptr) {
            _gles = gles;
            break;
        }
        reasons += std::string(gles ? "OpenGL ES 3.0 context: " : "OpenGL 3.3 context: ") + SDL_GetError() + "; ";
        // Each attempt needs a window of its own, as the pixel format is fixed when the window is
        // made.
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    // The destructor does not run when a constructor throws, so the video system is stopped by
    // hand. Both passes have added a reason by now, so cutting the last "; " cannot underflow.
    if (_context == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw EngineError("cannot open an OpenGL window (" + reasons.substr(0, reasons.size() - 2) + ")");
    }
    SDL_GL_MakeCurrent(_window, _context);
    KeepDriverLoaded();
    SetVSync(options.vsync);
}

// Taken down in reverse order of creation: context, window, video system.
SdlWindow::~SdlWindow() {
    if (_context != nullptr) SDL_GL_DeleteContext(_context);
    if (_window != nullptr) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(_window); }

void SdlWindow::MakeCurrent() { SDL_GL_MakeCurrent(_window, _context); }

bool SdlWindow::SetVSync(bool on) {
    const bool ok = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
    // Asked for but refused leaves VSync() false.
    _vsync = on && ok;
    return ok;
}

bool SdlWindow::SetFullscreen(bool on) {
    return SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

// The desktop flag includes the bit of plain SDL_WINDOW_FULLSCREEN, so either kind of full screen
// gives true.
bool SdlWindow::Fullscreen() const { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

// The size in pixels, which can exceed the window's own size on a high-DPI display.
void SdlWindow::DrawableSize(int32_t& width, int32_t& height) const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    width = w;
    height = h;
}

uint32_t SdlWindow::Id() const { return SDL_GetWindowID(_window); }

}  // namespace engine
