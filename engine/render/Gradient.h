#pragma once

#include <vector>

#include "engine/math/Color.h"

namespace engine {

// Colour along 0..1, from colour keys and alpha keys blended linearly (or held, in Fixed mode).
// Without keys it is opaque white.
class Gradient {
public:
    enum class Mode : int32_t { Blend = 0, Fixed = 1 };
    struct ColorKey {
        Color color;
        float time = 0;
    };
    struct AlphaKey {
        float alpha = 1;
        float time = 0;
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

private:
    std::vector<ColorKey> _colors;
    std::vector<AlphaKey> _alphas;
    Mode _mode = Mode::Blend;
};

}  // namespace engine
