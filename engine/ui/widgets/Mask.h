#pragma once

#include "engine/core/Component.h"

namespace engine {

template <class T>
class Declaration;
// Clips everything below its object to the shape of the graphic on the same object (through the
// stencil buffer; masks nest). Pointer events outside the mask's rectangle do not reach what it
// clips. Without a graphic on the object the mask does nothing.
class Mask final : public Component {
public:
    bool ShowMaskGraphic() const { return _showMaskGraphic; }
    void SetShowMaskGraphic(bool value) { _showMaskGraphic = value; }

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(Declaration<Mask>& d);

private:
    bool _showMaskGraphic = true;
};

}  // namespace engine
