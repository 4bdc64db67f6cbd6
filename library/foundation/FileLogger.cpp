/*
 * Appends log messages to a plain text file and an HTML file in the persistent data folder, with
 * separate names for editor and player runs. Enabling subscribes a handler to the engine log; a
 * message passes from there to the write step, which stamps it once, formats it twice and appends
 * both. A failed write is printed to standard output and stopped in the handler, so it does not
 * reach the code that logged. Other entry points open, delete or exercise the logs.
 */
#include "library/foundation/FileLogger.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "engine/platform/AppendFile.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

namespace {

constexpr std::string_view Replacement = "\xEF\xBF\xBD";  // U+FFFD

// Plain concatenation, with no separator added: one has to be part of the folder or the name.
std::string DataFile(std::string_view name) {
    return engine::Application::PersistentDataPath().string() + std::string(name);
}

// "2024/01/31 14:05:09.123" and "+01:00".
void AppendTime(std::string& out, engine::DateTime local) {
    fmt::format_to(std::back_inserter(out), "{:04}/{:02}/{:02} {:02}:{:02}:{:02}.{:03}", local.Year(), local.Month(),
                   local.Day(), local.Hour(), local.Minute(), local.Second(), local.Millisecond());
}
void AppendOffset(std::string& out, int64_t offsetTicks) {
    // The sign is taken off before dividing and written separately: -3.5 hours is 210 minutes and
    // gives "-03:30".
    const int64_t minutes = (offsetTicks < 0 ? -offsetTicks : offsetTicks) / engine::DateTime::TicksPerMinute;
    fmt::format_to(std::back_inserter(out), "{}{:02}:{:02}", offsetTicks < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

// The length of a well-formed UTF-8 sequence at text[i] and its code point; 0 when broken
// (overlong forms, surrogates and values past U+10FFFF count as broken).
std::size_t DecodeAt(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t min = 0;
    // C0 and C1 are left out because they could begin only overlong forms, and F5 and above
    // because they would exceed U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF)
        length = 2, codePoint = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        length = 3, codePoint = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        length = 4, codePoint = b0 & 0x07, min = 0x10000;
    else
        return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (b & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below the three-byte
    // minimum of 0x800.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

bool Exists(const std::string& path) {
    // With the error code overload a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string FileLogger::PlayerLogsPath() { return DataFile(PlayerLogsName); }
std::string FileLogger::EditorLogsPath() { return DataFile(EditorLogsName); }
std::string FileLogger::LogsPath() { return IsEditorLog() ? EditorLogsPath() : PlayerLogsPath(); }
std::string FileLogger::PlayerHtmlLogsPath() { return DataFile(PlayerHtmlLogsName); }
std::string FileLogger::EditorHtmlLogsPath() { return DataFile(EditorHtmlLogsName); }
std::string FileLogger::HtmlLogsPath() { return IsEditorLog() ? EditorHtmlLogsPath() : PlayerHtmlLogsPath(); }

bool FileLogger::OpenPlayerLogs() { return OpenLogs(PlayerLogsPath()); }
bool FileLogger::OpenPlayerHtmlLogs() { return OpenLogs(PlayerHtmlLogsPath()); }
bool FileLogger::OpenEditorLogs() { return OpenLogs(EditorLogsPath()); }
bool FileLogger::OpenEditorHtmlLogs() { return OpenLogs(EditorHtmlLogsPath()); }

bool FileLogger::OpenLogs(const std::string& path) {
    if (!Exists(path)) return false;
    engine::Application::OpenUrl(path);
    // True says that the file was there and was handed to the application, not that it was shown.
    return true;
}

bool FileLogger::DeletePlayerLogs() {
    // Both results are stored first; calling inside the || would skip the HTML file once the text
    // file was deleted.
    const bool text = DeleteLogs(PlayerLogsPath());
    const bool html = DeleteLogs(PlayerHtmlLogsPath());
    return text || html;
}

bool FileLogger::DeleteEditorLogs() {
    const bool text = DeleteLogs(EditorLogsPath());
    const bool html = DeleteLogs(EditorHtmlLogsPath());
    return text || html;
}

bool FileLogger::DeleteLogs(const std::string& path) {
    if (!Exists(path)) return false;
    std::error_code ec;
    return std::filesystem::remove(path, ec);
}

void FileLogger::TestLog() {
    const auto text = [](int n) { return fmt::format("Test {0}", n); };
    engine::Log::Info(text(1));
    engine::Log::Info(text(2));
    engine::Log::Warning(text(3));
    engine::Log::Warning(text(4));
    engine::Log::Error(text(5));
    engine::Log::Error(text(6));
    // Exceptions are logged as objects and not thrown, so the run goes through all eight messages.
    engine::Log::Exception(engine::EngineError(text(7)));
    engine::Log::Exception(engine::EngineError(text(8)));
}

std::string_view FileLogger::TypeName(engine::LogType type) {
    switch (type) {
        case engine::LogType::Log: return "LOG";
        case engine::LogType::Warning: return "WARNING";
        case engine::LogType::Error: return "ERROR";
        case engine::LogType::Assert: return "ASSERT";
        case engine::LogType::Exception: return "EXCEPTION";
    }
    return "LOG";
}

// Indents the trace so it stands under its message. Trailing newlines go first, or they would
// leave indented blank lines: "a\nb\n\n" gives "  a\n  b", and an empty trace gives just the
// indent.
std::string FileLogger::PrepareStackTrace(std::string_view stackTrace) {
    while (!stackTrace.empty() && stackTrace.back() == '\n') stackTrace.remove_suffix(1);
    std::string out;
    out.reserve(stackTrace.size() + 8);
    out += "  ";
    for (const char c : stackTrace) {
        out += c;
        if (c == '\n') out += "  ";
    }
    return out;
}

std::string FileLogger::TextEntry(std::string_view message, std::string_view stackTrace, engine::LogType type,
                                  engine::DateTime local, int64_t offsetTicks) {
    std::string out;
    out.reserve(message.size() + stackTrace.size() + 64);
    out += '[';
    AppendTime(out, local);
    out += " (UTC";
    AppendOffset(out, offsetTicks);
    out += ")] ";
    out += TypeName(type);
    out += " | ";
    out += message;
    out += '\n';
    out += PrepareStackTrace(stackTrace);
    out += '\n';
    return out;
}

// Writes text so that it shows literally in the page, working on single bytes for ASCII and on
// decoded code points beyond it. Input that is not valid UTF-8 does not stop it.
void FileLogger::AppendHtmlEscaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&#39;"; break;
                case '\n': out += "<br>"; break;
                case '\t':
                case '\r': out += static_cast<char>(c); break;
                default:
                    if (c < 0x20 || c == 0x7F)
                        out += Replacement;
                    else
                        out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = DecodeAt(text, i, codePoint);
        if (length == 0) {
            // One byte is skipped, not the presumed sequence length, so valid text after a broken
            // byte survives: C3 41 gives the replacement and then "A".
            out += Replacement;
            ++i;
            continue;
        }
        // Code points from 0xA0 to 0xFF become numeric references, U+00E9 as number 233; higher
        // ones are copied as their original bytes.
        if (codePoint < 0xA0)
            out += Replacement;  // C1 controls
        else if (codePoint <= 0xFF)
            fmt::format_to(std::back_inserter(out), "&#{};", static_cast<uint32_t>(codePoint));
        else
            out.append(text.substr(i, length));
        i += length;
    }
}

std::string FileLogger::HtmlRow(std::string_view message, std::string_view stackTrace, engine::LogType type,
                                engine::DateTime local, int64_t offsetTicks) {
    const std::string_view name = TypeName(type);
    std::string out;
    out.reserve(message.size() + stackTrace.size() + 200);
    out += "<tr class=\"";
    out += name;
    out += "\"><td class=\"log-time\">";
    AppendTime(out, local);
    out += "<br>UTC";
    AppendOffset(out, offsetTicks);
    out += "</td><td class=\"log-type\">";
    out += name;
    out += "</td><td class=\"log-message\">";
    AppendHtmlEscaped(out, message);
    out += "<br><div class=\"log-message-stacktrace\">";
    AppendHtmlEscaped(out, PrepareStackTrace(stackTrace));
    out += "</div></td></tr>\n";
    return out;
}

void FileLogger::OnLogMessageReceived(std::string_view message, std::string_view stackTrace, engine::LogType type) {
    // Tested per message, not on subscribing, so changing the flag takes effect from the next
    // message.
    if (IsEditorLog() && !_logEditorLogs) return;
    try {
        const engine::Clock& clock = engine::World::Current().GetClock();
        const int64_t offset = clock.LocalOffsetTicks();
        // The clock is read once, so both files carry the same time for a message.
        const engine::DateTime local{clock.UtcTicks() + offset};
        // Checked before a path is built, since DataFile would return the bare name. Throwing
        // inside the try sends this through the same report as a failed write.
        if (engine::Application::PersistentDataPath().empty())
            throw engine::InvalidOperationError("there is no persistent data folder to write the logs to");
        engine::AppendToFile(LogsPath(), ByteOrderMark, TextEntry(message, stackTrace, type, local, offset));
        static const std::string htmlHead = std::string(ByteOrderMark) + std::string(HtmlHead);
        engine::AppendToFile(HtmlLogsPath(), htmlHead, HtmlRow(message, stackTrace, type, local, offset));
    } catch (const std::exception& e) {
        // Not through the log: that would come straight back here.
        std::fputs(fmt::format("{}{}\n  ({})\n", FailurePrefix, e.what(), typeid(e).name()).c_str(), stdout);
        std::fflush(stdout);
        // Rethrown so that a direct caller learns of the failure; HandleLogMessage is the one that
        // absorbs it.
        throw;
    }
}

void FileLogger::HandleLogMessage(std::string_view message, std::string_view stackTrace, engine::LogType type) {
    try {
        OnLogMessageReceived(message, stackTrace, type);
    } catch (const std::exception&) {
        // Already reported on standard output; the line that was being logged must go on.
    }
}

void FileLogger::OnEnable() {
    // Logged before subscribing, so on a first enable this line does not go into the file itself.
    if (!IsEditorLog()) engine::Log::Info(fmt::format("Logs saved in : {0}", LogsPath()));
    std::error_code ec;
    if (!engine::Application::PersistentDataPath().empty())
        std::filesystem::create_directories(engine::Application::PersistentDataPath(), ec);
    // The flag guards against adding the handler twice, which would write each message twice.
    if (!_subscribed) engine::Log::OnMessage().Add(this, &FileLogger::HandleLogMessage);
    _subscribed = true;
}

void FileLogger::OnDisable() {
    engine::Log::OnMessage().Remove(this, &FileLogger::HandleLogMessage);
    _subscribed = false;
}

// Unsubscribes before the base clean-up, so the log does not keep a handler bound to a destroyed
// object.
void FileLogger::OnDestroy() {
    OnDisable();
    Singleton<FileLogger>::OnDestroy();
}

void FileLogger::DeclareFields(engine::Declaration<FileLogger>& d) {
    d.Field("_logEditorLogs", &FileLogger::_logEditorLogs);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::FileLogger);
