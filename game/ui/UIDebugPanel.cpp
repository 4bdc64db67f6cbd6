/*
 * Builds buttons from a table of operations and shows or hides their panel on a touch gesture.
 * Refresh filters and sorts the table, and SetUpButton ties each button to its operation by name.
 * A click looks that name up in a new table, runs the operation and, if the panel still exists,
 * refreshes it, so validators are asked again. Operations is virtual and read afresh at these
 * steps, so a subclass's entries take part without further wiring.
 */
#include "game/ui/UIDebugPanel.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"
#include "game/core/Game.h"
#include "library/foundation/Extenders.h"
#include "library/ui/UIUtils.h"

namespace game {

// The comma expressions run a void operation and yield false, to fit the bool that invoke returns.
// Entries with std::nullopt get no button but can still be found by name, for example as a
// validator.
std::vector<UIDebugPanel::Operation> UIDebugPanel::Operations() const {
    return {
        {"DeleteSave", "void", {}, DebugAttribute{}, [](UIDebugPanel& p) { return p.DeleteSave(), false; }},
        {"Show", "void", {}, std::nullopt, [](UIDebugPanel& p) { return p.Show(), false; }},
        {"Hide", "void", {}, std::nullopt, [](UIDebugPanel& p) { return p.Hide(), false; }},
        {"Refresh", "void", {}, std::nullopt, [](UIDebugPanel& p) { return p.Refresh(), false; }},
        {"IsTriggered", "bool", {}, std::nullopt, [](UIDebugPanel& p) { return p.IsTriggered(); }},
    };
}

// Rebuilds first, so validators judge the present state; the toggle in OnFrame shows the buttons
// as last built.
void UIDebugPanel::Show() {
    Refresh();
    Display(true);
}

void UIDebugPanel::Hide() { Display(false); }

void UIDebugPanel::Display(bool active) {
    if (engine::SceneObject* panel = _panel.Get()) panel->SetActive(active);
}

bool UIDebugPanel::IsTriggered() {
    if (engine::Input::TouchCount() > RequiredTouches - 1) {
        // Only fingers still down are counted: five touches of which one has ended give held = 4
        // and match.
        int32_t held = 0;
        for (const engine::Touch& touch : engine::Input::Touches())
            if (touch.phase == engine::TouchPhase::Began || touch.phase == engine::TouchPhase::Moved ||
                touch.phase == engine::TouchPhase::Stationary)
                ++held;
        if (held == RequiredTouches) {
            if (_sameTriggeringGesture) return false;
            _sameTriggeringGesture = true;
            return true;
        }
    }
    // Reached with any other number of held fingers. Going from four to five and back to four
    // therefore triggers twice, as the fifth finger clears the flag.
    _sameTriggeringGesture = false;
    return false;
}

void UIDebugPanel::DeleteSave() {
    engine::Prefs::DeleteAll();
    Game::Instance().Quit(true);
}

// The result points into the caller's vector, which must outlive it. With duplicate names the
// first entry wins; an unknown name gives null.
const UIDebugPanel::Operation* UIDebugPanel::FindOperation(const std::vector<Operation>& operations,
                                                           const std::string& name) const {
    for (const Operation& o : operations)
        if (o.name == name) return &o;
    return nullptr;
}

void UIDebugPanel::Refresh() {
    engine::Button* templ = _debugButtonTemplate.Get();
    if (templ == nullptr) {
        engine::Log::Warning("UIDebugPanel has no debug button template: it shows no buttons.", this);
        return;
    }
    const std::vector<Operation> operations = Operations();
    // (order, place in the table) of each operation that gets a button.
    std::vector<std::pair<int32_t, std::size_t>> order;
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const Operation& o = operations[i];
        if (!o.marker) continue;
        const bool callable =
            std::all_of(o.parameters.begin(), o.parameters.end(), [](const Parameter& p) { return p.hasDefault; });
        if (!callable) {
            engine::Log::Warning(
                fmt::format("Debug method \"{0}\" has been skipped: Contains non-optional parameter(s)", o.name), this);
            continue;
        }
        order.emplace_back(o.marker->Order, i);
    }
    // Stable, so equal orders keep their table order: orders 1, 0, 1 give the pairs (1,0), (0,1),
    // (1,2), sorted to (0,1), (1,0), (1,2).
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Operation> kept;
    kept.reserve(order.size());
    for (const auto& [key, i] : order) kept.push_back(operations[i]);

    // Shared by reference between the callbacks below: with the template at index 2, three buttons
    // are placed at 2, 3 and 4 in turn.
    std::size_t position = templ->GetTransform().SiblingIndex();
    engine::Text* label = templ->Owner().GetComponentInChildren<engine::Text>(true);
    library::UIUtils::RefreshList<engine::Button, engine::Text, Operation>(
        templ->GetTransform(), kept, templ, label,
        [this, &position](engine::Button* button, engine::Text* text, const Operation& operation, int) {
            SetUpButton(button, text, operation, position);
        },
        true);
}

// Expects a marked operation, as the marker is read without a test; Refresh passes no others.
void UIDebugPanel::SetUpButton(engine::Button* button, engine::Text* text, const Operation& operation,
                               std::size_t& position) {
    if (button == nullptr) return;
    button->GetTransform().SetSiblingIndex(position++);
    button->Owner().SetName(operation.name + " Button");
    // A validator that is unknown or does not return bool is only logged, and the button's
    // interactable state is left as it was.
    if (const std::optional<std::string>& validate = operation.marker->Validate) {
        const std::vector<Operation> operations = Operations();
        const Operation* validator = FindOperation(operations, *validate);
        if (validator == nullptr)
            engine::Log::Warning(fmt::format("Wrong validator function name \"{0}\" for debug button \"{1}\"",
                                             *validate, operation.name),
                                 this);
        else if (validator->returnType != "bool")
            engine::Log::Warning(
                fmt::format("Wrong validator function return type \"{0}\" for validator \"{1}\", bool expected",
                            validator->returnType, *validate),
                this);
        else
            button->SetInteractable(validator->invoke(*this));
    }
    // A button that is set up again would otherwise keep its earlier listener and run the
    // operation twice per click.
    button->OnClick.RemoveAllListeners();
    // The listener outlives this call and the table in Refresh, so it holds a Ref and a copy of
    // the name.
    const engine::Ref<UIDebugPanel> self(this);
    const std::string name = operation.name;
    button->OnClick.AddListener([self, name] {
        UIDebugPanel* panel = self.Get();
        if (panel == nullptr) return;
        const std::vector<Operation> operations = panel->Operations();
        if (const Operation* o = panel->FindOperation(operations, name)) o->invoke(*panel);
        // The operation may have destroyed the panel, so the reference is resolved again.
        if (UIDebugPanel* still = self.Get()) still->Refresh();
    });
    if (text != nullptr)
        text->SetText(operation.marker->Name ? *operation.marker->Name
                                             : library::StringExtender::ToTitle(operation.name));
}

void UIDebugPanel::OnCreate() {
    if (engine::Application::IsDevelopmentBuild())
        Refresh();
    else
        engine::Object::Destroy(Owner());
}

void UIDebugPanel::OnFrame() {
    if (!IsTriggered()) return;
    if (engine::SceneObject* panel = _panel.Get()) panel->SetActive(!panel->ActiveSelf());
}

void UIDebugPanel::DeclareFields(engine::Declaration<UIDebugPanel>& d) {
    d.Field("_panel", &UIDebugPanel::_panel)
        .Field("_debugButtonTemplate", &UIDebugPanel::_debugButtonTemplate)
        .Method("Show", &UIDebugPanel::Show)
        .Method("Hide", &UIDebugPanel::Hide)
        .Method("Display", &UIDebugPanel::Display)
        .Method("DeleteSave", &UIDebugPanel::DeleteSave);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIDebugPanel);
