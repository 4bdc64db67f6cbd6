#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// A zone that opens the tap finisher for a while: entering opens it and starts a countdown on
// scaled time; when the countdown has run out the finisher closes again. The zone only keeps the
// time; showing and hiding the meter is for whoever hears its two events (the level flow).
class TapTrigger : public engine::Component {
public:
    float TimeRemaining() const { return _remaining; }
    bool TimerIsRunning() const { return _running; }

    engine::Event<> OnFinisherOpened;
    engine::Event<> OnFinisherClosed;

    void OnCreate() override;
    void OnFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;

    static void DeclareFields(engine::Declaration<TapTrigger>& d);

private:
    // editor-set: the countdown the zone starts with (seconds), and whether it already runs
    float _timeRemaining = 5;
    bool _timerIsRunning = false;

    // The countdown itself, taken from the two above when the zone is made.
    float _remaining = 5;
    bool _running = false;
};

}  // namespace game
