/*
 * Converts between doubles and grouped decimal text without using a locale for the grouping.
 * Writing scales the value to one whole number, splits that into whole part and fraction, and
 * inserts the commas by hand. Reading copies the accepted characters into a plain string, checking
 * the grammar as it goes, and leaves the conversion itself to strtod.
 */
#include "engine/text/NumberText.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <fmt/format.h>

namespace engine {

std::string NumberText::Grouped(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    // Up to 15 decimals the scale, at most 10^15, is exact in a double and fits 64 bits.
    if (decimals > 15) decimals = 15;
    if (!std::isfinite(value)) return fmt::format("{}", value);
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(std::fabs(value) * scale);
    // The limit keeps the cast below in range; values past it are written without separators.
    if (rounded >= 9.2e18) return fmt::format("{:.{}f}", value, decimals);
    const auto scaled = static_cast<uint64_t>(rounded);
    const uint64_t whole = scaled / static_cast<uint64_t>(scale);
    const uint64_t fraction = scaled % static_cast<uint64_t>(scale);
    const std::string digits = fmt::format("{}", whole);
    std::string out;
    // The sign depends on the rounded value, so -0.4 with 0 decimals gives "0", not "-0".
    if (value < 0 && scaled != 0) out += '-';
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: "1234567" gets one at
        // 6 left and one at 3 left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    // Zero padding keeps the fraction's place: 1.05 with 2 decimals scales to 105, whole 1 and
    // fraction 5, written ".05".
    if (decimals > 0) out += fmt::format(".{:0{}}", fraction, decimals);
    return out;
}

std::optional<double> NumberText::Parse(std::string_view text) {
    std::size_t i = 0, end = text.size();
    while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string plain;
    if (i < end && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    bool digits = false;
    // Whole part: digits and group separators, which must follow a digit.
    for (; i < end; ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            plain += c;
            digits = true;
        } else if (c == ',' && digits) {
            // Group sizes are not checked, so "1,2" reads as 12.
            continue;
        } else {
            break;
        }
    }
    if (i < end && text[i] == '.') {
        plain += text[i++];
        for (; i < end && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            plain += text[i];
            digits = true;
        }
    }
    // One digit on either side of the point is enough: ".5" and "5." pass, "." does not.
    if (!digits) return std::nullopt;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        plain += text[i++];
        if (i < end && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        bool exponent = false;
        for (; i < end && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            plain += text[i];
            exponent = true;
        }
        if (!exponent) return std::nullopt;
    }
    if (i != end) return std::nullopt;
    char* stop = nullptr;
    const double v = std::strtod(plain.c_str(), &stop);
    // An overflow such as "1e999" reaches here as infinity and yields nothing.
    if (stop != plain.c_str() + plain.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace engine
