/*
 * Checks how command line arguments become launch options, which ones are refused and what the
 * usage text mentions. Good input is compared field by field; bad input must throw an
 * ArgumentError whose message points at the culprit.
 */
#include "engine/platform/LaunchOptions.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"

namespace engine {
namespace {

TEST(LaunchOptionsTest, ReadsEveryOptionInBothForms) {
    // Mixes the two forms, a value as the next argument and a value after '=', in a single call.
    const LaunchOptions o = ParseLaunchOptions({"--headless", "--frames", "120", "--fixed-dt=0.02", "--data-dir",
                                                "/tmp/save", "--scene=demo", "--screenshot", "out/shot.png",
                                                "--screenshot-every=30", "--record=run.input"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_DOUBLE_EQ(*o.fixedDeltaTime, 0.02);
    EXPECT_EQ(o.dataDir, std::filesystem::path("/tmp/save"));
    EXPECT_EQ(o.scene, "demo");
    EXPECT_EQ(o.screenshot, std::filesystem::path("out/shot.png"));
    EXPECT_EQ(o.screenshotEvery, 30);
    EXPECT_EQ(o.record, std::filesystem::path("run.input"));
    EXPECT_FALSE(o.replay.has_value());
    // Replay needs a call of its own, because combining it with --record is refused.
    EXPECT_EQ(ParseLaunchOptions({"--replay", "run.input"}).replay, std::filesystem::path("run.input"));
    EXPECT_FALSE(o.help);

    // Without arguments the optional fields stay empty, so a caller can tell "not given" from a
    // given value.
    const LaunchOptions none = ParseLaunchOptions(std::vector<std::string>{});
    EXPECT_FALSE(none.headless);
    EXPECT_FALSE(none.frames.has_value());
    EXPECT_FALSE(none.dataDir.has_value());
    EXPECT_TRUE(ParseLaunchOptions({"--help"}).help);

    // A simulated notched phone.
    const LaunchOptions phone = ParseLaunchOptions({"--resolution", "1080x2340", "--safe-area=130,90"});
    EXPECT_EQ(phone.resolution, (std::pair<int32_t, int32_t>{1080, 2340}));
    // Two numbers fill top and bottom and leave the other two insets at 0; four numbers fill the
    // array in order.
    EXPECT_EQ(phone.safeArea, (std::array<float, 4>{130, 90, 0, 0}));
    EXPECT_EQ(ParseLaunchOptions({"--safe-area", "10,20,30,40.5"}).safeArea, (std::array<float, 4>{10, 20, 30, 40.5f}));
}

TEST(LaunchOptionsTest, RefusesBadArgumentsNamingThem) {
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    // Numbers must match in full: "12x", " 5", "+5" and "0x10" are forms that strtol can accept
    // wholly or in part. The twenty nines exceed 64 bits, and 1e-300 is positive and finite but
    // below the allowed 0.0001. The argument of 100 million characters must be shortened in the
    // message. An interval of 0 is passed together with --screenshot, so that the value is refused
    // and not the missing partner.
    const Case cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "'0'"},
        {{"--frames", "-3"}, "'-3'"},
        {{"--frames", "12x"}, "'12x'"},
        {{"--frames", "99999999999999999999"}, "frames"},
        {{"--fixed-dt", "nan"}, "'nan'"},
        {{"--fixed-dt", "0"}, "'0'"},
        {{"--fixed-dt", "inf"}, "'inf'"},
        {{"--frames", " 5"}, "' 5'"},
        {{"--frames", "+5"}, "'+5'"},
        {{"--frames", "0x10"}, "'0x10'"},
        {{"--fixed-dt", "1e-300"}, "from 0.0001 to 10"},
        {{"--fixed-dt", " 0.02"}, "' 0.02'"},
        {{"--fixed-dt", "0x1p-4"}, "'0x1p-4'"},
        {{std::string(100000000, 'x')}, "bytes)..."},
        {{"--data-dir="}, "--data-dir needs a folder"},
        {{"--headless=yes"}, "takes no value"},
        {{"--fullscreen"}, "unknown argument '--fullscreen'"},
        {{"stray"}, "unknown argument 'stray'"},
        {{"--record="}, "--record needs a file name"},
        {{"--record", "a", "--replay", "a"}, "cannot be used together"},
        {{"--resolution", "1080"}, "WIDTHxHEIGHT"},
        {{"--resolution", "0x100"}, "'0x100'"},
        {{"--resolution", "1080x2340x3"}, "'1080x2340x3'"},
        {{"--safe-area", "130"}, "TOP,BOTTOM"},
        {{"--safe-area", "130,90,1"}, "'130,90,1'"},
        {{"--safe-area", "130,-5"}, "'130,-5'"},
        {{"--safe-area", "1,2,3,4,5"}, "'1,2,3,4,5'"},
        {{"--safe-area", "a,b"}, "'a,b'"},
        {{"--screenshot-every", "0", "--screenshot", "a.png"}, "'0'"},
        {{"--screenshot-every", "30"}, "needs --screenshot FILE"},
    };
    for (const Case& c : cases) {
        try {
            ParseLaunchOptions(c.args);
            // This failure does not end the test, so the remaining cases still run. An exception
            // of another type is not caught below and fails the test.
            ADD_FAILURE() << "accepted " << c.args[0];
        } catch (const ArgumentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
            // Holds for every case, so a message cannot grow with the length of the argument it
            // quotes.
            EXPECT_LT(std::string(e.what()).size(), 400u);
        }
    }
}

TEST(LaunchOptionsTest, UsageListsEveryOption) {
    const std::string usage = LaunchUsage("gear-runner");
    for (const char* option : {"--headless", "--frames", "--fixed-dt", "--data-dir", "--scene", "--screenshot",
                               "--screenshot-every", "--record", "--replay", "--resolution", "--safe-area", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace engine
