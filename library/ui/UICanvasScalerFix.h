#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Picks whether its canvas scales with the screen's width or its height: tall phones (height over
// width above 1.7877778) match the width, so the layout keeps its sides; wider screens match the
// height. Only a scaler in the match-width-or-height mode has a match to pick.
class UICanvasScalerFix : public engine::Component {
public:
    static constexpr float ScreenRatioThreshold = 1.7877778f;

    void Fix();

    void OnCreate() override { Fix(); }

    static void DeclareFields(engine::Declaration<UICanvasScalerFix>& d);
};

}  // namespace library
