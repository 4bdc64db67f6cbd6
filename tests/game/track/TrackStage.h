#pragma once

#include <stdexcept>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/testing/TestWorld.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"

namespace game::testing {

// The runner template standing still at the origin, with whatever track pieces a test adds in a
// scene text of its own. Contacts are made the way the level makes them: a runner collider is
// moved into a zone and the physics step reports it.
class TrackStage {
public:
    explicit TrackStage(engine::testing::TestWorld& w, const std::string& pieces = "") : _w(w) {
        engine::SceneLoader::LoadText(R"({"version": 1, "objects": [{"template": "Templates/Runner", "id": "runner"})" +
                                          (pieces.empty() ? std::string() : ", " + pieces) + "]}",
                                      "track stage");
        engine::SceneObject* runner = w.GetWorld().FindObject("Runner");
        if (runner == nullptr) throw std::runtime_error("the stage has no runner");
        _runner = runner;
        Character().SetMoveSpeed(0);
        for (int i = 0; i < 60 && !Running(); ++i) w.Step(0.02);
    }

    engine::SceneObject& Runner() const { return *_runner; }
    GameCharacter& Character() const { return *_runner->GetComponent<GameCharacter>(); }
    PlayerInfo& Player() const { return *_runner->GetComponent<PlayerInfo>(); }
    engine::SceneObject& Find(const std::string& name) const {
        engine::SceneObject* o = _w.GetWorld().FindObject(name);
        if (o == nullptr) throw std::runtime_error("no object " + name);
        return *o;
    }
    // "Collider 0" (the front one) to "Collider 4".
    engine::Collider& RunnerCollider(int i) const {
        engine::Transform* t = _runner->GetTransform().Find("Collider " + std::to_string(i));
        if (t == nullptr) throw std::runtime_error("no runner collider " + std::to_string(i));
        return *t->Owner().GetComponent<engine::Collider>();
    }

    // Steps until at least one physics step has run.
    void StepPhysics() const {
        _w.Step(0.02);
        _w.Step(0.02);
    }
    // Moves the collider's object to a world position and lets physics see it.
    void MoveTo(engine::Collider& collider, const engine::Vector3& position) const {
        collider.GetTransform().SetPosition(position);
        StepPhysics();
    }
    // One contact: the collider goes into the zone and back out to where it stood.
    void Touch(engine::Collider& collider, const engine::SceneObject& zone) const {
        const engine::Vector3 home = collider.GetTransform().LocalPosition();
        MoveTo(collider, zone.GetTransform().Position());
        collider.GetTransform().SetLocalPosition(home);
        StepPhysics();
    }
    // Bonuses until the given skin is shown.
    void ShowSkin(int index) const {
        for (int i = 0; i < 20 && Player().ShapeIndex() != index; ++i) Player().AddBonus();
        if (Player().ShapeIndex() != index) throw std::runtime_error("skin " + std::to_string(index) + " not reached");
        // The new model starts standing and runs after a short blend: punches start from the run.
        for (int i = 0; i < 60 && !Running(); ++i) _w.Step(0.02);
        if (!Running()) throw std::runtime_error("skin " + std::to_string(index) + " does not run");
    }
    bool Running() const {
        const engine::Animator* a = Character().Animator();
        return a != nullptr && a->CurrentStateInfo(0).IsName("Run") && !a->IsInTransition(0);
    }

private:
    engine::testing::TestWorld& _w;
    engine::SceneObject* _runner = nullptr;
};

}  // namespace game::testing
