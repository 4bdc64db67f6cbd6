#include "library/ui/ExpandFullscreen.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/layout/RectTransform.h"

namespace library {

void ExpandFullscreen::Expand() {
    auto* canvas = GetComponentInParent<engine::Canvas>(true);
    engine::RectTransform* own = engine::RectTransform::Of(Owner());
    if (canvas == nullptr || own == nullptr) return;
    engine::RectTransform* root = engine::RectTransform::Of(canvas->RootCanvas().Owner());
    if (root == nullptr) return;
    root->GetWorldCorners(_rootWorldCorners);
    own->GetWorldCorners(_thisWorldCorners);
    const engine::Vector3 lower = own->InverseTransformVector(_rootWorldCorners[0] - _thisWorldCorners[0]);
    const engine::Vector3 upper = own->InverseTransformVector(_rootWorldCorners[2] - _thisWorldCorners[2]);
    own->SetOffsetMin(own->OffsetMin() + engine::Vector2(lower.x, lower.y));
    own->SetOffsetMax(own->OffsetMax() + engine::Vector2(upper.x, upper.y));
}

void ExpandFullscreen::DeclareFields(engine::Declaration<ExpandFullscreen>& d) {
    d.Method("Expand", &ExpandFullscreen::Expand);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::ExpandFullscreen);
