#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace engine {

// The system calls by which PreferencesStore::Save() makes its file durable. They sit behind this
// interface so that a test can put a file system under the store that forgets what was never
// synced, as a power cut does, or that fails one chosen call; a kill of the process cannot show
// a missing sync, because the kernel still holds everything written. The game uses System(),
// which is the calls themselves. Reading the store goes straight to the system: only the write
// path has anything to prove about syncing.
class PrefsFileSystem {
public:
    virtual ~PrefsFileSystem() = default;

    // Each returns what the system call returns and sets errno the same way.
    // mkostemp(pattern, O_CLOEXEC): pattern ends in "XXXXXX", which is replaced by the name made.
    virtual int MakeTemporary(std::string& pattern) = 0;
    virtual ssize_t Write(int fd, const void* data, std::size_t size) = 0;
    virtual int Sync(int fd) = 0;  // fsync, of a file or of a folder opened by OpenFolder
    virtual int Close(int fd) = 0;
    virtual int Rename(const std::string& from, const std::string& to) = 0;
    virtual int Unlink(const std::string& path) = 0;
    virtual int OpenFolder(const std::string& path) = 0;  // open(O_RDONLY | O_DIRECTORY | O_CLOEXEC)

    static PrefsFileSystem& System();
};

}  // namespace engine
