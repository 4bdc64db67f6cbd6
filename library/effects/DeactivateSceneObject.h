#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// when none is set.
class DeactivateSceneObject : public engine::Component {
public:
    engine::Ref<engine::SceneObject> SceneObjectToDeactivate;  // editor-set, may stay empty

    void Execute();

    static void DeclareFields(engine::Declaration<DeactivateSceneObject>& d);
};

}  // namespace library
