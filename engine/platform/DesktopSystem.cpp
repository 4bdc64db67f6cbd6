/*
 * Answers the platform questions with environment variables, the user database, posix_spawn and
 * getifaddrs, and keeps no state of its own between calls. OpenUrl and ShowDesktopNotification
 * check what they are given and then pass an argument list to StartDetached, which spawns the
 * program and leaves a thread to reap it. Their true therefore means that the program started, not
 * that it did its job. DefaultPersistentDataPath just works out a path; PrepareWritableFolder is
 * the step that touches the disk, so it has to run before files are made there.
 */
#include "engine/platform/DesktopSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <fmt/format.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"

// Handed to posix_spawnp, so a started program inherits the game's environment, including the
// display and session bus settings it may need.
extern char** environ;

namespace engine::desktop {

namespace {

// The pointer belongs to the environment and a later setenv may invalidate it, so use or copy the
// value at once.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Makes one path component out of a name: "A/B" becomes "A_B". A NUL is replaced too, because
// system calls would end the path there.
std::string SafeName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return std::string(1, '_');
    }
    std::string safe(name);
    for (char& c : safe) {
        if (c == '/' || c == '\0') {
            c = '_';
        }
    }
    return safe;
}

// An empty path tells the caller that neither source knows a home folder.
std::filesystem::path HomeFolder() {
    if (const char* home = NonEmptyEnv("HOME")) {
        return home;
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, hence the fallback.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry and then leaves found null, so both are
    // tested. pw_dir points into buffer; returning it as a path copies it before the buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] != '\0') {
        return found->pw_dir;
    }
    return {};
}

// Lowers just the text, so prefix must already be lower case. The folding is plain ASCII and does
// not depend on the locale.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Why an address is refused, or empty when it may be opened.
std::string RefusalReason(std::string_view url) {
    size_t schemeLength = 0;
    if (StartsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else if (StartsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else {
        return "only http:// and https:// addresses are opened";
    }
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const bool c1 = c == 0xC2 && i + 1 < url.size() && static_cast<unsigned char>(url[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(url[i + 1]) <= 0x9F;
        if (c <= 0x20 || c == 0x7F || c1) {
            return fmt::format("it contains a space or control character at byte {}", i);
        }
    }
    const size_t hostEnd = url.find_first_of("/?#", schemeLength);
    if (hostEnd == schemeLength || schemeLength == url.size()) {
        return "it names no host";
    }
    return {};
}

// The address as it may appear in a log line: control bytes escaped, length capped.
std::string Printable(std::string_view url) {
    // Counts bytes of the address, not of the output: an escaped byte takes four characters, so
    // the result can be longer than this.
    constexpr size_t MaxShown = 200;
    std::string out;
    for (size_t i = 0; i < url.size() && i < MaxShown; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        const auto next = i + 1 < url.size() ? static_cast<unsigned char>(url[i + 1]) : 0;
        if (c < 0x20 || c == 0x7F) {
            out += fmt::format("\\x{:02x}", c);
        } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += fmt::format("\\u{:04x}", next);
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    if (url.size() > MaxShown) {
        out += "...";
    }
    return out;
}

// Expects AF_INET or AF_INET6, as whatever is not IPv4 is read as IPv6; ReachabilityOf filters the
// families first. Copying into a local struct avoids reading through a pointer of another type.
bool IsLinkLocal(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        sockaddr_in v4{};
        std::memcpy(&v4, address, sizeof v4);
        const uint32_t host = ntohl(v4.sin_addr.s_addr);
        return (host & 0xFFFF0000U) == 0xA9FE0000U;  // 169.254.0.0/16
    }
    sockaddr_in6 v6{};
    std::memcpy(&v6, address, sizeof v6);
    // The IPv6 loopback ::1 is refused here too, whatever flags its interface carries.
    return IN6_IS_ADDR_LINKLOCAL(&v6.sin6_addr) || IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr);
}

// A program name with a '/' is taken as a path; otherwise each PATH entry is tried.
bool FindOnPath(const std::string& program) {
    if (program.find('/') != std::string::npos) {
        return ::access(program.c_str(), X_OK) == 0;
    }
    const char* path = NonEmptyEnv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (true) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // An empty PATH entry means the current folder: "/usr/bin::/bin" tries /usr/bin, then ".",
        // then /bin.
        const std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        // No colon left means that the entry just tried was the last one.
        if (colon == std::string_view::npos) {
            return false;
        }
        rest.remove_prefix(colon + 1);
    }
}

}  // namespace

// A folder that already exists is no error for create_directories, so this can be called at every
// start.
std::string PrepareWritableFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_directory(folder, ec)) return "it is not a folder";
    // Making a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return {};
}

std::filesystem::path DefaultPersistentDataPath(std::string_view company, std::string_view product) {
    if (const char* overridden = NonEmptyEnv("GR_DATA_DIR")) {
        return overridden;
    }
    // The override above is returned without these two name folders; the other results end in
    // them.
    const std::string tail = SafeName(company) + "/" + SafeName(product);
    // Relative values of XDG_DATA_HOME are invalid and to be ignored.
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / tail;
    }
    std::filesystem::path home = HomeFolder();
    if (home.empty()) {
        std::error_code ec;
        std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        // Even without a usable temp folder setting a path comes back, so callers need not handle
        // an empty one.
        if (ec) {
            temp = "/tmp";
        }
        Log::Warning(
            fmt::format("No home folder is known (HOME is unset and the user database "
                        "has none); keeping persistent data under '{}'",
                        temp.string()));
        return temp / tail;
    }
    return home / ".local/share" / tail;
}

bool OpenUrl(std::string_view url) {
    // Runs before anything is started. An accepted address begins with "http", so the opener
    // cannot mistake it for an option.
    if (std::string reason = RefusalReason(url); !reason.empty()) {
        Log::Warning(fmt::format("Not opening the address '{}': {}", Printable(url), reason));
        return false;
    }
    const char* opener = NonEmptyEnv("GR_URL_OPENER");
    if (opener == nullptr) {
        opener = "xdg-open";
    }
    std::string error;
    if (!StartDetached({opener, std::string(url)}, error)) {
        Log::Error(fmt::format("Cannot open the address '{}': {}", Printable(url), error));
        return false;
    }
    return true;
}

bool StartDetached(const std::vector<std::string>& arguments, std::string& error) {
    if (arguments.empty()) {
        error = "no program was named";
        return false;
    }
    // posix_spawnp wants non-const char pointers. argv points into these strings, so copies must
    // not change or go away before the spawn call returns.
    std::vector<std::string> copies(arguments);
    std::vector<char*> argv;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const std::string& program = copies.front();

    // The program gets no stdin of ours, none of our other descriptors, default signal
    // handling and its own session, so it outlives us cleanly and a Ctrl-C on the game's
    // terminal does not take it with it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Closes from descriptor 3 upwards. Stdout and stderr stay shared, so what the program prints
    // lands in the game's output.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    // A blocked signal mask survives exec; without an empty one the program could start deaf to
    // signals the calling thread blocks.
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    // Exec resets handlers by itself but leaves ignored signals ignored, so the defaults are asked
    // for explicitly.
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    // The mask and the defaults set above take effect only with their flags here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    // The error comes back as the return value, not in errno.
    const int code = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (code != 0) {
        error =
            fmt::format("starting '{}' failed: {}", program, std::error_code(code, std::generic_category()).message());
        return false;
    }

    // A waiting thread reaps exactly this child, so nothing else in the process has to give
    // up waitpid or SIGCHLD for it, and the caller does not wait for the program.
    try {
        // pid is captured by value because the detached thread outlives this call.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& e) {
        // The program is already running at this point, so the function still reports success.
        Log::Warning(
            fmt::format("Started '{}' but cannot reap it ({}); it will stay a zombie until "
                        "the game exits",
                        program, e.what()));
    }
    return true;
}

bool ShowDesktopNotification(std::string_view appName, std::string_view title, std::string_view text) {
    // A program named here skips the session bus check, but it gets the same arguments as
    // notify-send and must accept them.
    const char* notifier = NonEmptyEnv("GR_NOTIFIER");
    if (notifier == nullptr) {
        // Without a session bus there is no daemon to show anything.
        if (NonEmptyEnv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
            return false;
        }
        notifier = "notify-send";
    }
    // Looking first keeps a missing program silent; a failure to start one that was found is
    // logged below.
    if (!FindOnPath(notifier)) {
        return false;
    }
    // "--" ends the options, so a title that starts with '-' is shown, not obeyed.
    std::string error;
    if (!StartDetached({notifier, "--app-name=" + std::string(appName), "--", std::string(title), std::string(text)},
                       error)) {
        Log::Warning(fmt::format("The desktop notification was not shown: {}", error));
        return false;
    }
    return true;
}

NetworkReachability ReachabilityOf(const ::ifaddrs* interfaces) {
    for (const ::ifaddrs* it = interfaces; it != nullptr; it = it->ifa_next) {
        // getifaddrs lists an interface without an address with a null ifa_addr.
        if (it->ifa_addr == nullptr) {
            continue;
        }
        const int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) {
            continue;
        }
        const unsigned flags = it->ifa_flags;
        // Up is the administrator's setting, running means the link works; a port with its cable
        // unplugged can be up but not running.
        if ((flags & IFF_UP) == 0 || (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        // A link-local address is what an interface gets with no network behind it.
        if (IsLinkLocal(it->ifa_addr)) {
            // An interface has one entry per address, so a later entry of the same one may still
            // count.
            continue;
        }
        return NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    return NetworkReachability::NotReachable;
}

NetworkReachability DetectReachability() {
    ::ifaddrs* interfaces = nullptr;
    // A failed call leaves no list to free.
    if (::getifaddrs(&interfaces) != 0) {
        return NetworkReachability::NotReachable;
    }
    const NetworkReachability result = ReachabilityOf(interfaces);
    ::freeifaddrs(interfaces);
    return result;
}

}  // namespace engine::desktop
