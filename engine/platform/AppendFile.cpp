#include "engine/platform/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/Errors.h"

namespace engine {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, const char* what, int error) {
    throw EngineError("Cannot " + std::string(what) + " '" + file.string() + "': " + std::strerror(error));
}

}  // namespace

void AppendToFile(const std::filesystem::path& file, std::string_view head, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) Fail(file, "open", errno);
    // Whether the head is due is read from the open file itself, so a file deleted or emptied
    // between two lines starts over with its head.
    struct stat info {};
    if (!head.empty() && ::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(file, "read the size of", error);
    }
    const bool fresh = !head.empty() && info.st_size == 0;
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
