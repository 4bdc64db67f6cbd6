/*
 * Keeps colour keys and alpha keys as two separate lists and samples each on its own, so their
 * times and counts need not match. SetKeys sorts both lists by time, and Sample relies on that
 * order to find the two keys around a time.
 */
#include "engine/render/assets/Gradient.h"

#include <algorithm>

#include "engine/serialization/Declaration.h"

namespace engine {

void Gradient::ColorKey::DeclareFields(Declaration<ColorKey>& d) {
    d.Field("color", &ColorKey::color).Field("time", &ColorKey::time);
}
void Gradient::AlphaKey::DeclareFields(Declaration<AlphaKey>& d) {
    d.Field("alpha", &AlphaKey::alpha).Field("time", &AlphaKey::time);
}
void Gradient::DeclareFields(Declaration<Gradient>& d) {
    d.Field("colorKeys", &Gradient::_colors).Field("alphaKeys", &Gradient::_alphas).Field("mode", &Gradient::_mode);
}

Gradient::Gradient(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas, Mode mode) : _mode(mode) {
    SetKeys(std::move(colors), std::move(alphas));
}

Gradient Gradient::Between(const Color& a, const Color& b) {
    return Gradient({{a, 0.0f}, {b, 1.0f}}, {{a.a, 0.0f}, {b.a, 1.0f}});
}

void Gradient::SetKeys(std::vector<ColorKey> colors, std::vector<AlphaKey> alphas) {
    _colors = std::move(colors);
    _alphas = std::move(alphas);
    // Stable, so keys that share a time keep the order they were given in: two colours at 0.5 make
    // a hard step from the first to the second.
    std::stable_sort(_colors.begin(), _colors.end(),
                     [](const ColorKey& a, const ColorKey& b) { return a.time < b.time; });
    std::stable_sort(_alphas.begin(), _alphas.end(),
                     [](const AlphaKey& a, const AlphaKey& b) { return a.time < b.time; });
}

namespace {
template <class Key, class Value, class Get, class Mix>
Value Sample(const std::vector<Key>& keys, float t, bool fixed, Value fallback, Get get, Mix mix) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            // Fixed mode takes the later key of the pair: with keys at 0 and 1, time 0.3 gives the
            // key at 1.
            if (fixed) return get(keys[i]);
            const float span = keys[i].time - keys[i - 1].time;
            // Keys at 0.2 and 0.6 with t = 0.3 give u = 0.1 / 0.4 = 0.25.
            const float u = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
            return mix(get(keys[i - 1]), get(keys[i]), u);
        }
    }
    return get(keys.back());
}
}  // namespace

Color Gradient::Evaluate(float time) const {
    const bool fixed = _mode == Mode::Fixed;
    Color c = Sample(
        _colors, time, fixed, Color::White(), [](const ColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float u) { return Color::LerpUnclamped(a, b, u); });
    // Replaces the alpha blended from the colour keys: the result's alpha comes from the alpha
    // keys alone, or is 1 without them.
    c.a = Sample(
        _alphas, time, fixed, 1.0f, [](const AlphaKey& k) { return k.alpha; },
        [](float a, float b, float u) { return a + (b - a) * u; });
    return c;
}

}  // namespace engine
