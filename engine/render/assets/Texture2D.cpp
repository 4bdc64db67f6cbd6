/*
 * Keeps an image's pixels in memory and tells users of the texture about changes through the
 * version counter. SetPixel only writes bytes, so a run of edits needs one Apply at the end, while
 * Fill calls Apply itself. The shared textures are built once, at first use, and the same object
 * is handed to every caller, so an edit to one shows wherever it is used.
 */
#include "engine/render/assets/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Errors.h"

namespace engine {

Texture2D::Texture2D(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        throw ArgumentOutOfRangeError("a texture needs a positive size, not " + std::to_string(width) + " x " +
                                      std::to_string(height));
    _width = width;
    _height = height;
    _image.width = width;
    _image.height = height;
    // Four bytes per pixel, all 255: a new texture starts opaque white.
    _image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 255);
}

Texture2D::Texture2D(Image image) : _image(std::move(image)) {
    // The byte count must match the size exactly, as pixel offsets are computed from it: 2 x 3
    // pixels need 24 bytes.
    if (_image.Empty() || _image.rgba.size() != static_cast<std::size_t>(_image.width) * _image.height * 4)
        throw ArgumentError("an image of " + std::to_string(_image.width) + " x " + std::to_string(_image.height) +
                            " needs " + std::to_string(_image.width * _image.height * 4) + " bytes");
    _width = _image.width;
    _height = _image.height;
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::filesystem::path& path) {
    auto texture = std::make_shared<Texture2D>(ReadImageFile(path));
    texture->SetName(path.stem().string());
    return texture;
}

Color Texture2D::GetPixel(int32_t x, int32_t y) const {
    // Reads outside the image return the nearest edge pixel, so x = -3 reads column 0. SetPixel
    // throws instead.
    x = std::clamp(x, 0, _width - 1);
    y = std::clamp(y, 0, _height - 1);
    return Color(_image.At(x, y));
}

void Texture2D::SetPixel(int32_t x, int32_t y, const Color& color) {
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        throw ArgumentOutOfRangeError("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                      ") is outside the texture of " + std::to_string(_width) + " x " +
                                      std::to_string(_height));
    const Color32 c = color.ToColor32();
    // Rows follow each other without padding: in a texture 4 wide, pixel (1, 2) starts at byte (2
    // * 4 + 1) * 4 = 36.
    uint8_t* p = &_image.rgba[(static_cast<std::size_t>(y) * _width + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

void Texture2D::Fill(const Color& color) {
    const Color32 c = color.ToColor32();
    for (std::size_t i = 0; i < _image.rgba.size(); i += 4) {
        _image.rgba[i] = c.r, _image.rgba[i + 1] = c.g, _image.rgba[i + 2] = c.b, _image.rgba[i + 3] = c.a;
    }
    Apply();
}

namespace {
std::shared_ptr<Texture2D> Plain(const char* name, const Color& color) {
    auto t = std::make_shared<Texture2D>(4, 4);
    t->Fill(color);
    t->SetName(name);
    return t;
}
}  // namespace

const std::shared_ptr<Texture2D>& Texture2D::WhiteTexture() {
    static const std::shared_ptr<Texture2D> t = Plain("White", Color::White());
    return t;
}
const std::shared_ptr<Texture2D>& Texture2D::BlackTexture() {
    static const std::shared_ptr<Texture2D> t = Plain("Black", Color::Black());
    return t;
}
const std::shared_ptr<Texture2D>& Texture2D::ParticleTexture() {
    static const std::shared_ptr<Texture2D> t = [] {
        const int n = 64;
        auto tex = std::make_shared<Texture2D>(n, n);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                // Measures from pixel centres, so the 64 columns run evenly from -0.984 to 0.984
                // and the dot is symmetric.
                const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
                // Smooths the linear falloff so it flattens at the centre and the rim: d = 0.5
                // gives alpha 0.5, d = 0.25 gives about 0.84, and the corners, where d is above 1,
                // give 0.
                tex->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
            }
        }
        // Keeps filtering at a border from blending in the opposite side; it also raises the
        // version after the SetPixel calls.
        tex->SetWrapMode(TextureWrapMode::Clamp);
        tex->SetName("Default-Particle");
        return tex;
    }();
    return t;
}

}  // namespace engine
