/*
 * Registers a graphic with its object's RectTransform while it is enabled, so that layout can find
 * it there without searching components. OnEnable claims the slot and OnDisable gives it back. The
 * canvas is looked up through the same parts on each call and is not cached.
 */
#include "engine/ui/widgets/Graphic.h"

#include "engine/core/Log.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/layout/LayoutSource.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

void Graphic::DeclareFields(Declaration<Graphic>& d) {
    d.Field("_color", &Graphic::_color)
        .Field("_raycastTarget", &Graphic::_raycastTarget)
        .Field("_material", &Graphic::_material);
}
GR_REGISTER_COMPONENT(Graphic);

std::shared_ptr<Texture> Graphic::MainTexture() const { return Texture2D::WhiteTexture(); }

// Needs an object with a RectTransform, since the result is dereferenced without a check.
RectTransform& Graphic::GetRectTransform() const { return *RectTransform::Of(GetTransform()); }

// The nearest canvas wins, starting with one on the same object. Plain transforms on the way up
// are stepped over.
Canvas* Graphic::GetCanvas() const {
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent())
        if (const RectTransform* r = RectTransform::Of(*t); r != nullptr && r->UIParts().canvas != nullptr)
            return r->UIParts().canvas;
    return nullptr;
}

void Graphic::OnEnable() {
    RectTransform* r = RectTransform::Of(GetTransform());
    if (r == nullptr) {
        Log::Error("A UI graphic needs a RectTransform: make its object with RectTransform::CreateObject", this);
        return;
    }
    // The graphic that registered first keeps the slot; enabling that same one again is fine.
    if (r->UIParts().graphic != nullptr && r->UIParts().graphic != this) {
        Log::Warning("An object draws one UI graphic; this one is ignored", this);
        return;
    }
    r->UIParts().graphic = this;
    // Null for a graphic that is no LayoutSource; layout then skips it.
    r->UIParts().graphicLayout = dynamic_cast<LayoutSource*>(this);
}

void Graphic::OnDisable() {
    RectTransform* r = RectTransform::Of(GetTransform());
    // Only the registered graphic clears the slot, so disabling an ignored one does not unhook the
    // one in use.
    if (r != nullptr && r->UIParts().graphic == this) {
        r->UIParts().graphic = nullptr;
        r->UIParts().graphicLayout = nullptr;
    }
}

}  // namespace engine
