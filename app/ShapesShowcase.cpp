/*
 * Styles a few shapes once at start, then animates a body and the colour grading from sines of
 * game time. The objects arrive through references declared as scene fields, and each one is
 * optional: an empty reference just skips its part.
 */
#include "app/ShapesShowcase.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/effects/ColorGrading.h"
#include "library/shapes/ConeShape.h"
#include "library/shapes/RectangleShape.h"

void ShapesShowcase::OnStart() {
    if (library::ConeShape* cone = _cone.Get()) {
        cone->SetOutlineColor(engine::Color(1, 1, 1, 1));
        cone->SetDrawDirection(true);
    }
    if (library::RectangleShape* rect = _rectangle.Get()) {
        rect->SetOutlineColor(engine::Color(0.23f, 0.18f, 0.25f, 1));
        rect->SetDrawDirection(true);
    }
    if (library::Shape* ring = _ring.Get()) ring->SetOutlineColor(engine::Color(1, 0.95f, 0.8f, 1));
}

void ShapesShowcase::OnFrame() {
    const float t = static_cast<float>(engine::Time::GameTime());
    if (engine::Transform* body = _body.Get()) {
        const engine::Vector3 p = body->Position();
        // Swings x around 0, not around the starting position, and leaves y and z alone. A quarter
        // of the period in, x equals SwingReach.
        body->SetPosition({std::sin(t * 2 * engine::Math::PI / SwingPeriod) * SwingReach, p.y, p.z});
    }
    if (library::ColorGrading* grading = _grading.Get()) {
        // Rounded to a whole hue from -40 to 40. The sines run at different rates, so the effects
        // drift in and out of step.
        grading->Main.Hue = static_cast<int32_t>(std::lround(std::sin(t * 0.5f) * 40));
        grading->Main.Saturation = std::sin(t * 0.7f) * 0.6f;
        grading->Main.Contrast = 0.1f;
        // Ranges from 0.05 to 0.25, so the vignette never disappears entirely.
        grading->VignetteAmount = 0.15f + 0.1f * std::sin(t * 1.3f);
        grading->VignetteSoftness = 0.5f;
    }
}

void ShapesShowcase::DeclareFields(engine::Declaration<ShapesShowcase>& d) {
    d.Field("_grading", &ShapesShowcase::_grading)
        .Field("_body", &ShapesShowcase::_body)
        .Field("_cone", &ShapesShowcase::_cone)
        .Field("_rectangle", &ShapesShowcase::_rectangle)
        .Field("_ring", &ShapesShowcase::_ring);
}

GR_REGISTER_COMPONENT(ShapesShowcase);
