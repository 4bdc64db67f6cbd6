#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/testing/SourceTree.h"

namespace {

std::filesystem::path SourceDir() { return engine::testing::SourceTree(); }

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DevelopmentBuildTest, TheCompiledFlagIsTheOneTheBuildWasConfiguredWith) {
    EXPECT_EQ(engine::BuiltAsDevelopmentBuild(), GR_CONFIGURED_DEVELOPMENT_BUILD != 0);
    EXPECT_EQ(engine::ApplicationState().developmentBuild, engine::BuiltAsDevelopmentBuild());
}

// The presets people and the scripts build with: development aids for the debug and test builds,
// none in what ships (release, which scripts/play builds) or in what is measured (bench).
TEST(DevelopmentBuildTest, EachPresetSaysWhetherItIsADevelopmentBuild) {
    const nlohmann::json presets = nlohmann::json::parse(ReadFile(SourceDir() / "CMakePresets.json"));
    std::map<std::string, nlohmann::json> byName;
    for (const nlohmann::json& p : presets.at("configurePresets")) byName[p.at("name").get<std::string>()] = p;
    const std::map<std::string, bool> expected = {{"debug", true}, {"ci", true},       {"asan", true},
                                                  {"tsan", true},  {"release", false}, {"bench", false}};
    for (const auto& [name, development] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(byName.count(name));
        // Set in the preset itself (or a preset it inherits from), never left to the default.
        std::string value;
        for (nlohmann::json p = byName[name];;) {
            if (p.contains("cacheVariables") && p["cacheVariables"].contains("GR_DEVELOPMENT_BUILD")) {
                value = p["cacheVariables"]["GR_DEVELOPMENT_BUILD"].get<std::string>();
                break;
            }
            if (!p.contains("inherits")) break;
            p = byName[p["inherits"].get<std::string>()];
        }
        EXPECT_EQ(value, development ? "ON" : "OFF");
    }
    const std::string play = ReadFile(SourceDir() / "scripts" / "play");
    EXPECT_NE(play.find("cmake --preset release"), std::string::npos);
    EXPECT_EQ(ReadFile(SourceDir() / "assets" / "build.json").find("developmentBuild"), std::string::npos);
}

}  // namespace
