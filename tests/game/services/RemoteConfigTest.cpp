/*
 * Checks how remote values reach the game: they are read from a template's table or from a file in
 * the data folder, converted on request, and applied to the rating popup of each scene tested.
 * StartWith builds the usual setup, and PopupEnabled reads the outcome from the current GameUI.
 * Anything a test wants taken into account at startup, such as the application version or the
 * override file, must be in place before StartWith runs.
 */
#include "game/services/RemoteConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/Application.h"
#include "engine/testing/TestWorld.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIAppRatingRequestPopup.h"
#include "tests/game/ui/SmallLevel.h"

using namespace game;
using engine::testing::TestWorld;

namespace {

// The small level with a remote configuration whose table is given.
void StartWith(TestWorld& w, const std::string& table) {
    // The table is pasted into the JSON as it stands, so it must itself be the text of a JSON
    // object, with its values as strings.
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [{"template": "Templates/[REMOTE-CONFIG]", "id": "rc",
        "fields": {"DummyRemoteConfig": {"_testConfig": )" +
                                      table + "}}}]}",
                                  "config.json");
    engine::SceneLoader::LoadText(game::testing::SmallLevel, "small.json");
    w.Step();
}

bool PopupEnabled() { return GameUI::Instance().AppRatingRequestPopup()->Enabled(); }

}  // namespace

// The popup stays on unless a value turns it off. Boolean text is read without regard to case or
// surrounding blanks, while "0" is an error that leaves the default of true. A review_mode equal
// to the application version switches the popup off even when rateme_enabled is true; that
// comparison is exact, so a trailing blank makes it another version.
TEST(RemoteConfig, TheRemoteValuesSwitchTheRatingPopup) {
    const std::string version = "\"" + std::string("0.1.0") + "\"";
    const struct {
        const char* name;
        std::string table;
        bool enabled;
        std::size_t errors;
    } rows[] = {
        {"empty", "{}", true, 0},
        {"False", R"({"rateme_enabled": "False"})", false, 0},
        {"false with blanks", R"({"rateme_enabled": "  false "})", false, 0},
        {"TRUE", R"({"rateme_enabled": "TRUE"})", true, 0},
        {"0 does not convert", R"({"rateme_enabled": "0"})", true, 1},
        {"review of this version", R"({"rateme_enabled": "true", "review_mode": )" + version + "}", false, 0},
        {"review of another version", R"({"review_mode": "0.0.9"})", true, 0},
        {"review differs in case", R"({"review_mode": "0.1.0 "})", true, 0},
    };
    for (const auto& row : rows) {
        // Each row gets its own world, so the log counts below start from nothing.
        TestWorld w;
        w.GetWorld().App().version = "0.1.0";
        StartWith(w, row.table);
        EXPECT_EQ(PopupEnabled(), row.enabled) << row.name;
        EXPECT_EQ(w.CountLogs(engine::LogType::Error), row.errors) << row.name;
        EXPECT_EQ(w.CountLogs("REMOTE CONFIG \u25BA Ready"), 1u) << row.name;
        EXPECT_EQ(w.CountLogs("REMOTE CONFIG \u25BA Config applied"), 1u) << row.name;
    }
    TestWorld w;
    StartWith(w, R"({"rateme_enabled": "0"})");
    EXPECT_TRUE(w.HasLogContaining("REMOTE CONFIG \u25BA Error on Boolean value \"0\": "));
}

TEST(RemoteConfig, ValuesConvertToTheAskedTypeOrGiveTheDefault) {
    TestWorld w;
    StartWith(w, R"({"s": "  padded ", "n": "42", "f": "2.5", "bad": "4x"})");
    RemoteConfig& rc = RemoteConfig::Instance();
    // Drops the startup messages, so that the counts and the first message below belong to these
    // calls.
    w.ClearLogs();
    EXPECT_EQ(rc.GetValue<std::string>("s", ""), "  padded ");
    EXPECT_EQ(rc.GetValue<int32_t>("n", 0), 42);
    EXPECT_EQ(rc.GetValue<float>("f", 0.0f), 2.5f);
    EXPECT_EQ(rc.GetValue<int32_t>("bad", 7), 7);
    EXPECT_EQ(rc.GetValue<int32_t>("missing", 9), 9);
    EXPECT_EQ(w.Messages().front(), "REMOTE CONFIG \u25BA s = \"  padded \"");
    EXPECT_EQ(w.CountLogs(engine::LogType::Error), 1u);
    // Four keys are found and log a line each, and the failed conversion of "4x" adds its error,
    // which makes five.
    EXPECT_EQ(w.Logs().size(), 5u) << "a missing key logs nothing";
}

TEST(RemoteConfig, EveryNewSceneGetsTheValues) {
    TestWorld w;
    StartWith(w, R"({"rateme_enabled": "false"})");
    EXPECT_FALSE(PopupEnabled());
    // This scene loads the level alone, without a configuration table, so a popup that is off must
    // have got its value from the configuration loaded earlier.
    w.GetWorld().SetBuildScenes(
        {{"Small", [](engine::Scene&) { engine::SceneLoader::LoadText(game::testing::SmallLevel, "small.json"); }}});
    w.GetWorld().LoadScene(0);
    w.StepFrames(2);
    EXPECT_FALSE(PopupEnabled()) << "the new scene's popup is switched off too";
    EXPECT_EQ(w.CountLogs("REMOTE CONFIG \u25BA Config applied"), 2u);
}

TEST(RemoteConfig, AFileInTheDataFolderStandsOverTheTemplateAndABrokenOneIsReported) {
    {
        TestWorld w;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before StartWith loads the configuration.
        std::ofstream(w.DataFolder() / "remote-config.json") << R"({"rateme_enabled": "false"})";
        StartWith(w, R"({"rateme_enabled": "true"})");
        EXPECT_FALSE(PopupEnabled());
    }
    {
        TestWorld w;
        // This is well-formed JSON, but the value is a bare false instead of a string. The file is
        // then rejected, and the error names both the file and the key.
        std::ofstream(w.DataFolder() / "remote-config.json") << "{\"rateme_enabled\": \n  false}";
        StartWith(w, R"({"rateme_enabled": "true"})");
        EXPECT_TRUE(PopupEnabled()) << "the template's values stand";
        EXPECT_EQ(w.CountLogs(engine::LogType::Error), 1u);
        EXPECT_TRUE(w.HasLogContaining("remote-config.json"));
        EXPECT_TRUE(w.HasLogContaining("rateme_enabled"));
    }
}
