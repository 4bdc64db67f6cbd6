#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class SceneObject;
class Text;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// The developers' panel of development builds: touching the screen with exactly four fingers
// shows or hides it, and it holds one button per debug operation of its class, cloned from a
// template button. In any other build it removes itself at creation.
//
// The tricky rule: the gesture toggles once per touch-down of the four fingers, however long they
// are held; lifting one (or adding a fifth) re-arms it.
//
// Operations are marked in a registration table (Operations(), the class's operations with their
// markers, parameters and return types); a subclass extends it with its own, as a subclass's
// methods would join its base's.
class UIDebugPanel : public engine::Component {
public:
    static constexpr int32_t RequiredTouches = 4;

    // The marker of a debug operation: its label (none: the operation's name in title form), its
    // place in the list (lower first) and the name of a validator (an operation of the class with
    // no arguments that returns bool) that decides whether the button can be pressed.
    struct DebugAttribute {
        std::optional<std::string> Name;
        int32_t Order = 0;
        std::optional<std::string> Validate;
    };

    struct Parameter {
        std::string name;
        bool hasDefault = false;
    };
    // One operation of the class: what reflection would tell about it, and how to call it with
    // each parameter's default value (the result is the operation's bool, or false for others).
    struct Operation {
        std::string name;
        std::string returnType = "void";
        std::vector<Parameter> parameters;
        std::optional<DebugAttribute> marker;
        std::function<bool(UIDebugPanel&)> invoke;
    };

    void Show();
    void Hide();
    void Display(bool active);
    // Rebuilds the buttons from the marked operations.
    void Refresh();
    // True once per four-finger gesture.
    bool IsTriggered();

    // Debug operations.
    // Erases the whole preferences store and quits without saving the game.
    void DeleteSave();

    virtual std::vector<Operation> Operations() const;

    void OnCreate() override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<UIDebugPanel>& d);

private:
    const Operation* FindOperation(const std::vector<Operation>& operations, const std::string& name) const;
    void SetUpButton(engine::Button* button, engine::Text* text, const Operation& operation, std::size_t& position);

    engine::Ref<engine::SceneObject> _panel;
    engine::Ref<engine::Button> _debugButtonTemplate;
    bool _sameTriggeringGesture = false;
};

}  // namespace game
