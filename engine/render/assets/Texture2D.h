#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/render/assets/Image.h"
#include "engine/render/assets/Texture.h"

namespace engine {

// An image the game can sample, kept in memory as RGBA bytes. Pixel (0, 0) is the bottom-left
// corner, as texture coordinates count. Changes reach the graphics device at the next draw.
class Texture2D final : public Texture {
public:
    Texture2D(int32_t width, int32_t height);
    explicit Texture2D(Image image);
    // Reads an image file; throws EngineError naming the path when it cannot.
    static std::shared_ptr<Texture2D> Load(const std::filesystem::path& path);

    Color GetPixel(int32_t x, int32_t y) const;
    // Outside the image: ArgumentOutOfRangeError.
    void SetPixel(int32_t x, int32_t y, const Color& color);
    void Fill(const Color& color);
    // Marks the pixels changed (they are uploaded at the next draw).
    void Apply() { ++_version; }
    const Image& Pixels() const { return _image; }

    // Shared plain textures: what a sampler reads when nothing is bound.
    static const std::shared_ptr<Texture2D>& WhiteTexture();
    static const std::shared_ptr<Texture2D>& BlackTexture();
    // A soft round dot, the default look of particles.
    static const std::shared_ptr<Texture2D>& ParticleTexture();

private:
    Image _image;
};

}  // namespace engine
