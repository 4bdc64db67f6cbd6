#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class RectTransform;
class UIImage;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// The HUD's bar of the way to the end zone: the fill and a marker follow the share of the track the
// runner has covered.
//
// The track's length is measured once the runner is there: from where it stands through every turn
// zone (nearest next) to the end zone. What the runner covers is what it moves along its own
// facing, frame by frame, so steering across the road adds nothing and a jump counts its length.
class UIProgressBar : public engine::Component {
public:
    // 0 at the start, 1 at the end zone.
    float Progress() const;
    float TrackLength() const { return _trackLength; }

    void OnFrame() override;

    static void DeclareFields(engine::Declaration<UIProgressBar>& d);

private:
    bool Measure();
    void Show(float progress);

    // editor-set
    engine::Ref<engine::UIImage> _fill;
    engine::Ref<engine::RectTransform> _marker;

    bool _measured = false;
    float _trackLength = 0.0f;
    float _covered = 0.0f;
    engine::Vector3 _lastPosition;
};

}  // namespace game
