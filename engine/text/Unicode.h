#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Letter categories and case mapping for UTF-8 text, so code above the engine never needs the
// Unicode tables itself. Case mapping is the simple one-to-one mapping of our one English culture.
class Unicode {
public:
    // Decodes UTF-8; a broken sequence becomes U+FFFD, one per bad byte.
    static std::vector<char32_t> Decode(std::string_view text);
    static std::string Encode(const std::vector<char32_t>& codePoints);
    static void Append(std::string& out, char32_t codePoint);

    static bool IsLowerLetter(char32_t c);   // Ll
    static bool IsUpperLetter(char32_t c);   // Lu
    static bool IsLetter(char32_t c);        // L*
    static bool IsDecimalDigit(char32_t c);  // Nd
    // White space as regular expressions know it: tab to carriage return, U+0085, separators (Z*).
    static bool IsWhiteSpace(char32_t c);

    static char32_t ToUpper(char32_t c);
    static char32_t ToLower(char32_t c);
    static std::string ToUpper(std::string_view text);
    static std::string ToLower(std::string_view text);
};

}  // namespace engine
