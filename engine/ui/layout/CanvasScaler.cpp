/*
 * Turns the screen's size and density into one scale factor and hands it to the canvas on the same
 * object. ComputeScaleFactor is pure arithmetic on its arguments and the serialized settings, and
 * Apply feeds it the world's screen state and writes the result to the canvas. Only a root canvas
 * is touched. OnEnable does not call Apply itself: it asks the canvas to place itself again.
 */
#include "engine/ui/layout/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/Canvas.h"

namespace engine {

void CanvasScaler::DeclareFields(Declaration<CanvasScaler>& d) {
    d.Field("_uiScaleMode", &CanvasScaler::_scaleMode)
        .Field("_scaleFactor", &CanvasScaler::_scaleFactor)
        .Field("_referenceResolution", &CanvasScaler::_referenceResolution)
        .Field("_screenMatchMode", &CanvasScaler::_matchMode)
        .Field("_matchWidthOrHeight", &CanvasScaler::_match)
        .Field("_physicalUnit", &CanvasScaler::_physicalUnit)
        .Field("_fallbackScreenDpi", &CanvasScaler::_fallbackDpi)
        .Field("_defaultSpriteDpi", &CanvasScaler::_defaultSpriteDpi)
        .Field("_referencePixelsPerUnit", &CanvasScaler::_referencePixelsPerUnit);
}
GR_REGISTER_COMPONENT(CanvasScaler);

void CanvasScaler::SetReferenceResolution(Vector2 resolution) {
    // A zero side would divide by zero; the smallest sensible reference keeps the ratios finite.
    _referenceResolution = Vector2(std::max(resolution.x, 0.00001f), std::max(resolution.y, 0.00001f));
}

void CanvasScaler::SetMatchWidthOrHeight(float match) { _match = Math::Clamp01(match); }

float CanvasScaler::ComputeScaleFactor(float screenWidth, float screenHeight, float dpi) const {
    switch (_scaleMode) {
        case ScaleMode::ConstantPixelSize: return _scaleFactor;
        case ScaleMode::ScaleWithScreenSize: {
            const float rx = screenWidth / _referenceResolution.x;
            const float ry = screenHeight / _referenceResolution.y;
            switch (_matchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Blending on a log scale keeps a half match fair: a screen twice as wide and
                    // half as high as the reference scales by 1, not by 1.25.
                    const float logWidth = std::log2(rx);
                    const float logHeight = std::log2(ry);
                    // The blend happens on exponents and 2 is then raised to the result. With both
                    // references matched, a ratio of 2 in width and 1 in height gives logs 1 and
                    // 0, so a match of 0.5 yields 2^0.5, about 1.41.
                    return std::pow(2.0f, logWidth + (logHeight - logWidth) * _match);
                }
                case ScreenMatchMode::Expand: return std::min(rx, ry);
                case ScreenMatchMode::Shrink: return std::max(rx, ry);
            }
            return 1.0f;
        }
        case ScaleMode::ConstantPhysicalSize: {
            // A density of zero or less counts as unknown and is replaced by the fallback.
            const float screenDpi = dpi > 0 ? dpi : _fallbackDpi;
            float target = 72.0f;
            switch (_physicalUnit) {
                case Unit::Centimeters: target = 2.54f; break;
                case Unit::Millimeters: target = 25.4f; break;
                case Unit::Inches: target = 1.0f; break;
                case Unit::Points: target = 72.0f; break;
                case Unit::Picas: target = 6.0f; break;
            }
            // The target is how many units fit in an inch, so the result is pixels per unit: 96
            // dpi with points gives 96 / 72, about 1.33.
            return screenDpi / target;
        }
    }
    return 1.0f;
}

void CanvasScaler::Apply() {
    Canvas* canvas = GetComponent<Canvas>();
    if (canvas == nullptr || !canvas->IsRootCanvas()) return;
    const ScreenState& s = Owner().GetWorld().GetScreen();
    // Sides are held to at least 1 pixel, because a zero side would give a zero ratio, whose
    // logarithm is not finite.
    const float factor =
        ComputeScaleFactor(static_cast<float>(std::max(1, s.width)), static_cast<float>(std::max(1, s.height)), s.dpi);
    float referencePpu = _referencePixelsPerUnit;
    if (_scaleMode == ScaleMode::ConstantPhysicalSize) {
        // Passing a density of 1 leaves just the unit's share of an inch; the screen sizes are not
        // read in this mode. For points, 100 reference pixels and a sprite density of 96 this
        // gives 100 / (96 / 72) = 75.
        float target = ComputeScaleFactor(1, 1, 1);  // 1 / target unit
        referencePpu = _referencePixelsPerUnit / (target * _defaultSpriteDpi);
    }
    canvas->SetReferencePixelsPerUnit(referencePpu);
    if (canvas->ScaleFactor() != factor) canvas->SetScaleFactor(factor);
}

void CanvasScaler::OnEnable() {
    if (Canvas* canvas = GetComponent<Canvas>(); canvas != nullptr && canvas->IsActiveAndEnabled())
        canvas->UpdatePlacement();
}

}  // namespace engine
