#pragma once

#include <map>
#include <vector>

#include "engine/render/backend/RenderBackend.h"

namespace engine {

// A backend without a graphics device. It keeps a log of what it was asked to draw so that tests
// can check the renderer's decisions (what is drawn, in which order, to which target) without a
// display, and it answers ReadPixels with the target's last clear colour.
class NullRenderBackend final : public RenderBackend {
public:
    struct Command {
        const RenderTexture* target;
        DrawItem item;
    };

    std::string_view Name() const override { return "null"; }
    bool ProducesPixels() const override { return false; }
    void BeginFrame() override { _commands.clear(); }
    void SetTarget(const RenderTexture& target, const Viewport& viewport) override;
    void Clear(bool color, const Color& clearColor, bool depth) override;
    void SetView(const ViewConstants& constants) override { _view = constants; }
    void Draw(const DrawItem& item) override { _commands.push_back({_target, item}); }
    Image ReadPixels(const RenderTexture& source) override;

    // The draws of the current frame, in order.
    const std::vector<Command>& Commands() const { return _commands; }
    const ViewConstants& LastView() const { return _view; }

private:
    const RenderTexture* _target = nullptr;
    Viewport _viewport;
    ViewConstants _view;
    std::vector<Command> _commands;
    std::map<const RenderTexture*, Color> _clearColors;
};

}  // namespace engine
