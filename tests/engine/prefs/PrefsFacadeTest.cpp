#include <gtest/gtest.h>

#include <fstream>

#include "engine/prefs/Prefs.h"
#include "engine/testing/TestWorld.h"

using namespace engine;
using engine::testing::TestWorld;

// What the game relies on: values written in one run are there in the next, because quitting
// saves the store, and a broken store never stops the game from starting.
TEST(PrefsFacadeTest, ValuesSurviveARestartBecauseQuitSaves) {
    TestWorld w;
    Prefs::SetString("Game.Data", "{\"Version\":\"1\"}");
    Prefs::SetInt("UseSounds", 0);
    w.Restart();
    EXPECT_EQ(Prefs::GetString("Game.Data"), "{\"Version\":\"1\"}");
    EXPECT_EQ(Prefs::GetInt("UseSounds", 1), 0);
    Prefs::DeleteAll();
    w.Restart();
    EXPECT_FALSE(Prefs::HasKey("UseSounds"));
}

TEST(PrefsFacadeTest, UnreadableStoreIsKeptAsideAndTheGameStartsEmpty) {
    TestWorld w;
    Prefs::SetInt("UseHaptics", 1);
    w.Restart();
    const auto file = w.DataFolder() / "preferences.dat";
    std::ofstream(file, std::ios::trunc) << "not a store";
    w.Restart();
    EXPECT_FALSE(Prefs::HasKey("UseHaptics"));
    EXPECT_TRUE(w.HasLogContaining("unreadable"));
    int asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(w.DataFolder()))
        asides += entry.path().filename().string().find("unreadable") != std::string::npos ? 1 : 0;
    EXPECT_EQ(asides, 1);
}
