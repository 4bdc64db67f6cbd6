#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/routine/Routine.h"

namespace engine {
class RectTransform;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Keeps a UI element vertically clear of the screen's unsafe areas (notches, rounded corners,
// system bars): a stretched element shrinks from both ends, one pinned to the top moves down and
// one pinned to the bottom moves up. Only the vertical margins are used.
//
// Tall screens (height over width above 1.7877778, a little more than 16:9) that report no inset at
// an edge still get 80 pixels there, since such phones round their corners or draw gesture bars
// over the app without saying so. The margins are applied once, one frame after start (when the
// canvas has its final size); applying again without ResetRect adds them a second time.
class UIScreenSafeLayout : public engine::Component {
public:
    // Screen pixels.
    static constexpr float DefaultSafeMargin = 80;
    // Height divided by width.
    static constexpr float ReferenceScreenRatio = 1.7877778f;

    void UpdateRect();
    // Margins as a rectangle from its minimum (left, bottom) to its maximum (right, top) corner;
    // right and top are zero or negative.
    void ApplySafeMargins(const engine::Rect& safeMargins);
    void ResetRect();
    // ResetRect, then UpdateRect: to re-apply after the screen changed during development.
    void DebugUpdateRect();

    // The margins UpdateRect would apply now, in canvas units.
    engine::Rect SafeMargins() const;

    void OnStart() override;

    static void DeclareFields(engine::Declaration<UIScreenSafeLayout>& d);

private:
    engine::Routine StartSequence();

    engine::Ref<engine::RectTransform> _rectTransform;
    engine::Vector2 _startOffsetMin;
    engine::Vector2 _startOffsetMax;
    engine::Ref<engine::RectTransform> _rootCanvasRectTransform;
};

}  // namespace library
