#pragma once

#include "engine/core/Ref.h"
#include "engine/serialization/SceneEvent.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

template <class T>
class Declaration;
class Graphic;
class ToggleGroup;

// An on/off switch: a click flips it, and OnValueChanged runs with the new value only when the
// value really changed. The check graphic is enabled exactly while the toggle is on. In a group,
// turning one toggle on turns the others off.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    SceneEvent<bool> OnValueChanged;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool value) { Set(value, true); }
    // For code that mirrors a stored setting into the toggle without acting on it.
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }

    Graphic* CheckGraphic() const;
    void SetCheckGraphic(Graphic* graphic);
    ToggleGroup* Group() const;
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;
    void OnEnable() override;
    static void DeclareFields(Declaration<Toggle>& d);
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void ShowCheck();

    bool _isOn = false;
    Ref<Graphic> _graphic;
    Ref<ToggleGroup> _group;
};

}  // namespace engine
