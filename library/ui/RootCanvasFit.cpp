/*
 * Stretches a rect over its root canvas by comparing the world corners of both and adding the
 * differences to the rect's offsets. The canvas is searched for upwards from the component, then
 * followed to its root, so a nested canvas does not limit the fit.
 */
#include "library/ui/RootCanvasFit.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/layout/RectTransform.h"

namespace library {

void FitToRootCanvas(engine::Component& self, std::array<engine::Vector3, 4>& rootCorners,
                     std::array<engine::Vector3, 4>& ownCorners, bool atUnitScale) {
    auto* canvas = self.GetComponentInParent<engine::Canvas>(true);
    engine::RectTransform* own = engine::RectTransform::Of(self.Owner());
    if (canvas == nullptr || own == nullptr) return;
    engine::RectTransform* root = engine::RectTransform::Of(canvas->RootCanvas().Owner());
    if (root == nullptr) return;
    root->GetWorldCorners(rootCorners);
    if (atUnitScale) {
        // The own scale is replaced only for the measurement and put back before the offsets
        // change.
        const engine::Vector3 scale = own->LocalScale();
        own->SetLocalScale(engine::Vector3::One());
        own->GetWorldCorners(ownCorners);
        own->SetLocalScale(scale);
    } else {
        own->GetWorldCorners(ownCorners);
    }
    // Corners 0 and 2 are opposite ones, enough to fix both offsets. Unscaled and unrotated, a
    // root corner at x = 0 and an own corner at x = 10 give -10, which moves the lower offset out
    // by 10.
    const engine::Vector3 lower = own->InverseTransformVector(rootCorners[0] - ownCorners[0]);
    const engine::Vector3 upper = own->InverseTransformVector(rootCorners[2] - ownCorners[2]);
    own->SetOffsetMin(own->OffsetMin() + engine::Vector2(lower.x, lower.y));
    own->SetOffsetMax(own->OffsetMax() + engine::Vector2(upper.x, upper.y));
}

}  // namespace library
