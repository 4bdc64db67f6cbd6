#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// A zone that makes the runner jump to a landing point.
class JumpTrigger : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

    static void DeclareFields(engine::Declaration<JumpTrigger>& d);

private:
    // editor-set
    engine::Ref<engine::Transform> _target;
};

}  // namespace game
