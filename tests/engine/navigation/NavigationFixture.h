/*
 * Test fixture that builds a level from box colliders under one root and turns it into a
 * navigation mesh. Boxes and markups come first, then Build collects them from the root and
 * updates the mesh data; Settle is for later changes that pass through the background worker. The
 * static helpers make filters and measure the resulting paths.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/physics/BoxCollider.h"
#include "engine/testing/TestWorld.h"

namespace navtest {

using namespace engine;

// A level in code: boxes under one root, built for the small agent type.
class NavigationTest : public ::testing::Test {
protected:
    engine::testing::TestWorld world;
    // Members are initialised in declaration order, so world has to stay above root, which is
    // created from it.
    SceneObject& root = world.Create("Level");
    std::unique_ptr<NavMeshData> data;
    NavMeshDataInstance instance;
    std::vector<NavMeshBuildMarkup> markups;

    BoxCollider& AddBox(const Vector3& centre, const Vector3& size, const char* name = "Box") {
        SceneObject& o = world.Create(name, &root.GetTransform());
        // The box hangs under root because Build collects sources from that transform; a box made
        // elsewhere would not be passed on.
        o.GetTransform().SetPosition(centre);
        BoxCollider& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        return box;
    }
    // A floor whose top is at y = 0.
    BoxCollider& AddFloor(float xMin, float xMax, float zMin, float zMax) {
        // A thickness of 0.2 centred at y = -0.1 puts the top at 0. For x from -10 to 4 the centre
        // is -3 and the width 14.
        return AddBox(Vector3((xMin + xMax) * 0.5f, -0.1f, (zMin + zMax) * 0.5f),
                      Vector3(xMax - xMin, 0.2f, zMax - zMin), "Floor");
    }

    static Bounds LevelBounds() { return Bounds(Vector3(0, 0.5f, 0), Vector3(44, 2, 44)); }

    void Build(int32_t agentType = 0, std::vector<NavMeshBuildSource> extra = {}) {
        // The data is created and registered once, so a second Build updates the same mesh.
        // Changing the agent type requires resetting data first.
        if (data == nullptr) {
            data = std::make_unique<NavMeshData>(agentType);
            instance = NavMesh::AddNavMeshData(*data);
        }
        std::vector<NavMeshBuildSource> sources;
        NavMeshBuilder::CollectSources(root.GetTransform(), -1, 0, markups, sources);
        // extra is taken by value, so moving out of it leaves the caller's sources alone.
        for (auto& s : extra) sources.push_back(std::move(s));
        NavMeshBuilder::UpdateNavMeshData(*data, NavMesh::GetSettingsByID(agentType), sources, LevelBounds());
    }

    // Finishes what the worker was given and swaps it in.
    void Settle() {
        // The wait must come first, or the swap could miss a result the worker is still computing.
        NavigationWorld::Current().WaitUntilIdle();
        NavigationWorld::Current().Swap();
    }

    static NavMeshQueryFilter Filter(int32_t agentType = 0, int32_t mask = NavMesh::AllAreas) {
        NavMeshQueryFilter f;
        f.SetAgentTypeID(agentType);
        f.SetAreaMask(mask);
        return f;
    }

    static float Length(const NavMeshPath& path) {
        float length = 0;
        auto c = path.Corners();
        // Starts at the second corner, so a path with no corners or a single one has length 0.
        for (std::size_t i = 1; i < c.size(); ++i) length += Vector3::Distance(c[i - 1], c[i]);
        return length;
    }
    // Measures how far a path strays sideways from the line z = 0; a path without corners gives 0.
    static float MaxAbsZ(const NavMeshPath& path) {
        float z = 0;
        for (const Vector3& c : path.Corners()) z = std::max(z, std::fabs(c.z));
        return z;
    }
};

}  // namespace navtest
