/*
 * Picks one of two materials from the renderer's position, at start and again on each call of
 * Refresh, so a tile that has moved needs another call.
 */
#include "game/gameplay/Tile.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/components/Renderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

void Tile::Refresh() {
    engine::Renderer* renderer = _tileRenderer.Get();
    if (renderer == nullptr) return;
    const engine::Vector3 p = renderer->GetTransform().Position();
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double n = std::nearbyint(static_cast<double>(p.x) / _tileScale.x + static_cast<double>(p.z) / _tileScale.y);
    // fmod keeps the sign of n, yet the test holds below zero: -3 leaves -1 and counts as odd, -2
    // leaves -0.0, which equals 0.0 and counts as even.
    const bool even = std::fmod(n, 2.0) == 0.0;
    renderer->SetSharedMaterial(even ? _material1 : _material2);
}

void Tile::DeclareFields(engine::Declaration<Tile>& d) {
    d.Field("_tileRenderer", &Tile::_tileRenderer)
        .Field("_material1", &Tile::_material1)
        .Field("_material2", &Tile::_material2)
        .Field("_tileScale", &Tile::_tileScale)
        .Method("Refresh", &Tile::Refresh);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::Tile);
