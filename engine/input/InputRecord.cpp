/*
 * Turns recorded input into line-based text and back, and moves that text to and from disk. ToText
 * writes a header, an optional screen size, each frame followed by its events, and a closing
 * "end"; FromText accepts the same lines in one pass and throws at the first that breaks a rule.
 * An event line belongs to the latest frame line above it, so line order carries meaning. Save and
 * Load wrap the two with file handling, and the limits below are applied on the reading side.
 */
#include "engine/input/InputRecord.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/base/Errors.h"

namespace engine {

namespace {

// FromText spells this word out again in the form text it passes to Expect, so the two must change
// together.
constexpr std::string_view Header = "gear-runner-input";
// Compared for equality on reading: raising it makes every record written with the old number
// unreadable.
constexpr int FormatVersion = 1;

// What a real device can produce; a record past these is damaged or made up, and would crawl,
// freeze the clock or exhaust the graphics driver in a replay.
constexpr int32_t MaxScreenSide = 8192;  // pixels: past the biggest display, far past a phone
constexpr double MaxFrameSeconds = 10;   // as --fixed-dt allows
constexpr int32_t MaxFingerId = 63;      // touch ids a phone hands out, with the debug ones
constexpr int32_t MaxMouseButton = 15;
// Tested before an event is added, so the 256th event of a frame is accepted and the 257th fails.
constexpr std::size_t MaxEventsPerFrame = 256;
// 4 * 8192 = 32768 pixels in either direction; scroll amounts go through the same check.
constexpr float MaxCoordinate = 4 * MaxScreenSide;  // pixels, off-screen drags included
// 256 * 2^20 = 268435456 bytes, compared with the file's size before any of it is read into
// memory.
constexpr std::uintmax_t MaxRecordBytes = 256u << 20;

// Shortest text that reads back to the same float/double.
std::string Number(double value) { return fmt::format("{}", value); }
// A separate overload because widening to double would print the double's digits: 0.1f would come
// out as 0.10000000149011612 instead of 0.1.
std::string Number(float value) { return fmt::format("{}", value); }

// The current line's words and number, kept together so that every failure can name its place. The
// words are views into the text being parsed, which must outlive them.
struct LineReader {
    std::string_view source;
    int line = 0;
    std::vector<std::string_view> words;

    [[noreturn]] void Fail(const std::string& problem) const {
        throw ParseError(std::string(source), "line " + std::to_string(line), problem);
    }
    // The count includes the keyword, so "move 3 4" is 3 words. Call it before Read or any direct
    // use of words, since those index without a bounds check.
    void Expect(std::size_t count, std::string_view form) const {
        if (words.size() != count)
            Fail(fmt::format("expected \"{}\" ({} words), found {} words", form, count, words.size()));
    }
    // The whole word must be consumed: "12px" stops at the "p" and fails. An integer too large for
    // T sets ec and fails the same way, rather than wrapping.
    template <class T>
    T Read(std::size_t index, std::string_view what) const {
        std::string_view w = words[index];
        T value{};
        const char* begin = w.data();
        const char* end = w.data() + w.size();
        // std::from_chars takes a leading minus but not a plus, so the plus is stepped over. A
        // lone "+" leaves nothing to parse and still fails.
        if (!w.empty() && w.front() == '+') ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc{} || ptr != end) Fail(fmt::format("{} \"{}\" is not a number", what, w));
        // std::from_chars accepts "inf" and "nan". A NaN would slip through the callers' range
        // checks, because its comparisons with < and > are false.
        if constexpr (std::is_floating_point_v<T>)
            if (!std::isfinite(value)) Fail(fmt::format("{} \"{}\" is not a finite number", what, w));
        return value;
    }
};

// Counting '\r' as a separator lets files with Windows line ends parse like the others. The words
// are views into the line, not copies.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Trailing blanks bring the loop here with i equal to start; the test keeps an empty word
        // out of the count.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

// The frame starts without events and stores no index: its position in _frames is the number that
// ToText writes.
InputRecord::Frame& InputRecord::AddFrame(double deltaTime) {
    _frames.push_back(Frame{deltaTime, {}});
    return _frames.back();
}

// A 0.5 second first frame with the left button pressed at (10.5, 20.25) becomes "frame 0 0.5" and
// then "button 0 down 10.5 20.25".
std::string InputRecord::ToText() const {
    std::string out;
    out += fmt::format("{} {}\n", Header, FormatVersion);
    // FromText rejects sizes that are not positive, so an unset size is left out rather than
    // written as zeros.
    if (_screenWidth > 0 && _screenHeight > 0) out += fmt::format("screen {} {}\n", _screenWidth, _screenHeight);
    for (std::size_t i = 0; i < _frames.size(); ++i) {
        const Frame& f = _frames[i];
        out += fmt::format("frame {} {}\n", i, Number(f.deltaTime));
        for (const InputEvent& e : f.events) {
            // There is no default case: a new event kind writes nothing until it gets a case here,
            // and it needs a matching branch in FromText to be read back.
            switch (e.kind) {
                case InputEvent::Kind::Touch:
                    out += fmt::format("touch {} {} {} {}\n", e.id, TouchPhaseName(e.phase), Number(e.x), Number(e.y));
                    break;
                case InputEvent::Kind::MouseButton:
                    out += fmt::format("button {} {} {} {}\n", e.id, e.down ? "down" : "up", Number(e.x), Number(e.y));
                    break;
                case InputEvent::Kind::MouseMove: out += fmt::format("move {} {}\n", Number(e.x), Number(e.y)); break;
                case InputEvent::Kind::MouseScroll:
                    out += fmt::format("scroll {} {}\n", Number(e.x), Number(e.y));
                    break;
                case InputEvent::Kind::Key: out += fmt::format("key {} {}\n", e.id, e.down ? "down" : "up"); break;
                case InputEvent::Kind::Pause: out += fmt::format("pause {}\n", e.down ? "on" : "off"); break;
            }
        }
    }
    out += "end\n";
    return out;
}

InputRecord InputRecord::FromText(std::string_view text, std::string_view sourceName) {
    InputRecord record;
    LineReader r{sourceName, 0, {}};
    bool sawHeader = false;
    bool sawEnd = false;
    std::size_t pos = 0;
    // The <= gives empty text one pass as an empty line, so it ends in the missing-header error
    // below. Text ending in a newline likewise gets a last empty line, which is skipped.
    while (pos <= text.size()) {
        std::size_t next = text.find('\n', pos);
        if (next == std::string_view::npos) next = text.size();
        const std::string_view line = text.substr(pos, next - pos);
        pos = next + 1;
        ++r.line;
        r.words = SplitWords(line);
        // Skipped lines still count in r.line, so reported numbers match an editor's. They are
        // allowed before the header and after "end"; a '#' later in a line is an ordinary word.
        if (r.words.empty() || r.words[0].front() == '#') continue;
        if (sawEnd) r.Fail("text after \"end\"");
        const std::string_view key = r.words[0];
        if (!sawHeader) {
            // Checked before the word count, so a file of another kind is told about the header
            // rather than about its number of words.
            if (key != Header) r.Fail(fmt::format("expected the header \"{} {}\"", Header, FormatVersion));
            r.Expect(2, "gear-runner-input VERSION");
            const int version = r.Read<int>(1, "version");
            if (version != FormatVersion)
                r.Fail(
                    fmt::format("version {} is not supported (this build reads version {})", version, FormatVersion));
            sawHeader = true;
            continue;
        }
        // Optional, and accepted anywhere between the header and "end".
        if (key == "screen") {
            r.Expect(3, "screen WIDTH HEIGHT");
            const int32_t w = r.Read<int32_t>(1, "width");
            const int32_t h = r.Read<int32_t>(2, "height");
            if (w <= 0 || h <= 0) r.Fail("the screen size must be positive");
            if (w > MaxScreenSide || h > MaxScreenSide)
                r.Fail(fmt::format("the screen size {}x{} is larger than a device's ({} pixels a side at most)", w, h,
                                   MaxScreenSide));
            record.SetScreenSize(w, h);
        } else if (key == "frame") {
            r.Expect(3, "frame INDEX SECONDS");
            const auto index = r.Read<int64_t>(1, "frame index");
            // The index must equal the number of frames read so far, which exposes lost or
            // repeated lines: after frames 0 and 1 the size is 2, so "frame 3" fails as following
            // frame 1.
            if (index != static_cast<int64_t>(record._frames.size()))
                r.Fail(fmt::format("frame {} follows frame {}: frames must count up by one from 0", index,
                                   static_cast<int64_t>(record._frames.size()) - 1));
            const double dt = r.Read<double>(2, "frame time");
            if (dt < 0) r.Fail("the frame time must not be negative");
            if (dt > MaxFrameSeconds)
                r.Fail(fmt::format("the frame time {} is longer than {} seconds", dt, MaxFrameSeconds));
            record.AddFrame(dt);
        } else if (key == "touch" || key == "button" || key == "move" || key == "scroll" || key == "key" ||
                   key == "pause") {
            // Both uses of _frames.back() below need at least one frame to exist.
            if (record._frames.empty()) r.Fail(fmt::format("\"{}\" before the first \"frame\" line", key));
            if (record._frames.back().events.size() >= MaxEventsPerFrame)
                r.Fail(fmt::format("more than {} input events in one frame", MaxEventsPerFrame));
            const auto coordinate = [&](std::size_t index, std::string_view what) {
                const float v = r.Read<float>(index, what);
                if (std::fabs(v) > MaxCoordinate)
                    r.Fail(fmt::format("{} {} is far outside any screen (at most {} pixels)", what, v, MaxCoordinate));
                return v;
            };
            InputEvent e;
            if (key == "touch") {
                r.Expect(5, "touch FINGER PHASE X Y");
                const auto finger = r.Read<int32_t>(1, "finger id");
                if (finger < 0 || finger > MaxFingerId)
                    r.Fail(fmt::format("finger id {} is outside 0 to {}", finger, MaxFingerId));
                const std::string_view phaseName = r.words[2];
                TouchPhase phase = TouchPhase::Began;
                bool found = false;
                // Matches against the names ToText writes, so the spellings cannot drift apart.
                // The loop takes Cancelled as the highest value; a phase numbered after it would
                // not be recognised.
                for (int p = 0; p <= static_cast<int>(TouchPhase::Cancelled); ++p)
                    if (TouchPhaseName(static_cast<TouchPhase>(p)) == phaseName)
                        phase = static_cast<TouchPhase>(p), found = true;
                if (!found)
                    r.Fail(fmt::format("unknown touch phase \"{}\" (began, moved, stationary, ended, cancelled)",
                                       phaseName));
                // C++ leaves the order of the two coordinate calls open, so when both are bad
                // either one may be reported.
                e = InputEvent::MakeTouch(finger, phase, coordinate(3, "x"), coordinate(4, "y"));
            } else if (key == "button") {
                r.Expect(5, "button BUTTON down|up X Y");
                const auto button = r.Read<int32_t>(1, "button");
                if (button < 0 || button > MaxMouseButton)
                    r.Fail(fmt::format("button {} is outside 0 to {}", button, MaxMouseButton));
                const std::string_view state = r.words[2];
                if (state != "down" && state != "up")
                    r.Fail(fmt::format("button state \"{}\" is not down or up", state));
                e = InputEvent::MakeMouseButton(button, state == "down", coordinate(3, "x"), coordinate(4, "y"));
            } else if (key == "move") {
                r.Expect(3, "move X Y");
                e = InputEvent::MakeMouseMove(coordinate(1, "x"), coordinate(2, "y"));
            } else if (key == "key") {
                r.Expect(3, "key CODE down|up");
                const auto code = r.Read<int32_t>(1, "key code");
                const std::string_view state = r.words[2];
                if (state != "down" && state != "up") r.Fail(fmt::format("key state \"{}\" is not down or up", state));
                e = InputEvent::MakeKey(code, state == "down");
            } else if (key == "pause") {
                r.Expect(2, "pause on|off");
                const std::string_view state = r.words[1];
                if (state != "on" && state != "off") r.Fail(fmt::format("pause state \"{}\" is not on or off", state));
                e = InputEvent::MakePause(state == "on");
            } else {
                // Reached by "scroll" alone, because the outer condition lists the accepted keys.
                // A key added there without its own branch would be parsed as a scroll.
                r.Expect(3, "scroll DX DY");
                e = InputEvent::MakeMouseScroll(coordinate(1, "dx"), coordinate(2, "dy"));
            }
            record._frames.back().events.push_back(e);
        } else if (key == "end") {
            r.Expect(1, "end");
            sawEnd = true;
        } else {
            r.Fail(fmt::format("unknown line \"{}\"", key));
        }
    }
    // Any other first line would have failed above, so this means the text held nothing but blank
    // lines and comments.
    if (!sawHeader) throw ParseError(std::string(sourceName), "", "empty: no input record header");
    // A record cut off mid-write (the game crashed) would replay a shorter run without a word.
    if (!sawEnd) throw ParseError(std::string(sourceName), "end of text", "the record is cut off (no \"end\" line)");
    return record;
}

// Writes a neighbouring temporary file and then renames it over the target, so a failed write
// leaves an earlier record at that path untouched.
void InputRecord::Save(const std::filesystem::path& path) const {
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        // Binary mode keeps "\n" as written on every platform. The enclosing block closes the
        // stream before the rename, which Windows can refuse for an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw EngineError("Cannot write the input record " + temp.string());
        const std::string text = ToText();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Forces buffered bytes out now, so that a full disk shows in the check below; an error
        // during the destructor's close would go unnoticed.
        out.flush();
        if (!out) throw EngineError("Cannot write the input record " + temp.string());
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) throw EngineError("Cannot write the input record " + path.string() + ": " + ec.message());
}

// Problems with the file itself throw EngineError, while bad content throws ParseError from
// FromText with the path as its source.
InputRecord InputRecord::Load(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw EngineError("Cannot read the input record " + Shorten(path.string()) + ": " +
                          (ec ? ec.message() : std::string("it is not a regular file")));
    // A size that cannot be read is not an error here; opening the file decides then.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > MaxRecordBytes)
        throw EngineError("Cannot read the input record " + Shorten(path.string()) + ": " + std::to_string(size) +
                          " bytes is more than a record may have");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EngineError("Cannot read the input record " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    // Both temporary strings live until FromText returns, which is long enough for the views it
    // parses through; the events it stores hold plain values.
    return FromText(text.str(), path.string());
}

}  // namespace engine
