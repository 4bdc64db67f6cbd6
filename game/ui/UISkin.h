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

// The HUD's paper doll: one image per gear slot of the runner's first skin, shown while that slot
// is worn, and a badge while the player is in god mode.
class UISkin : public engine::Component {
public:
    void Refresh();
    void OnGodModeActive();

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<UISkin>& d);

private:
    // editor-set
    engine::Ref<engine::UIImage> _head;
    engine::Ref<engine::UIImage> _chest;
    engine::Ref<engine::UIImage> _armL;
    engine::Ref<engine::UIImage> _armR;
    engine::Ref<engine::UIImage> _legL;
    engine::Ref<engine::UIImage> _legR;
    engine::Ref<engine::SceneObject> _filledUI;

    engine::Ref<PlayerInfo> _player;
};

}  // namespace game
