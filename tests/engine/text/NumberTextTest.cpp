/*
 * Formats numbers with thousands separators and parses such text back, each checked against a
 * table of cases.
 */
#include "engine/text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace engine {
namespace {

TEST(NumberTextTest, GroupsWholeNumbersAndRoundsHalvesAwayFromZero) {
    // 1250.5 becomes 1,251 and its negative -1,251, where rounding halves to even would give
    // 1,250. A value that rounds to zero loses its sign: -0.4 gives 0, not -0.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {{0, 0, "0"},
                 {999, 0, "999"},
                 {1000, 0, "1,000"},
                 {1250.4, 0, "1,250"},
                 {1250.5, 0, "1,251"},
                 {-1250.5, 0, "-1,251"},
                 {1234567.891, 2, "1,234,567.89"},
                 {-0.4, 0, "0"},
                 {0.05, 1, "0.1"},
                 {1e6, 0, "1,000,000"}};
    for (const auto& c : cases) EXPECT_EQ(NumberText::Grouped(c.value, c.decimals), c.text) << c.value;
}

TEST(NumberTextTest, ReadsNumbersWithGroupSeparatorsAndRefusesTheRest) {
    // Blanks around the number are accepted, but all of the remaining text must belong to it. A
    // separator needs a digit before it, an exponent needs digits, and 1e999 is refused because it
    // exceeds the range of a double.
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"1,250", 1250},
                 {" -3.5 ", -3.5},
                 {"+7", 7},
                 {"2e3", 2000},
                 {".5", 0.5},
                 {"1,000,000", 1e6},
                 {"", std::nullopt},
                 {"lots", std::nullopt},
                 {",5", std::nullopt},
                 {"1.2.3", std::nullopt},
                 {"3e", std::nullopt},
                 {"12 apples", std::nullopt},
                 {"1e999", std::nullopt}};
    // The quotes in the message make blanks and the empty text visible.
    for (const auto& c : cases) EXPECT_EQ(NumberText::Parse(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
}  // namespace engine
