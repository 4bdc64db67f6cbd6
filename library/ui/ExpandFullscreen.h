#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Stretches its UI element over the whole root canvas at start, whatever its anchors: the
// difference of the corners is added to the element's offsets, turned into its own space.
class ExpandFullscreen : public engine::Component {
public:
    void Expand();

    void OnStart() override { Expand(); }

    static void DeclareFields(engine::Declaration<ExpandFullscreen>& d);

private:
    std::array<engine::Vector3, 4> _rootWorldCorners{};
    std::array<engine::Vector3, 4> _thisWorldCorners{};
};

}  // namespace library
