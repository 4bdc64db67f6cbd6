#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class Material;
class Renderer;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// One square of a two-material checker floor: the square's place picks its material, so tiles
// laid on a grid of their own size alternate like a chessboard without anyone numbering them.
//
// n = x / size.x + z / size.y, rounded to the nearest whole number with halves going to the even
// one; even n takes the first material, odd n the second. Side neighbours differ by one step, so
// they always differ; diagonal neighbours differ by two, so they match.
class Tile : public engine::Component {
public:
    void Refresh();

    void OnStart() override { Refresh(); }

    static void DeclareFields(engine::Declaration<Tile>& d);

private:
    // All editor-set.
    engine::Ref<engine::Renderer> _tileRenderer;
    std::shared_ptr<engine::Material> _material1;
    std::shared_ptr<engine::Material> _material2;
    engine::Vector2 _tileScale{1, 1};  // scene units along x and z
};

}  // namespace game
