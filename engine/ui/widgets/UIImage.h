#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/Rect.h"
#include "engine/serialization/EnumDescription.h"
#include "engine/ui/layout/LayoutSource.h"
#include "engine/ui/widgets/Graphic.h"

namespace engine {

template <class T>
class Declaration;
class Sprite;

// A sprite (or a plain colour without one) stretched over the rectangle. A filled image shows
// only part of itself: a fraction of its width or height from one edge, or a wedge swept around
// a corner (90°), an edge's middle (180°) or the centre (360°).
class UIImage final : public Graphic, public LayoutSource {
public:
    // Values are stored in scene files by number; keep them. Sliced and tiled images draw as
    // simple ones (sprites carry no borders).
    enum class Type : int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
    friend void DeclareEnum(EnumDeclaration<Type>& e) {
        e.Value("Simple", Type::Simple)
            .Value("Sliced", Type::Sliced)
            .Value("Tiled", Type::Tiled)
            .Value("Filled", Type::Filled);
    }
    friend void DeclareEnum(EnumDeclaration<FillMethod>& e) {
        e.Value("Horizontal", FillMethod::Horizontal)
            .Value("Vertical", FillMethod::Vertical)
            .Value("Radial90", FillMethod::Radial90)
            .Value("Radial180", FillMethod::Radial180)
            .Value("Radial360", FillMethod::Radial360);
    }
    // Fill origins by method. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top.
    // Radial90: the corner, 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    // Radial180: the edge, 0 bottom, 1 left, 2 top, 3 right. Radial360: where the sweep starts,
    // 0 bottom, 1 right, 2 top, 3 left.

    const std::shared_ptr<Sprite>& GetSprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { _sprite = std::move(sprite); }
    Type GetType() const { return _type; }
    void SetType(Type type) { _type = type; }
    bool PreserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool value) { _preserveAspect = value; }
    FillMethod GetFillMethod() const { return _fillMethod; }
    void SetFillMethod(FillMethod method) { _fillMethod = method; }
    int32_t FillOrigin() const { return _fillOrigin; }
    void SetFillOrigin(int32_t origin) { _fillOrigin = origin; }
    float FillAmount() const { return _fillAmount; }
    // Kept within 0..1, so callers may pass a raw ratio.
    void SetFillAmount(float amount);
    bool FillClockwise() const { return _fillClockwise; }
    void SetFillClockwise(bool value) { _fillClockwise = value; }

    // The sprite's size in canvas units (its pixels over the canvas's pixels per unit).
    Vector2 NativeSize() const;
    void SetNativeSize();

    std::shared_ptr<Texture> MainTexture() const override;
    bool MeshFingerprint(uint64_t& fingerprint) const override;
    void PopulateMesh(UIMeshBuilder& mesh, const engine::Color& color, float scale) override;

    float PreferredWidth() const override { return NativeSize().x; }
    float PreferredHeight() const override { return NativeSize().y; }

    static void DeclareFields(Declaration<UIImage>& d);

private:
    Rect DrawArea() const;
    Rect SpriteUV() const;
    void PopulateRadial(UIMeshBuilder& mesh, const engine::Color& color, const Rect& area, const Rect& uv) const;

    std::shared_ptr<Sprite> _sprite;
    Type _type = Type::Simple;
    bool _preserveAspect = false;
    FillMethod _fillMethod = FillMethod::Radial360;
    int32_t _fillOrigin = 0;
    float _fillAmount = 1.0f;
    bool _fillClockwise = true;
};

}  // namespace engine
