/*
 * Feeds the loaders input that is too deep, too big, damaged or not a file, and checks that it is
 * refused with a ParseError saying where the trouble is. Scene text is passed from memory, while
 * tests that need real files build them in a temporary folder named after the process id, so that
 * runs side by side do not collide, and delete it at the end. The nesting limit and the template
 * chain limit are tried from both sides, at the last accepted length and one past it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "ContentFixture.h"
#include "engine/base/Errors.h"
#include "engine/content/ResourceCache.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"
#include "engine/serialization/JsonValues.h"

using namespace engine;
using namespace contenttest;

namespace {

// Repeats the pieces in loops, so a depth of 100000 costs no stack here. Nested(2, "[", "1", "]")
// gives [[1]].
std::string Nested(std::size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

// Objects nested through "children", each level two JSON levels deep.
std::string NestedChildren(std::size_t levels) {
    // The outer object and list add two JSON levels and the leaf one, so 110 levels make 2 + 220 +
    // 1 = 223. That stays under the JSON limit of 256 and reaches the limit of 100 nested objects,
    // while 20000 levels already fail the JSON check.
    return "{\"objects\": [" + Nested(levels, "{\"name\": \"n\", \"children\": [", "{\"name\": \"leaf\"}", "]}") + "]}";
}

struct HostileText {
    const char* name;
    std::string text;
    const char* location;  // a part of it
    const char* problem;   // a part of it
};

class HostileScenes : public ContentTest, public ::testing::WithParamInterface<HostileText> {};

// Each of these once crashed the game (stack overflow in a recursive copy or in the builder) or
// escaped as the library's own message naming no file.
TEST_P(HostileScenes, AreRefusedWithFilePlaceAndLimit) {
    const HostileText& c = GetParam();
    try {
        SceneLoader::LoadText(c.text, "hostile.json");
        FAIL() << c.name << " loaded";
    } catch (const ParseError& e) {
        // Text from memory has no path, so the name given to LoadText is what the error reports as
        // its source.
        EXPECT_EQ(e.Source(), "hostile.json");
        EXPECT_NE(e.Location().find(c.location), std::string::npos) << e.what();
        EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.what();
        // One row has a member name of a million characters, which would break this bound if any
        // part of the message repeated it whole.
        EXPECT_LT(std::string(e.what()).size(), 2000u);
    }
    EXPECT_EQ(world.GetWorld().ActiveScene().RootCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Content, HostileScenes,
    ::testing::Values(HostileText{"DeepList", "{\"objects\": [], \"x\": " + Nested(100000, "[", "", "]") + "}",
                                  "line 1, column", "nest deeper than 256 levels"},
                      HostileText{"DeepObjectThenMember",
                                  "{\"objects\": [], \"x\": " + Nested(100000, "{\"a\":", "1", "}") + ", \"y\": 2}",
                                  "line 1, column", "nest deeper than 256"},
                      HostileText{"DeepChildren", NestedChildren(20000), "line 1", "nest deeper than 256"},
                      HostileText{"ChildrenPastTheObjectLimit", NestedChildren(110), "/objects/0/children/0",
                                  "objects nest deeper than 100 levels"},
                      HostileText{"DoubleOverflow", "{\"objects\": [\n  {\"name\": \"a\", \"x\": 1e400}]}",
                                  "line 2, column 22", "the number 1e400 is too big for a double"},
                      HostileText{"NegativeOverflow", "{\"objects\": [], \"v\": -2.5E+999}", "line 1, column 22",
                                  "the number -2.5E+999 is too big for a double"},
                      HostileText{"HugeStringEchoedShort",
                                  "{\"objects\": [{\"name\": 5, \"" + std::string(1000000, 'k') + "\": 1}]}",
                                  "/objects/0/", "unknown member"}),
    [](const ::testing::TestParamInfo<HostileText>& param) { return std::string(param.param.name); });

// Brackets and digits inside strings are text, not structure or numbers.
TEST(JsonLimits, StringsAreSkipped) {
    // Outside a string, both the 1000 brackets and 1e999 would break a limit. The escaped quote
    // checks that the scan does not take it for the end of the string and read the brackets after
    // it as structure.
    const std::string text = "{\"a\": \"" + std::string(1000, '[') + " 1e999 \\\" ]]\"}";
    EXPECT_NO_THROW(json::CheckLimits(text, "t"));
    // 256 levels are still allowed and 257 are not. The number 1e-400 is too small for a double
    // rather than too big, and that is no error.
    EXPECT_NO_THROW(json::CheckLimits(Nested(256, "[", "1e-400", "]"), "t"));
    EXPECT_THROW(json::CheckLimits(Nested(257, "[", "", "]"), "t"), ParseError);
}

TEST(JsonFiles, ThingsThatAreNotFilesAreNamedAsSuch) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gr-hostile-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path fifo = dir / "pipe.json";
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader that opened it before checking its type would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path loop = dir / "loop.json";
    // The link points at itself, so following it never ends at a file and the system gives up with
    // an error.
    std::filesystem::create_symlink(loop, loop);
    struct Case {
        std::filesystem::path file;
        const char* problem;
    };
    // Reading /dev/zero would never reach an end, so like the pipe it must be refused by its type.
    // The last two cases fail in the system's path lookup, and the text after the colon is the
    // system's own; a name of 300 characters is over the usual limit of 255 bytes.
    for (const Case& c : {Case{dir, "this is a folder, not a file"}, Case{fifo, "this is not a regular file"},
                          Case{"/dev/zero", "this is not a regular file"},
                          Case{loop, "the file cannot be read: Too many levels of symbolic links"},
                          Case{dir / std::string(300, 'n'), "the file cannot be read: File name too long"}}) {
        try {
            json::ReadTextFile(c.file);
            // Unlike FAIL this does not return, so the remaining cases still run and the folder is
            // still deleted.
            ADD_FAILURE() << c.file << " was read";
        } catch (const ParseError& e) {
            EXPECT_EQ(e.Problem(), c.problem) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

// Damaged sound and controller files once loaded "fine" and logged an exception at every use.
TEST(DamagedAssets, AreRefusedWhenTheSceneLoadsNamingTheFieldAndTheFile) {
    // There is no fixture here, so the test makes its own world and has to set and reset the
    // assets root itself.
    engine::testing::TestWorld world;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("gr-assets-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "resources" / "Sounds");
    std::filesystem::create_directories(root / "resources" / "Animation");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before a scene refers to it.
    std::ofstream(root / "resources" / "Sounds" / "Broken.wav") << "RIFF\x10\0\0\0WAVEfmt garbage";
    // This is well-formed JSON, so it takes a look at the contents, not just a parse, to refuse
    // it.
    std::ofstream(root / "resources" / "Animation" / "Broken.controller.json") << "{\"layers\": 3}";
    // The root is the folder that holds resources. An asset path leaves out that folder and the
    // extension, so Sounds/Broken finds resources/Sounds/Broken.wav.
    AssetDirectory::SetRoot(root);
    struct Case {
        const char* component;
        const char* field;
        const char* path;
        const char* problem;
    };
    for (const Case& c : {Case{"AudioSource", "_clip", "Sounds/Broken", "Broken.wav"},
                          Case{"Animator", "_controller", "Animation/Broken", "Broken.controller.json"}}) {
        const std::string scene = std::string("{\"objects\": [{\"name\": \"a\", \"components\": [{\"type\": \"") +
                                  c.component + "\", \"fields\": {\"" + c.field + "\": \"" + c.path + "\"}}]}]}";
        try {
            SceneLoader::LoadText(scene, "scene.json");
            ADD_FAILURE() << c.path << " loaded";
        } catch (const ParseError& e) {
            // The location is the field in the scene that refers to the asset, and the damaged
            // file itself is named in the problem.
            EXPECT_EQ(e.Location(), std::string("/objects/0/components/0/fields/") + c.field) << e.what();
            EXPECT_NE(e.Problem().find("cannot be read"), std::string::npos) << e.what();
            EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.what();
        }
        EXPECT_EQ(world.GetWorld().ActiveScene().RootCount(), 0u);
    }
    AssetDirectory::ResetRoot();
    std::filesystem::remove_all(root);
}

// A chain of templates, each placing the next, across files: the builds wait on one another on
// the stack, so a long enough chain once overflowed it. Placed as objects or named in reference
// fields, a chain of the limit's length loads and one file more is refused, with the error naming
// where the chain started.
TEST(TemplateChains, LoadUpToTheLimitAndAreRefusedPastItAtTheirStart) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("gr-chain-" + std::to_string(getpid()));
    const std::filesystem::path folder = root / "resources" / "Templates" / "Chain";
    struct Case {
        const char* how;
        // The lambdas below capture nothing, so they convert to a plain function pointer.
        std::string (*link)(const std::string& next);  // a template's root placing the next one
        std::string scene;
        const char* location;
    };
    const Case cases[] = {
        {"as objects", [](const std::string& next) { return "{\"children\": [{\"template\": \"" + next + "\"}]}"; },
         "{\"objects\": [{\"template\": \"Templates/Chain/C0\"}]}", "/objects/0/template"},
        {"in reference fields",
         [](const std::string& next) {
             return "{\"components\": [{\"type\": \"Pickup\", \"fields\": {\"glow\": {\"template\": \"" + next +
                    "\"}}}]}";
         },
         "{\"objects\": [{\"components\": [{\"type\": \"Pickup\", \"fields\": {\"glow\": {\"template\": "
         "\"Templates/Chain/C0\"}}}]}]}",
         "/objects/0/components/0/fields/glow/template"},
    };
    // Taken from the cache itself, so the test follows along when the limit changes.
    constexpr std::size_t limit = ResourceCache::MaxTemplateChain;
    for (const Case& c : cases) {
        for (const std::size_t files : {limit, limit + 1}) {
            SCOPED_TRACE(std::string(c.how) + ", " + std::to_string(files) + " files");
            // Starts from an empty folder, so files of a longer chain from the round before cannot
            // stay behind.
            std::filesystem::remove_all(root);
            std::filesystem::create_directories(folder);
            for (std::size_t i = 0; i < files; ++i) {
                const std::string next = "Templates/Chain/C" + std::to_string(i + 1);
                // The last file places nothing and ends the chain. With three files C0 names C1,
                // C1 names C2, and C2 is a plain object.
                std::ofstream(folder / ("C" + std::to_string(i) + ".json"))
                    << "{\"root\": " << (i + 1 < files ? c.link(next) : std::string("{\"name\": \"end\"}")) << "}";
            }
            // A new world per round keeps the root counts below to what this round has loaded.
            engine::testing::TestWorld world;
            AssetDirectory::SetRoot(root);
            if (files == limit) {
                EXPECT_NO_THROW(SceneLoader::LoadText(c.scene, "chain.json"));
                EXPECT_EQ(world.GetWorld().ActiveScene().RootCount(), 1u);
            } else {
                try {
                    SceneLoader::LoadText(c.scene, "chain.json");
                    ADD_FAILURE() << "loaded";
                } catch (const ParseError& e) {
                    EXPECT_EQ(e.Source(), "chain.json");
                    // The error belongs to the place in the scene where the chain starts, not to
                    // the template at which the limit was passed.
                    EXPECT_EQ(e.Location(), c.location);
                    EXPECT_NE(e.Problem().find("through more than " + std::to_string(limit) + " files"),
                              std::string::npos)
                        << e.what();
                    // The message shows the first two and the last two links. Were the limit 4,
                    // the five files would be C0 to C4 and the text would end in C3 -> C4, where
                    // C4 is the one too many.
                    EXPECT_NE(e.Problem().find("Templates/Chain/C0 -> Templates/Chain/C1 -> ... -> Templates/Chain/C" +
                                               std::to_string(limit - 1) + " -> Templates/Chain/C" +
                                               std::to_string(limit)),
                              std::string::npos)
                        << e.what();
                }
                EXPECT_EQ(world.GetWorld().ActiveScene().RootCount(), 0u);
                // Loaded by code, the chain starts at the first template's own file.
                try {
                    Resources::Load("Templates/Chain/C0");
                    ADD_FAILURE() << "loaded by code";
                } catch (const ParseError& e) {
                    // No scene takes part in this load, so the source is the file of the first
                    // template.
                    EXPECT_EQ(std::filesystem::path(e.Source()), folder / "C0.json");
                    EXPECT_NE(e.Problem().find("through more than"), std::string::npos) << e.what();
                }
            }
            AssetDirectory::ResetRoot();
        }
    }
    std::filesystem::remove_all(root);
}

TEST(Messages, QuotedTextIsCutInTheMiddleOnACharacterBoundary) {
    EXPECT_EQ(Shorten("short"), "short");
    // A tail of 50 bytes would begin with the second byte of the two-byte character C3 A9. The
    // expected tail is therefore only the 49 letters after it, which keeps the result valid UTF-8.
    const std::string cut =
        Shorten(std::string(150, 'a') + std::string(10000, 'b') + "\xC3\xA9" + std::string(49, 'z'));
    EXPECT_LT(cut.size(), 300u);
    EXPECT_TRUE(cut.starts_with(std::string(150, 'a') + "...(")) << cut;
    EXPECT_TRUE(cut.ends_with("bytes)..." + std::string(49, 'z'))) << cut;
    // The name of the source is shortened as well, not only the problem, so even a hundred million
    // characters give a short message.
    const ParseError e(std::string(100000000, 'p'), "", "bad");
    EXPECT_LT(std::string(e.what()).size(), 300u);
}

}  // namespace
