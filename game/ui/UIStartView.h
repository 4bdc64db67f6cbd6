#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/events/EventHandlers.h"
#include "game/gameplay/Gear.h"

namespace engine {
class RectTransform;
class SceneObject;
class Text;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// What a level opens on: its number, the gear set it wants shown as the pieces to collect, "drag
// to steer" with a finger swinging across, and the settings button. The first touch anywhere
// but on a button starts the run (OnRunStarted); the level flow holds the runner until then.
//
// The steering hint outlives the start view until the player has steered once on this
// installation: until then it stays over the running level, and the first real steer (the
// runner's sideways target off the centre line) puts SteeringLearntKey into the preferences and
// takes it away for good.
class UIStartView : public engine::Component, public engine::IPointerDownHandler {
public:
    static constexpr std::string_view SteeringLearntKey = "Game.SteeringLearnt";
    // How far (track units) the steering target has to leave the centre line to count as steered.
    static constexpr float SteeredOffset = 0.3f;
    // The finger swings this far either way (reference pixels), once in this many seconds of real
    // time: the view waits with the clock running but nothing moving.
    static constexpr float FingerSwing = 150.0f;
    static constexpr float FingerPeriod = 1.6f;

    // Opens the view for a level: its number and the set it wants.
    void Show(int32_t levelNumber, Gear::GearSet targetedSet);
    // Shown and no touch yet.
    bool Waiting() const { return _waiting; }
    // The steering hint is up (on the start view, or over the run for a player who has not steered).
    bool HintShown() const;
    // What the first touch does; also for scene events.
    void StartRun();
    // The view's settings button: the game UI's settings screen over it.
    void OpenSettings();

    engine::Event<> OnRunStarted;

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<UIStartView>& d);

private:
    bool PlayerHasSteered() const;

    // editor-set
    engine::Ref<engine::Text> _levelText;
    engine::Ref<engine::Text> _setText;
    std::vector<engine::Ref<engine::SceneObject>> _setViews;  // by gear set: Grapplor, Dance, Cat
    engine::Ref<engine::SceneObject> _panel;                  // what goes when the run starts
    engine::Ref<engine::SceneObject> _hint;
    engine::Ref<engine::RectTransform> _finger;

    bool _waiting = false;
    bool _running = false;
    float _fingerClock = 0.0f;
};

}  // namespace game
