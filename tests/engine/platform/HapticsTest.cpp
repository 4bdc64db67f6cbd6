/*
 * Checks which haptic requests are played, what is recorded about them and which rumble each kind
 * maps to. Play returns whether the request was played, and a refused one is recorded as well.
 * Each test builds its own world, as the record belongs to a world.
 */
#include "engine/platform/Haptics.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Errors.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

TEST(Haptics, TheGlobalSwitchDropsRequestsAndEveryRequestIsRecorded) {
    engine::testing::TestWorld world;
    Haptics& haptics = Haptics::Current();
    EXPECT_TRUE(haptics.Enabled());
    EXPECT_TRUE(haptics.Play(HapticType::LightImpact));
    EXPECT_FALSE(haptics.Play(HapticType::None));  // the kind that asks for nothing
    haptics.SetEnabled(false);
    EXPECT_FALSE(haptics.Play(HapticType::Success));
    haptics.SetEnabled(true);
    // Moves to a later frame, so the last request must carry a higher frame number than the first.
    world.Step();
    EXPECT_TRUE(haptics.Play(HapticType::Failure));

    const auto& r = haptics.Requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].type, HapticType::LightImpact);
    EXPECT_TRUE(r[0].played);
    EXPECT_FALSE(r[1].played);
    EXPECT_EQ(r[2].type, HapticType::Success);
    EXPECT_FALSE(r[2].played);
    EXPECT_TRUE(r[3].played);
    EXPECT_GT(r[3].frame, r[0].frame);
    EXPECT_THROW(haptics.Play(static_cast<HapticType>(42)), ArgumentOutOfRangeError);
}

TEST(Haptics, EveryKindButNoneHasAPatternAndTheRecordIsBounded) {
    engine::testing::TestWorld world;
    Haptics& haptics = Haptics::Of(world.GetWorld());
    // Relies on None being the last kind, with the values running from 0.
    for (int k = 0; k <= static_cast<int>(HapticType::None); ++k) {
        const auto type = static_cast<HapticType>(k);
        const Haptics::Rumble r = Haptics::RumbleOf(type);
        SCOPED_TRACE(Haptics::Name(type));
        EXPECT_EQ(r.milliseconds > 0, type != HapticType::None);
        EXPECT_EQ(r.low + r.high > 0, type != HapticType::None);
    }
    // Ten requests over the limit must leave exactly RecordLimit entries.
    for (std::size_t i = 0; i < Haptics::RecordLimit + 10; ++i) haptics.Play(HapticType::Selection);
    EXPECT_EQ(haptics.Requests().size(), Haptics::RecordLimit);
    // A fresh world (a restarted game) starts with haptics on and an empty record.
    world.Restart();
    // Asks for the current object again, since `haptics` was taken from the world before the
    // restart.
    EXPECT_TRUE(Haptics::Current().Requests().empty());
}

}  // namespace
