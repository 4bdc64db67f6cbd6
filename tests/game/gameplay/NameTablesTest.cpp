/*
 * Checks that the names used by the game code resolve to the numbers the engine uses for them. The
 * layer table is built by handing Layer::Build a lookup from name to index, once backed by the
 * current build settings and once by a small map, so missing names can be tried without touching
 * the settings. The animator part compares constants with the hash the engine computes from the
 * same strings.
 */
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/content/BuildSettings.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/Layer.h"

namespace game {
namespace {

// The game's layer table as the build settings name it.
Layer::Table FromBuildSettings() {
    const engine::BuildSettings& settings = engine::BuildSettings::Current();
    return Layer::Build([&](std::string_view name) { return settings.LayerIndex(name); });
}

TEST(LayerTest, IndicesComeFromTheNamesAndMasksHaveOneBitPerListedLayer) {
    const Layer::Table t = FromBuildSettings();
    const engine::BuildSettings& s = engine::BuildSettings::Current();
    EXPECT_EQ(t.FXPhysic, s.LayerIndex("FXPhysic"));
    EXPECT_EQ(t.CharacterPhysicDefault, s.LayerIndex("CharacterPhysic.Default"));
    EXPECT_EQ(t.EnvironmentReflection, s.LayerIndex("Environment.Reflection"));

    // The expected number of layers in each mask. A name that is not found adds no bit, and two
    // names with the same index share one, so either mistake shows up as a lower count.
    const std::pair<int32_t, int> counts[] = {
        {t.MaskCharacterPhysic, 5},    {t.MaskCharacterPhysicNoPassCharacter, 3},
        {t.MaskObstaclePhysicPit, 1},  {t.MaskObstaclePhysicLowHigh, 2},
        {t.MaskObstaclePhysicHigh, 1}, {t.MaskObstaclePhysicPitLow, 2},
        {t.MaskObstaclePhysicAll, 3},  {t.MaskObstacles, 3},
        {t.MaskNavMeshBuilding, 4},
    };
    for (const auto& [mask, bits] : counts) EXPECT_EQ(std::popcount(static_cast<uint32_t>(mask)), bits) << mask;
    EXPECT_EQ(t.MaskObstacles, t.MaskObstaclePhysicAll);
    const uint32_t noPass = static_cast<uint32_t>(t.MaskCharacterPhysicNoPassCharacter);
    EXPECT_EQ(noPass & (1u << t.CharacterPhysicPassAll), 0u);
    EXPECT_EQ(noPass & (1u << t.CharacterPhysicPassCharacter), 0u);
    EXPECT_NE(noPass & (1u << t.CharacterPhysicPassLowObstacle), 0u);
    // Terrain layers count in the navigation mask without fields of their own.
    EXPECT_NE(static_cast<uint32_t>(t.MaskNavMeshBuilding) & (1u << s.LayerIndex("Terrain.Water")), 0u);
}

TEST(LayerTest, NamesWithoutALayerReadAsMinusOneAndAddNoBit) {
    const std::map<std::string, int32_t, std::less<>> names = {{"ObstaclePhysic.Pit", 31}, {"ObstaclePhysic.High", 4}};
    const Layer::Table t = Layer::Build([&](std::string_view name) {
        const auto it = names.find(name);
        // Minus one is the lookup's answer for an unknown name. Build has to leave such a layer
        // out of its masks, since shifting by a negative number is undefined.
        return it == names.end() ? -1 : it->second;
    });
    EXPECT_EQ(t.ObstaclePhysicLow, -1);
    EXPECT_EQ(t.FXPhysic, -1);
    // Bit 31 is the sign bit of the 32-bit mask, so the value is compared as unsigned: 0x80000000
    // and 0x10 give 0x80000010.
    EXPECT_EQ(static_cast<uint32_t>(t.MaskObstaclePhysicAll), (1u << 31) | (1u << 4));
    EXPECT_EQ(t.MaskObstaclePhysicLowHigh, 1 << 4);
    EXPECT_EQ(t.MaskCharacterPhysic, 0);
    // The built-in names are there before any table is installed.
    EXPECT_EQ(Layer::Default(), 0);
    EXPECT_EQ(Layer::UI(), 5);
}

TEST(AnimatorHashTest, IdentifiersAreTheAnimatorsOwnForTheSameNames) {
    // These two are checked while compiling, which also proves that the identifiers can be used as
    // compile-time constants.
    static_assert(AnimatorHash::IsMoving == -478160425);
    static_assert(AnimatorHash::Hit == 1700614218);
    const std::pair<int32_t, const char*> table[] = {
        {AnimatorHash::IsMoving, "IsMoving"},
        {AnimatorHash::MoveSpeed, "MoveSpeed"},
        {AnimatorHash::LimpingLegs, "LimpingLegs"},
        {AnimatorHash::Hit, "Hit"},
        {AnimatorHash::Win, "Win"},
        {AnimatorHash::Lose, "Lose"},
        {AnimatorHash::Land, "Land"},
        {AnimatorHash::Mining1H, "Mining1H"},
        {AnimatorHash::UseTwoHands, "UseTwoHands"},
        {AnimatorHash::IsFoundryWorking, "IsFoundryWorking"},
        {AnimatorHash::Activated, "Activated"},
    };
    for (const auto& [id, name] : table) EXPECT_EQ(id, engine::Animator::StringToHash(name)) << name;
}

}  // namespace
}  // namespace game
