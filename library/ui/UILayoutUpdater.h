#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Runs automatic layout (the content-size fitter and layout group of its object) for the frame an
// element is shown in and the next one, then switches it off so a still screen costs no layout.
// With _updateOnceWhenActivated it lays out again at every activation; without it the component
// waits, disabled, until other code enables it, and switches itself off after its two passes.
class UILayoutUpdater : public engine::Component {
public:
    // Late-frame passes the layout stays on after an enable.
    static constexpr int32_t LayoutPasses = 2;

    void OnCreate() override;
    void OnEnable() override;
    void OnLateFrame() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<UILayoutUpdater>& d);

private:
    void SetLayoutEnabled(bool enabled) const;

    bool _updateOnceWhenActivated = false;  // editor-set
    int32_t _timer = 0;
};

}  // namespace library
