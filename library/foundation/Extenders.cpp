/*
 * Rewrites identifiers as display text or keys, and measures distance on the XZ plane. The three
 * public conversions share one pipeline: decode to code points, split into words, capitalise, then
 * adjust case or separators for the format. Cutting and encoding come last, so the limit applies
 * to the finished text, added spaces included.
 */
#include "library/foundation/Extenders.h"

#include <cmath>

#include "engine/text/Unicode.h"

namespace library {

using engine::Unicode;
using Text = std::vector<char32_t>;

// Height is ignored: from (0, 5, 0) to (3, 9, 4) the distance is 5.
float Vector3Utils::DistanceXZ(const engine::Vector3& a, const engine::Vector3& b) {
    return std::sqrt(SqrDistanceXZ(a, b));
}

namespace {

// Each step below is one left-to-right pass of non-overlapping matches, like a regular-expression
// replace: a match consumes its characters, and the scan goes on after it.

// "(A)(B)" -> "$1 $2"
template <class A, class B>
Text SpaceBetween(const Text& in, A first, B second) {
    Text out;
    out.reserve(in.size() + 8);
    for (std::size_t i = 0; i < in.size();) {
        // The bounds test comes first, so a last character has no partner and is copied alone.
        if (i + 1 < in.size() && first(in[i]) && second(in[i + 1])) {
            out.push_back(in[i]);
            out.push_back(U' ');
            out.push_back(in[i + 1]);
            i += 2;
        } else {
            out.push_back(in[i++]);
        }
    }
    return out;
}

// "(\p{Lu}{2,})(\p{Ll})" -> "$1 $2": the run of capitals is taken as long as it goes.
Text SplitCapitalRuns(const Text& in) {
    Text out;
    out.reserve(in.size() + 8);
    for (std::size_t i = 0; i < in.size();) {
        std::size_t run = 0;
        while (i + run < in.size() && Unicode::IsUpperLetter(in[i + run])) ++run;
        if (run >= 2 && i + run < in.size() && Unicode::IsLowerLetter(in[i + run])) {
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i),
                       in.begin() + static_cast<std::ptrdiff_t>(i + run));
            // The space falls after the whole run: "ABc" becomes "AB c".
            out.push_back(U' ');
            out.push_back(in[i + run]);
            i += run + 1;
        } else if (run >= 2) {
            // Shorter runs would be followed by a capital, never a lower-case letter: no match here.
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i),
                       in.begin() + static_cast<std::ptrdiff_t>(i + run));
            i += run;
        } else {
            out.push_back(in[i++]);
        }
    }
    return out;
}

// "(\s)(\p{L})" -> " " + upper-cased letter
Text CapitaliseAfterSpace(const Text& in) {
    Text out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        if (i + 1 < in.size() && Unicode::IsWhiteSpace(in[i]) && Unicode::IsLetter(in[i + 1])) {
            out.push_back(U' ');
            out.push_back(Unicode::ToUpper(in[i + 1]));
            i += 2;
        } else {
            out.push_back(in[i++]);
        }
    }
    return out;
}

std::string Cut(const Text& text, int32_t maxLength) {
    // Tested before the cut is built, so begin() + maxLength stays within the text.
    if (maxLength < 0 || static_cast<std::size_t>(maxLength) >= text.size()) return Unicode::Encode(text);
    return Unicode::Encode(Text(text.begin(), text.begin() + maxLength));
}

Text TitleOf(std::string_view str) {
    Text t = Unicode::Decode(str);
    for (char32_t& c : t)
        if (c == U'_') c = U' ';
    // The order counts: underscores are already spaces, and capitalising waits until the words are
    // apart. "item2D_max" passes through "item2D max", "item 2D max" and "item 2 D max" to "item 2
    // D Max"; the first letter keeps its case.
    t = SpaceBetween(t, Unicode::IsLowerLetter, Unicode::IsUpperLetter);
    t = SplitCapitalRuns(t);
    t = SpaceBetween(t, Unicode::IsLetter, Unicode::IsDecimalDigit);
    t = SpaceBetween(t, Unicode::IsDecimalDigit, Unicode::IsLetter);
    return CapitaliseAfterSpace(t);
}

}  // namespace

std::string StringExtender::ToTitle(std::string_view str, int32_t maxLength) { return Cut(TitleOf(str), maxLength); }

std::string StringExtender::ToSnake(std::string_view str, int32_t maxLength) {
    Text t = TitleOf(str);
    for (char32_t& c : t) {
        c = Unicode::ToLower(c);
        // CapitaliseAfterSpace has already turned other white space before a letter into a plain
        // space, so that becomes an underscore too.
        if (c == U' ') c = U'_';
    }
    return Cut(t, maxLength);
}

std::string StringExtender::ToLabel(std::string_view str, int32_t maxLength) {
    Text t = TitleOf(str);
    // "\p{Lu}(?=\p{Ll}+)": the look-ahead consumes nothing, so every capital is tested.
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
        if (Unicode::IsUpperLetter(t[i]) && Unicode::IsLowerLetter(t[i + 1])) t[i] = Unicode::ToLower(t[i]);
    // Comes after the loop, which may have just lowered the first letter: "Max" turns into "max"
    // and back to "Max".
    if (!t.empty() && Unicode::IsLowerLetter(t[0])) t[0] = Unicode::ToUpper(t[0]);
    return Cut(t, maxLength);
}

}  // namespace library
