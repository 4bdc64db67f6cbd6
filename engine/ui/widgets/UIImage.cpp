/*
 * Builds the mesh of an image from its rectangle, its sprite and its fill settings. PopulateMesh
 * takes the target area from DrawArea and the matching texture part from SpriteUV, then adds one
 * quad for a whole or straight-cut image or hands over to PopulateRadial for a wedge. Cutting
 * always trims area and texture coordinates by the same share, so the picture is uncovered in
 * place and not squeezed. MeshFingerprint condenses the image's own settings into one number and
 * has to keep step with what the mesh code reads.
 */
#include "engine/ui/widgets/UIImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/assets/Sprite.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIMeshBuilder.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

namespace {

// Where a ray from a point inside (or on the edge of) the rectangle leaves it.
Vector2 RayToEdge(const Rect& r, Vector2 from, float degrees) {
    const float rad = degrees * Math::Deg2Rad;
    const Vector2 d(std::cos(rad), std::sin(rad));
    // The distance to the nearer of the two sides the ray faces. From the centre (50, 25) of a 100
    // by 50 rectangle at the origin, 45° gives about 70.7 for x and 35.4 for y, so the ray leaves
    // at (75, 50).
    float t = Math::Infinity;
    // The threshold matters at right angles: the float cosine of 90° is a tiny nonzero value.
    // Counted as a direction, it could give distance 0 from a corner and the ray would never leave
    // it.
    if (std::fabs(d.x) > 1e-6f) t = std::min(t, ((d.x > 0 ? r.XMax() : r.XMin()) - from.x) / d.x);
    if (std::fabs(d.y) > 1e-6f) t = std::min(t, ((d.y > 0 ? r.YMax() : r.YMin()) - from.y) / d.y);
    if (!std::isfinite(t) || t < 0) t = 0;
    Vector2 p = from + d * t;
    // Rounding may put the point slightly outside; this brings it back to the rectangle.
    p.x = std::clamp(p.x, r.XMin(), r.XMax());
    p.y = std::clamp(p.y, r.YMin(), r.YMax());
    return p;
}

float Wrap360(float a) {
    // fmod keeps the sign of its input, so -405 becomes -45 here and 315 below.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

}  // namespace

// The fill amount goes through its setter, so a value written this way is clamped too; the other
// entries name their fields directly.
void UIImage::DeclareFields(Declaration<UIImage>& d) {
    d.Base<Graphic>()
        .Field("_sprite", &UIImage::_sprite)
        .Field("_type", &UIImage::_type)
        .Field("_preserveAspect", &UIImage::_preserveAspect)
        .Field("_fillMethod", &UIImage::_fillMethod)
        .Field("_fillOrigin", &UIImage::_fillOrigin)
        .Property("_fillAmount", &UIImage::FillAmount, &UIImage::SetFillAmount)
        .Field("_fillClockwise", &UIImage::_fillClockwise);
}
GR_REGISTER_COMPONENT(UIImage);

// Folds each setting in by xor and multiply, so the order counts as well as the values. A new
// field that changes the mesh must be mixed in here too. The sprite counts by its address only,
// and the rectangle and colour are not part of the number.
bool UIImage::MeshFingerprint(uint64_t& f) const {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    uint32_t fill = 0;
    // Takes the exact bits, so even the smallest change of the amount counts.
    std::memcpy(&fill, &_fillAmount, sizeof(fill));
    mix(reinterpret_cast<uintptr_t>(_sprite.get()));
    mix(static_cast<uint64_t>(_type));
    mix(_preserveAspect ? 1 : 0);
    mix(static_cast<uint64_t>(_fillMethod));
    mix(static_cast<uint64_t>(static_cast<uint32_t>(_fillOrigin)));
    mix(fill);
    mix(_fillClockwise ? 1 : 0);
    f = h;
    return true;
}

// NaN, as from a ratio of 0 to 0, is turned into 0 before clamping, because comparisons with NaN
// are false and could let it through.
void UIImage::SetFillAmount(float amount) { _fillAmount = Math::Clamp01(std::isnan(amount) ? 0.0f : amount); }

std::shared_ptr<Texture> UIImage::MainTexture() const {
    if (_sprite != nullptr && _sprite->GetTexture() != nullptr) return _sprite->GetTexture();
    return Texture2D::WhiteTexture();
}

Vector2 UIImage::NativeSize() const {
    if (_sprite == nullptr) return Vector2::Zero();
    float referencePpu = 100.0f;
    if (const Canvas* c = GetCanvas()) referencePpu = c->ReferencePixelsPerUnit();
    // A sprite of 200 pixels at 50 pixels per unit, on a canvas with a reference of 100, gives 0.5
    // here and a size of 400. A ratio that is not positive counts as 1.
    const float pixelsPerUnit = _sprite->PixelsPerUnit() / referencePpu;
    return _sprite->TextureRect().Size() / (pixelsPerUnit > 0 ? pixelsPerUnit : 1.0f);
}

void UIImage::SetNativeSize() {
    // NativeSize answers zero without a sprite; leaving early keeps the rectangle from collapsing.
    if (_sprite == nullptr) return;
    RectTransform& r = GetRectTransform();
    const Vector2 size = NativeSize();
    r.SetAnchorMax(r.AnchorMin());
    r.SetSizeDelta(size);
}

Rect UIImage::SpriteUV() const {
    if (_sprite == nullptr || _sprite->GetTexture() == nullptr) return Rect(0, 0, 1, 1);
    const Texture& t = *_sprite->GetTexture();
    const Rect px = _sprite->TextureRect();
    // At least 1, so that a texture without a size does not cause a division by zero.
    const float w = static_cast<float>(std::max(1, t.Width()));
    const float h = static_cast<float>(std::max(1, t.Height()));
    return Rect(px.x / w, px.y / h, px.width / w, px.height / h);
}

Rect UIImage::DrawArea() const {
    Rect area = GetRectTransform().GetRect();
    if (_preserveAspect && _sprite != nullptr) {
        const Vector2 native = _sprite->TextureRect().Size();
        // Both ratios below need positive sizes; otherwise the rectangle is used unchanged.
        if (native.x > 0 && native.y > 0 && area.width > 0 && area.height > 0) {
            const float spriteRatio = native.x / native.y;
            const float rectRatio = area.width / area.height;
            const Vector2 pivot = GetRectTransform().Pivot();
            // The sprite is relatively wider, so the width stays and the height shrinks. A 200 by
            // 100 sprite in a 100 by 100 rectangle becomes 50 high, and a pivot of 0.5 moves it up
            // by 25.
            if (spriteRatio > rectRatio) {
                const float h = area.width / spriteRatio;
                area.y += (area.height - h) * pivot.y;
                area.height = h;
            } else {
                const float w = area.height * spriteRatio;
                area.x += (area.width - w) * pivot.x;
                area.width = w;
            }
        }
    }
    return area;
}

void UIImage::PopulateMesh(UIMeshBuilder& mesh, const engine::Color& color, float /*scale*/) {
    const Rect area = DrawArea();
    const Rect uv = SpriteUV();
    if (_type != Type::Filled) {
        mesh.AddQuad(area, color, uv);
        return;
    }
    if (_fillAmount <= 0.0f) return;
    if (_fillMethod == FillMethod::Horizontal || _fillMethod == FillMethod::Vertical) {
        Rect a = area, u = uv;
        if (_fillMethod == FillMethod::Horizontal) {
            const float w = area.width * _fillAmount, uw = uv.width * _fillAmount;
            // Origin 1 keeps the far end: a quarter of a width of 100 starts 75 in and shows the
            // last quarter of the texture part. Any other origin fills from the near edge.
            if (_fillOrigin == 1) a.x = area.XMax() - w, u.x = uv.XMax() - uw;
            a.width = w, u.width = uw;
        } else {
            const float h = area.height * _fillAmount, uh = uv.height * _fillAmount;
            if (_fillOrigin == 1) a.y = area.YMax() - h, u.y = uv.YMax() - uh;
            a.height = h, u.height = uh;
        }
        mesh.AddQuad(a, color, u);
        return;
    }
    PopulateRadial(mesh, color, area, uv);
}

void UIImage::PopulateRadial(UIMeshBuilder& mesh, const engine::Color& color, const Rect& area, const Rect& uv) const {
    // Centre of the sweep, the direction it starts in (degrees, counter-clockwise from +x as seen
    // with y up), and the full sweep, by method and origin; clockwise sweeps turn the other way.
    Vector2 centre = area.Center();
    float start = 0, full = 360;
    const int origin = _fillOrigin;
    if (_fillMethod == FillMethod::Radial90) {
        full = 90;
        // The mask keeps the origin within 0..3 whatever was stored: 4 counts as 0, and -1 as 3.
        // The two start angles of a case are the ends of the same quarter, so a full sweep covers
        // the area in either direction.
        switch (origin & 3) {
            // clang-format off
            case 0: centre = Vector2(area.XMin(), area.YMin()); start = _fillClockwise ? 90 : 0; break;
            case 1: centre = Vector2(area.XMin(), area.YMax()); start = _fillClockwise ? 0 : 270; break;
            case 2: centre = Vector2(area.XMax(), area.YMax()); start = _fillClockwise ? 270 : 180; break;
            default: centre = Vector2(area.XMax(), area.YMin()); start = _fillClockwise ? 180 : 90; break;
                // clang-format on
        }
    } else if (_fillMethod == FillMethod::Radial180) {
        full = 180;
        switch (origin & 3) {
            // clang-format off
            case 0: centre = Vector2(area.Center().x, area.YMin()); start = _fillClockwise ? 180 : 0; break;
            case 1: centre = Vector2(area.XMin(), area.Center().y); start = _fillClockwise ? 90 : 270; break;
            case 2: centre = Vector2(area.Center().x, area.YMax()); start = _fillClockwise ? 0 : 180; break;
            default: centre = Vector2(area.XMax(), area.Center().y); start = _fillClockwise ? 270 : 90; break;
                // clang-format on
        }
    } else {
        const float starts[4] = {270, 0, 90, 180};  // bottom, right, top, left
        start = starts[origin & 3];
    }
    const float sign = _fillClockwise ? -1.0f : 1.0f;
    const float sweep = full * _fillAmount;

    const auto uvOf = [&](Vector2 p) {
        // An area without width or height would divide by zero, so its points take the near edge
        // of the texture part.
        const float fx = area.width != 0 ? (p.x - area.x) / area.width : 0;
        const float fy = area.height != 0 ? (p.y - area.y) / area.height : 0;
        return Vector2(uv.x + fx * uv.width, uv.y + fy * uv.height);
    };

    // The outline of the wedge: where the sweep starts, every corner it passes, where it ends.
    struct Point {
        float along;
        Vector2 p;
    };
    std::vector<Point> outline;
    outline.push_back({0, RayToEdge(area, centre, start)});
    const Vector2 corners[4] = {{area.XMin(), area.YMin()},
                                {area.XMin(), area.YMax()},
                                {area.XMax(), area.YMax()},
                                {area.XMax(), area.YMin()}};
    for (const Vector2& c : corners) {
        const Vector2 d = c - centre;
        // With Radial90 the centre is itself a corner, which has no direction from there and must
        // not enter the outline.
        if (d.SqrMagnitude() < 1e-8f) continue;
        const float angle = std::atan2(d.y, d.x) * Math::Rad2Deg;
        // Degrees turned from the start in the direction of the sweep. Clockwise from 90, a corner
        // at 45° gives -1 * (45 - 90) = 45.
        const float along = Wrap360(sign * (angle - start));
        // Corners at either end of the sweep are left out, since the end points already stand
        // there.
        if (along > 1e-4f && along < sweep - 1e-4f) outline.push_back({along, c});
    }
    // The corners come in a fixed order, but the triangles need them in sweep order. The start
    // point stays first, and the end point is added after sorting.
    std::sort(outline.begin() + 1, outline.end(), [](const Point& a, const Point& b) { return a.along < b.along; });
    outline.push_back({sweep, RayToEdge(area, centre, start + sign * sweep)});

    // A fan around the centre, one triangle for each step along the outline. A full Radial360 on a
    // square has the start, four corners and the end, which makes five triangles; without the
    // corners the triangles would cut across them.
    const uint32_t c = mesh.AddVertex(Vector3(centre.x, centre.y, 0), color, uvOf(centre));
    uint32_t previous = mesh.AddVertex(Vector3(outline[0].p.x, outline[0].p.y, 0), color, uvOf(outline[0].p));
    for (std::size_t i = 1; i < outline.size(); ++i) {
        const uint32_t next = mesh.AddVertex(Vector3(outline[i].p.x, outline[i].p.y, 0), color, uvOf(outline[i].p));
        mesh.AddTriangle(c, previous, next);
        previous = next;
    }
}

}  // namespace engine
