#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Text;
class UIImage;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class PlayerInfo;

// The HUD's bonus meter: fills towards the bonuses god mode needs and shows its badge once full.
// Its caption texts (the label and its shadow) read "BONUS 7/15": a bar alone says little.
class UIBonus : public engine::Component {
public:
    void Refresh();
    // "BONUS 7/15": the player's bonus count over the bonuses god mode needs.
    static std::string CountText(int32_t count);

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<UIBonus>& d);

private:
    engine::Ref<engine::UIImage> _fill;                  // editor-set
    engine::Ref<engine::SceneObject> _filledUI;          // editor-set
    std::vector<engine::Ref<engine::Text>> _countTexts;  // editor-set, may be empty
    // The player subscribed to, so that the same one is left again.
    engine::Ref<PlayerInfo> _player;
};

}  // namespace game
