#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Gear Runner";
    int32_t width = 540;
    int32_t height = 960;
    bool visible = true;
    bool resizable = true;
    bool vsync = true;
    // Ask for OpenGL ES 3.0 first (the phone's API) instead of desktop OpenGL 3.3 core.
    bool preferGles = false;
};

// A window with an OpenGL context made current on the calling thread: desktop OpenGL 3.3 core,
// or OpenGL ES 3.0 when that is all the machine offers (or asked for first). A hidden window
// serves for offscreen rendering: the renderer draws into its own textures either way.
class SdlWindow {
public:
    // Throws EngineError with SDL's reason when no window or context can be made.
    explicit SdlWindow(const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void Swap();
    // Makes this window's context the current one on the calling thread.
    void MakeCurrent();
    // Returns whether the driver took the setting.
    bool SetVSync(bool on);
    bool VSync() const { return _vsync; }
    void DrawableSize(int32_t& width, int32_t& height) const;
    bool IsGles() const { return _gles; }
    bool Visible() const { return _visible; }
    // The desktop's full screen (at the desktop's resolution) or back to the window; true when
    // SDL took it.
    bool SetFullscreen(bool on);
    bool Fullscreen() const;
    uint32_t Id() const;
    SDL_Window* Handle() const { return _window; }

    // For headless runs: use SDL's offscreen video driver unless one was chosen explicitly, so
    // that a context can be had without a display.
    static void PreferOffscreenDriver();

private:
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _gles = false;
    bool _vsync = false;
    bool _visible = true;
};

}  // namespace engine
