#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/serialization/EnumDescription.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class Gear;

// A pickup on the track: the runner's first collider to touch it hands it to the progression, and
// the pickup goes whether the progression wanted it or not (god mode, full bonus row, piece worn).
class PickUps : public engine::Component {
public:
    enum class Type : int32_t { Bonus = 0, Malus = 1, Gear = 2 };

    Type GetType() const { return _type; }
    // The piece a gear pickup hands over (none for other kinds).
    const game::Gear* GearTemplate() const;

    void OnTriggerEnter(engine::Collider& other) override;

    static void DeclareFields(engine::Declaration<PickUps>& d);
    friend void DeclareEnum(engine::EnumDeclaration<Type>& e) {
        e.Value("Bonus", Type::Bonus).Value("Malus", Type::Malus).Value("Gear", Type::Gear);
    }

private:
    // editor-set
    Type _type = Type::Bonus;
    engine::Ref<game::Gear> _gearTemplate;

    // The runner has several colliders and more than one can reach the pickup in the same step,
    // before the deferred destroy takes it away: only the first one counts.
    bool _pickedUp = false;
};

}  // namespace game
