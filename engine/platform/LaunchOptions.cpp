/*
 * Turns command-line words into a LaunchOptions value and throws ArgumentError at the first word
 * or value it cannot accept. One loop splits each word into a name and an optional inline value;
 * the branch for that name fetches the value through a shared lambda and stores it, passing
 * numbers through a strict parser. The parsers use the C conversion functions, then check for
 * leftover text, overflow and limits. Rules that span two options are checked after the loop, so
 * the order of the words does not matter to them.
 */
#include "engine/platform/LaunchOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/base/Errors.h"

namespace engine {

namespace {

// A frame step below this would make no visible progress: a run would seem to hang.
constexpr double MinFrameSeconds = 1e-4;
constexpr double MaxFrameSeconds = 10;

// strtoll and strtod skip leading blanks and take signs and hex; a number here is plain digits.
bool PlainNumber(const std::string& text) {
    // The empty test must come first, since front() needs a character. The cast keeps isdigit
    // defined for bytes above 127, and the dot lets ".5" through for ParseSeconds.
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) != 0 || text.front() == '.');
}

int64_t ParseCount(const std::string& option, const std::string& text) {
    // The scan for non-digits also rejects what PlainNumber lets pass by its first character, such
    // as "1.5" or ".5".
    if (!PlainNumber(text) || text.find_first_not_of("0123456789") != std::string::npos)
        throw ArgumentError(option + " needs a whole number of frames above 0, not '" + Shorten(text) + "'");
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // With digits assured, this still catches "0" and values too large for long long, such as
    // "99999999999999999999".
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || v <= 0)
        throw ArgumentError(option + " needs a whole number of frames above 0, not '" + Shorten(text) + "'");
    return v;
}

double ParseSeconds(const std::string& option, const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The character list keeps out hex such as "0x1", and the end check catches odd mixes: "1+2"
    // has only listed characters, but strtod stops at the plus. "1e-2" passes as 0.01, while
    // "1e-5" parses and then falls below MinFrameSeconds.
    if (!PlainNumber(text) || text.find_first_not_of("0123456789.eE+-") != std::string::npos ||
        end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v) || v < MinFrameSeconds ||
        v > MaxFrameSeconds)
        throw ArgumentError(option + " needs seconds per frame from 0.0001 to 10, not '" + Shorten(text) + "'");
    return v;
}

// Splits at the first 'x': "1080x2340" gives {1080, 2340}, while "1x2x3" fails because the second
// side is "2x3". Errors quote the whole text, not the side that failed.
std::pair<int32_t, int32_t> ParseResolution(const std::string& option, const std::string& text) {
    const auto x = text.find('x');
    auto side = [&](const std::string& part) {
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || end != part.c_str() + part.size() || errno == ERANGE || v <= 0 || v > 16384)
            throw ArgumentError(option + " needs WIDTHxHEIGHT in pixels (1 to 16384 each), not '" + text + "'");
        return static_cast<int32_t>(v);
    };
    // An empty side throws, so the line below never runs without an 'x', where x + 1 would wrap
    // round to 0.
    if (x == std::string::npos) side("");
    return {side(text.substr(0, x)), side(text.substr(x + 1))};
}

// Fills the array in the order top, bottom, left, right. Two values leave the sides at their
// initial zero: "130,90" gives {130, 90, 0, 0}.
std::array<float, 4> ParseInsets(const std::string& option, const std::string& text) {
    std::array<float, 4> insets{};
    std::size_t start = 0, count = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        errno = 0;
        char* end = nullptr;
        const double v = std::strtod(part.c_str(), &end);
        // Testing count before the store below makes a fifth value throw instead of writing past
        // the array. A trailing comma, as in "130,", yields an empty part and is rejected too.
        if (count == 4 || part.empty() || end != part.c_str() + part.size() || errno == ERANGE || !std::isfinite(v) ||
            v < 0 || v > 16384)
            throw ArgumentError(option + " needs TOP,BOTTOM[,LEFT,RIGHT] pixels of 0 or more, not '" + text + "'");
        insets[count++] = static_cast<float>(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // One or three values get this far, and neither is a complete set.
    if (count != 2 && count != 4)
        throw ArgumentError(option + " needs TOP,BOTTOM[,LEFT,RIGHT] pixels of 0 or more, not '" + text + "'");
    return insets;
}

}  // namespace

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& arguments) {
    LaunchOptions o;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only, so "--scene=a=b" has the value "a=b". Words without the
        // leading "--" stay whole.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Taking the next word moves the loop's own index, so that word is not read again as an
        // option; call this once per option. An inline value wins even when empty, so "--frames="
        // fails in ParseCount instead of swallowing the next word.
        auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= arguments.size()) throw ArgumentError(name + " needs a value");
            return arguments[++i];
        };
        auto flag = [&] {
            if (inlineValue) throw ArgumentError(name + " takes no value");
        };
        if (name == "--headless") {
            flag();
            o.headless = true;
        } else if (name == "--help" || name == "-h") {
            flag();
            o.help = true;
        } else if (name == "--frames") {
            o.frames = ParseCount(name, value());
        } else if (name == "--fixed-dt") {
            o.fixedDeltaTime = ParseSeconds(name, value());
        } else if (name == "--data-dir") {
            const std::string v = value();
            if (v.empty()) throw ArgumentError("--data-dir needs a folder");
            o.dataDir = std::filesystem::path(v);
        } else if (name == "--scene") {
            const std::string v = value();
            if (v.empty()) throw ArgumentError("--scene needs a scene file or name");
            o.scene = v;
        } else if (name == "--screenshot") {
            const std::string v = value();
            if (v.empty()) throw ArgumentError("--screenshot needs a file name");
            o.screenshot = std::filesystem::path(v);
        } else if (name == "--resolution") {
            o.resolution = ParseResolution(name, value());
        } else if (name == "--safe-area") {
            o.safeArea = ParseInsets(name, value());
        } else if (name == "--screenshot-every") {
            o.screenshotEvery = ParseCount(name, value());
        } else if (name == "--record" || name == "--replay") {
            const std::string v = value();
            if (v.empty()) throw ArgumentError(name + " needs a file name");
            (name == "--record" ? o.record : o.replay) = std::filesystem::path(v);
        } else {
            // Quotes the word as typed, because name has already lost any inline value.
            throw ArgumentError("unknown argument '" + Shorten(arguments[i]) + "'");
        }
    }
    // A replay feeds the recorded stream and drops live input, so there would be nothing to record.
    if (o.record && o.replay) throw ArgumentError("--record and --replay cannot be used together");
    if (o.screenshotEvery && !o.screenshot) throw ArgumentError("--screenshot-every needs --screenshot FILE");
    return o;
}

LaunchOptions ParseLaunchOptions(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return ParseLaunchOptions(arguments);
}

std::string LaunchUsage(std::string_view program) {
    std::string p(program);
    return "Usage: " + p +
           " [options]\n"
           "  --headless           run without a window (no display needed)\n"
           "  --frames N           stop after N frames\n"
           "  --fixed-dt S         advance a manual clock by S seconds per frame (repeatable runs)\n"
           "  --data-dir DIR       folder for saved data (default: the user's data folder)\n"
           "  --scene PATH         open this scene instead of the first of the build settings\n"
           "  --screenshot FILE    save a PNG of the screen after the last frame\n"
           "  --screenshot-every N also save one every N frames (FILE-000120.png)\n"
           "  --record FILE        write the input stream of the run to FILE at the end\n"
           "  --replay FILE        play the input stream of FILE on its own frame times\n"
           "  --resolution WxH     render at W x H pixels, as a phone's screen (the window scales it)\n"
           "  --safe-area T,B[,L,R]  pixels the screen's cut-outs take at the top, bottom, left and\n"
           "                       right: simulates a notched phone (e.g. --resolution 1080x2340\n"
           "                       --safe-area 130,90)\n"
           "  --help               show this text\n";
}

}  // namespace engine
