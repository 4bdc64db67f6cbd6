#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/routine/Routine.h"

namespace engine {
class ScrollRect;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Brings a scroll view back to where it first stood each time it is shown again: the first
// showing records the position the layout gives it (one frame later, once the layout has run),
// and every later showing returns there, however it was scrolled meanwhile.
class ResetScrollRectOnEnable : public engine::Component {
public:
    engine::Routine ResetScrollPosition();

    const std::optional<engine::Vector2>& DefaultScrollPosition() const { return _defaultScrollPosition; }

    void OnCreate() override;
    void OnEnable() override;

    static void DeclareFields(engine::Declaration<ResetScrollRectOnEnable>& d);

private:
    std::optional<engine::Vector2> _defaultScrollPosition;
    engine::Ref<engine::ScrollRect> _scrollRect;
};

}  // namespace library
