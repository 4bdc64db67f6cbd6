#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "library/core/Singleton.h"

namespace engine {
class SceneObject;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class Game;
class Gear;
class UIAdButton;

// The failed end screen's offer: watch a rewarded video and run the level again wearing the
// pieces of the targeted set already collected. The offer shows only when there is such a piece;
// after the video the pieces go to KeptGear and the level restarts.
class UIAdRetry : public engine::Component {
public:
    static constexpr std::string_view Placement = "retry_with_gear";

    void OnEnable() override;

    static void DeclareFields(engine::Declaration<UIAdRetry>& d);

private:
    void Retry();

    engine::Ref<UIAdButton> _adButton;        // editor-set
    engine::Ref<engine::SceneObject> _offer;  // editor-set: shown only when there is gear to keep
};

// Carries gear pieces over a level restart: kept when the old level ends, put on the player of
// the next level once its game has loaded (a later Game than the one that was running when they
// were kept). The pieces are the gear templates, which outlive scenes.
class KeptGear : public library::Singleton<KeptGear> {
public:
    bool UseDontDestroyOnLoad() const override { return true; }

    void Keep(std::vector<engine::Ref<Gear>> pieces);
    bool HasPending() const { return !_pending.empty(); }

    void OnFrame() override;

private:
    std::vector<engine::Ref<Gear>> _pending;
    engine::Ref<Game> _keptFrom;
};

}  // namespace game
