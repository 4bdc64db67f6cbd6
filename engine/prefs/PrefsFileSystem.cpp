/*
 * Hands each operation straight to the operating system with no retry or error handling, so short
 * writes, interrupted calls and errno reach the caller unchanged.
 */
#include "engine/prefs/PrefsFileSystem.h"

#include <cstdio>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace engine {

namespace {

class SystemFileSystem final : public PrefsFileSystem {
public:
    // mkostemp overwrites the trailing XXXXXX inside the string's own buffer, so after success
    // pattern holds the path to rename or unlink.
    int MakeTemporary(std::string& pattern) override { return ::mkostemp(pattern.data(), O_CLOEXEC); }
    ssize_t Write(int fd, const void* data, std::size_t size) override { return ::write(fd, data, size); }
    int Sync(int fd) override { return ::fsync(fd); }
    int Close(int fd) override { return ::close(fd); }
    int Rename(const std::string& from, const std::string& to) override { return ::rename(from.c_str(), to.c_str()); }
    int Unlink(const std::string& path) override { return ::unlink(path.c_str()); }
    int OpenFolder(const std::string& path) override {
        return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
};

}  // namespace

PrefsFileSystem& PrefsFileSystem::System() {
    // Holds no state, so one instance can serve every store.
    static SystemFileSystem system;
    return system;
}

}  // namespace engine
