/*
 * Runs PreferencesStore against real files in a fresh scratch folder per test, checking the file
 * left on disk as well as the answers the store gives. Most tests fill a store, save it, then load
 * a second store from the same path, so the file is the only thing that carries values between
 * them. Others put raw bytes at the path to stand for damage, a foreign file or a crashed save. A
 * clean store answers Save with true without writing, so tests that expect a write first make a
 * change.
 */
#include "engine/prefs/PreferencesStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/prefs/PowerCutFileSystem.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace engine {
namespace {

using testing_prefs::LogCapture;
using testing_prefs::PowerCutFileSystem;
using testing_prefs::ReadFile;
using testing_prefs::ScratchFolder;
using testing_prefs::WriteFile;
using Status = PreferencesStore::LoadStatus;

// Keys and values chosen to break naive line-, quote- or C-string-based formats.
const std::vector<std::pair<std::string, std::string>>& AwkwardStrings() {
    // The key and value with embedded NULs carry explicit lengths (10 and 4), because building a
    // std::string from a plain literal would stop at the first NUL and test nothing.
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"Game.Data", R"({"level":3,"name":"a \"quoted\" name","path":"C:\\x"})"},
        {"", "empty key"},
        {"empty value", ""},
        {"line\nbreak\r\nkey", "value\nwith\nlines\n"},
        {"=;:#[]", "= leading equals; and # hash"},
        {"utf8 \xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xae", "\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x9a\x80"},
        {"high bytes \xff\xfe", "\x80\x81\xfe\xff"},
        {std::string("nul\0inside", 10), std::string("a\0b\0", 4)},
        {"big", std::string(70000, 'x') + "end"},
    };
    return table;
}

const std::vector<std::pair<std::string, int32_t>>& Ints() {
    // The two extremes catch a value that is narrowed or loses its sign on the way through the
    // file.
    static const std::vector<std::pair<std::string, int32_t>> table = {
        {"UseSounds", 1}, {"zero", 0}, {"minus one", -1}, {"min", INT32_MIN}, {"max", INT32_MAX},
    };
    return table;
}

TEST(PreferencesStore, RoundTripsAwkwardStringsAndExtremeIntsThroughTheFile) {
    ScratchFolder folder;
    // Neither "nested" nor "deeper" exists yet, so the Save below succeeds only if it creates the
    // missing folders.
    const auto file = folder.Path() / "nested" / "deeper" / "prefs.bin";
    PreferencesStore store(file);
    EXPECT_EQ(store.Load().status, Status::Missing);
    for (const auto& [key, value] : AwkwardStrings()) {
        store.SetString(key, value);
    }
    for (const auto& [key, value] : Ints()) {
        store.SetInt(key, value);
    }
    ASSERT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.IsDirty());

    PreferencesStore reloaded(file);
    const auto result = reloaded.Load();
    ASSERT_EQ(result.status, Status::Loaded) << result.message;
    EXPECT_FALSE(reloaded.IsDirty());
    for (const auto& [key, value] : AwkwardStrings()) {
        EXPECT_TRUE(reloaded.HasKey(key)) << key;
        // The default "absent" is no value in the table, so a lost key or one stored as the wrong
        // type cannot pass by accident. The 12345 below does the same for ints.
        EXPECT_EQ(reloaded.GetString(key, "absent"), value) << key;
    }
    for (const auto& [key, value] : Ints()) {
        EXPECT_EQ(reloaded.GetInt(key, 12345), value) << key;
    }
    // A lookup by a prefix of a stored key, or the key with a trailing NUL, finds nothing.
    EXPECT_FALSE(reloaded.HasKey("Game.Dat"));
    // "Game.Data" has nine characters, so a length of 10 takes in the NUL. A lookup that compared
    // keys as C strings would wrongly match here.
    EXPECT_FALSE(reloaded.HasKey(std::string("Game.Data\0", 10)));
    // The image written is the image the loaded store would write: nothing was lost or added.
    EXPECT_EQ(reloaded.Serialize(), ReadFile(file));
}

TEST(PreferencesStore, TypeMismatchAndAbsentKeysAnswerWithTheDefault) {
    ScratchFolder folder;
    PreferencesStore store(folder.Path() / "prefs.bin");
    // The text is a valid number on purpose: GetInt has to answer 42 and not 5, which shows that
    // no conversion between the types takes place.
    store.SetString("text", "5");
    store.SetInt("number", 7);

    EXPECT_EQ(store.GetInt("text", 42), 42);
    EXPECT_EQ(store.GetInt("text"), 0);
    EXPECT_EQ(store.GetString("number", "fallback"), "fallback");
    EXPECT_EQ(store.GetString("number"), "");
    EXPECT_EQ(store.GetString("absent", "d"), "d");
    EXPECT_EQ(store.GetInt("absent", -9), -9);
    EXPECT_TRUE(store.HasKey("text"));
    EXPECT_FALSE(store.HasKey("absent"));

    // Setting the other type replaces the value and its type.
    store.SetInt("text", 3);
    EXPECT_EQ(store.GetInt("text", 42), 3);
    // Only one entry may exist per key. If the old string lived on beside the int, this would
    // still answer "5".
    EXPECT_EQ(store.GetString("text", "gone"), "gone");
}

TEST(PreferencesStore, DeletionsSurviveSaveAndReload) {
    ScratchFolder folder;
    const auto file = folder.Path() / "prefs.bin";
    PreferencesStore store(file);
    store.SetString("Game.Data", "{}");
    store.SetInt("UseSounds", 1);
    store.SetInt("UseHaptics", 0);
    ASSERT_TRUE(store.Save());

    store.DeleteKey("UseSounds");
    // Deleting an absent key is harmless, and it does not cancel the pending change made by the
    // line above.
    store.DeleteKey("never there");
    ASSERT_TRUE(store.Save());
    PreferencesStore reloaded(file);
    ASSERT_EQ(reloaded.Load().status, Status::Loaded);
    EXPECT_FALSE(reloaded.HasKey("UseSounds"));
    EXPECT_EQ(reloaded.GetString("Game.Data"), "{}");
    EXPECT_TRUE(reloaded.HasKey("UseHaptics"));

    reloaded.DeleteAll();
    EXPECT_TRUE(reloaded.IsDirty());
    // An emptied store is still written out, so the next load reports Loaded with no entries and
    // not Missing. If this save were skipped, the old keys would come back.
    ASSERT_TRUE(reloaded.Save());
    PreferencesStore emptied(file);
    ASSERT_EQ(emptied.Load().status, Status::Loaded);
    EXPECT_FALSE(emptied.HasKey("Game.Data"));
    EXPECT_FALSE(emptied.HasKey("UseHaptics"));
}

TEST(PreferencesStore, SaveWritesOnlyWhenSomethingChanged) {
    ScratchFolder folder;
    const auto file = folder.Path() / "prefs.bin";
    PreferencesStore store(file);
    EXPECT_FALSE(store.IsDirty());
    // Having nothing to write counts as success, so callers can call Save at any time and read
    // false as a real failure.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(std::filesystem::exists(file)) << "a clean new store wrote a file";

    store.SetInt("UseSounds", 1);
    store.SetString("Game.Data", "{}");
    ASSERT_TRUE(store.Save());
    // Replace the file behind the store's back: a Save that writes would put it back.
    WriteFile(file, "marker");

    // Each row must leave the store clean. The lambdas capture nothing, which lets them convert to
    // the plain function pointers of the table.
    const std::vector<std::pair<const char*, void (*)(PreferencesStore&)>> noChanges = {
        {"nothing", [](PreferencesStore&) {}},
        {"same int", [](PreferencesStore& s) { s.SetInt("UseSounds", 1); }},
        {"same string", [](PreferencesStore& s) { s.SetString("Game.Data", "{}"); }},
        {"delete absent key", [](PreferencesStore& s) { s.DeleteKey("absent"); }},
    };
    for (const auto& [name, change] : noChanges) {
        change(store);
        EXPECT_FALSE(store.IsDirty()) << name;
        EXPECT_TRUE(store.Save()) << name;
        // The return value alone cannot tell a skipped write from a real one; the surviving marker
        // can.
        EXPECT_EQ(ReadFile(file), "marker") << name;
    }

    // The same text stored as the other type is a change.
    store.SetString("UseSounds", "1");
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Save());
    EXPECT_NE(ReadFile(file), "marker");

    PreferencesStore empty(folder.Path() / "other.bin");
    empty.DeleteAll();
    // DeleteAll makes a store dirty only when there was something to delete.
    EXPECT_FALSE(empty.IsDirty());
}

// The file format is a promise to every installed copy of the game: pin it byte for byte
// (checksums as computed by zlib's crc32).
TEST(PreferencesStore, FileImageIsTheDocumentedFormat) {
    ScratchFolder folder;
    const auto file = folder.Path() / "prefs.bin";
    PreferencesStore store(file);
    // Added first but expected last in the image: entries are laid out in byte order of their
    // keys, where capitals come before small letters, so the order of the calls does not show in
    // the file.
    store.SetInt("neg", -2);
    store.SetString("Game.Data", "{}");
    store.SetInt("UseSounds", 1);
    ASSERT_TRUE(store.Save());
    // The header takes 8+4+4+8+4+4 = 32 bytes and the entries 20+18+12 = 50, which is the 0x32 in
    // the body length and gives 82 in total. Integers are little-endian, so -2 ends the image as
    // fe ff ff ff. The explicit length is needed because the literal is full of NULs.
    const std::string golden(
        "GRPREFS\0"
        "\x01\x00\x00\x00"                  // format version
        "\x03\x00\x00\x00"                  // entries
        "\x32\x00\x00\x00\x00\x00\x00\x00"  // body length
        "\x9e\x59\xbd\x15"                  // body CRC-32
        "\x71\x6d\xda\x1f"                  // header CRC-32
        "\x01\x09\x00\x00\x00"
        "Game.Data"
        "\x02\x00\x00\x00"
        "{}"
        "\x02\x09\x00\x00\x00"
        "UseSounds"
        "\x01\x00\x00\x00"
        "\x02\x03\x00\x00\x00"
        "neg"
        "\xfe\xff\xff\xff",
        82);
    EXPECT_EQ(ReadFile(file), golden);

    // A longer body runs the checksum's eight-bytes-at-a-time path and its tail.
    std::string value;
    for (int i = 0; i < 1023; ++i) {
        value.push_back(static_cast<char>('0' + i % 10));
    }
    PreferencesStore longer(folder.Path() / "long.bin");
    longer.SetString("long", value);
    // The body checksum sits at offset 24, after 8+4+4+8 bytes. This body is 1+4+4+4+1023 = 1036
    // bytes long, that is 129 blocks of eight and a tail of four, so both paths contribute to the
    // result.
    EXPECT_EQ(longer.Serialize().substr(24, 4), std::string("\xf8\x2e\xbe\x18", 4));
}

// One way to spoil a good image: apply takes the saved bytes by value and returns what is put on
// disk in their place.
struct Damage {
    const char* name;
    std::string (*apply)(std::string image);
};

// Offsets from the end when negative.
std::string FlipByte(std::string image, long offset) {
    // For the 3068-byte image of the damage test, -3 becomes 3065, a byte inside the last int
    // value.
    const long at = offset >= 0 ? offset : static_cast<long>(image.size()) + offset;
    // A bad offset fails the test aloud. Returning the image unchanged in silence would leave a
    // row that damages nothing.
    if (at < 0 || static_cast<size_t>(at) >= image.size()) {
        ADD_FAILURE() << "offset " << offset << " outside a " << image.size() << "-byte image";
        return image;
    }
    // Flipping one bit always changes the byte, whatever it held. At offset 8 the version goes
    // from 1 to 33, and at offset 12 the entry count goes from 2 to 34.
    image.at(static_cast<size_t>(at)) ^= 0x20;
    return image;
}

const std::vector<Damage>& Damages() {
    // The cuts at 20 and 32 bytes fall inside the header and exactly at its end; the flips leave
    // the size alone, so the length of the file cannot give them away.
    static const std::vector<Damage> table = {
        {"empty file", [](std::string) { return std::string(); }},
        {"cut inside the header", [](std::string s) { return s.substr(0, 20); }},
        {"header only", [](std::string s) { return s.substr(0, 32); }},
        {"cut inside the body", [](std::string s) { return s.substr(0, s.size() / 2); }},
        {"last byte missing", [](std::string s) { return s.substr(0, s.size() - 1); }},
        {"trailing garbage", [](std::string s) { return s + "junk"; }},
        {"flipped body byte", [](std::string s) { return FlipByte(std::move(s), -3); }},
        {"flipped entry count", [](std::string s) { return FlipByte(std::move(s), 12); }},
        {"flipped body length", [](std::string s) { return FlipByte(std::move(s), 16); }},
        {"newer format version", [](std::string s) { return FlipByte(std::move(s), 8); }},
        {"text file", [](std::string) { return std::string("UseSounds=1\nGame.Data={}\n"); }},
    };
    return table;
}

TEST(PreferencesStore, DamagedFileIsReportedKeptAsideAndTheStoreStartsEmpty) {
    for (const Damage& damage : Damages()) {
        SCOPED_TRACE(damage.name);
        ScratchFolder folder;
        const auto file = folder.Path() / "prefs.bin";
        {
            PreferencesStore writer(file);
            writer.SetString("Game.Data", std::string(3000, 'g'));
            writer.SetInt("UseSounds", 1);
            ASSERT_TRUE(writer.Save());
        }
        const std::string damaged = damage.apply(ReadFile(file));
        WriteFile(file, damaged);

        PreferencesStore store(file);
        // Has to exist before Load, since it records only the lines raised while it lives.
        LogCapture capture;
        const auto result = store.Load();
        const std::string log = capture.Of(LogType::Error);

        EXPECT_EQ(result.status, Status::Unreadable);
        EXPECT_FALSE(result.message.empty());
        EXPECT_FALSE(store.HasKey("Game.Data"));
        EXPECT_FALSE(store.HasKey("UseSounds"));
        // The log line must name the file and carry the same message that the result hands to the
        // caller.
        EXPECT_NE(log.find(file.string()), std::string::npos) << log;
        EXPECT_NE(log.find(result.message), std::string::npos) << log;
        ASSERT_FALSE(result.backupPath.empty());
        EXPECT_EQ(result.backupPath.parent_path(), folder.Path());
        // rfind with position 0 matches only at the start, so this checks the prefix and leaves
        // the rest of the name open.
        EXPECT_EQ(result.backupPath.filename().string().rfind("prefs.bin.unreadable-", 0), 0U) << result.backupPath;
        // The backup holds the damaged bytes exactly as they were, so whatever can still be
        // recovered from them is not lost.
        EXPECT_EQ(ReadFile(result.backupPath), damaged);
        EXPECT_FALSE(std::filesystem::exists(file));

        // The next start finds no file: a fresh store, not the damage again.
        PreferencesStore next(file);
        EXPECT_EQ(next.Load().status, Status::Missing);
    }
}

TEST(PreferencesStore, LaterUnreadableFilesNeverReplaceEarlierBackups) {
    ScratchFolder folder;
    const auto file = folder.Path() / "prefs.bin";
    std::vector<std::filesystem::path> backups;
    for (int i = 0; i < 3; ++i) {
        WriteFile(file, "broken #" + std::to_string(i));
        PreferencesStore store(file);
        const auto result = store.Load();
        ASSERT_EQ(result.status, Status::Unreadable);
        backups.push_back(result.backupPath);
    }
    // The three usually fall within one second of the clock, so the names must be told apart
    // by more than the time stamp.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadFile(backups[i]), "broken #" + std::to_string(i)) << backups[i];
    }
    // Exactly three names: one backup per round and no prefs.bin, because each load moved the file
    // away.
    EXPECT_EQ(folder.Names().size(), 3U);
}

TEST(PreferencesStore, LeftoverTemporaryFilesAreIgnoredAndRemovedAtLoad) {
    ScratchFolder folder;
    const auto file = folder.Path() / "prefs.bin";
    {
        PreferencesStore writer(file);
        writer.SetInt("UseSounds", 1);
        ASSERT_TRUE(writer.Save());
    }
    // A half-written temporary from a crashed save, and names that only look similar.
    WriteFile(folder.Path() / "prefs.bin.tmp-a1B2c3", "GRPREFS half written");
    WriteFile(folder.Path() / "prefs.bin.tmpX", "not ours");
    WriteFile(folder.Path() / "other.bin.tmp-a1B2c3", "another store's");

    PreferencesStore store(file);
    const auto result = store.Load();
    ASSERT_EQ(result.status, Status::Loaded) << result.message;
    EXPECT_EQ(store.GetInt("UseSounds"), 1);
    // Only names that begin with this store's file name followed by ".tmp-" are removed.
    // "prefs.bin.tmpX" lacks the dash and "other.bin.tmp-a1B2c3" starts with another file's name,
    // so both stay.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"other.bin.tmp-a1B2c3", "prefs.bin", "prefs.bin.tmpX"}));
}

TEST(PreferencesStore, SaveThatCannotWriteReturnsFalseLogsAndStaysDirty) {
    // prepare builds the obstacle in the folder and returns the store path that runs into it;
    // errnoText is the system's wording of the error the log must contain.
    struct Case {
        const char* name;
        std::filesystem::path (*prepare)(const std::filesystem::path& folder);
        const char* errnoText;
    };
    const std::vector<Case> cases = {
        {"folder path runs through a file",
         [](const std::filesystem::path& folder) {
             WriteFile(folder / "plain", "a file, not a folder");
             return folder / "plain" / "prefs.bin";
         },
         "Not a directory"},
        {"store path is a folder",
         [](const std::filesystem::path& folder) {
             std::filesystem::create_directories(folder / "prefs.bin" / "inside");
             return folder / "prefs.bin";
         },
         "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const auto file = c.prepare(folder.Path());
        PreferencesStore store(file);
        store.SetInt("UseSounds", 1);
        LogCapture capture;
        const bool saved = store.Save();
        const std::string log = capture.Of(LogType::Error);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(store.IsDirty());
        EXPECT_NE(log.find(file.string()), std::string::npos) << log;
        EXPECT_NE(log.find(c.errnoText), std::string::npos) << log;
        // Searches the subfolders too, because the store path differs from case to case.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << "temporary left behind: " << entry.path();
        }
    }
}

TEST(PreferencesStore, FailedWriteLeavesThePreviousFileIntact) {
    ScratchFolder folder;
    const auto file = folder.Path() / "prefs.bin";
    // Declared before the store that uses it, so it is destroyed after it.
    PowerCutFileSystem files(folder.Path());
    PreferencesStore store(file, files);
    store.SetString("Game.Data", "old");
    ASSERT_TRUE(store.Save());
    const std::string before = ReadFile(file);

    // The disk fills part-way through the larger image: short writes, then ENOSPC.
    files.FailWritesAfter(4096, ENOSPC);
    // The new image is 32+18+8192 = 8242 bytes, about twice the 4096 that can be written, so the
    // failure comes in the middle of the data.
    store.SetString("Game.Data", std::string(8192, 'n'));
    LogCapture capture;
    const bool ok = store.Save();
    const std::string log = capture.Of(LogType::Error);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(store.IsDirty());
    EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
    // The old file can only survive if the new image is not written over it in place.
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"prefs.bin"});

    // Once there is room again the retry goes through.
    files.StopFailingWrites();
    // This works because the failed save left the store dirty. Had the flag been cleared, Save
    // would return true without writing, and the reload below would find "old".
    EXPECT_TRUE(store.Save());
    PreferencesStore reloaded(file);
    ASSERT_EQ(reloaded.Load().status, Status::Loaded);
    EXPECT_EQ(reloaded.GetString("Game.Data"), std::string(8192, 'n'));
}

TEST(PreferencesStore, LoadReplacesUnsavedChanges) {
    ScratchFolder folder;
    const auto file = folder.Path() / "prefs.bin";
    PreferencesStore store(file);
    store.SetInt("UseSounds", 1);
    ASSERT_TRUE(store.Save());
    // One changed key and one new key: Load has to restore the first and drop the second, so
    // merging the file into the values in memory would fail.
    store.SetInt("UseSounds", 0);
    store.SetInt("Unsaved", 5);
    ASSERT_EQ(store.Load().status, Status::Loaded);
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(store.GetInt("UseSounds"), 1);
    EXPECT_FALSE(store.HasKey("Unsaved"));
}

}  // namespace
}  // namespace engine
