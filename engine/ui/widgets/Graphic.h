#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

template <class T>
class Declaration;
class Camera;
class Canvas;
class Material;
class RectTransform;
class Texture;
class UIMeshBuilder;

// Something the UI draws: it fills a mesh in its rectangle's local space each frame it is drawn.
// Graphics draw in hierarchy order (later siblings over earlier ones) and, when they are raycast
// targets, catch pointer events over their rectangle.
class Graphic : public Component {
public:
    engine::Color GetColor() const { return _color; }
    void SetColor(const engine::Color& color) { _color = color; }
    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }
    // None: the UI's default material (vertex colour times texture, alpha blended).
    const std::shared_ptr<Material>& GetMaterial() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> material) { _material = std::move(material); }

    // The colour the selectable transitions multiply in, apart from the own colour.
    engine::Color Tint() const { return _tint; }
    void SetTint(const engine::Color& tint) { _tint = tint; }

    // The texture the mesh samples; the plain white texture unless the graphic has one.
    virtual std::shared_ptr<Texture> MainTexture() const;
    // Fills the mesh; `scale` is the canvas's scale factor (texts render their glyphs for it).
    // The colour passed is the graphic's colour times its tint and its groups' alpha.
    virtual void PopulateMesh(UIMeshBuilder& mesh, const engine::Color& color, float scale) = 0;
    // A value that changes whenever the mesh PopulateMesh makes would change, apart from the
    // rectangle and the colour (the UI watches those itself). While no graphic's fingerprint,
    // rectangle, placement or colour changed, the UI draws last frame's geometry again. False: the
    // graphic cannot tell, and the UI rebuilds every frame it is drawn.
    virtual bool MeshFingerprint(uint64_t& /*fingerprint*/) const { return false; }
    // Whether a screen point hits this graphic, given it is over the rectangle.
    virtual bool IsRaycastLocationValid(Vector2 /*screenPoint*/, Camera* /*eventCamera*/) const { return true; }

    RectTransform& GetRectTransform() const;
    // The nearest enabled canvas at or above the graphic, or nullptr.
    Canvas* GetCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(Declaration<Graphic>& d);

private:
    engine::Color _color = engine::Color::White();
    engine::Color _tint = engine::Color::White();
    bool _raycastTarget = true;
    std::shared_ptr<Material> _material;
};

}  // namespace engine
