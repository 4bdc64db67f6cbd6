/*
 * Checks how animation data gets from names, JSON text, files and code into clips and controllers,
 * and how broken data is reported. The successful cases evaluate curves or run an animator and
 * compare values worked out from the keys. The failing cases look at the parts of the error, its
 * source, location and problem, since these lead the author of a data file to the mistake. The
 * file tests write their own data into the test world's folder, so they need nothing on disk
 * beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/base/Errors.h"
#include "engine/testing/TestWorld.h"
#include "tests/engine/animation/AnimatorTestSupport.h"

using namespace engine;

namespace {

// Pins the hash to fixed values, so a change of algorithm shows up here even if names still get
// distinct identifiers. The results are signed: the 32-bit FNV-1a offset basis 2166136261 reads as
// -2128831035 in an int32_t. The static_assert also requires the function to be usable in constant
// expressions, so breaking that stops the build.
TEST(AnimatorStringToHash, IsThirtyTwoBitFnv1aOfTheNameAndSeparatesTheGamesNames) {
    static_assert(Animator::StringToHash("") == -2128831035);
    EXPECT_EQ(Animator::StringToHash("IsMoving"), -478160425);
    EXPECT_EQ(Animator::StringToHash("Hit"), 1700614218);
    EXPECT_EQ(Animator::StringToHash("LimpingLegs"), -401201076);
    // Case counts, so a parameter name with the wrong capital is a different parameter.
    EXPECT_NE(Animator::StringToHash("hit"), Animator::StringToHash("Hit"));
    // Every parameter name the game's controllers may define gets its own identifier.
    const char* names[] = {"Activated", "Attack",      "Blank",       "Blend",       "BoostFoundry",
                           "Charge",    "Danger",      "Dash",        "Die",         "Digging",
                           "Display",   "Empty",       "Flash",       "FiringRifle", "Ground",
                           "Hide",      "Hit",         "Hurt",        "Idle",        "IsDigging",
                           "IsFiring",  "IsMining",    "IsMoving",    "IsSitting",   "IsFoundryWorking",
                           "Land",      "LimpingLegs", "Lose",        "Move",        "MoveSpeed",
                           "Mining1H",  "Mining2H",    "MiningSpeed", "Press",       "Ready",
                           "Roll",      "Show",        "Speed",       "Toggle",      "StrafingX",
                           "StrafingZ", "Twist",       "UseTwoHands", "Visible",     "Win"};
    std::set<int32_t> ids;
    for (const char* n : names) ids.insert(Animator::StringToHash(n));
    // The set drops duplicates, so a smaller size means that two names share an identifier and
    // could not be told apart by it. A new parameter name is covered once it is added to the list.
    EXPECT_EQ(ids.size(), std::size(names));
}

TEST(AnimationClipData, CurveFormsGiveLinearSmoothAndSteppedSegments) {
    // The three axes use the same key values, 0 at 0 s, 2 at 1 s and 0 at 2 s, so they differ by
    // interpolation alone. They also show the accepted spellings: a bare key list, an object with
    // "keys", and a single key written as an object among pairs.
    auto clip = AnimationClip::FromJson(R"({
      "name": "Forms", "loop": true,
      "curves": [
        {"path": "A", "property": "localPosition",
         "x": [[0, 0], [1, 2], [2, 0]],
         "y": {"keys": [[0, 0], [1, 2], [2, 0]], "interpolation": "constant"},
         "z": {"keys": [[0, 0], {"time": 1, "value": 2}, [2, 0]], "interpolation": "smooth"}}
      ],
      "floats": [{"name": "Glow", "curve": [[0, 1], [2, 3]]}],
      "events": [{"time": 1.5, "function": "B"}, {"time": 0.5, "function": "A"}]
    })",
                                        "forms.json");
    ASSERT_EQ(clip->TransformTracks().size(), 1u);
    const auto& track = clip->TransformTracks()[0];
    // A bare key list is linear: 0.5 s is halfway up from 0 to 2 and 1.5 s halfway down again, so
    // both give 1.
    EXPECT_FLOAT_EQ(track.curves[0].Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(track.curves[0].Evaluate(1.5f), 1.0f);
    // A constant segment holds its left key's value: still 0 just before the key at 1 s, then 2
    // until the key at 2 s.
    EXPECT_FLOAT_EQ(track.curves[1].Evaluate(0.99f), 0.0f);
    EXPECT_FLOAT_EQ(track.curves[1].Evaluate(1.5f), 2.0f);
    // Smooth: the peak key gets a flat tangent, so just before it the curve is above the line.
    EXPECT_FLOAT_EQ(track.curves[2].Evaluate(1.0f), 2.0f);
    // A straight line would give 1.8 here, so the bound of 1.9 tells smooth from linear.
    EXPECT_GT(track.curves[2].Evaluate(0.9f), 1.9f);
    // The JSON states no length, so it comes from the last curve key at 2 s and not from the last
    // event at 1.5 s.
    EXPECT_FLOAT_EQ(clip->Length(), 2.0f);
    EXPECT_TRUE(clip->Loop());
    ASSERT_EQ(clip->Events().size(), 2u);
    EXPECT_EQ(clip->Events()[0].functionName, "A");  // sorted by time
    // The curve rises from 1 at 0 s to 3 at 2 s, so it is at 2 halfway.
    EXPECT_FLOAT_EQ(clip->FloatTracks()[0].curve.Evaluate(1), 2.0f);
}

// One broken controller text and the error it must cause. The name identifies the case in test
// output.
struct BadText {
    const char* name;
    const char* json;
    const char* location;  // expected in the message
    const char* problem;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadText.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BadText& b, std::ostream* os) { *os << b.name; }

class BrokenControllers : public ::testing::TestWithParam<BadText> {};

// Each case must be refused while loading, before an animator ever uses the data. Some of them sit
// right on a limit: two blend motions both at threshold 1 are refused because equal is not rising,
// and the error points at motions[1], the second of the pair. Likewise a transition with neither a
// condition nor an exit time is an error, not one that fires at once.
TEST_P(BrokenControllers, AreRefusedWithThePlaceAndTheProblem) {
    const BadText& b = GetParam();
    try {
        AnimatorController::FromJson(b.json, "broken.json");
        // Reached when the text loads without an error. An exception of another type passes the
        // handler below and fails the test as well.
        FAIL() << "loaded";
    } catch (const ParseError& e) {
        EXPECT_EQ(e.Source(), "broken.json");
        // Location and problem are searched for as parts of the message, so a case may give just
        // the tail of a path, such as "conditions[0].mode", and the wording around the expected
        // text may change.
        EXPECT_NE(e.Location().find(b.location), std::string::npos) << e.what();
        EXPECT_NE(e.Problem().find(b.problem), std::string::npos) << e.what();
    }
}

// The smallest sound controller is {"layers":[{"name":"L","states":[{"name":"S"}]}]}; each case
// breaks one thing.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenControllers,
    ::testing::Values(
        BadText{"syntax", "{\"layers\": [", "line 1", "syntax error"},
        BadText{"no layers", "{}", "", "\"layers\" is missing"},
        BadText{"misspelt member", R"({"layers":[{"name":"L","states":[{"name":"S","sped":2}]}]})",
                "layers[0].states[0].sped", "unknown member"},
        BadText{"unknown state",
                R"({"layers":[{"name":"L","states":[{"name":"S","transitions":[{"to":"T","exitTime":1}]}]}]})",
                "layers[0].states[0].transitions[0].to", "no state \"T\""},
        BadText{
            "unknown parameter",
            R"({"layers":[{"name":"L","states":[{"name":"S","transitions":[{"to":"S","conditions":[{"parameter":"P","mode":"if"}]}]}]}]})",
            "layers[0].states[0].transitions[0].conditions[0].parameter", "\"P\" is not a parameter"},
        BadText{
            "mode of another kind",
            R"({"parameters":[{"name":"F","type":"float"}],"layers":[{"name":"L","states":[{"name":"S","transitions":[{"to":"S","conditions":[{"parameter":"F","mode":"if"}]}]}]}]})",
            "conditions[0].mode", "does not apply to the float parameter"},
        BadText{"fires every frame", R"({"layers":[{"name":"L","states":[{"name":"S","transitions":[{"to":"S"}]}]}]})",
                "layers[0].states[0].transitions[0]", "fire every frame"},
        BadText{"duplicate state", R"({"layers":[{"name":"L","states":[{"name":"S"},{"name":"S"}]}]})",
                "layers[0].states[1]", "second state"},
        BadText{"unknown clip", R"({"layers":[{"name":"L","states":[{"name":"S","clip":"Nope"}]}]})",
                "layers[0].states[0].clip", "no clip \"Nope\""},
        BadText{
            "blend by a bool",
            R"({"parameters":[{"name":"B","type":"bool"}],"clips":[{"name":"C"}],"layers":[{"name":"L","states":[{"name":"S","blend":{"parameter":"B","motions":[{"clip":"C","threshold":0}]}}]}]})",
            "layers[0].states[0].blend", "must be a float"},
        BadText{
            "thresholds not rising",
            R"({"parameters":[{"name":"F","type":"float"}],"clips":[{"name":"C"}],"layers":[{"name":"L","states":[{"name":"S","blend":{"parameter":"F","motions":[{"clip":"C","threshold":1},{"clip":"C","threshold":1}]}}]}]})",
            "blend.motions[1]", "must increase"},
        BadText{
            "trigger with default",
            R"({"parameters":[{"name":"T","type":"trigger","default":true}],"layers":[{"name":"L","states":[{"name":"S"}]}]})",
            "parameters[0].default", "no default"},
        BadText{"unknown behaviour",
                R"({"layers":[{"name":"L","states":[{"name":"S","behaviours":[{"type":"Nobody"}]}]}]})",
                "layers[0].states[0].behaviours[0].type", "no state behaviour class"},
        BadText{
            "keys out of order",
            R"({"clips":[{"name":"C","curves":[{"path":"","property":"localScale","x":[[1,0],[0,1]]}]}],"layers":[{"name":"L","states":[{"name":"S","clip":"C"}]}]})",
            "clips[0].curves[0].x[1]", "must increase"},
        BadText{
            "unknown property",
            R"({"clips":[{"name":"C","curves":[{"path":"","property":"colour","x":[[0,0]]}]}],"layers":[{"name":"L","states":[{"name":"S","clip":"C"}]}]})",
            "clips[0].curves[0].property", "unknown property"},
        BadText{
            "event after the end",
            R"({"clips":[{"name":"C","length":1,"events":[{"time":2,"function":"F"}]}],"layers":[{"name":"L","states":[{"name":"S","clip":"C"}]}]})",
            "clips[0].events", "after the clip's end"},
        BadText{"default state missing", R"({"layers":[{"name":"L","defaultState":"X","states":[{"name":"S"}]}]})",
                "layers[0].defaultState", "no state \"X\""}));

TEST(AnimatorControllerFiles, ClipFilesLoadRelativeToTheControllerAndTheirErrorsNameTheirFile) {
    engine::testing::TestWorld world;
    const auto folder = world.DataFolder() / "anim";
    std::filesystem::create_directories(folder / "clips");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before LoadFile reads it. The same holds for the other files written here.
    std::ofstream(folder / "clips" / "wave.json") << R"({"name": "Wave", "loop": true,
        "curves": [{"path": "Body", "property": "localPosition", "x": [[0, 0], [1, 4]]}]})";
    // The two references to the clip work differently: "clips" gives a path relative to this
    // controller's folder, while the state's "clip" gives the name written inside the clip file.
    std::ofstream(folder / "hero.json") << R"({"name": "Hero", "clips": ["clips/wave.json"],
        "layers": [{"name": "Base", "states": [{"name": "Wave", "clip": "Wave"}]}]})";
    auto controller = AnimatorController::LoadFile(folder / "hero.json");
    auto c = animtest::MakeCharacter(world, controller);
    c.animator->Update(0.5f);
    // Body's x rises from 0 to 4 in one second, so it is at 2 after half a second.
    EXPECT_FLOAT_EQ(c.body->LocalPosition().x, 2.0f);

    // The member is now "loops" instead of "loop", which is unknown and so an error. The second
    // load must read the clip file again to notice it.
    std::ofstream(folder / "clips" / "wave.json", std::ios::trunc) << R"({"name": "Wave", "loops": true})";
    try {
        AnimatorController::LoadFile(folder / "hero.json");
        FAIL() << "loaded";
    } catch (const ParseError& e) {
        // The source and location point into the clip file, where the mistake has to be corrected,
        // while the problem text carries the controller entry that led there.
        EXPECT_NE(e.Source().find("wave.json"), std::string::npos) << e.what();
        EXPECT_EQ(e.Location(), "loops");
        EXPECT_NE(e.Problem().find("clips[0]"), std::string::npos) << e.what();
    }
    // A missing file is reported with the same error type as bad content, so a caller needs one
    // handler for both.
    EXPECT_THROW(AnimatorController::LoadFile(folder / "missing.json"), ParseError);
}

TEST(AnimatorControllerCode, BuiltInCodeItRunsLikeLoadedOnesAndUnfinalizedOnesAreRefused) {
    engine::testing::TestWorld world;
    auto clip = std::make_shared<AnimationClip>("Up");
    // Index 1 is the y axis, which rises from 0 to 1 in one second; the check of Body's y below
    // relies on it.
    clip->SetCurve("Body", TransformProperty::LocalPosition, 1, AnimationCurve::Linear(0, 0, 1, 1));
    auto controller = std::make_shared<AnimatorController>("Code");
    controller->AddParameter("Go", AnimatorParameterType::Trigger);
    auto& layer = controller->AddLayer("Base");
    controller->AddState(layer, "Rest", nullptr);
    auto& up = controller->AddState(layer, "Up", clip);
    (void)up;
    // Rest was added first, so it is states[0], and with no default state named it is also where
    // the layer starts.
    auto& go = controller->AddTransition(layer.states[0], "Up");
    // The variable refers to the transition inside the controller, so changing its mode later in
    // the test edits the controller itself.
    go.conditions.push_back({"Go", AnimatorConditionMode::If, 0, -1});

    auto c = animtest::MakeCharacter(world, nullptr);
    // Setting a controller requires Finalize first, the step that checks it; the same call is
    // accepted once that has run.
    EXPECT_THROW(c.animator->SetController(controller), ArgumentError);
    controller->Finalize();
    c.animator->SetController(controller);
    c.animator->Update(0.5f);
    EXPECT_TRUE(c.animator->CurrentStateInfo(0).IsName("Rest"));
    // An empty state still keeps time (one second per loop).
    EXPECT_FLOAT_EQ(c.animator->CurrentStateInfo(0).normalizedTime, 0.5f);
    c.animator->SetTrigger("Go");
    // The update that takes the transition gives the entered state no time. The second one moves
    // Up to 0.25 s, hence a y of 0.25 and not 0.5.
    c.animator->Update(0.25f);
    c.animator->Update(0.25f);
    EXPECT_TRUE(c.animator->CurrentStateInfo(0).IsName("Up"));
    EXPECT_FLOAT_EQ(c.body->LocalPosition().y, 0.25f);

    // A trigger can be tested for being set but not for being unset. Finalizing a second time
    // checks the controller again, and the error gives the same kind of path as for JSON although
    // no text was parsed.
    go.conditions[0].mode = AnimatorConditionMode::IfNot;
    try {
        controller->Finalize();
        FAIL() << "finalized";
    } catch (const AnimatorDataError& e) {
        EXPECT_EQ(e.Location(), "layers[0].states[0].transitions[0].conditions[0].mode");
    }
}

}  // namespace
