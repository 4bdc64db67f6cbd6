/*
 * Turns a sprite into a four-corner quad and emits one draw for each live material. The setters
 * only mark the quad dirty; CollectDraws rebuilds it on the next draw, so several changes in
 * between cost one rebuild. The draws point at the renderer's own mesh and, where needed, at a
 * cached copy of its property block with the sprite's texture added. WorldBounds works from the
 * sprite itself and does not depend on the quad being up to date.
 */
#include "engine/render/components/SpriteRenderer.h"

#include <array>
#include <span>

#include "engine/core/Transform.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

const std::shared_ptr<Material>& SpriteRenderer::DefaultMaterial() {
    // One object serves every sprite renderer that starts with the default, so editing it directly
    // changes them all. GetMaterial avoids that by first giving the renderer its own copy, named
    // "Sprites-Default (Instance)".
    static const std::shared_ptr<Material> m = [] {
        auto material = std::make_shared<Material>("Sprites/Default");
        material->SetName("Sprites-Default");
        return material;
    }();
    return m;
}

void SpriteRenderer::DeclareFields(Declaration<SpriteRenderer>& d) {
    d.Base<Renderer>()
        .Field("_sprite", &SpriteRenderer::_sprite)
        .Field("_color", &SpriteRenderer::_color)
        .Field("_flipX", &SpriteRenderer::_flipX)
        .Field("_flipY", &SpriteRenderer::_flipY);
}
GR_REGISTER_COMPONENT(SpriteRenderer);

SpriteRenderer::SpriteRenderer() {
    SetDefaultMaterial(DefaultMaterial());
    SetShadowCastingMode(ShadowCastingMode::Off);
    SetReceiveShadows(false);
}

void SpriteRenderer::SetSprite(std::shared_ptr<engine::Sprite> sprite) {
    _sprite = std::move(sprite);
    _dirty = true;
}
void SpriteRenderer::SetColor(const Color& color) {
    _color = color;
    _dirty = true;
}
void SpriteRenderer::SetFlipX(bool flip) {
    _flipX = flip;
    _dirty = true;
}
void SpriteRenderer::SetFlipY(bool flip) {
    _flipY = flip;
    _dirty = true;
}

void SpriteRenderer::Rebuild() {
    // Cleared even when there is no sprite: the mesh is then empty, and SetSprite marks it dirty
    // again.
    _dirty = false;
    _mesh.Clear();
    if (_sprite == nullptr) return;
    const Vector2 size = _sprite->Size();
    const Vector2 pivot = _sprite->Pivot();
    // The pivot is a fraction of the size and lands on the local origin. A width of 4 with pivot.x
    // 0.25 gives x0 = -1 and x1 = 3; flipped, they become 1 and -3.
    float x0 = -pivot.x * size.x, x1 = (1 - pivot.x) * size.x;
    float y0 = -pivot.y * size.y, y1 = (1 - pivot.y) * size.y;
    // Mirroring happens about the pivot, like a negative scale would.
    if (_flipX) x0 = -x0, x1 = -x1;
    if (_flipY) y0 = -y0, y1 = -y1;
    const Rect r = _sprite->TextureRect();
    // Texture coordinates are the sprite's rectangle divided by the whole texture's size: x 32 and
    // width 32 in a texture 128 wide give u from 0.25 to 0.5. The sprite must have a texture by
    // this point.
    const auto tw = static_cast<float>(_sprite->GetTexture()->Width());
    const auto th = static_cast<float>(_sprite->GetTexture()->Height());
    const float u0 = r.x / tw, u1 = (r.x + r.width) / tw, v0 = r.y / th, v1 = (r.y + r.height) / th;
    // Fading popups change colour every frame: the quad is copied into the mesh's own storage
    // rather than handed over in new lists, so a rebuild allocates nothing.
    const std::array<Vector3, 4> vertices{Vector3(x0, y0, 0), Vector3(x0, y1, 0), Vector3(x1, y1, 0),
                                          Vector3(x1, y0, 0)};
    const Vector3 back(0, 0, -1);
    const std::array<Vector3, 4> normals{back, back, back, back};
    const std::array<Vector2, 4> uv{Vector2(u0, v0), Vector2(u0, v1), Vector2(u1, v1), Vector2(u1, v0)};
    const std::array<Color, 4> colors{_color, _color, _color, _color};
    // The corners run (x0,y0), (x0,y1), (x1,y1), (x1,y0), and the two triangles share the diagonal
    // from corner 0 to corner 2. The uv list must keep the same order.
    static constexpr std::array<int32_t, 6> Triangles{0, 1, 2, 0, 2, 3};
    _mesh.SetVertices(std::span<const Vector3>(vertices));
    _mesh.SetNormals(std::span<const Vector3>(normals));
    _mesh.SetUV(std::span<const Vector2>(uv));
    _mesh.SetColors(std::span<const Color>(colors));
    _mesh.SetTriangles(std::span<const int32_t>(Triangles));
}

Bounds SpriteRenderer::WorldBounds() const {
    if (_sprite == nullptr) return Bounds(GetTransform().Position(), Vector3::Zero());
    const Vector2 size = _sprite->Size();
    const Vector2 pivot = _sprite->Pivot();
    // The centre is mirrored along with the quad: width 4 and pivot.x 0.25 put it at 1, or at -1
    // when flipped, the middle of -3 to 1.
    Bounds local(Vector3((0.5f - pivot.x) * size.x * (_flipX ? -1.0f : 1.0f),
                         (0.5f - pivot.y) * size.y * (_flipY ? -1.0f : 1.0f), 0),
                 Vector3(size.x, size.y, 0));
    return TransformBounds(local, GetTransform().LocalToWorldMatrix());
}

void SpriteRenderer::CollectDraws(const RenderView& /*view*/, std::vector<RendererDraw>& out) {
    if (_sprite == nullptr || SharedMaterial() == nullptr) return;
    if (_dirty) Rebuild();
    // The sprite's texture rides in this renderer's own values, so sprites share one material.
    const ShaderProperties& block = PropertyBlock().Values();
    // The copy is refreshed when either source changes: the version catches edits to the block,
    // the texture comparison catches a new sprite. The texture is set after the block is copied,
    // so it replaces any main texture the block carries.
    if (_blockVersion != block.Version() ||
        _properties.GetTexture(Material::MainTexId()) != _sprite->GetTexture().get()) {
        _properties = block;
        _properties.SetTexture(Material::MainTexId(), _sprite->GetTexture());
        _blockVersion = block.Version();
    }
    for (const auto& m : SharedMaterials()) {
        if (!Object::Alive(m.get())) continue;
        // A material that holds the sprite's texture already needs none of the renderer's values
        // (when it has none of its own): sprites of one such material and sheet then draw together.
        const bool ownValues = !block.Empty() || m->MainTexture() != _sprite->GetTexture().get();
        // The mesh and values are passed by address, so they must stay in place until the draws
        // are consumed. Passing null leaves the renderer's block in force, which is empty in that
        // case.
        RendererDraw d{&_mesh,
                       0,
                       _mesh.IndexCount(0),
                       m.get(),
                       GetTransform().LocalToWorldMatrix(),
                       ownValues ? &_properties : nullptr};
        out.push_back(d);
    }
}

}  // namespace engine
