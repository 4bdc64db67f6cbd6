/*
 * Declares a component that fits its own rectangle to its content, with a separate mode for width
 * and height. The layout controller's two calls both lead to one private method that takes the
 * axis as an index. The mode setters only store the value, so a change shows when the next layout
 * call runs.
 */
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/serialization/EnumDescription.h"
#include "engine/ui/layout/LayoutController.h"

namespace engine {

template <class T>
class Declaration;
// Sizes its own element to what its content asks for (its minimum or preferred size) on either
// axis, keeping the anchors.
class ContentSizeFitter final : public Component, public LayoutController {
public:
    enum class FitMode : int32_t { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    friend void DeclareEnum(EnumDeclaration<FitMode>& e) {
        e.Value("Unconstrained", FitMode::Unconstrained)
            .Value("MinSize", FitMode::MinSize)
            .Value("PreferredSize", FitMode::PreferredSize);
    }

    FitMode HorizontalFit() const { return _fit[0]; }
    void SetHorizontalFit(FitMode mode) { _fit[0] = mode; }
    FitMode VerticalFit() const { return _fit[1]; }
    void SetVerticalFit(FitMode mode) { _fit[1] = mode; }

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(Declaration<ContentSizeFitter>& d);

private:
    void Fit(int axis);
    // Indexed by axis: 0 is width, 1 is height. Both start unconstrained, so a new fitter changes
    // nothing until a mode is set.
    FitMode _fit[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

}  // namespace engine
