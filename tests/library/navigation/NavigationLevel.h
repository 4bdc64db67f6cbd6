/*
 * Provides the test fixture that assembles a level from boxes, builds its navigation mesh and
 * places agents on it. Geometry goes under one root object, which Build hands to the navigation
 * service, so boxes must be added before Build to count. Agents are created outside that root.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/testing/TestWorld.h"
#include "library/navigation/Navigation.h"
#include "library/navigation/NavigationAgent.h"

namespace navlibtest {

using namespace engine;
using library::Navigation;
using library::NavigationAgent;

// A flat level of boxes, its mesh built and swapped in, and agents on it.
class NavigationLevel : public ::testing::Test {
protected:
    engine::testing::TestWorld world;
    // Initialised from world, so it must stay declared after it.
    SceneObject& root = world.Create("Level");

    SceneObject& AddBox(const Vector3& centre, const Vector3& size, const char* name = "Box") {
        SceneObject& o = world.Create(name, &root.GetTransform());
        o.GetTransform().SetPosition(centre);
        o.AddComponent<BoxCollider>().SetSize(size);
        return o;
    }
    // Centred at y = -0.1 and 0.2 thick, which puts the walking surface at y = 0.
    SceneObject& AddFloor(float xMin, float xMax, float zMin, float zMax) {
        return AddBox(Vector3((xMin + xMax) * 0.5f, -0.1f, (zMin + zMax) * 0.5f),
                      Vector3(xMax - xMin, 0.2f, zMax - zMin), "Floor");
    }
    // The default rect covers -10 to 10 on both axes, and -1 sets every layer bit.
    void Build(const Rect& rect = Rect(-10, -10, 20, 20), int32_t layers = -1) {
        Navigation::Instance().Build(root.GetTransform(), rect, layers);
        Settle();
    }
    // The finished mesh comes into use at the swap, so waiting comes first.
    void Settle() {
        NavigationWorld::Current().WaitUntilIdle();
        NavigationWorld::Current().Swap();
    }
    NavigationAgent& AddAgent(const Vector3& at, const char* name = "Agent",
                              NavigationAgent::SizeType size = NavigationAgent::SizeType::Small) {
        SceneObject& o = world.Create(name);
        o.GetTransform().SetPosition(at);
        o.AddComponent<CharacterController>();
        NavigationAgent& agent = o.AddComponent<NavigationAgent>();
        agent.SetSize(size);
        return agent;
    }
    // Ignores y, so height differences don't count.
    static float Horizontal(const Vector3& a, const Vector3& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    }
};

}  // namespace navlibtest
