#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Sprite;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// Breaks the repetition of a sprite-tiled floor: half of the tiles are turned over both ways, and
// each takes one of the given sprites at random (an empty list keeps the tile's own sprite). It
// acts once, as its object is created, and then takes itself off the object, so a floor of
// hundreds of tiles leaves nothing behind that runs.
class RandomizeTile : public engine::Component {
public:
    void OnCreate() override;

    static void DeclareFields(engine::Declaration<RandomizeTile>& d);

private:
    std::vector<std::shared_ptr<engine::Sprite>> _tileSprites;  // editor-set
};

}  // namespace game
