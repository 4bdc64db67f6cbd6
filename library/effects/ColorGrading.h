#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {
class Material;
class RenderTexture;
class Texture2D;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// A full-screen grade of its camera's image: tint, hue shift, contrast, brightness, saturation,
// sharpening, blur through a mask and a vignette. Each rendered image is copied to the output
// through Material (pass 0) after the settings have been turned into the material's values and
// keywords (BLUR, SHARPEN, VIGNETTE switch the costly parts on only where they are used).
// Without a material the image goes through unchanged, with one warning.
class ColorGrading : public engine::Component {
public:
    struct MainModule {
        engine::Color Color = engine::Color::White();
        float ColorIntensity = 1;
        int32_t Hue = 0;  // degrees
        float Contrast = 0;
        float Brightness = 0;
        float Saturation = 0;

        static const MainModule Default;
        static void DeclareFields(engine::Declaration<MainModule>& d);
    };

    // 1/sqrt(3): the grey axis's share in the hue rotation's terms.
    static constexpr float HueAxisFactor = 0.57735f;
    static constexpr float DegreesToRadians = 0.017453292f;

    static const int32_t IDColor;
    static const int32_t IDHueCos;
    static const int32_t IDHueSin;
    static const int32_t IDHueVector;
    static const int32_t IDContrast;
    static const int32_t IDBrightness;
    static const int32_t IDSaturation;
    static const int32_t IDCentralFactor;
    static const int32_t IDSideFactor;
    static const int32_t IDBlur;
    static const int32_t IDBlurMask;
    static const int32_t IDVignetteColorString;
    static const int32_t IDVignetteAmountString;
    static const int32_t IDVignetteSoftnessString;
    static constexpr std::string_view BlurKeyword = "BLUR";
    static constexpr std::string_view SharpenKeyword = "SHARPEN";
    static constexpr std::string_view VignetteKeyword = "VIGNETTE";

    // Editor-set.
    MainModule Main = MainModule::Default;
    float Sharpness = 0;
    float Blur = 0;
    std::shared_ptr<engine::Texture2D> BlurMask;
    engine::Color VignetteColor = engine::Color::Black();
    float VignetteAmount = 0;
    float VignetteSoftness = 0.0001f;
    std::shared_ptr<engine::Material> Material;

    // The settings into Material's values and keywords (what every rendered image does first).
    void UpdateMaterial();

    void OnStart() override;
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

    static void DeclareFields(engine::Declaration<ColorGrading>& d);

private:
    bool _warnedNoMaterial = false;
};

}  // namespace library
