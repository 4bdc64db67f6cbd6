#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "library/core/Singleton.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Copies every line of the main thread's log into two files of the persistent data folder: a
// plain text log and an HTML log with one coloured table row per line. Both files are opened,
// appended to and closed for every line, and never truncated; only the Delete operations remove
// them. It survives scene loads and runs before every other component.
//
// The tricky rule: a log line that cannot be written must not stop the game. The handler
// (OnLogMessageReceived) reports the failure on standard output and throws it on, as its callers
// may want to know; the subscription to the log facility goes through a wrapper that stops it
// there, so a read-only or full data folder only costs the files.
class FileLogger : public Singleton<FileLogger> {
public:
    static constexpr int32_t ExecutionOrder = -10000;

    static constexpr std::string_view PlayerLogsName = "/Player.log";
    static constexpr std::string_view EditorLogsName = "/Editor.log";
    static constexpr std::string_view PlayerHtmlLogsName = "/Player.html";
    static constexpr std::string_view EditorHtmlLogsName = "/Editor.html";
    static constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    // What a new HTML log starts with; the closing tags are never written.
    static constexpr std::string_view HtmlHead =
        "<html><head>\n<style>\n"
        "  body {background-color:#28282b; color:#d4d4d4; margin:0}\n"
        "  table {border-collapse: collapse; width: 100%; white-space: pre;}\n"
        "  tr {vertical-align: top;}\n"
        "  tr:nth-child(odd) {background-color: rgba(0,0,0,0.1);}\n"
        "  td {padding-bottom: 0.2em;}\n"
        "  .log-time {padding-left: 1em;}\n"
        "  .log-type {text-align: center; padding-left: 1em; padding-right: 1em;}\n"
        "  .log-time, .log-type {width: 1%; white-space: nowrap;}\n"
        "  .log-time, .log-type, .log-message-stacktrace {opacity: 0.7;}\n"
        "  .log-message {padding-right: 1em;}\n"
        "  .WARNING {color: orange;}\n"
        "  .ERROR, .ASSERT, .EXCEPTION {color: red;}\n"
        "</style>\n</head><body><pre>\n<table><tbody>\n";
    static constexpr std::string_view FailurePrefix = "Exception during logging to text file: ";

    // There are no editing tools: every run is play mode.
    static bool IsEditorLog() { return false; }
    static std::string PlayerLogsPath();
    static std::string EditorLogsPath();
    static std::string LogsPath();
    static std::string PlayerHtmlLogsPath();
    static std::string EditorHtmlLogsPath();
    static std::string HtmlLogsPath();

    // Ask the platform to open an existing log (the path passed as the address, unchanged); false
    // when the file is not there.
    static bool OpenPlayerLogs();
    static bool OpenPlayerHtmlLogs();
    static bool OpenEditorLogs();
    static bool OpenEditorHtmlLogs();
    static bool OpenLogs(const std::string& path);
    // True when at least one file was deleted.
    static bool DeletePlayerLogs();
    static bool DeleteEditorLogs();
    static bool DeleteLogs(const std::string& path);

    // Eight lines: two of each level, the last two exceptions.
    void TestLog();
    // Writes the line to both files. A failure is written to standard output and thrown on.
    void OnLogMessageReceived(std::string_view message, std::string_view stackTrace, engine::LogType type);

    // The pieces of the two formats. `local` is the local time of the line and `offsetTicks` the
    // local time zone's offset from UTC at that time.
    static std::string_view TypeName(engine::LogType type);
    static std::string PrepareStackTrace(std::string_view stackTrace);
    static std::string TextEntry(std::string_view message, std::string_view stackTrace, engine::LogType type,
                                 engine::DateTime local, int64_t offsetTicks);
    static std::string HtmlRow(std::string_view message, std::string_view stackTrace, engine::LogType type,
                               engine::DateTime local, int64_t offsetTicks);
    // & < > " ' as entities, U+00A0..U+00FF as decimal references, line breaks as <br>; control
    // characters and broken UTF-8 become U+FFFD, so no text can act as markup or break the file.
    static void AppendHtmlEscaped(std::string& out, std::string_view text);

    bool UseDontDestroyOnLoad() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void DeclareFields(engine::Declaration<FileLogger>& d);

private:
    void HandleLogMessage(std::string_view message, std::string_view stackTrace, engine::LogType type);

    bool _logEditorLogs = false;  // editor-set
    bool _subscribed = false;
};

}  // namespace library
