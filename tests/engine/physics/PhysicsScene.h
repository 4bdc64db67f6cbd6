#pragma once

// Scene helpers shared by the physics tests: objects with colliders placed in code, a component
// that writes every trigger hook into a journal, and a fixture on a fresh world whose frames are
// exactly one fixed step (0.02 s) long.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/TestWorld.h"

namespace physics_test {

using namespace engine;

// Writes "<own object>.enter(<other collider's object>)" and the same for exits.
class TriggerJournal : public Component {
public:
    explicit TriggerJournal(std::vector<std::string>& journal) : _journal(&journal) {}
    std::function<void(Collider&)> onEnter;
    std::function<void(Collider&)> onExit;

    void OnTriggerEnter(Collider& other) override {
        _journal->push_back(std::string(Owner().Name()) + ".enter(" + std::string(other.Owner().Name()) + ")");
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        _journal->push_back(std::string(Owner().Name()) + ".exit(" + std::string(other.Owner().Name()) + ")");
        if (onExit) onExit(other);
    }

private:
    std::vector<std::string>* _journal;
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr double Step = 0.02;

    void SetUp() override {
        Physics::ResetSettings();
        world.Step(Step);  // the first frame reads no elapsed time; from here on a frame is a step
    }
    void TearDown() override { Physics::ResetSettings(); }

    // One frame of exactly one fixed step.
    void StepOnce() { world.Step(Step); }
    void Steps(int n) { world.StepFrames(n, Step); }

    SceneObject& Box(std::string name, const Vector3& position, const Vector3& size, bool trigger = false) {
        SceneObject& o = world.Create(std::move(name));
        o.GetTransform().SetPosition(position);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return o;
    }
    SceneObject& Ball(std::string name, const Vector3& position, float radius, Transform* parent = nullptr) {
        SceneObject& o = world.Create(std::move(name), parent);
        o.GetTransform().SetPosition(position);
        o.AddComponent<SphereCollider>().SetRadius(radius);
        return o;
    }
    TriggerJournal& Listen(SceneObject& o) { return o.AddComponent<TriggerJournal>(journal); }

    // Every "X.enter(Y)" of the journal so far that has no matching "X.exit(Y)" after it, and every
    // exit without an enter before it (written as "X.exit(Y) without enter").
    std::vector<std::string> Unbalanced() const {
        std::map<std::string, int> open;
        std::vector<std::string> out;
        for (const std::string& e : journal) {
            const std::size_t dot = e.find('.');
            const bool enter = e.compare(dot + 1, 6, "enter(") == 0;
            const std::string pair = e.substr(0, dot) + e.substr(e.find('('));
            if (enter) {
                ++open[pair];
            } else if (open[pair]-- <= 0) {
                out.push_back(e + " without enter");
                open[pair] = 0;
            }
        }
        for (const auto& [pair, count] : open)
            for (int i = 0; i < count; ++i)
                out.push_back(pair.substr(0, pair.find('(')) + ".enter" + pair.substr(pair.find('(')));
        return out;
    }

    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(journal);
        return out;
    }

    // The journal outlives the world: tearing the world down still ends trigger pairs, and their
    // exits are written here.
    std::vector<std::string> journal;
    engine::testing::TestWorld world;
};

using Journal = std::vector<std::string>;

}  // namespace physics_test
