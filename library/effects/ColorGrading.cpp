/*
 * Applies colour grading to a camera image by translating editor settings into shader values.
 * OnStart publishes the blur mask once as a global texture. After that, each OnRenderImage call
 * runs UpdateMaterial and then blits through the material, or blits plainly when there is none.
 * UpdateMaterial writes into the shared Material itself, so other users of that material see the
 * same values.
 */
#include "library/effects/ColorGrading.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector4.h"
#include "engine/render/Graphics.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

using engine::Shader;

// MainModule is still incomplete inside its own body, so its default instance is defined here.
// Each ColorGrading starts with a copy of it.
const ColorGrading::MainModule ColorGrading::MainModule::Default{};

// The ids are resolved once, during static initialization, so the per-image update does no name
// lookups. The strings have to match the shader's property names.
const int32_t ColorGrading::IDColor = Shader::PropertyToID("_Color");
const int32_t ColorGrading::IDHueCos = Shader::PropertyToID("_HueCos");
const int32_t ColorGrading::IDHueSin = Shader::PropertyToID("_HueSin");
const int32_t ColorGrading::IDHueVector = Shader::PropertyToID("_HueVector");
const int32_t ColorGrading::IDContrast = Shader::PropertyToID("_Contrast");
const int32_t ColorGrading::IDBrightness = Shader::PropertyToID("_Brightness");
const int32_t ColorGrading::IDSaturation = Shader::PropertyToID("_Saturation");
const int32_t ColorGrading::IDCentralFactor = Shader::PropertyToID("_CentralFactor");
const int32_t ColorGrading::IDSideFactor = Shader::PropertyToID("_SideFactor");
const int32_t ColorGrading::IDBlur = Shader::PropertyToID("_Blur");
const int32_t ColorGrading::IDBlurMask = Shader::PropertyToID("_MaskTex");
const int32_t ColorGrading::IDVignetteColorString = Shader::PropertyToID("_VignetteColor");
const int32_t ColorGrading::IDVignetteAmountString = Shader::PropertyToID("_VignetteAmount");
const int32_t ColorGrading::IDVignetteSoftnessString = Shader::PropertyToID("_VignetteSoftness");

void ColorGrading::OnStart() {
    // The mask is global: the grading shader of every camera reads the same one.
    std::shared_ptr<engine::Texture> mask = BlurMask;
    // An unset mask is replaced by plain white, so the global slot does not keep a mask set
    // earlier by another component.
    if (!mask) mask = engine::Texture2D::WhiteTexture();
    Shader::SetGlobalTexture(IDBlurMask, std::move(mask));
}

void ColorGrading::UpdateMaterial() {
    engine::Material* m = Material.get();
    if (m == nullptr) return;
    const engine::Color& c = Main.Color;
    const float k = Main.ColorIntensity;
    // Intensity scales alpha along with the colour channels: a channel of 0.5 at intensity 2 is
    // sent as 1.
    m->SetColor(IDColor, engine::Color(c.r * k, c.g * k, c.b * k, c.a * k));

    // These are the terms of a rotation about the grey axis. Hue 0 gives cosine 1, sine 0 and axis
    // 0, which leaves colours alone; hue 180 gives cosine -1, sine about 0 and axis 2 * 0.57735 =
    // 1.1547.
    const float h = static_cast<float>(Main.Hue) * DegreesToRadians;
    const float cosH = std::cos(h), sinH = std::sin(h);
    const float axis = (1 - cosH) * HueAxisFactor;
    m->SetFloat(IDHueCos, cosH);
    m->SetFloat(IDHueSin, sinH);
    m->SetVector(IDHueVector, engine::Vector4(axis, axis, axis, 0));

    // The settings are centred on 0 and shifted here to the shader's scale. Contrast and
    // saturation of 0 become 1, while brightness maps -1, 0 and 1 to 0, 0.5 and 1.
    m->SetFloat(IDContrast, Main.Contrast + 1);
    m->SetFloat(IDBrightness, Main.Brightness * 0.5f + 0.5f);
    m->SetFloat(IDSaturation, Main.Saturation + 1);

    if (Blur > 0) {
        // The keyword is set on both branches because the material keeps its state between images;
        // without the disable, blur would stay on after the setting returned to 0.
        m->EnableKeyword(BlurKeyword);
        m->SetFloat(IDBlur, Blur);
    } else {
        m->DisableKeyword(BlurKeyword);
    }

    if (Sharpness > 0) {
        m->EnableKeyword(SharpenKeyword);
        // The central factor less four times the side factor stays 1, since 3.2 = 4 * 0.8. A
        // sharpness of 0.5 gives 2.6 and 0.4, and 2.6 - 1.6 = 1. Change both numbers together.
        m->SetFloat(IDCentralFactor, Sharpness * 3.2f + 1);
        m->SetFloat(IDSideFactor, Sharpness * 0.8f);
    } else {
        m->DisableKeyword(SharpenKeyword);
    }

    if (VignetteAmount > 0) {
        m->EnableKeyword(VignetteKeyword);
        m->SetColor(IDVignetteColorString, VignetteColor);
        // Both values count down from 1, and the second lies below the first by the softness:
        // amount 0.3 and softness 0.1 give 0.7 and 0.6.
        m->SetFloat(IDVignetteAmountString, 1 - VignetteAmount);
        m->SetFloat(IDVignetteSoftnessString, 1 - VignetteSoftness - VignetteAmount);
    } else {
        m->DisableKeyword(VignetteKeyword);
        // The values are also reset when the vignette is off, with the second still just below the
        // first.
        m->SetFloat(IDVignetteAmountString, 1);
        m->SetFloat(IDVignetteSoftnessString, 0.999f);
    }
}

void ColorGrading::OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) {
    if (!Material) {
        // The camera's image must still reach its target, or the screen would stay black.
        if (!_warnedNoMaterial) {
            // Nothing here clears the flag again, so the warning does not repeat with every image.
            _warnedNoMaterial = true;
            engine::Log::Warning("ColorGrading on '" + std::string(Owner().Name()) +
                                     "' has no material; the image is shown ungraded.",
                                 this);
        }
        engine::Graphics::Blit(source, destination);
        return;
    }
    // The settings are written again for each image, so a change made at run time shows without
    // any further call.
    UpdateMaterial();
    engine::Graphics::Blit(source, destination, *Material, 0);
}

void ColorGrading::MainModule::DeclareFields(engine::Declaration<MainModule>& d) {
    d.Field("Color", &MainModule::Color)
        .Field("ColorIntensity", &MainModule::ColorIntensity)
        .Field("Hue", &MainModule::Hue)
        .Field("Contrast", &MainModule::Contrast)
        .Field("Brightness", &MainModule::Brightness)
        .Field("Saturation", &MainModule::Saturation);
}

// The warning flag is run-time state and is not declared.
void ColorGrading::DeclareFields(engine::Declaration<ColorGrading>& d) {
    d.Field("Main", &ColorGrading::Main)
        .Field("Sharpness", &ColorGrading::Sharpness)
        .Field("Blur", &ColorGrading::Blur)
        .Field("BlurMask", &ColorGrading::BlurMask)
        .Field("VignetteColor", &ColorGrading::VignetteColor)
        .Field("VignetteAmount", &ColorGrading::VignetteAmount)
        .Field("VignetteSoftness", &ColorGrading::VignetteSoftness)
        .Field("Material", &ColorGrading::Material);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::ColorGrading);
