/*
 * Gives each content test its own world, points the assets root at the fixture folder and empties
 * the shared hook journal beforehand, then puts the root back so that later tests are not
 * affected.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ContentTestTypes.h"
#include "engine/content/AssetDirectory.h"
#include "engine/testing/SourceTree.h"
#include "engine/testing/TestWorld.h"

namespace contenttest {

inline std::filesystem::path SourceDir() { return engine::testing::SourceTree(); }

inline std::filesystem::path FixtureRoot() { return SourceDir() / "tests" / "fixtures" / "content"; }

// A test world whose assets folder is tests/fixtures/content.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AssetDirectory::SetRoot(FixtureRoot());
        Journal().clear();
    }
    void TearDown() override { engine::AssetDirectory::ResetRoot(); }

    // Throws instead of returning null, so a wrong name fails the test with that name in the
    // message.
    engine::SceneObject& Named(std::string_view name) {
        engine::SceneObject* o = world.GetWorld().FindObject(name);
        if (o == nullptr) throw std::runtime_error("no object named " + std::string(name));
        return *o;
    }

    engine::testing::TestWorld world;
};

}  // namespace contenttest
