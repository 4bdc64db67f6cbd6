/*
 * Gives the preferences tests a throwaway folder, raw byte access to files, a recorder for log
 * lines and readable status names. The folder and the recorder tie their work to their lifetime:
 * the constructor sets up and the destructor undoes it, so a test that leaves early through an
 * ASSERT still cleans up.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PreferencesStore.h"

namespace engine::testing_prefs {

// A fresh folder per test under the test temp dir, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "gr-prefs-XXXXXX").string();
        // mkdtemp replaces the six X's in place with a unique suffix, so pattern must be writable
        // and holds the real path afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed for " << pattern;
        }
        _path = pattern;
    }
    ~ScratchFolder() {
        // With an error code, remove_all does not throw on a file system error, which would end
        // the program if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    // A copy would delete the folder while the original still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }

    // File names in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(_path)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no specified order; sorting lets tests compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path _path;
};

// A missing file reads as an empty string and not as a failure.
inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole content; the parent folder must already exist.
inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Records the main-thread log lines raised while it lives.
class LogCapture {
public:
    struct Line {
        LogType type;
        std::string message;
    };

    LogCapture()
        : _id(Log::OnMessage().AddListener([this](std::string_view message, std::string_view, LogType type) {
              _lines.push_back({type, std::string(message)});
          })) {}
    ~LogCapture() { Log::OnMessage().RemoveListener(_id); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return _lines; }

    // All lines of one type, joined, so a test can look for several words at once.
    std::string Of(LogType type) const {
        std::string joined;
        for (const Line& line : _lines) {
            if (line.type == type) {
                joined += line.message;
                joined += '\n';
            }
        }
        return joined;
    }

private:
    // Declared before _id, so the list exists by the time the listener is registered.
    std::vector<Line> _lines;
    Event<std::string_view, std::string_view, LogType>::Id _id;
};

}  // namespace engine::testing_prefs

namespace engine {

// Readable statuses in failure messages.
inline void PrintTo(PreferencesStore::LoadStatus status, std::ostream* out) {
    switch (status) {
        case PreferencesStore::LoadStatus::Loaded: *out << "Loaded"; return;
        case PreferencesStore::LoadStatus::Missing: *out << "Missing"; return;
        case PreferencesStore::LoadStatus::Unreadable: *out << "Unreadable"; return;
        case PreferencesStore::LoadStatus::Locked: *out << "Locked"; return;
        case PreferencesStore::LoadStatus::Inaccessible: *out << "Inaccessible"; return;
    }
    *out << static_cast<int>(status);
}

}  // namespace engine
