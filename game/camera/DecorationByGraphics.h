#pragma once

#include <string_view>

#include "engine/core/Ref.h"
#include "game/camera/FollowsGraphicsLevel.h"

namespace engine {
class Camera;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// Leaves the decoration layer (the flowers and pebbles in the grass) out of the camera beside it
// at a graphics level without decoration, and shows it again at the others, now and whenever the
// level changes. The decorations are still made, so the level's random draws stay the same.
//
// The tricky rule: it only ever clears or restores the layer's own bit, as the scene set it, so a
// mask changed by someone else in the meantime keeps their change. Without a running game it does
// nothing.
class DecorationByGraphics : public FollowsGraphicsLevel {
public:
    static constexpr std::string_view LayerName = "Decoration";

    void OnStart() override;

    static void DeclareFields(engine::Declaration<DecorationByGraphics>& d);

private:
    void Apply(const Settings::GraphicsLevel& level) override;

    engine::Ref<engine::Camera> _camera;  // the one beside it
    bool _sceneShowsLayer = false;
};

}  // namespace game
