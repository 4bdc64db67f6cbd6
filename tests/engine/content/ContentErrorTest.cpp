/*
 * Loads faulty scene files and checks that the loader refuses them with a ParseError giving the
 * source, the place and the problem, and that the world is left empty. One parameterized test
 * takes its cases from the table below it and leans on the fixture for the assets root, an emptied
 * journal and a new world. Two more tests cover a scene that does not exist and a template that
 * fails when code loads it without any scene.
 */
#include <gtest/gtest.h>

#include <string>

#include "ContentFixture.h"
#include "engine/base/Errors.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"

using namespace engine;
using namespace contenttest;

namespace {

// The parts are matched differently: reportedIn against the end of the source, location in full,
// and problem as a substring. A row must therefore give the exact place but can quote just the
// telling part of a message.
struct BadFile {
    const char* file;        // under tests/fixtures/content/bad/
    const char* reportedIn;  // the file the error names (the scene itself, or a template it places)
    // Usually a JSON pointer counted from 0, so /objects/1/children/0/id is the id of the second
    // object's first child. Text that cannot be parsed has no such tree, and malformed.json gives
    // a line and column instead.
    const char* location;
    const char* problem;  // a part of the message
};

class BadFiles : public ContentTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, FailWithFileLocationAndExpectationAndLeaveNothing) {
    const BadFile& c = GetParam();
    // Needed by the missing_asset row: the error it expects is about a path without a file, for
    // which Sound must already have a loader.
    RegisterSoundLoader();
    const std::filesystem::path file = FixtureRoot() / "bad" / c.file;
    try {
        SceneLoader::Load(file);
        // FAIL returns from the test, so the two checks at the end run only after a load that
        // threw.
        FAIL() << c.file << " loaded";
    } catch (const ParseError& e) {
        // Only the ending is compared because the start of the path depends on where the source
        // tree lies.
        EXPECT_TRUE(e.Source().ends_with(c.reportedIn)) << e.Source();
        EXPECT_EQ(e.Location(), c.location) << e.what();
        EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.what();
    }
    // The mistake in fails_late.json is in the third object, so here the two objects before it
    // must be gone as well.
    EXPECT_EQ(world.GetWorld().ActiveScene().RootCount(), 0u);
    EXPECT_TRUE(Journal().empty()) << "a hook ran for a half-made object";
}

// Where reportedIn differs from file, the mistake lies in a template and the location starts at
// /root instead of /objects. A cycle is reported in the file that closes it: LoopA places LoopB,
// and LoopB places LoopA again, so the error names LoopB.json.
INSTANTIATE_TEST_SUITE_P(
    Content, BadFiles,
    ::testing::Values(
        BadFile{"unknown_component.json", "unknown_component.json", "/objects/0/components/0/type",
                "no component class is registered as 'NoSuchThing'"},
        BadFile{"unknown_field.json", "unknown_field.json", "/objects/0/components/0/fields/radios",
                "unknown field 'radios' of Pickup"},
        BadFile{"unknown_member.json", "unknown_member.json", "/objects/0/nmae", "unknown member 'nmae' of an object"},
        BadFile{"wrong_type.json", "wrong_type.json", "/objects/0/components/0/fields/value",
                "expected a whole number for a int32, found the string \"three\""},
        BadFile{"out_of_range.json", "out_of_range.json", "/objects/0/components/0/fields/small",
                "the number 300 is out of range (uint8: 0 to 255)"},
        BadFile{"dangling_reference.json", "dangling_reference.json", "/objects/0/components/0/fields/glow",
                "no object or component in this file has the id 'nowhere'"},
        BadFile{"missing_component.json", "missing_component.json", "/objects/1/components/0/fields/spinner",
                "SceneObject 'Plain' has no Spinner"},
        BadFile{"duplicate_id.json", "duplicate_id.json", "/objects/1/children/0/id",
                "the id 'a' is used twice; it was first given at /objects/0/id"},
        BadFile{"self_template.json", "Bad/Self.json", "/root/children/0/template",
                "template 'Templates/Bad/Self' places itself: Templates/Bad/Self -> Templates/Bad/Self"},
        BadFile{"template_cycle.json", "Bad/LoopB.json", "/root/children/0/template",
                "Templates/Bad/LoopA -> Templates/Bad/LoopB -> Templates/Bad/LoopA"},
        BadFile{"missing_template.json", "missing_template.json", "/objects/0/template",
                "there is no template at resource path 'Templates/Nope'"},
        BadFile{"broken_template.json", "Bad/UnknownField.json", "/root/components/0/fields/sped",
                "unknown field 'sped' of Spinner"},
        BadFile{"unknown_method.json", "unknown_method.json", "/objects/1/components/0/fields/onCollect/0/method",
                "'S' has no method 'Spin' that files may call; it offers SetActive, Spinner.Hit, Spinner.AddHits, "
                "Spinner.Say"},
        BadFile{"event_argument.json", "event_argument.json", "/objects/1/components/0/fields/onCollect/0/method",
                "Spinner.AddHits takes a whole number and this event passes no argument"},
        BadFile{"event_fixed_argument.json", "event_fixed_argument.json",
                "/objects/1/components/0/fields/onCollect/0/argument",
                "expected a whole number argument for AddHits, found the string \"many\""},
        BadFile{"missing_template_reference.json", "missing_template_reference.json",
                "/objects/0/components/0/fields/glow/template",
                "there is no template at resource path 'Templates/Gone'"},
        BadFile{"malformed.json", "malformed.json", "line 3, column 18", "the JSON is malformed"},
        BadFile{"unknown_layer.json", "unknown_layer.json", "/objects/0/layer",
                "'Nowhere' is not a layer of the build settings"},
        BadFile{"missing_asset.json", "missing_asset.json", "/objects/0/components/0/fields/clip",
                "there is no Sound at resource path 'Sounds/Missing'"},
        BadFile{"fails_late.json", "fails_late.json", "/objects/2/components/0/fields/label",
                "expected a string, found the number 5"}),
    [](const ::testing::TestParamInfo<BadFile>& param) {
        // Test names may hold only letters, digits and underscores, so the extension is cut off:
        // unknown_field.json gives unknown_field. Two rows for the same file would clash.
        std::string name = param.param.file;
        return name.substr(0, name.find('.'));
    });

TEST_F(ContentTest, AFileThatIsNotThereIsNamed) {
    try {
        SceneLoader::Load(FixtureRoot() / "bad" / "no_such_scene.json");
        FAIL();
    } catch (const ParseError& e) {
        EXPECT_TRUE(e.Source().ends_with("no_such_scene.json"));
        EXPECT_EQ(e.Problem(), "the file does not exist");
    }
}

TEST_F(ContentTest, ABrokenTemplateIsNotKeptHalfMade) {
    // A template file that exists but is faulty throws, whereas a path with no file at all makes
    // the same call return null.
    EXPECT_THROW(Resources::Load("Templates/Bad/UnknownField"), ParseError);
    // Nothing of it stays under the holder, and asking again reports it again.
    EXPECT_EQ(world.GetWorld().FindObject("Broken"), nullptr);
    EXPECT_THROW(Resources::Load("Templates/Bad/UnknownField"), ParseError);
}

}  // namespace
