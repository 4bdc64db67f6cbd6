#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/serialization/EnumDescription.h"

namespace engine {

template <class T>
class Declaration;
// Sets its root canvas's scale factor from the screen. Scaling with the screen size compares the
// screen with a reference resolution: matching width or height blends the two ratios on a
// logarithmic scale by the match factor (0 width, 1 height); Expand takes the smaller ratio (the
// whole reference area stays visible), Shrink the larger. Constant physical size scales by the
// screen's dots per inch.
class CanvasScaler final : public Component {
public:
    enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
    enum class Unit : int32_t { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };
    friend void DeclareEnum(EnumDeclaration<ScaleMode>& e) {
        e.Value("ConstantPixelSize", ScaleMode::ConstantPixelSize)
            .Value("ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize)
            .Value("ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize);
    }
    friend void DeclareEnum(EnumDeclaration<ScreenMatchMode>& e) {
        e.Value("MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight)
            .Value("Expand", ScreenMatchMode::Expand)
            .Value("Shrink", ScreenMatchMode::Shrink);
    }
    friend void DeclareEnum(EnumDeclaration<Unit>& e) {
        e.Value("Centimeters", Unit::Centimeters)
            .Value("Millimeters", Unit::Millimeters)
            .Value("Inches", Unit::Inches)
            .Value("Points", Unit::Points)
            .Value("Picas", Unit::Picas);
    }

    ScaleMode UiScaleMode() const { return _scaleMode; }
    void SetUiScaleMode(ScaleMode mode) { _scaleMode = mode; }
    // Constant pixel size.
    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor) { _scaleFactor = factor > 0.0001f ? factor : 0.0001f; }
    // Scale with screen size.
    Vector2 ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Vector2 resolution);
    ScreenMatchMode GetScreenMatchMode() const { return _matchMode; }
    void SetScreenMatchMode(ScreenMatchMode mode) { _matchMode = mode; }
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match);
    // Constant physical size.
    Unit PhysicalUnit() const { return _physicalUnit; }
    void SetPhysicalUnit(Unit unit) { _physicalUnit = unit; }
    float FallbackScreenDpi() const { return _fallbackDpi; }
    void SetFallbackScreenDpi(float dpi) { _fallbackDpi = dpi; }
    float DefaultSpriteDpi() const { return _defaultSpriteDpi; }
    void SetDefaultSpriteDpi(float dpi) { _defaultSpriteDpi = dpi > 1 ? dpi : 1; }
    float ReferencePixelsPerUnit() const { return _referencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value) { _referencePixelsPerUnit = value; }

    // The scale factor for a screen of this size and density.
    float ComputeScaleFactor(float screenWidth, float screenHeight, float dpi) const;
    // Applies it to the canvas on this object (the canvas does this before placing itself).
    void Apply();

    void OnEnable() override;

    static void DeclareFields(Declaration<CanvasScaler>& d);

private:
    ScaleMode _scaleMode = ScaleMode::ConstantPixelSize;
    float _scaleFactor = 1.0f;
    Vector2 _referenceResolution{800.0f, 600.0f};
    ScreenMatchMode _matchMode = ScreenMatchMode::MatchWidthOrHeight;
    float _match = 0.0f;
    Unit _physicalUnit = Unit::Points;
    float _fallbackDpi = 96.0f;
    float _defaultSpriteDpi = 96.0f;
    float _referencePixelsPerUnit = 100.0f;
};

}  // namespace engine
