/*
 * Varies a tile's sprite once in OnCreate, working on the SpriteRenderer of the same object, and
 * then removes the component.
 */
#include "game/gameplay/RandomizeTile.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/assets/Sprite.h"
#include "engine/render/components/SpriteRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/foundation/Extenders.h"

namespace game {

void RandomizeTile::OnCreate() {
    if (auto* sprite = GetComponent<engine::SpriteRenderer>(); sprite != nullptr) {
        // One draw decides both flips, so a tile is either left alone or mirrored on both axes,
        // which looks like a half turn.
        if (engine::Random::Value() > 0.5f) {
            sprite->SetFlipX(true);
            sprite->SetFlipY(true);
        }
        if (!_tileSprites.empty()) sprite->SetSprite(library::ArrayExtender::GetRandom(_tileSprites));
    } else {
        engine::Log::Warning("RandomizeTile needs a SpriteRenderer on its object.", this);
    }
    // Destroys the component, not its object. It must stay last, since no member may be touched
    // afterwards.
    engine::Object::DestroyImmediate(this);
}

void RandomizeTile::DeclareFields(engine::Declaration<RandomizeTile>& d) {
    d.Field("_tileSprites", &RandomizeTile::_tileSprites);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::RandomizeTile);
