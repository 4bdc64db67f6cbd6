#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/render/assets/RenderAsset.h"
#include "engine/render/assets/Texture.h"

namespace engine {

// A rectangle of a texture drawn as a flat quad: the rectangle in pixels, the pivot (0..1 inside
// the rectangle) and how many pixels make one scene unit.
class Sprite final : public RenderAsset {
public:
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                          const Vector2& pivot = Vector2(0.5f, 0.5f), float pixelsPerUnit = 100.0f);
    // The whole texture, pivot at the centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100.0f);

    std::string_view Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
    Rect TextureRect() const { return _rect; }
    Vector2 Pivot() const { return _pivot; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    // Size in scene units.
    Vector2 Size() const { return {_rect.width / _pixelsPerUnit, _rect.height / _pixelsPerUnit}; }

    Sprite(std::shared_ptr<Texture> texture, const Rect& rect, const Vector2& pivot, float pixelsPerUnit);

private:
    std::string _name;
    std::shared_ptr<Texture> _texture;
    Rect _rect;
    Vector2 _pivot;
    float _pixelsPerUnit;
};

}  // namespace engine
