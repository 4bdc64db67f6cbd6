// Kills a process in the middle of saving, for real, hundreds of times, and checks that the
// store it leaves behind always reads back as one complete generation. The writer is this same
// program started afresh (not a fork of it), so it is the same whatever threads the other tests
// of the program left running.

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

#include <fmt/format.h>

#include "engine/prefs/PreferencesStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace engine {
namespace {

using testing_prefs::ScratchFolder;
using Status = PreferencesStore::LoadStatus;

constexpr int SmallKeys = 3;
constexpr int WriterIterations = 600;
constexpr int ChildStoreUnreadable = 3;
constexpr int ChildSaveFailed = 4;
// Set in a writer's environment to the store file it writes; it reports on this descriptor.
constexpr const char* WriterVariable = "GR_PREFS_CRASH_WRITER";
constexpr int ReportFd = 97;

// About 4 KiB that can only be produced whole for one generation: the generation number,
// filler derived from it, and a hash of everything before it.
std::string BigValue(int32_t generation) {
    std::string value = "generation=" + std::to_string(generation) + ";";
    uint32_t x = 2166136261U ^ static_cast<uint32_t>(generation);
    while (value.size() < 4080) {
        x = x * 1664525U + 1013904223U;
        value.push_back(static_cast<char>('!' + (x >> 24) % 90));
    }
    uint64_t hash = 14695981039346656037ULL;
    for (char c : value) {
        hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
    }
    value += ";" + std::to_string(hash);
    return value;
}

std::string SmallValue(int k, int32_t generation) {
    return "small " + std::to_string(k) + " of " + std::to_string(generation);
}

// One generation's complete contents; the "Odd" key comes and goes so the entry count varies.
void WriteGeneration(PreferencesStore& store, int32_t generation) {
    store.SetString("Game.Data", BigValue(generation));
    for (int k = 0; k < SmallKeys; ++k) {
        store.SetString("Small." + std::to_string(k), SmallValue(k, generation));
    }
    if (generation % 2 != 0) {
        store.SetInt("Odd", generation);
    } else {
        store.DeleteKey("Odd");
    }
    store.SetInt("Generation", generation);
}

// Empty when the store holds exactly one generation's contents, else what is off.
std::string CheckGeneration(const PreferencesStore& store, int32_t generation) {
    if (store.GetString("Game.Data") != BigValue(generation)) {
        return "Game.Data does not belong to generation " + std::to_string(generation);
    }
    for (int k = 0; k < SmallKeys; ++k) {
        if (store.GetString("Small." + std::to_string(k)) != SmallValue(k, generation)) {
            return "Small." + std::to_string(k) + " does not belong to the generation";
        }
    }
    const bool odd = generation % 2 != 0;
    if (store.HasKey("Odd") != odd || (odd && store.GetInt("Odd") != generation)) {
        return "Odd key does not match the generation";
    }
    return {};
}

// The writer: continue from whatever generation is on disk, save generation after generation,
// and report each completed save through the pipe. Only _exit leaves here.
[[noreturn]] void RunWriter(const std::filesystem::path& file, int reportFd) {
    PreferencesStore store(file);
    if (store.Load().status == Status::Unreadable) {
        ::_exit(ChildStoreUnreadable);
    }
    int32_t generation = store.GetInt("Generation", 0);
    for (int i = 0; i < WriterIterations; ++i) {
        ++generation;
        WriteGeneration(store, generation);
        if (!store.Save()) {
            ::_exit(ChildSaveFailed);
        }
        // A 4-byte write to a pipe is atomic; the parent reads them after the kill.
        if (::write(reportFd, &generation, sizeof generation) != sizeof generation) {
            ::_exit(ChildSaveFailed);
        }
    }
    ::_exit(0);
}

void SleepMicroseconds(long us) {
    timespec t{us / 1000000, (us % 1000000) * 1000};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// Waits for the first report of the round; nullopt if the child ended without one.
std::optional<int32_t> ReadOneReport(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) {
        return std::nullopt;
    }
    int32_t generation = 0;
    ssize_t n = 0;
    do {
        n = ::read(fd, &generation, sizeof generation);
    } while (n < 0 && errno == EINTR);
    return n == sizeof generation ? std::optional<int32_t>(generation) : std::nullopt;
}

// The last generation reported before the pipe closed, or `last` if none.
int32_t DrainReports(int fd, int32_t last) {
    int32_t generation = 0;
    for (;;) {
        ssize_t n = ::read(fd, &generation, sizeof generation);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n != sizeof generation) {
            return last;
        }
        last = generation;
    }
}

// A program started with WriterVariable set becomes the writer before main runs, so nothing of
// the test framework (or of other tests) exists in it.
[[maybe_unused]] const bool gIsWriter = [] {
    if (const char* file = std::getenv(WriterVariable)) RunWriter(file, ReportFd);
    return false;
}();

// This program again, as a writer of file reporting into reportFd; -1 if it could not start.
pid_t StartWriter(const std::filesystem::path& file, int reportFd) {
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
    variables.push_back(fmt::format("{}={}", WriterVariable, file.string()));
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, reportFd, ReportFd);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

TEST(PreferencesStoreCrash, SigkillDuringSavesNeverTearsOrLosesTheStore) {
    ScratchFolder folder;
    const auto file = folder.Path() / "prefs.bin";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Log-uniform delays from 1 us to about 20 ms, so kills land in every phase of a save:
    // writing the temporary, its fsync, the rename, the folder fsync, and between saves.
    std::uniform_real_distribution<double> logDelay(0.0, std::log(20000.0));

    constexpr int Rounds = 500;
    int32_t onDisk = 0;  // the generation the last check found; 0 = no save completed yet
    int killedMidRun = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        ASSERT_NE(pipeFds[1], ReportFd);  // dup2 onto itself would keep close-on-exec
        const pid_t pid = StartWriter(file, pipeFds[1]);
        ::close(pipeFds[1]);
        ASSERT_GT(pid, 0);

        int32_t reported = onDisk;
        // Every other round waits for a first completed save, so most kills hit a later save
        // however slow the disk; the others may also hit start-up and the very first save.
        if (round % 2 == 1) {
            if (auto first = ReadOneReport(pipeFds[0])) {
                reported = *first;
            }
        }
        SleepMicroseconds(static_cast<long>(std::exp(logDelay(random))));
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        reported = DrainReports(pipeFds[0], reported);
        ::close(pipeFds[0]);

        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer failed (3: store unreadable, "
                                                 "4: save failed)";
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            if (reported > onDisk) {
                ++killedMidRun;
            }
        }

        PreferencesStore store(file);
        const auto result = store.Load();
        ASSERT_NE(result.status, Status::Unreadable) << result.message;
        if (result.status == Status::Missing) {
            // Only possible while no save has ever completed.
            ASSERT_EQ(reported, 0);
            continue;
        }
        const int32_t generation = store.GetInt("Generation", -1);
        // What the child reported is on disk, or the one save after it had already landed.
        ASSERT_TRUE(generation == reported || generation == reported + 1)
            << "found generation " << generation << ", last reported " << reported;
        ASSERT_EQ(CheckGeneration(store, generation), "") << "generation " << generation;
        ASSERT_EQ(folder.Names(), std::vector<std::string>{"prefs.bin"}) << "leftovers not cleaned up";
        onDisk = generation;
    }
    // Guard against a test that never actually interrupted a writer mid-run.
    EXPECT_GT(killedMidRun, Rounds / 4);
}

}  // namespace
}  // namespace engine
