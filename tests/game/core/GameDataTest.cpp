#include "game/core/GameData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/serialization/JsonSerializer.h"

using namespace game;

namespace {

// Every member of the real saved state set away from its default. The binding lists every data
// member, so a member added to GameData stops this compiling until the round trip covers it.
GameData Filled(float timeLeft) {
    GameData data;
    auto& [saveDate, version, playerInfo, ratingIteration, ratingTimeLeft, levelIndex] = data;
    saveDate.Ticks = 638'512'345'678'901'234;
    version = "2.7.1 \"quoted\" \xc3\xa9";
    (void)playerInfo;  // no members: a level always starts from zero
    ratingIteration = 6;
    ratingTimeLeft = timeLeft;
    levelIndex = 8;
    return data;
}

// What each member reads after the state was written and read back, member by member.
void ExpectSameMembers(const GameData& read, const GameData& written) {
    const auto& [saveDate, version, playerInfo, ratingIteration, ratingTimeLeft, levelIndex] = read;
    (void)playerInfo;
    EXPECT_EQ(saveDate.Ticks, written.SaveDate.Ticks);
    EXPECT_EQ(version, written.Version);
    EXPECT_EQ(ratingIteration, written.AppRatingRequestIteration);
    EXPECT_EQ(levelIndex, written.LevelIndex);
    if (std::isinf(written.AppRatingRequestTimeLeft))
        EXPECT_EQ(ratingTimeLeft, written.AppRatingRequestTimeLeft);
    else
        EXPECT_FLOAT_EQ(ratingTimeLeft, written.AppRatingRequestTimeLeft);
}

TEST(GameDataTest, WritingAndReadingKeepsEveryMember) {
    for (float timeLeft : {1234.5f, -3.25f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE("AppRatingRequestTimeLeft " + std::to_string(timeLeft));
        const GameData written = Filled(timeLeft);
        const GameData defaults;
        // The filled state differs from a fresh one in every member that can hold a value.
        ASSERT_NE(written.SaveDate.Ticks, defaults.SaveDate.Ticks);
        ASSERT_NE(written.Version, defaults.Version);
        ASSERT_NE(written.AppRatingRequestIteration, defaults.AppRatingRequestIteration);
        ASSERT_NE(written.AppRatingRequestTimeLeft, defaults.AppRatingRequestTimeLeft);
        ASSERT_NE(written.LevelIndex, defaults.LevelIndex);

        const std::string text = engine::JsonSerializer::ToJson(written);
        GameData read;
        engine::JsonSerializer::FromJsonOverwrite(text, read, "Game.Data");
        ExpectSameMembers(read, written);
    }
}

}  // namespace
