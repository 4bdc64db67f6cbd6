#include "engine/platform/AppendFile.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "engine/base/Errors.h"

namespace engine {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, const char* what, int error) {
    throw EngineError("Cannot " + std::string(what) + " '" + file.string() + "': " + std::strerror(error));
}

}  // namespace

void AppendToFile(const std::filesystem::path& file, std::string_view head, std::string_view bytes) {
    // The usual case, a file that is there, costs one open; only a missing file is created, with
    // its head, and O_EXCL makes sure the head goes only into a file this call made.
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    bool fresh = false;
    while (fd < 0 && errno == ENOENT) {
        fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            fresh = true;
        else if (errno == EEXIST)
            fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0) Fail(file, "open", errno);
    if (head.empty()) fresh = false;
    iovec parts[2] = {{const_cast<char*>(head.data()), fresh ? head.size() : 0},
                      {const_cast<char*>(bytes.data()), bytes.size()}};
    int first = 0;
    while (first < 2 && parts[first].iov_len == 0) ++first;
    while (first < 2) {
        const ssize_t written = ::writev(fd, parts + first, 2 - first);
        if (written < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            Fail(file, "write to", error);
        }
        if (written == 0) {
            ::close(fd);
            Fail(file, "write to", ENOSPC);
        }
        // A short write (a nearly full disk) goes on where it stopped.
        auto left = static_cast<std::size_t>(written);
        while (first < 2 && left >= parts[first].iov_len) left -= parts[first++].iov_len;
        if (first < 2) {
            parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
            parts[first].iov_len -= left;
        }
    }
    if (::close(fd) != 0 && errno != EINTR) Fail(file, "finish writing", errno);
}

}  // namespace engine
