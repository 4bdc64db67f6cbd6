#pragma once

#include <memory>

#include "engine/math/Color.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/assets/ShaderProperties.h"
#include "engine/render/assets/Sprite.h"
#include "engine/render/components/Renderer.h"

namespace engine {

template <class T>
class Declaration;

// Draws a sprite as a quad in the object's x-y plane, tinted by its colour (alpha is the
// sprite's opacity) and optionally mirrored. Sprites draw in the transparent queue, back to
// front, with the sorting order deciding between overlapping ones. The sprite's texture goes with
// the renderer's own values, unless its material holds that texture already and the renderer has
// no values of its own: then neighbouring sprites of that material batch into one draw.
class SpriteRenderer final : public Renderer {
public:
    SpriteRenderer();

    const std::shared_ptr<engine::Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<engine::Sprite> sprite);
    Color GetColor() const { return _color; }
    void SetColor(const Color& color);
    bool FlipX() const { return _flipX; }
    void SetFlipX(bool flip);
    bool FlipY() const { return _flipY; }
    void SetFlipY(bool flip);

    Bounds WorldBounds() const override;
    void CollectDraws(const RenderView& view, std::vector<RendererDraw>& out) override;

    static const std::shared_ptr<Material>& DefaultMaterial();
    // Editor-set fields; the sprite is written by resource path.
    static void DeclareFields(Declaration<SpriteRenderer>& d);

private:
    void Rebuild();
    std::shared_ptr<engine::Sprite> _sprite;
    Color _color = Color::White();
    bool _flipX = false;
    bool _flipY = false;
    bool _dirty = true;
    Mesh _mesh;
    ShaderProperties _properties;
    uint64_t _blockVersion = ~0ull;
};

}  // namespace engine
