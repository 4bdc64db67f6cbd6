#pragma once

#include <vector>

#include "engine/math/Color.h"
#include "engine/serialization/EnumDescription.h"

namespace engine {

template <class T>
class Declaration;

// Colour along 0..1, from colour keys and alpha keys blended linearly (or held, in Fixed mode).
// Without keys it is opaque white.
class Gradient {
public:
    enum class Mode : int32_t { Blend = 0, Fixed = 1 };
    friend void DeclareEnum(EnumDeclaration<Mode>& e) { e.Value("Blend", Mode::Blend).Value("Fixed", Mode::Fixed); }
    struct ColorKey {
        Color color;
        float time = 0;
        static void DeclareFields(Declaration<ColorKey>& d);
    };
    struct AlphaKey {
        float alpha = 1;
        float time = 0;
        static void DeclareFields(Declaration<AlphaKey>& d);
    };

    Gradient() = default;
    Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas, Mode mode = Mode::Blend);
    // Two keys: from a at 0 to b at 1.
    static Gradient Between(const Color& a, const Color& b);

    Color Evaluate(float time) const;
    const std::vector<ColorKey>& ColorKeys() const { return _colors; }
    const std::vector<AlphaKey>& AlphaKeys() const { return _alphas; }
    void SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas);
    Mode GetMode() const { return _mode; }
    void SetMode(Mode mode) { _mode = mode; }
    // In files: {"colorKeys": [...], "alphaKeys": [...], "mode": "Blend"}; keys in time order.
    static void DeclareFields(Declaration<Gradient>& d);

private:
    std::vector<ColorKey> _colors;
    std::vector<AlphaKey> _alphas;
    Mode _mode = Mode::Blend;
};

}  // namespace engine
