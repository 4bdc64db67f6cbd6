#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// only matters when seen: an idle animation, a particle spawner).
class EnableWhenVisible : public engine::Component {
public:
    void OnBecameVisible() override;
    void OnBecameInvisible() override;

    static void DeclareFields(engine::Declaration<EnableWhenVisible>& d);

private:
    engine::Ref<engine::Component> _targetScript;  // editor-set
};

}  // namespace library
