/*
 * Validates and builds sprites. Both Create overloads end in the constructor, which holds the
 * checks and throws before a bad sprite can exist.
 */
#include "engine/render/assets/Sprite.h"

#include "engine/base/Errors.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit)
    : _texture(std::move(texture)), _rect(rect), _pivot(pivot), _pixelsPerUnit(pixelsPerUnit) {
    if (_texture == nullptr) throw ArgumentError("a sprite needs a texture");
    // Written as a negated comparison so that NaN is refused along with zero and negatives.
    if (!(pixelsPerUnit > 0)) throw ArgumentOutOfRangeError("a sprite needs a positive pixels-per-unit");
    if (rect.width <= 0 || rect.height <= 0) throw ArgumentOutOfRangeError("a sprite needs a non-empty rectangle");
    // A copy taken now: renaming the texture later does not rename the sprite.
    _name = std::string(_texture->Name());
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
    // Checked here as well because the size is read before the constructor runs.
    if (texture == nullptr) throw ArgumentError("a sprite needs a texture");
    // A 200 x 100 texture gives the rectangle (0, 0, 200, 100).
    const Rect rect(0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
    return Create(std::move(texture), rect, Vector2(0.5f, 0.5f), pixelsPerUnit);
}

}  // namespace engine
