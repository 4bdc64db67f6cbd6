/*
 * Shows or hides one layer in a camera by rewriting a single bit of its culling mask. OnStart
 * notes whether the scene's own mask had that bit and only then calls Follow, because Follow can
 * run Apply at once and Apply combines that note with the level's decoration flag.
 */
#include "game/camera/DecorationByGraphics.h"

#include <cstdint>

#include "engine/core/Log.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/components/Camera.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

namespace {

// Read from the world's layer names each time: the build's table is applied per world.
int32_t DecorationBit() {
    const int32_t layer = engine::LayerMask::NameToLayer(DecorationByGraphics::LayerName);
    // The shift is unsigned because layer 31 lands on the sign bit. A layer outside 0 to 31 gives
    // 0, which makes Apply leave the mask alone.
    return layer >= 0 && layer < 32 ? static_cast<int32_t>(1u << static_cast<uint32_t>(layer)) : 0;
}

}  // namespace

void DecorationByGraphics::OnStart() {
    _camera = GetComponent<engine::Camera>();
    if (!_camera) {
        engine::Log::Warning("DecorationByGraphics has no Camera beside it: nothing to leave out.", this);
        return;
    }
    _sceneShowsLayer = (_camera->CullingMask() & DecorationBit()) != 0;
    Follow();
}

void DecorationByGraphics::Apply(const Settings::GraphicsLevel& level) {
    engine::Camera* camera = _camera.Get();
    const int32_t bit = DecorationBit();
    if (camera == nullptr || bit == 0) return;
    const bool show = _sceneShowsLayer && level.decoration;
    camera->SetCullingMask(show ? camera->CullingMask() | bit : camera->CullingMask() & ~bit);
}

void DecorationByGraphics::DeclareFields(engine::Declaration<DecorationByGraphics>&) {}

}  // namespace game

GR_REGISTER_COMPONENT(game::DecorationByGraphics);
