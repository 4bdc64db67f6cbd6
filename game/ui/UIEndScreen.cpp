#include "game/ui/UIEndScreen.h"

#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/Button.h"

namespace game {

void UIEndScreen::OnCreate() {}
void UIEndScreen::OnEnable() {}

void UIEndScreen::DeclareFields(engine::Declaration<UIEndScreen>& d) {
    d.Field("_uiComplete", &UIEndScreen::_uiComplete)
        .Field("_uiFailed", &UIEndScreen::_uiFailed)
        .Field("_restartButton", &UIEndScreen::_restartButton);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIEndScreen);
