#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
template <class T>
class Declaration;
}  // namespace engine

namespace library {
class ColorGrading;
class ConeShape;
class RectangleShape;
class Shape;
}  // namespace library

// Drives the shapes showcase scene (assets/scenes/Shapes.json): swings a body back and forth
// through the cone trigger, turns the direction lines on, colours the outlines and walks the
// camera's grade through hue, saturation and vignette so that each setting is seen changing.
class ShapesShowcase : public engine::Component {
public:
    // Seconds for one swing of the body there and back.
    static constexpr float SwingPeriod = 6.0f;
    // Scene units either side of the cone's axis.
    static constexpr float SwingReach = 4.5f;

    void OnStart() override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<ShapesShowcase>& d);

private:
    engine::Ref<library::ColorGrading> _grading;
    engine::Ref<engine::Transform> _body;
    engine::Ref<library::ConeShape> _cone;
    engine::Ref<library::RectangleShape> _rectangle;
    engine::Ref<library::Shape> _ring;
};
