#pragma once

#include "engine/core/Component.h"
#include "engine/ui/layout/LayoutSource.h"

namespace engine {

template <class T>
class Declaration;
// Sizes chosen by hand for layout, over what the element's graphic or group would say. -1 leaves
// a value to the others. An element that ignores layout is not placed by its parent's group.
class LayoutElement final : public Component, public LayoutSource {
public:
    bool IgnoreLayout() const { return _ignoreLayout; }
    void SetIgnoreLayout(bool value) { _ignoreLayout = value; }
    float MinWidth() const override { return _minWidth; }
    void SetMinWidth(float v) { _minWidth = v; }
    float MinHeight() const override { return _minHeight; }
    void SetMinHeight(float v) { _minHeight = v; }
    float PreferredWidth() const override { return _preferredWidth; }
    void SetPreferredWidth(float v) { _preferredWidth = v; }
    float PreferredHeight() const override { return _preferredHeight; }
    void SetPreferredHeight(float v) { _preferredHeight = v; }
    float FlexibleWidth() const override { return _flexibleWidth; }
    void SetFlexibleWidth(float v) { _flexibleWidth = v; }
    float FlexibleHeight() const override { return _flexibleHeight; }
    void SetFlexibleHeight(float v) { _flexibleHeight = v; }
    int32_t LayoutPriority() const override { return _layoutPriority; }
    void SetLayoutPriority(int32_t v) { _layoutPriority = v; }

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(Declaration<LayoutElement>& d);

private:
    bool _ignoreLayout = false;
    float _minWidth = -1, _minHeight = -1;
    float _preferredWidth = -1, _preferredHeight = -1;
    float _flexibleWidth = -1, _flexibleHeight = -1;
    int32_t _layoutPriority = 1;
};

}  // namespace engine
