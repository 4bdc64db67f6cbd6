#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color32.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/assets/Image.h"
#include "engine/render/backend/GlRenderBackend.h"
#include "engine/render/backend/NullRenderBackend.h"
#include "engine/render/components/Camera.h"
#include "engine/testing/TestWorld.h"

namespace engine::testing {

// A camera at the origin looking down +z with a solid background.
inline Camera& MakeCamera(TestWorld& tw, const Color& background, float depth = 0) {
    SceneObject& o = tw.Create("Camera");
    Camera& c = o.AddComponent<Camera>();
    c.SetClearFlags(CameraClearFlags::SolidColor);
    c.SetBackgroundColor(background);
    c.SetDepth(depth);
    c.SetIsMain(true);
    return c;
}

inline NullRenderBackend& NullBackend(TestWorld& tw) {
    return static_cast<NullRenderBackend&>(RenderSystem::Of(tw.GetWorld()).Backend());
}

// Channel distance between two colours, for "roughly this colour" checks.
inline int ColorDistance(Color32 a, Color32 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A hidden window with its context, made once per kind and kept for the whole test run (nullptr
// where none can be made; `why` says why). Closing the last window unloads the driver, and the
// driver's own allocations would then read as leaks.
inline SdlWindow* PinnedWindow(bool gles, std::string* why = nullptr) {
    static SdlWindow* windows[2] = {nullptr, nullptr};
    static std::string failures[2];
    SdlWindow*& window = windows[gles ? 1 : 0];
    if (window == nullptr && failures[gles ? 1 : 0].empty()) {
        SdlWindow::PreferOffscreenDriver();
        WindowOptions o;
        o.visible = false;
        o.width = 16;
        o.height = 16;
        o.vsync = false;
        o.preferGles = gles;
        try {
            window = new SdlWindow(o);
        } catch (const std::exception& e) {
            failures[gles ? 1 : 0] = std::string("no OpenGL context here: ") + e.what();
        }
    }
    if (why != nullptr) *why = failures[gles ? 1 : 0];
    return window;
}

// A small offscreen OpenGL world. Tests skip (with the reason) where no context can be made.
class GlWorld {
public:
    GlWorld(int32_t width = 64, int32_t height = 64, bool gles = false) {
        SdlWindow* window = PinnedWindow(gles, &skipReason);
        if (window == nullptr) return;
        window->MakeCurrent();
        current = window;
        world = std::make_unique<TestWorld>();
        world->SetScreen(width, height);
        auto backend = std::make_unique<GlRenderBackend>();
        gl = backend.get();
        RenderSystem::Of(world->GetWorld()).SetBackend(std::move(backend));
    }
    ~GlWorld() { world.reset(); }
    bool Ready() const { return world != nullptr; }
    Image Screen() { return RenderSystem::Of(world->GetWorld()).ReadScreenPixels(); }

    SdlWindow* current = nullptr;
    std::unique_ptr<TestWorld> world;
    GlRenderBackend* gl = nullptr;
    std::string skipReason;
};

// Writes "<object> seen" and "<object> gone" to log as the render system reports its object's
// visibility changes.
class VisibilityLog final : public Component {
public:
    std::vector<std::string>* log = nullptr;
    void OnBecameVisible() override { log->push_back(std::string(Owner().Name()) + " seen"); }
    void OnBecameInvisible() override { log->push_back(std::string(Owner().Name()) + " gone"); }
};

}  // namespace engine::testing

#define GR_REQUIRE_GL(glWorld)                                        \
    do {                                                              \
        if (!(glWorld).Ready()) GTEST_SKIP() << (glWorld).skipReason; \
    } while (false)
