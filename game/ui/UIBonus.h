#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class UIImage;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class PlayerInfo;

// The HUD's bonus meter: fills towards the bonuses god mode needs and shows its badge once full.
class UIBonus : public engine::Component {
public:
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<UIBonus>& d);

private:
    engine::Ref<engine::UIImage> _fill;          // editor-set
    engine::Ref<engine::SceneObject> _filledUI;  // editor-set
    // The player subscribed to, so that the same one is left again.
    engine::Ref<PlayerInfo> _player;
};

}  // namespace game
