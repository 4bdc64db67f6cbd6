#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/prefs/PrefsFileSystem.h"

namespace engine::testing_prefs {

// A file system for the store's write path that knows what a power cut would keep. The calls
// really happen, so the folder shows what a running system shows; beside that it keeps the
// durable picture: a file's bytes are durable once the file is synced, a name (made, renamed,
// removed) once its folder is synced, and nothing else is. After the power goes (at a chosen
// call: that call and every later one fail with EIO and change nothing), Reboot() rewrites the
// folder to the durable picture, with the bytes that were written but never synced lost, torn
// or, by luck, kept.
//
// Only the one folder is followed, and files are taken to be written from their start to their
// end, which is all the store does with them.
class PowerCutFileSystem final : public PrefsFileSystem {
public:
    enum class Unsynced { Lost, Torn, Kept };
    static constexpr const char* UnsyncedNames[] = {"lost", "torn", "kept"};

    // The folder as it stands counts as durable.
    explicit PowerCutFileSystem(std::filesystem::path folder) : _folder(std::move(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(_folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            _files.push_back({bytes, bytes});
            _live[entry.path().filename().string()] = _files.size() - 1;
        }
        _durable = _live;
    }

    // The power goes at call number `call` (counting from 0); -1 never.
    void CutAt(long call) { _cutAt = call; }
    // Calls made so far, the failed ones included.
    long Calls() const { return _calls; }
    // Pretends the syncs happen without making anything durable: a store that never syncs.
    void IgnoreFileSyncs() { _ignoreFileSyncs = true; }
    void IgnoreFolderSyncs() { _ignoreFolderSyncs = true; }
    // Once `bytes` bytes were written (over all files), writes come up short and then fail with
    // error, as on a full disk.
    void FailWritesAfter(std::size_t bytes, int error) {
        _writeLimit = _writtenTotal + bytes;
        _writeError = error;
    }
    void StopFailingWrites() { _writeLimit = NoLimit; }

    // The folder as the next start finds it.
    void Reboot(Unsynced unsynced) {
        for (const auto& entry : std::filesystem::directory_iterator(_folder))
            std::filesystem::remove_all(entry.path());
        for (const auto& [name, index] : _durable) {
            const File& f = _files[index];
            std::string bytes = f.synced;
            if (f.written != f.synced) {
                if (unsynced == Unsynced::Torn) bytes = f.written.substr(0, f.written.size() / 2);
                if (unsynced == Unsynced::Kept) bytes = f.written;
            }
            std::ofstream out(_folder / name, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }

    int MakeTemporary(std::string& pattern) override {
        if (PowerIsOff()) return -1;
        const int fd = System().MakeTemporary(pattern);
        if (fd >= 0 && Followed(pattern)) {
            _files.push_back({});
            _live[Name(pattern)] = _files.size() - 1;
            _open[fd] = _files.size() - 1;
        }
        return fd;
    }
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        if (PowerIsOff()) return -1;
        if (_writeLimit != NoLimit) {
            if (_writtenTotal >= _writeLimit) {
                errno = _writeError;
                return -1;
            }
            size = std::min(size, _writeLimit - _writtenTotal);
        }
        const ssize_t n = System().Write(fd, data, size);
        if (n > 0) _writtenTotal += static_cast<std::size_t>(n);
        if (n > 0 && _open.count(fd) != 0)
            _files[_open[fd]].written.append(static_cast<const char*>(data), static_cast<std::size_t>(n));
        return n;
    }
    int Sync(int fd) override {
        if (PowerIsOff()) return -1;
        const int result = System().Sync(fd);
        if (result == 0 && _open.count(fd) != 0 && !_ignoreFileSyncs) {
            File& f = _files[_open[fd]];
            f.synced = f.written;
        }
        if (result == 0 && _folders.count(fd) != 0 && !_ignoreFolderSyncs) _durable = _live;
        return result;
    }
    int Close(int fd) override {
        const bool off = PowerIsOff();
        _open.erase(fd);
        _folders.erase(fd);
        // The descriptor goes either way, so that a test's many cuts do not pile them up.
        const int result = System().Close(fd);
        if (off) errno = EIO;
        return off ? -1 : result;
    }
    int Rename(const std::string& from, const std::string& to) override {
        if (PowerIsOff()) return -1;
        const int result = System().Rename(from, to);
        if (result == 0 && Followed(from) && Followed(to) && _live.count(Name(from)) != 0) {
            _live[Name(to)] = _live[Name(from)];
            _live.erase(Name(from));
        }
        return result;
    }
    int Unlink(const std::string& path) override {
        if (PowerIsOff()) return -1;
        const int result = System().Unlink(path);
        if (result == 0 && Followed(path)) _live.erase(Name(path));
        return result;
    }
    int OpenFolder(const std::string& path) override {
        if (PowerIsOff()) return -1;
        const int fd = System().OpenFolder(path);
        std::error_code ec;
        if (fd >= 0 && std::filesystem::equivalent(path, _folder, ec)) _folders.insert(fd);
        return fd;
    }

private:
    struct File {
        std::string synced;   // what a power cut keeps for sure
        std::string written;  // what the running system shows
    };

    bool PowerIsOff() {
        const long call = _calls++;
        if (_cutAt >= 0 && call >= _cutAt) {
            errno = EIO;
            return true;
        }
        return false;
    }
    bool Followed(const std::string& path) const {
        std::error_code ec;
        return std::filesystem::equivalent(std::filesystem::path(path).parent_path(), _folder, ec);
    }
    static std::string Name(const std::string& path) { return std::filesystem::path(path).filename().string(); }

    std::filesystem::path _folder;
    std::vector<File> _files;
    std::map<std::string, std::size_t> _live;     // name -> file, as the running system shows
    std::map<std::string, std::size_t> _durable;  // name -> file, as of the last folder sync
    std::map<int, std::size_t> _open;
    std::set<int> _folders;
    long _cutAt = -1;
    long _calls = 0;
    bool _ignoreFileSyncs = false;
    bool _ignoreFolderSyncs = false;
    static constexpr std::size_t NoLimit = static_cast<std::size_t>(-1);
    std::size_t _writeLimit = NoLimit;
    std::size_t _writtenTotal = 0;
    int _writeError = 0;
};

}  // namespace engine::testing_prefs
