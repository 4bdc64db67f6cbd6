/*
 * Checks the logger that copies engine log messages into a text file and an HTML file in the data
 * folder. The two formatting functions are compared first as plain text, without touching a file.
 * The other tests go the whole way: a log call reaches the subscribed logger, which writes both
 * files, and the test reads them back. The logger is a single instance tied to the current world,
 * so a world must exist before it is asked for, and its files appear only with the first message.
 */
#include "library/foundation/FileLogger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Application.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/testing/TestWorld.h"

using engine::DateTime;
using engine::LogType;
using engine::testing::TestWorld;
using library::FileLogger;

namespace {

constexpr int64_t Hour = DateTime::TicksPerHour;

// Binary mode keeps the byte order mark and the line ends as written. A file that cannot be opened
// reads as empty text.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Matches do not overlap, since the search resumes after the whole piece. The piece must not be
// empty, or the search would find the same place forever.
std::size_t Count(const std::string& text, std::string_view piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
    return n;
}

// Walks from lead byte to lead byte: each gives the length of its sequence, and the bytes after it
// must have the form 10xxxxxx. A sequence cut short by the end of the text fails, such as E2 82,
// where three bytes are due.
bool ValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The shifts leave just the length marker: 0xC3 >> 5 is 6 for two bytes, 0xE2 >> 4 is 14
        // for three, 0xF0 >> 3 is 30 for four. A stray continuation byte such as 0x85 matches none
        // and gives 0.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// A logger in a fresh world, subscribed to the log as the game has it.
struct LoggerWorld {
    // Members are initialised in declaration order, so the world is there before Instance() is
    // called; the two must not be swapped. The step in the constructor runs one frame before a
    // test logs anything.
    TestWorld w;
    FileLogger& logger = FileLogger::Instance();
    LoggerWorld() { w.Step(); }
};

}  // namespace

TEST(FileLoggerTest, TextEntriesAndHtmlRowsHaveTheirExactFormats) {
    // The time is passed in as local time and the offset is only printed beside it, so
    // 14:05:09.123 stays the same in every case.
    const DateTime local = DateTime::FromParts(2024, 1, 31, 14, 5, 9, 123);
    struct Case {
        const char* what;
        std::string message;
        std::string stack;
        LogType type;
        int64_t offset;
        std::string text;
        std::string html;
    };
    // Each stack line is indented by two spaces, trailing line ends are dropped, and an empty
    // stack still leaves an indented line; further lines of the message get no indent. In the
    // HTML, line ends become <br>, markup characters and quotes are escaped, and Latin-1 letters
    // become numbers (é is &#233;), while the euro sign stays as UTF-8.
    const std::vector<Case> cases = {
        {"a warning an hour east of UTC", "Test 3", "", LogType::Warning, 1 * Hour,
         "[2024/01/31 14:05:09.123 (UTC+01:00)] WARNING | Test 3\n  \n",
         "<tr class=\"WARNING\"><td class=\"log-time\">2024/01/31 14:05:09.123<br>UTC+01:00</td>"
         "<td class=\"log-type\">WARNING</td><td class=\"log-message\">Test 3<br>"
         "<div class=\"log-message-stacktrace\">  </div></td></tr>\n"},
        {"information at UTC", "hello", "", LogType::Log, 0, "[2024/01/31 14:05:09.123 (UTC+00:00)] LOG | hello\n  \n",
         "<tr class=\"LOG\"><td class=\"log-time\">2024/01/31 14:05:09.123<br>UTC+00:00</td>"
         "<td class=\"log-type\">LOG</td><td class=\"log-message\">hello<br>"
         "<div class=\"log-message-stacktrace\">  </div></td></tr>\n"},
        {"an exception with its stack trace, five and a half hours west", "Boom: a<b & \"c\"",
         "at Game.Start ()\nat Engine.Run ()\n\n", LogType::Exception, -(5 * Hour + 30 * DateTime::TicksPerMinute),
         "[2024/01/31 14:05:09.123 (UTC-05:30)] EXCEPTION | Boom: a<b & \"c\"\n  at Game.Start ()\n  at Engine.Run "
         "()\n",
         "<tr class=\"EXCEPTION\"><td class=\"log-time\">2024/01/31 14:05:09.123<br>UTC-05:30</td>"
         "<td class=\"log-type\">EXCEPTION</td><td class=\"log-message\">Boom: a&lt;b &amp; &quot;c&quot;<br>"
         "<div class=\"log-message-stacktrace\">  at Game.Start ()<br>  at Engine.Run ()</div></td></tr>\n"},
        {"two lines, an error, five hours west", "first\nsecond", "x", LogType::Error, -5 * Hour,
         "[2024/01/31 14:05:09.123 (UTC-05:00)] ERROR | first\nsecond\n  x\n",
         "<tr class=\"ERROR\"><td class=\"log-time\">2024/01/31 14:05:09.123<br>UTC-05:00</td>"
         "<td class=\"log-type\">ERROR</td><td class=\"log-message\">first<br>second<br>"
         "<div class=\"log-message-stacktrace\">  x</div></td></tr>\n"},
        {"an assert with Latin-1 letters and an apostrophe", "caf\xC3\xA9 \xC2\xA0it's \xE2\x82\xAC", "",
         LogType::Assert, 0,
         "[2024/01/31 14:05:09.123 (UTC+00:00)] ASSERT | caf\xC3\xA9 \xC2\xA0it's \xE2\x82\xAC\n  \n",
         "<tr class=\"ASSERT\"><td class=\"log-time\">2024/01/31 14:05:09.123<br>UTC+00:00</td>"
         "<td class=\"log-type\">ASSERT</td><td class=\"log-message\">caf&#233; &#160;it&#39;s \xE2\x82\xAC<br>"
         "<div class=\"log-message-stacktrace\">  </div></td></tr>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FileLogger::TextEntry(c.message, c.stack, c.type, local, c.offset), c.text);
        EXPECT_EQ(FileLogger::HtmlRow(c.message, c.stack, c.type, local, c.offset), c.html);
    }
}

TEST(FileLoggerTest, HostileTextComesOutInertInTheHtmlLog) {
    // The mix covers markup, text that is already escaped, control characters and malformed UTF-8.
    // The entry with a null byte states its length, 36, because a plain C string would end at the
    // null.
    const std::vector<std::string> hostile = {
        "<script>alert(1)</script>",
        "\"><img src=x onerror=alert('x')>",
        "</td></tr></tbody></table><iframe src=//evil>",
        "<!-- comment --> &lt;already escaped&gt; &#60;",
        std::string("nul\0byte and \x1B[31mescape\x07 bell \x7F del", 36),
        "\xC2\x85 next line \xC2\x9B csi (C1 controls)",
        "bad \xFF\xFE bytes \xC3\x28 and a cut \xE2\x82",
        "overlong \xC0\xBC less-than \xE0\x80\xBC and surrogate \xED\xA0\x80",
        "\xEF\xBB\xBF bom in the middle \xE2\x80\xAE right-to-left",
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        // The same text goes in as message and as stack trace, so both cells are tested at once.
        const std::string row = FileLogger::HtmlRow(text, text, LogType::Error, DateTime::FromParts(2024, 1, 1), 0);
        // Everything the message and stack trace put into the row, with the row's own markup cut out.
        std::string cells = row;
        for (const char* own : {"<tr class=\"ERROR\">", "<td class=\"log-time\">", "<td class=\"log-type\">",
                                "<td class=\"log-message\">", "<div class=\"log-message-stacktrace\">", "</div>",
                                "</td>", "</tr>", "<br>"}) {
            // The search starts over after each erase until that tag is gone. What remains is the
            // text of the cells, so a bracket or quote still in it would be one that was not
            // escaped.
            for (auto at = cells.find(own); at != std::string::npos; at = cells.find(own))
                cells.erase(at, std::strlen(own));
        }
        EXPECT_EQ(cells.find_first_of("<>\"'"), std::string::npos) << cells;
        EXPECT_TRUE(ValidUtf8(row)) << row;
        // The line feed is let through because it ends the row; other control characters below
        // 0x20, and 0x7F, are not.
        for (const char c : cells)
            EXPECT_FALSE((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) << int(c);
        // C2 85 is the UTF-8 form of U+0085, a control character that the byte test above does not
        // see.
        EXPECT_EQ(cells.find("\xC2\x85"), std::string::npos);
        EXPECT_EQ(Count(row, "<tr"), 1u);
    }
}

TEST(FileLoggerTest, TheFirstLineCreatesBothFilesWithTheByteOrderMarkAndLaterLinesAppend) {
    LoggerWorld lw;
    // Set before the first message, since the offset is part of each entry's time.
    lw.w.GetClock().SetLocalOffsetTicks(-5 * Hour);
    const std::string text = FileLogger::PlayerLogsPath(), html = FileLogger::PlayerHtmlLogsPath();
    EXPECT_EQ(text, lw.w.DataFolder().string() + "/Player.log");
    EXPECT_EQ(html, lw.w.DataFolder().string() + "/Player.html");
    // The line that says where the logs go is written before the logger listens.
    EXPECT_TRUE(lw.w.HasLogContaining("Logs saved in : " + text));
    // Creating the logger and running a frame does not make a file yet.
    EXPECT_FALSE(std::filesystem::exists(text));

    engine::Log::Info("one");
    engine::Log::Warning("two");
    const std::string t = Read(text), h = Read(html);
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix. 19:00 is midnight UTC less five hours, and the mark must come straight before the
    // first entry.
    EXPECT_EQ(t.rfind("\xEF\xBB\xBF[2025/12/31 19:00:00.016 (UTC-05:00)] LOG | one\n  \n[", 0), 0u) << t;
    EXPECT_EQ(Count(t, "\xEF\xBB\xBF"), 1u);
    EXPECT_NE(t.find("] WARNING | two\n  \n"), std::string::npos);
    std::string start;
    start.append(FileLogger::ByteOrderMark).append(FileLogger::HtmlHead).append("<tr class=\"LOG\">");
    // The first row follows the head directly, with nothing in between.
    EXPECT_EQ(h.compare(0, start.size(), start), 0);
    EXPECT_EQ(Count(h, "\xEF\xBB\xBF"), 1u);
    EXPECT_EQ(Count(h, "<html>"), 1u);
    EXPECT_EQ(Count(h, "<tr class="), 2u);
    // The document is left open at the end, so rows can go on being appended.
    EXPECT_EQ(Count(h, "</html>"), 0u);

    // A later run appends to the same files.
    lw.w.Restart();
    // The logger is asked for again because the reference in lw dates from before the restart.
    FileLogger::Instance();
    lw.w.Step();
    engine::Log::Error("three");
    EXPECT_EQ(Count(Read(text), "\xEF\xBB\xBF"), 1u);
    EXPECT_EQ(Count(Read(html), "<html>"), 1u);
    EXPECT_NE(Read(text).find("] ERROR | three\n"), std::string::npos);
}

TEST(FileLoggerTest, TestLogWritesEightLinesOfEachLevel) {
    LoggerWorld lw;
    lw.logger.TestLog();
    const std::string t = Read(FileLogger::PlayerLogsPath());
    std::vector<std::string> kinds;
    // Finds the end of each entry by its number, then looks back to the nearest "] " to cut out
    // the level: ")] WARNING | Test 3" gives "WARNING".
    for (int n = 1; n <= 8; ++n) {
        const std::string tail = " | Test " + std::to_string(n) + "\n";
        const auto at = t.find(tail);
        ASSERT_NE(at, std::string::npos) << n;
        const auto start = t.rfind("] ", at) + 2;
        kinds.push_back(t.substr(start, at - start));
    }
    // Eight lines in all, two for each of four levels, in rising order.
    EXPECT_EQ(kinds, (std::vector<std::string>{"LOG", "LOG", "WARNING", "WARNING", "ERROR", "ERROR", "EXCEPTION",
                                               "EXCEPTION"}));
    EXPECT_EQ(Count(Read(FileLogger::PlayerHtmlLogsPath()), "<tr class=\"EXCEPTION\">"), 2u);
}

TEST(FileLoggerTest, AFailingWriteGoesToStandardOutputAndTheGameGoesOn) {
    LoggerWorld lw;
    // A folder where the log file should be: no write can succeed, whoever runs the test.
    std::filesystem::create_directories(FileLogger::PlayerLogsPath());
    testing::internal::CaptureStdout();
    // Called directly, the logger lets the error out; reached through the log, the same failure
    // does not get to the caller. Each path prints the text file message once, which makes the two
    // counted below.
    EXPECT_THROW(lw.logger.OnLogMessageReceived("lost", "", LogType::Log), engine::EngineError);
    EXPECT_NO_THROW(engine::Log::Warning("also lost"));
    lw.w.Step();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Count(out, "Exception during logging to text file: Cannot open '" + FileLogger::PlayerLogsPath()), 2u)
        << out;
    // The message still reaches the world's own log although the file could not be written.
    EXPECT_TRUE(lw.w.HasLogContaining("also lost"));
}

TEST(FileLoggerTest, OpenAndDeleteAnswerWhetherThereWasAFile) {
    LoggerWorld lw;
    std::vector<std::string> opened;
    // Opening is handed to this hook, which only records the path. It answers true, so a false
    // below means that the file was not there.
    lw.w.GetWorld().App().openUrl = [&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    };
    EXPECT_FALSE(FileLogger::OpenPlayerLogs());
    EXPECT_FALSE(FileLogger::DeletePlayerLogs());
    engine::Log::Info("something");
    EXPECT_TRUE(FileLogger::OpenPlayerLogs());
    EXPECT_TRUE(FileLogger::OpenPlayerHtmlLogs());
    // Just two entries: the attempt before any file existed did not call the hook.
    EXPECT_EQ(opened, (std::vector<std::string>{FileLogger::PlayerLogsPath(), FileLogger::PlayerHtmlLogsPath()}));

    lw.logger.OnDisable();  // so that deleting is not followed by a new line
    std::filesystem::remove(FileLogger::PlayerLogsPath());
    // One of the two files is enough for a true answer; with neither left, the next call gives
    // false.
    EXPECT_TRUE(FileLogger::DeletePlayerLogs());  // only the HTML file was left
    EXPECT_FALSE(std::filesystem::exists(FileLogger::PlayerHtmlLogsPath()));
    EXPECT_FALSE(FileLogger::DeletePlayerLogs());
    EXPECT_FALSE(FileLogger::OpenPlayerHtmlLogs());
}

TEST(FileLoggerTest, ItSurvivesSceneLoadsAsOneLogger) {
    LoggerWorld lw;
    // The scene's setup adds nothing, so a logger found after the load must have come through from
    // before.
    lw.w.GetWorld().SetBuildScenes({engine::SceneDefinition{"Empty", [](engine::Scene&) {}}});
    lw.w.GetWorld().LoadSceneNow(0);
    lw.w.Step();
    ASSERT_TRUE(FileLogger::HasInstance());
    // Comparing addresses shows that it is the same object, not a new one made on request.
    EXPECT_EQ(&FileLogger::Instance(), &lw.logger);
    engine::Log::Info("after the load");
    const std::string t = Read(FileLogger::PlayerLogsPath());
    // A second logger listening as well would have written the line twice.
    EXPECT_EQ(Count(t, "| after the load\n"), 1u);
}
