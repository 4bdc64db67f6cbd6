// What sits at the store's path is not always a store file, and the folder is not always ours
// alone: none of this may hang the start, eat memory, or set aside something that is not damaged.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/prefs/PreferencesStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace engine {
namespace {

using testing_prefs::LogCapture;
using testing_prefs::ReadFile;
using testing_prefs::ScratchFolder;
using testing_prefs::WriteFile;
using Status = PreferencesStore::LoadStatus;

struct Hostile {
    const char* name;
    // Puts the thing at the path; false to skip (a case that cannot be made here).
    bool (*place)(const std::filesystem::path& file);
    Status status;
    const char* message;  // a part of the load message
    bool setAside;        // moved to "<name>.unreadable-..."
};

const Hostile Cases[] = {
    {"named pipe", [](const std::filesystem::path& f) { return ::mkfifo(f.c_str(), 0600) == 0; }, Status::Inaccessible,
     "is not a regular file", false},
    {"link to /dev/zero",
     [](const std::filesystem::path& f) {
         std::filesystem::create_symlink("/dev/zero", f);
         return true;
     },
     Status::Inaccessible, "is not a regular file", false},
    {"folder",
     [](const std::filesystem::path& f) {
         std::filesystem::create_directory(f);
         return true;
     },
     Status::Inaccessible, "is a folder", false},
    {"no read permission",
     [](const std::filesystem::path& f) {
         WriteFile(f, "GRPREFS whatever");
         ::chmod(f.c_str(), 0200);
         return ::access(f.c_str(), R_OK) != 0;  // root reads anything
     },
     Status::Inaccessible, "cannot be opened: Permission denied", false},
    {"1 GiB file",
     [](const std::filesystem::path& f) {
         // Sparse: a gigabyte on paper, nothing on the disk.
         const int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         const bool made = fd >= 0 && ::ftruncate(fd, off_t{1} << 30) == 0;
         if (fd >= 0) ::close(fd);
         return made;
     },
     Status::Unreadable, "more than the 67108864 a store may have", true},
};

TEST(PreferencesStoreHostile, WhatIsNotAStoreFileIsRefusedWithoutHangingOrReadingIt) {
    for (const Hostile& c : Cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const auto file = folder.Path() / "prefs.bin";
        if (!c.place(file)) {
            std::filesystem::permissions(file, std::filesystem::perms::owner_all);
            continue;
        }
        PreferencesStore store(file);
        LogCapture capture;
        const auto result = store.Load();
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_NE(capture.Of(LogType::Error).find(file.string()), std::string::npos);
        EXPECT_EQ(!result.backupPath.empty(), c.setAside);
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(file)), !c.setAside);
        if (!c.setAside) {
            // Left in place, and never saved over.
            const auto before = std::filesystem::symlink_status(file).type();
            store.SetInt("UseSounds", 1);
            EXPECT_FALSE(store.Save());
            EXPECT_EQ(std::filesystem::symlink_status(file).type(), before);
        }
        std::error_code ec;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all, ec);
    }
}

TEST(PreferencesStoreHostile, ASecondProcessOnTheFolderNeitherCleansUpNorSaves) {
    ScratchFolder folder;
    const auto file = folder.Path() / "prefs.bin";
    {
        PreferencesStore first(file);
        first.SetInt("UseSounds", 1);
        ASSERT_TRUE(first.Save());
    }
    // The other game holds the folder and is in the middle of a save.
    const int other = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    WriteFile(folder.Path() / "prefs.bin.tmp-Ab12Cd", "the other game's save in progress");

    PreferencesStore second(file);
    LogCapture capture;
    const auto result = second.Load();
    EXPECT_EQ(result.status, Status::Locked);
    EXPECT_NE(result.message.find("another running process uses the folder"), std::string::npos) << result.message;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "prefs.bin.tmp-Ab12Cd"));
    second.SetInt("UseSounds", 0);
    EXPECT_FALSE(second.Save());
    ::close(other);

    // Stores of one process share the lock: a second one on the same folder is not locked out.
    PreferencesStore mine(file);
    ASSERT_EQ(mine.Load().status, Status::Loaded);
    PreferencesStore alsoMine(folder.Path() / "other.bin");
    EXPECT_EQ(alsoMine.Load().status, Status::Missing);
    EXPECT_EQ(mine.GetInt("UseSounds"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "prefs.bin.tmp-Ab12Cd"));

    // And while this process holds it, another process is refused.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
        ::_exit(::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PreferencesStoreHostile, TheFirstSaveIntoANewFolderTakesItsLock) {
    ScratchFolder folder;
    const auto file = folder.Path() / "new" / "prefs.bin";
    PreferencesStore store(file);
    EXPECT_EQ(store.Load().status, Status::Missing);
    store.SetInt("UseSounds", 1);
    ASSERT_TRUE(store.Save());
    const int fd = ::open((folder.Path() / "new").c_str(), O_RDONLY | O_DIRECTORY);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
}

}  // namespace
}  // namespace engine
