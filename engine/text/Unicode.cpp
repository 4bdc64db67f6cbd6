/*
 * Puts utf8proc behind functions that work on single code points, with strings handled by
 * decoding, mapping and re-encoding. Decode and Append both substitute U+FFFD for what they cannot
 * convert, so bad input never stops a conversion. The category tests share one lookup and differ
 * only in the categories they accept.
 */
#include "engine/text/Unicode.h"

#include <utf8proc.h>

namespace engine {

std::vector<char32_t> Unicode::Decode(std::string_view text) {
    std::vector<char32_t> out;
    // A code point takes at least one byte, so the byte count is enough room for the whole result.
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        const utf8proc_ssize_t used = utf8proc_iterate(bytes, left, &cp);
        if (used <= 0) {
            out.push_back(U'\uFFFD');
            // Skipping a single byte lets decoding pick up again at the next valid sequence: the
            // bytes 41 FF 42 give A, U+FFFD, B.
            ++bytes;
            --left;
            continue;
        }
        out.push_back(static_cast<char32_t>(cp));
        bytes += used;
        left -= used;
    }
    return out;
}

void Unicode::Append(std::string& out, char32_t codePoint) {
    utf8proc_uint8_t buffer[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(codePoint), buffer);
    if (n <= 0) {
        // A value beyond Unicode, such as 0x110000, encodes to no bytes. The recursion goes one
        // level deep, because U+FFFD itself can be encoded.
        Append(out, U'\uFFFD');
        return;
    }
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

std::string Unicode::Encode(const std::vector<char32_t>& codePoints) {
    std::string out;
    // This is a lower bound, exact for ASCII; other characters take two to four bytes and may make
    // the string grow.
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) Append(out, c);
    return out;
}

namespace {
utf8proc_category_t Category(char32_t c) { return utf8proc_category(static_cast<utf8proc_int32_t>(c)); }
}  // namespace

bool Unicode::IsLowerLetter(char32_t c) { return Category(c) == UTF8PROC_CATEGORY_LL; }
bool Unicode::IsUpperLetter(char32_t c) { return Category(c) == UTF8PROC_CATEGORY_LU; }

bool Unicode::IsLetter(char32_t c) {
    switch (Category(c)) {
        case UTF8PROC_CATEGORY_LU:
        case UTF8PROC_CATEGORY_LL:
        // Title-case letters such as U+01C5 count as letters, though they are neither lower nor
        // upper case above.
        case UTF8PROC_CATEGORY_LT:
        case UTF8PROC_CATEGORY_LM:
        case UTF8PROC_CATEGORY_LO: return true;
        default: return false;
    }
}

bool Unicode::IsDecimalDigit(char32_t c) { return Category(c) == UTF8PROC_CATEGORY_ND; }

bool Unicode::IsWhiteSpace(char32_t c) {
    // These are control characters by category, so the switch below would miss them.
    if ((c >= U'\t' && c <= U'\r') || c == U'\u0085') return true;
    switch (Category(c)) {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP: return true;
        default: return false;
    }
}

char32_t Unicode::ToUpper(char32_t c) {
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}

char32_t Unicode::ToLower(char32_t c) {
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

std::string Unicode::ToUpper(std::string_view text) {
    std::string out;
    // Each code point maps to exactly one other, but its encoded length can change, so the result
    // is built anew rather than edited in place.
    for (char32_t c : Decode(text)) Append(out, ToUpper(c));
    return out;
}

std::string Unicode::ToLower(std::string_view text) {
    std::string out;
    for (char32_t c : Decode(text)) Append(out, ToLower(c));
    return out;
}

}  // namespace engine
