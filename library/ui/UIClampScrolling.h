#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class ScrollRect;
template <class T>
class Declaration;
template <class E>
class EnumDeclaration;
}  // namespace engine

namespace library {

// Holds a scroll view's content exactly at the chosen ends instead of letting it stretch past
// them and bounce back: whenever the position changes, content moving beyond a clamped end is put
// back on it. Only the axes the scroll view scrolls on are looked at.
class UIClampScrolling : public engine::Component {
public:
    // Flags; there is no flag of value 1.
    enum Side : int32_t { None = 0, Top = 2, Bottom = 4, Left = 8, Right = 16, All = 30 };

    Side Clamp() const { return _clamp; }
    void SetClamp(Side clamp) { _clamp = clamp; }

    // The scroll view's position-changed listener; its argument is not used.
    void OnScroll(engine::Vector2 scroll);

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<UIClampScrolling>& d);

private:
    bool Has(Side side) const { return (_clamp & side) != 0; }

    Side _clamp = None;  // editor-set
    engine::Ref<engine::ScrollRect> _scrollRect;
};

void DeclareEnum(engine::EnumDeclaration<UIClampScrolling::Side>& e);

}  // namespace library
