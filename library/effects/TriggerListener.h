#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/serialization/SceneEvent.h"

namespace engine {
class Collider;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Makes the collider beside it a trigger and passes what enters and leaves it to scene events.
class TriggerListener : public engine::Component {
public:
    engine::SceneEvent<engine::Collider*> OnEnterEvent;  // editor-set
    engine::SceneEvent<engine::Collider*> OnExitEvent;   // editor-set

    void OnCreate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void DeclareFields(engine::Declaration<TriggerListener>& d);

private:
    engine::Ref<engine::Collider> _collider;
};

}  // namespace library
