#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// Makes copies of one prop look placed by hand: as its object is created it turns it to a random
// heading about the vertical (no tilt) and scales it by a random factor between 0.9 and 1.1.
// It acts before the level's scenery is combined, so the combined meshes carry the variation.
class RandomizeProp : public engine::Component {
public:
    static constexpr float MinScale = 0.9f;
    static constexpr float MaxScale = 1.1f;

    void OnCreate() override;

    static void DeclareFields(engine::Declaration<RandomizeProp>& d);
};

}  // namespace game
