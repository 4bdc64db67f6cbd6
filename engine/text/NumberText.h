#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Numbers as the game's one culture writes them: "." before the decimals, "," between groups of
// three digits.
class NumberText {
public:
    // The "N" pattern with the given number of decimals: 1234567.891 with 0 decimals is
    // "1,234,568" (halves round away from zero), with 2 "1,234,567.89". Values too large for a
    // whole number of 64 bits, infinities and NaN are written as plain text ("inf", "nan").
    static std::string Grouped(double value, int decimals = 0);
    // A number with optional blanks around it, a sign, group separators in the whole part, a
    // decimal part and an exponent ("1,250", " -3.5 ", "2e3"); nothing for anything else.
    static std::optional<double> Parse(std::string_view text);
};

}  // namespace engine
