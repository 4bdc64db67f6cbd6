#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// Enables its target component while a camera sees this object's renderer and disables it when
// none does, so that work which only matters when seen (an idle animation, a particle spawner)
// stops off screen. The renderer must sit on this object: visibility is reported to its owner.
class EnableWhenVisible : public engine::Component {
public:
    void OnBecameVisible() override;
    void OnBecameInvisible() override;

    static void DeclareFields(engine::Declaration<EnableWhenVisible>& d);

private:
    engine::Ref<engine::Component> _targetScript;  // editor-set
};

}  // namespace library
