#include "game/ui/UIFinisherTap.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/UIImage.h"

namespace game {

void UIFinisherTap::Clicking() {}
void UIFinisherTap::Win() {}
void UIFinisherTap::OnFrame() {}

void UIFinisherTap::DeclareFields(engine::Declaration<UIFinisherTap>& d) {
    d.Field("_clickMeter", &UIFinisherTap::_clickMeter)
        .Field("_maxMeter", &UIFinisherTap::_maxMeter)
        .Field("_incrementalMeter", &UIFinisherTap::_incrementalMeter)
        .Field("_tapImage", &UIFinisherTap::_tapImage);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIFinisherTap);
