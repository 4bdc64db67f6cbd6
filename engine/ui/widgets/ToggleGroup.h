#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace engine {

template <class T>
class Declaration;
class Toggle;

// Keeps at most one of its toggles on. Unless switching off is allowed, the toggle that is on
// cannot be clicked off.
class ToggleGroup final : public Component {
public:
    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool value) { _allowSwitchOff = value; }
    bool AnyTogglesOn() const;
    void SetAllTogglesOff(bool notify = true);
    void SetAllTogglesOffNotifying() { SetAllTogglesOff(true); }
    const std::vector<Toggle*>& Toggles() const { return _toggles; }

    void OnDestroy() override;
    static void DeclareFields(Declaration<ToggleGroup>& d);

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // A member turned on: the others go off.
    void NotifyToggleOn(Toggle& toggle, bool notify);

    std::vector<Toggle*> _toggles;
    bool _allowSwitchOff = false;
};

}  // namespace engine
