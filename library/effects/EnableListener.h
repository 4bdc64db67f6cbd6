#pragma once

#include "engine/core/Component.h"
#include "engine/serialization/SceneEvent.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// Scene events when the component is enabled and disabled (with its object, too).
class EnableListener : public engine::Component {
public:
    engine::SceneEvent<> OnEnableEvent;   // editor-set
    engine::SceneEvent<> OnDisableEvent;  // editor-set

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<EnableListener>& d);
};

}  // namespace library
