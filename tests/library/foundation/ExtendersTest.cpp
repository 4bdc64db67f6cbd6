/*
 * Pins down the exact results of small string, number, vector and random-pick helpers, including
 * the odd ones that a rewrite could easily change. Most tests compare plain calls with literal
 * values. The random ones seed the generator in a test world, so that they can also tell whether a
 * helper drew a number at all.
 */
#include "library/foundation/Extenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/serialization/JsonSerializer.h"
#include "engine/testing/TestWorld.h"
#include "library/foundation/MinMaxFloat.h"

using namespace library;
using engine::Vector2;
using engine::Vector3;

TEST(StringExtenderTest, TitleSnakeAndLabel) {
    // Words break at capitals, digits and underscores. The title leaves the first word's case
    // alone, the snake form lowers everything, and the label raises the first letter but keeps a
    // leading run of capitals, as in "ABC def". A letter straight after digits becomes a capital
    // even in the label: "2x" gives "2 X".
    struct Case {
        const char* in;
        const char* title;
        const char* snake;
        const char* label;
    };
    const Case cases[] = {
        {"maxSpeed_value2x", "max Speed Value 2 X", "max_speed_value_2_x", "Max speed value 2 X"},
        {"ABCdef", "ABC Def", "abc_def", "ABC def"},
        {"Divers", "Divers", "divers", "Divers"},
        {"", "", "", ""},
        // The run of capitals is taken as long as it goes, so it swallows the next word's capital.
        {"HTTPServerError", "HTTPS Erver Error", "https_erver_error", "HTTPS erver error"},
        {"already spaced  words", "already Spaced  Words", "already_spaced__words", "Already spaced  words"},
        // Unicode letters count as letters and case-map: an accented word and a Greek one.
        {"élanVital", "élan Vital", "élan_vital", "Élan vital"},
        {"σοφίαΑλήθεια", "σοφία Αλήθεια", "σοφία_αλήθεια", "Σοφία αλήθεια"},
        {"level10Boss", "level 10 Boss", "level_10_boss", "Level 10 boss"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringExtender::ToTitle(c.in), c.title) << c.in;
        EXPECT_EQ(StringExtender::ToSnake(c.in), c.snake) << c.in;
        EXPECT_EQ(StringExtender::ToLabel(c.in), c.label) << c.in;
    }
}

TEST(StringExtenderTest, CutCountsCharacters) {
    EXPECT_EQ(StringExtender::ToTitle("abc", 0), "");
    EXPECT_EQ(StringExtender::ToTitle("abc", 2), "ab");
    EXPECT_EQ(StringExtender::ToTitle("abc", 3), "abc");
    // A limit past the end returns the whole text.
    EXPECT_EQ(StringExtender::ToTitle("abc", 7), "abc");
    EXPECT_EQ(StringExtender::ToTitle("ééé", 2), "éé");  // never half a character
}

TEST(NumberExtenderTest, RangesLetNaNThroughAndTestTheLowerBoundFirst) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(SingleExtender::Range(5, 0, 1), 1);
    EXPECT_EQ(SingleExtender::Range(-1, 0, 1), 0);
    // NaN compares false with both bounds, so neither replaces it.
    EXPECT_TRUE(std::isnan(SingleExtender::Range(nan, 0, 1)));
    // With the bounds reversed, the order of the tests decides: 1.5 is below 2 and becomes 2,
    // while 2 is not below 2 but is above 1 and becomes 1.
    EXPECT_EQ(SingleExtender::Range(1.5f, 2, 1), 2);
    EXPECT_EQ(SingleExtender::Range(2, 2, 1), 1);
    EXPECT_EQ(SingleExtender::RangeMin(0.5f, 1), 1.0f);
    EXPECT_EQ(Int32Extender::RangeMin(-3, 0), 0);
    EXPECT_EQ(Int32Extender::RangeMax(9, 4), 4);
}

TEST(VectorExtenderTest, PlanarHelpers) {
    // Only x and z count: 3 and 4 give 5, and the heights 5 and -7 are ignored.
    EXPECT_EQ(Vector3Utils::DistanceXZ({0, 5, 0}, {3, -7, 4}), 5);
    EXPECT_EQ(Vector3Utils::SqrDistanceXZ({0, 5, 0}, {3, -7, 4}), 25);
    EXPECT_EQ(Vector2Extender::ToVector3XZ({1, 2}), Vector3(1, 0, 2));
    EXPECT_EQ(Vector3Extender::ToVector2XZ({1, 2, 3}), Vector2(1, 3));
    EXPECT_EQ(Vector3Extender::Y({1, 2, 3}, 9), Vector3(1, 9, 3));
}

TEST(RandomPickTest, MinMaxFloatAndArrays) {
    engine::testing::TestWorld w;
    engine::Random::InitState(7);
    MinMaxFloat onlyMin;
    onlyMin.Min = 3;
    // Notes the first value after seed 7, then seeds again. If either GetRandom call below drew a
    // number, the later Value() would be the second of the sequence.
    const float before = engine::Random::Value();
    engine::Random::InitState(7);
    // No range: Min every time and no draw, so the generator's next value is unchanged.
    EXPECT_EQ(onlyMin.GetRandom(), 3);
    MinMaxFloat same{2, 2};
    EXPECT_EQ(same.GetRandom(), 2);
    EXPECT_EQ(engine::Random::Value(), before);

    MinMaxFloat range{1, 2};
    for (int i = 0; i < 1000; ++i) {
        const float v = range.GetRandom();
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 2);
    }
    const std::vector<int> items{4, 5, 6};
    for (int i = 0; i < 100; ++i) {
        const int v = ArrayExtender::GetRandom(items);
        ASSERT_TRUE(v >= 4 && v <= 6);
    }
    EXPECT_THROW(ArrayExtender::GetRandom(std::vector<int>{}), engine::ArgumentOutOfRangeError);
}

TEST(RandomPickTest, MinMaxFloatWithoutAnUpperEndSurvivesTheFileForm) {
    MinMaxFloat original;
    original.Min = 1.5f;
    const std::string text = engine::JsonSerializer::ToJson(original);
    // Both ends start at 9, so a field that reading left untouched would be noticed. The missing
    // upper end is NaN, which JSON numbers cannot express.
    MinMaxFloat back{9, 9};
    engine::JsonSerializer::FromJsonOverwrite(text, back);
    EXPECT_EQ(back.Min, 1.5f);
    EXPECT_TRUE(std::isnan(back.Max));
}
