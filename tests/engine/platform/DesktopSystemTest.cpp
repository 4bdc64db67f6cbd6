/*
 * Checks the desktop services for choosing the data folder, opening web addresses and judging
 * network reachability. The first two are steered through environment variables, which the tests
 * replace for one scope and then put back. For addresses, a fixture installs a shell script as the
 * opener and reads back the argument lists it wrote, so the tests see what a started process
 * really received. Reachability is fed hand-built interface lists, and the machine's own network
 * is asked just once.
 */
#include "engine/platform/DesktopSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/engine/prefs/PrefsTestSupport.h"

namespace engine {
namespace {

using testing_prefs::LogCapture;
using testing_prefs::ReadFile;
using testing_prefs::ScratchFolder;
using testing_prefs::WriteFile;

// Sets (or, with nullopt, unsets) an environment variable and restores it afterwards.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive this object; the callers here
    // pass string literals.
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            // The old value is copied before Apply runs, because setenv or unsetenv may invalidate
            // the pointer from getenv.
            _old = old;
        }
        Apply(value);
    }
    // If the variable was not set at the start, _old is still nullopt and Apply unsets it again.
    ~ScopedEnv() { Apply(_old); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // An empty string sets the variable to empty, while nullopt removes it. The path cases below
    // need both states.
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(_name, value->c_str(), 1);
        } else {
            ::unsetenv(_name);
        }
    }
    const char* _name;
    std::optional<std::string> _old;
};

// The home folder the user database gives for the real user id, or an empty string when there is
// no entry or no folder in it. Returning std::string copies the text out of getpwuid's static
// storage, which a later lookup may overwrite.
std::string PasswdHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

TEST(DesktopPersistentDataPath, EnvironmentPrecedence) {
    using Opt = std::optional<std::string>;
    // A nullopt field means the variable is absent, and "" means it is present but empty.
    struct Case {
        const char* name;
        Opt dataDir, xdg, home;
        std::string expected;
    };
    // Ordered by falling precedence. With no override and XDG_DATA_HOME at "rel/share", the value
    // is not absolute, so the expected path is built from HOME:
    // /home/u/.local/share/Studio/Runner. The override is expected as given, without the two names
    // appended.
    const std::vector<Case> cases = {
        {"override wins over everything", "/tmp/ci-data", "/xdg", "/home/u", "/tmp/ci-data"},
        {"empty override is unset", "", "/xdg", "/home/u", "/xdg/Studio/Runner"},
        {"XDG data home", std::nullopt, "/xdg/share", "/home/u", "/xdg/share/Studio/Runner"},
        {"relative XDG data home is ignored", std::nullopt, "rel/share", "/home/u",
         "/home/u/.local/share/Studio/Runner"},
        {"empty XDG data home is ignored", std::nullopt, "", "/home/u", "/home/u/.local/share/Studio/Runner"},
        {"home folder", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/Studio/Runner"},
        {"no HOME: the user database", std::nullopt, std::nullopt, std::nullopt,
         PasswdHome() + "/.local/share/Studio/Runner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The guards live for one pass of the loop, so each case starts from the process's own
        // environment and not from the previous case's values.
        ScopedEnv dataDir("GR_DATA_DIR", c.dataDir);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(desktop::DefaultPersistentDataPath("Studio", "Runner"), std::filesystem::path(c.expected));
    }
}

TEST(DesktopPersistentDataPath, NamesCannotClimbOutOfTheDataFolder) {
    ScopedEnv dataDir("GR_DATA_DIR", std::nullopt);
    ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
    // A slash inside a name becomes an underscore, so "a/b" stays one folder, a_b. A name that is
    // empty, "." or ".." becomes "_" as a whole.
    EXPECT_EQ(desktop::DefaultPersistentDataPath("a/b", ".."), std::filesystem::path("/xdg/a_b/_"));
    EXPECT_EQ(desktop::DefaultPersistentDataPath("", "."), std::filesystem::path("/xdg/_/_"));
    // With its slash replaced, "../.." turns into ".._..", an ordinary folder name that no longer
    // leads upwards.
    EXPECT_EQ(desktop::DefaultPersistentDataPath("../..", "Runner"), std::filesystem::path("/xdg/.._../Runner"));
}

// Points the URL opener at a script that records its arguments, NUL-separated, one file per call.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        _calls = _folder.Path() / "calls";
        std::filesystem::create_directories(_calls);
        const auto script = _folder.Path() / "record-opener";
        // The file is named after the shell's process id ($$), so openers running at the same time
        // write to different files. The arguments go to a .part file first and the rename
        // publishes it whole, so a reader never takes a half-written list for a finished call. The
        // NUL after each argument keeps spaces and newlines inside it unambiguous.
        WriteFile(script,
                  "#!/bin/sh\n"
                  "f='" +
                      _calls.string() +
                      "/call-'$$\n"
                      "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$f.part\"\n"
                      "mv \"$f.part\" \"$f\"\n");
        ::chmod(script.c_str(), 0755);
        // The guard is optional because its value, the script's path, is known only here; emplace
        // builds it in place, as ScopedEnv cannot be copied.
        _opener.emplace("GR_URL_OPENER", script.string());
    }

    size_t CallCount() const {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(_calls)) {
            // A finished file such as call-123 has no extension and counts; call-123.part is still
            // being written and does not.
            n += entry.path().extension() != ".part" ? 1 : 0;
        }
        return n;
    }

    // Waits until `count` calls have been recorded; their argument lists.
    std::vector<std::vector<std::string>> WaitForCalls(size_t count) const {
        // On a timeout the calls found so far are returned, so the caller has to check the size.
        // More than `count` calls may come back too, in no particular order.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (CallCount() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<std::vector<std::string>> calls;
        for (const auto& entry : std::filesystem::directory_iterator(_calls)) {
            if (entry.path().extension() == ".part") {
                continue;
            }
            std::vector<std::string> args;
            const std::string bytes = ReadFile(entry.path());
            size_t start = 0;
            // Each NUL ends one argument. For the bytes "ab\0" the first pass finds end = 2 and
            // stores "ab", then start = 3 finds no further NUL and the loop stops. An empty
            // argument is kept as an empty string.
            for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
                args.push_back(bytes.substr(start, end - start));
            }
            calls.push_back(args);
        }
        return calls;
    }

    void ClearCalls() const {
        for (const auto& entry : std::filesystem::directory_iterator(_calls)) {
            std::filesystem::remove(entry.path());
        }
    }

    // Members are destroyed in reverse order, so the environment variable is restored before the
    // folder object holding the script goes away.
    ScratchFolder _folder;
    std::filesystem::path _calls;
    std::optional<ScopedEnv> _opener;
};

// Children of this process that have exited but were not reaped.
std::vector<pid_t> ZombieChildren() {
    std::vector<pid_t> zombies;
    const pid_t self = ::getpid();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process folders in /proc have purely numeric names; others such as "self" or "meminfo"
        // are skipped. This also lets stol parse the name below.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        // A process may end between listing /proc and reading its stat: that one is no zombie.
        std::string stat;
        try {
            stat = ReadFile(entry.path() / "stat");
        } catch (const std::exception&) {
            continue;
        }
        // The stat line reads "pid (command) state parent ...". The command may itself contain
        // spaces or parentheses, so the fields are counted from the last ')': the state is 2
        // characters after it and the parent id starts 4 after it.
        const size_t close = stat.rfind(')');
        // Keeps both offsets inside the text; at exactly close + 4 == size, strtol sees the
        // terminating NUL and returns 0.
        if (close == std::string::npos || close + 4 > stat.size()) {
            continue;
        }
        char state = stat[close + 2];
        const long parent = std::strtol(stat.c_str() + close + 4, nullptr, 10);
        if (parent == self && state == 'Z') {
            zombies.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return zombies;
}

TEST_F(OpenUrlTest, AddressReachesTheOpenerAsOneIntactArgument) {
    // The first address is full of shell syntax: if a shell evaluated it, $(touch${IFS}pwned)
    // would create a file named pwned. The others check that the scheme matches in any letter case
    // and that UTF-8 bytes and a one-letter host pass unchanged.
    const std::vector<std::string> urls = {
        "https://example.com/a;b?c=$(touch${IFS}pwned)&d='e'\"f\"`id`|g>h<i\\j*k",
        "HTTP://EXAMPLE.COM",
        "hTtPs://store.example/app?id=1#reviews",
        "https://\xe4\xbe\x8b\xe3\x81\x88.jp/\xe3\x83\x91\xe3\x82\xb9",
        "http://a",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        // Without this the previous address's file would satisfy WaitForCalls(1) at once.
        ClearCalls();
        ASSERT_TRUE(desktop::OpenUrl(url));
        const auto calls = WaitForCalls(1);
        ASSERT_EQ(calls.size(), 1U);
        EXPECT_EQ(calls[0], std::vector<std::string>{url});
    }
    // Looks in the working directory and in the scratch folder for the file that an evaluated
    // address would have left.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(_folder.Path() / "pwned"));

    // Every opener has exited by now; the reaper must not leave any of them a zombie.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // An exited child stays a zombie until it is waited for, so the scan is repeated until none
    // remain or time runs out.
    while (!ZombieChildren().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ZombieChildren().empty());
}

TEST_F(OpenUrlTest, RefusedAddressesWarnAndNeverStartTheOpener) {
    // Covers missing or foreign schemes, missing hosts, and spaces or control characters. The
    // explicit length 10 keeps the NUL and the "b" after it, which a plain literal would lose. The
    // bytes \xc2\x85 are the UTF-8 form of the control character U+0085, so a check of single
    // bytes below 0x20 would not catch it.
    const std::vector<std::string> refused = {
        "",
        "example.com",
        "ftp://example.com/file",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "mailto:someone@example.com",
        "httpx://example.com",
        "-http://example.com",
        "http:/example.com",
        "http://",
        "https://",
        "http:///path",
        "https://?q=1",
        "http://exa mple.com",
        " http://example.com",
        "http://example.com\n--new-window",
        "http://a\tb",
        "http://a\rb",
        std::string("http://a\0b", 10),
        "http://a\x7f",
        "http://a\xc2\x85next-line",
        "http://a\x1b[31m",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(::testing::PrintToString(url));
        // A new capture for each address, so that an earlier warning cannot stand in for a missing
        // one.
        LogCapture capture;
        EXPECT_FALSE(desktop::OpenUrl(url));
        EXPECT_FALSE(capture.Of(LogType::Warning).empty());
        // The warning line itself carries no raw control characters.
        for (char c : capture.Of(LogType::Warning)) {
            // The cast matters where char is signed: bytes of 0x80 and above would otherwise
            // compare as negative and fail. Newlines are allowed because they end the log lines.
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
        }
    }
    // The sentinel proves the recorder works, and that it is the only call ever made.
    ASSERT_TRUE(desktop::OpenUrl("https://sentinel.example/"));
    const auto calls = WaitForCalls(1);
    EXPECT_EQ(calls, (std::vector<std::vector<std::string>>{{"https://sentinel.example/"}}));
}

TEST_F(OpenUrlTest, MissingOpenerReportsFailure) {
    for (const char* opener : {"/nonexistent/folder/opener", "gr-no-such-opener-program"}) {
        SCOPED_TRACE(opener);
        // Shadows the fixture's script for one pass; the destructor puts the script's path back.
        ScopedEnv missing("GR_URL_OPENER", opener);
        LogCapture capture;
        EXPECT_FALSE(desktop::OpenUrl("https://example.com/"));
        const std::string errors = capture.Of(LogType::Error);
        EXPECT_NE(errors.find(opener), std::string::npos) << errors;
        EXPECT_NE(errors.find("No such file or directory"), std::string::npos) << errors;
    }
}

// A fake interface list entry for the classification.
struct FakeInterface {
    const char* name;
    unsigned flags;
    int family;  // AF_INET, AF_INET6, AF_PACKET, or 0 for no address
    const char* address;
};

// Links the fakes into the kind of list getifaddrs returns and hands it to ReachabilityOf. The
// list lives in local vectors, so it is valid only during that call.
NetworkReachability Classify(const std::vector<FakeInterface>& fakes) {
    // Both vectors get their full size up front, because the nodes point into them and growth
    // would leave those pointers dangling.
    std::vector<sockaddr_storage> addresses(fakes.size());
    std::vector<ifaddrs> list(fakes.size());
    for (size_t i = 0; i < fakes.size(); ++i) {
        std::memset(&list[i], 0, sizeof(ifaddrs));
        list[i].ifa_name = const_cast<char*>(fakes[i].name);
        list[i].ifa_flags = fakes[i].flags;
        list[i].ifa_next = i + 1 < fakes.size() ? &list[i + 1] : nullptr;
        sockaddr_storage& storage = addresses[i];
        // sockaddr_storage is large enough for either address family. An AF_PACKET entry gets just
        // its family, with the rest left zero.
        std::memset(&storage, 0, sizeof storage);
        storage.ss_family = static_cast<sa_family_t>(fakes[i].family);
        if (fakes[i].family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
            ::inet_pton(AF_INET, fakes[i].address, &v4->sin_addr);
        } else if (fakes[i].family == AF_INET6) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
            ::inet_pton(AF_INET6, fakes[i].address, &v6->sin6_addr);
        }
        // Family 0 gives a null address, which getifaddrs also reports for an interface without
        // one, so the classifier has to check before reading the family.
        list[i].ifa_addr = fakes[i].family == 0 ? nullptr : reinterpret_cast<sockaddr*>(&storage);
    }
    // An empty list is passed as a null head, since data() of an empty vector need not be null.
    return desktop::ReachabilityOf(list.empty() ? nullptr : list.data());
}

TEST(DesktopReachability, ClassifiesInterfaceLists) {
    // An interface counts only with both flags; the "up but no carrier" and "down" cases each
    // leave one out.
    constexpr unsigned Live = IFF_UP | IFF_RUNNING;
    constexpr auto Lan = NetworkReachability::ReachableViaLocalAreaNetwork;
    constexpr auto None = NetworkReachability::NotReachable;
    struct Case {
        const char* name;
        std::vector<FakeInterface> interfaces;
        NetworkReachability expected;
    };
    const std::vector<Case> cases = {
        {"no interfaces", {}, None},
        {"loopback only",
         {{"lo", Live | IFF_LOOPBACK, AF_INET, "127.0.0.1"}, {"lo", Live | IFF_LOOPBACK, AF_INET6, "::1"}},
         None},
        {"wired IPv4", {{"eth0", Live, AF_INET, "192.168.1.20"}}, Lan},
        {"IPv6 only", {{"wlan0", Live, AF_INET6, "2001:db8::5"}}, Lan},
        {"up but no carrier", {{"eth0", IFF_UP, AF_INET, "192.168.1.20"}}, None},
        {"down", {{"eth0", IFF_RUNNING, AF_INET, "192.168.1.20"}}, None},
        {"link layer entry only", {{"eth0", Live, AF_PACKET, nullptr}}, None},
        {"no address", {{"tun0", Live, 0, nullptr}}, None},
        {"IPv6 link-local only", {{"eth0", Live, AF_INET6, "fe80::1"}}, None},
        {"IPv4 link-local only", {{"eth0", Live, AF_INET, "169.254.10.2"}}, None},
        {"one good among many",
         {{"lo", Live | IFF_LOOPBACK, AF_INET, "127.0.0.1"},
          {"eth0", IFF_UP, AF_INET, "10.0.0.2"},
          {"wlan0", Live, AF_PACKET, nullptr},
          {"wlan0", Live, AF_INET6, "fe80::2"},
          {"wlan0", Live, AF_INET, "10.1.2.3"}},
         Lan},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Classify(c.interfaces), c.expected) << c.name;
    }
    // The answer depends on the machine running the test, so either value is accepted.
    const NetworkReachability here = desktop::DetectReachability();
    EXPECT_TRUE(here == None || here == Lan);
}

}  // namespace
}  // namespace engine
