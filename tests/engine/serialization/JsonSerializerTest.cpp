/*
 * Writes structs to JSON text and reads them back over existing objects, using the fields each
 * type lists in DeclareFields. The first tests pin down the exact text, the next ones what a
 * partial or lenient read changes. The parameterised test at the end feeds in bad texts and checks
 * the reported place, the message and that the target object keeps its old values.
 */
#include "engine/serialization/JsonSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

using namespace engine;

namespace {

struct Stamp {
    int64_t Ticks = 0;
    static void DeclareFields(Declaration<Stamp>& d) { d.Field("Ticks", &Stamp::Ticks); }
};

// Declares no fields, so it is written as {} and any member found in it on reading is unknown.
struct Empty {
    static void DeclareFields(Declaration<Empty>&) {}
};

// Shaped like the saved game state.
struct SavedState {
    Stamp SaveDate;
    std::string Version;
    Empty PlayerInfo;
    int32_t AppRatingRequestIteration = 0;
    float AppRatingRequestTimeLeft = 0;

    static void DeclareFields(Declaration<SavedState>& d) {
        d.Field("SaveDate", &SavedState::SaveDate)
            .Field("Version", &SavedState::Version)
            .Field("PlayerInfo", &SavedState::PlayerInfo)
            .Field("AppRatingRequestIteration", &SavedState::AppRatingRequestIteration)
            .Field("AppRatingRequestTimeLeft", &SavedState::AppRatingRequestTimeLeft);
    }
};

// The values have a gap and a 16-bit base type, so neither the position in the list nor the size
// of an int can stand in for the value.
enum class Mode : int16_t { Off = 0, Slow = 1, Fast = 5 };
// These names are what ToJson writes, and the error for an unknown name lists them in this order.
inline void DeclareEnum(EnumDeclaration<Mode>& e) {
    e.Value("Off", Mode::Off).Value("Slow", Mode::Slow).Value("Fast", Mode::Fast);
}

// Holds one field of each further kind: enum, small unsigned integer, double, list, optional, map,
// vector and colour.
struct Mixed {
    Mode mode = Mode::Off;
    uint16_t count = 0;
    double ratio = 0;
    std::vector<Stamp> stamps;
    std::optional<int32_t> maybe;
    std::map<std::string, float> weights;
    Vector3 where;
    Color colour;
    static void DeclareFields(Declaration<Mixed>& d) {
        d.Field("mode", &Mixed::mode)
            .Field("count", &Mixed::count)
            .Field("ratio", &Mixed::ratio)
            .Field("stamps", &Mixed::stamps)
            .Field("maybe", &Mixed::maybe)
            .Field("weights", &Mixed::weights)
            .Field("where", &Mixed::where)
            .Field("colour", &Mixed::colour);
    }
};

TEST(JsonSerializer, WritesMembersInDeclarationOrder) {
    SavedState s;
    // Far above 2^53, beyond which a double cannot hold each whole number, so the digits have to
    // come from the 64-bit integer itself.
    s.SaveDate.Ticks = 638000000000000000;
    s.Version = "1.2.3";
    s.AppRatingRequestIteration = 2;
    s.AppRatingRequestTimeLeft = 0.1f;
    // The float 0.1f is written as 0.1, not with the extra digits it would show when widened to a
    // double.
    EXPECT_EQ(JsonSerializer::ToJson(s),
              R"({"SaveDate":{"Ticks":638000000000000000},"Version":"1.2.3","PlayerInfo":{},)"
              R"("AppRatingRequestIteration":2,"AppRatingRequestTimeLeft":0.1})");
}

TEST(JsonSerializer, NonFiniteFloatsSurviveASaveAndALoad) {
    // JSON has no number for an infinity or NaN, so the values travel as strings such as "NaN" and
    // must be read back from them.
    for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
        SavedState s;
        s.AppRatingRequestTimeLeft = v;
        SavedState back;
        JsonSerializer::FromJsonOverwrite(JsonSerializer::ToJson(s), back);
        EXPECT_EQ(back.AppRatingRequestTimeLeft, v);
    }
    SavedState nan;
    nan.AppRatingRequestTimeLeft = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(JsonSerializer::ToJson(nan).find(R"("AppRatingRequestTimeLeft":"NaN")"), std::string::npos);
    SavedState back;
    JsonSerializer::FromJsonOverwrite(JsonSerializer::ToJson(nan), back);
    // NaN is unequal to itself, so it cannot be compared the way the infinities are.
    EXPECT_TRUE(std::isnan(back.AppRatingRequestTimeLeft));
}

TEST(JsonSerializer, ReadingOverwritesOnlyTheMembersPresentAndIgnoresUnknownOnes) {
    // The starting values differ from the defaults, so a read that reset the object first would be
    // noticed.
    SavedState s;
    s.Version = "old";
    s.AppRatingRequestIteration = 7;
    s.SaveDate.Ticks = 5;
    // Covers four cases: a plain overwrite, a nested object without members, an unknown array, and
    // an unknown member inside a known object.
    JsonSerializer::FromJsonOverwrite(R"({"Version": "new", "SaveDate": {}, "Extra": [1, 2], "PlayerInfo": {"x": 1}})",
                                      s);
    EXPECT_EQ(s.Version, "new");
    EXPECT_EQ(s.AppRatingRequestIteration, 7);
    EXPECT_EQ(s.SaveDate.Ticks, 5);  // a nested object overwrites member by member
    JsonSerializer::FromJsonOverwrite("{}", s);
    EXPECT_EQ(s.Version, "new");
}

TEST(JsonSerializer, RoundTripsEveryKind) {
    Mixed m;
    m.mode = Mode::Fast;
    // The largest value a uint16 holds.
    m.count = 65535;
    // One third has no finite binary or decimal form, so the exact comparison below passes only if
    // enough digits are written.
    m.ratio = 1.0 / 3.0;
    m.stamps = {{1}, {-2}};
    m.maybe = -4;
    m.weights = {{"a", 0.5f}, {"b", 2}};
    m.where = {1.5f, -2, 3};
    m.colour = {0.1f, 0.2f, 0.3f, 1};
    const std::string text = JsonSerializer::ToJson(m);
    EXPECT_NE(text.find(R"("mode":"Fast")"), std::string::npos) << text;
    // Whole floats keep a decimal point: -2 becomes -2.0.
    EXPECT_NE(text.find(R"("where":[1.5,-2.0,3.0])"), std::string::npos) << text;
    Mixed back;
    back.maybe.reset();
    JsonSerializer::FromJsonOverwrite(text, back);
    EXPECT_EQ(back.mode, Mode::Fast);
    EXPECT_EQ(back.count, 65535);
    EXPECT_EQ(back.ratio, 1.0 / 3.0);
    // Stops the test here on a wrong size, because stamps[1] below would otherwise read past the
    // end.
    ASSERT_EQ(back.stamps.size(), 2u);
    EXPECT_EQ(back.stamps[1].Ticks, -2);
    EXPECT_EQ(back.maybe, -4);
    EXPECT_EQ(back.weights, m.weights);
    EXPECT_EQ(back.where, m.where);
    EXPECT_EQ(back.colour.b, 0.3f);
}

TEST(JsonSerializer, ReadsEnumsByNameOrNumberAndNumbersLeniently) {
    Mixed m;
    // 1 is the number of Slow, and 3.0 fits an integer because it has no fraction, whereas the
    // error table below refuses 2.5. The null leaves the optional empty.
    JsonSerializer::FromJsonOverwrite(R"({"mode": 1, "count": 3.0, "maybe": null, "colour": "#FF0000"})", m);
    EXPECT_EQ(m.mode, Mode::Slow);
    EXPECT_EQ(m.count, 3);
    EXPECT_FALSE(m.maybe.has_value());
    EXPECT_EQ(m.colour, Color::Red());
    JsonSerializer::FromJsonOverwrite(R"({"mode": "Off", "where": {"y": 9}})", m);
    EXPECT_EQ(m.mode, Mode::Off);
    // The object form changes only the named axis; x and z keep their zeros.
    EXPECT_EQ(m.where, Vector3(0, 9, 0));
}

// The location must match in full, while the problem need only occur somewhere in the message.
struct BadText {
    const char* text;
    const char* location;
    const char* problem;
};

class JsonSerializerErrors : public ::testing::TestWithParam<BadText> {};

TEST_P(JsonSerializerErrors, SayWhereAndLeaveTheObjectAsItWas) {
    Mixed m;
    // These values must still stand after the failure. In the row with the bad stamp, a valid
    // "count": 2 comes first, so writing members as they are read would leave 2 here instead of
    // 11.
    m.count = 11;
    m.stamps = {{4}};
    try {
        JsonSerializer::FromJsonOverwrite(GetParam().text, m, "Game.Data");
        // Reached only when the read accepts the bad text.
        FAIL() << GetParam().text;
    } catch (const ParseError& e) {
        EXPECT_EQ(e.Source(), "Game.Data");
        EXPECT_EQ(e.Location(), GetParam().location) << e.what();
        EXPECT_NE(e.Problem().find(GetParam().problem), std::string::npos) << e.what();
    }
    EXPECT_EQ(m.count, 11);
    ASSERT_EQ(m.stamps.size(), 1u);
    EXPECT_EQ(m.stamps[0].Ticks, 4);
}

// Text that is not JSON is located by line and column, a wrong value by its path from the root. In
// the first row the third line is two spaces, seven characters of "ratio" with its quotes and one
// space, so the unexpected 2 stands in column 11.
INSTANTIATE_TEST_SUITE_P(
    Serializer, JsonSerializerErrors,
    ::testing::Values(BadText{"{\n  \"count\": 3,\n  \"ratio\" 2\n}", "line 3, column 11", "the JSON is malformed"},
                      BadText{R"({"count": 2, "stamps": [{"Ticks": "soon"}]})", "/stamps/0/Ticks",
                              "expected a whole number for a int64, found the string \"soon\""},
                      BadText{R"({"count": -1})", "/count", "out of range (uint16: 0 to 65535)"},
                      BadText{R"({"count": 2.5})", "/count", "expected a whole number"},
                      BadText{R"({"mode": "Medium"})", "/mode",
                              "'Medium' is not a value of Mode; expected a Mode: one of Off, Slow, Fast"},
                      BadText{R"({"ratio": "Infinite"})", "/ratio", "expected a number (or \"Infinity\""},
                      BadText{R"({"where": [1, 2]})", "/where", "expected 3 numbers [x, y, z] for a Vector3"},
                      BadText{R"({"weights": {"a": true}})", "/weights/a", "expected a number for a float"},
                      BadText{R"([1, 2])", "/", "expected an object of Mixed"},
                      BadText{"", "line 1, column 1", "the JSON is malformed"}));

}  // namespace
