// Cuts the power at every call of two saves in a row, under each fate the bytes that were never
// synced can meet (lost, torn, kept), and checks what the next start reads: a complete
// generation, never an older one than the last save that reported success.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/prefs/PreferencesStore.h"
#include "tests/engine/prefs/PowerCutFileSystem.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace engine {
namespace {

using testing_prefs::PowerCutFileSystem;
using testing_prefs::ScratchFolder;
using Status = PreferencesStore::LoadStatus;
using Unsynced = PowerCutFileSystem::Unsynced;
using Weaken = void (*)(PowerCutFileSystem&);

constexpr int Generations = 2;

// Each generation's value differs in length and bytes, so a torn or mixed file cannot pass.
std::string Value(int generation) {
    return fmt::format("generation {};", generation) +
           std::string(3000 + 97 * generation, static_cast<char>('a' + generation));
}

// The generation a store holds (-1 for none), or -2 if it holds something that is none of them.
int GenerationOf(const PreferencesStore& store) {
    if (!store.HasKey("Game.Data")) return -1;
    for (int g = 0; g <= Generations; ++g)
        if (store.GetString("Game.Data") == Value(g)) return g;
    return -2;
}

struct Outcome {
    std::string failure;  // empty when the store came through
    long calls = 0;       // calls the saves made of the file system
};

// Saves generation 1 and then 2 (over generation 0 when `existing`), with the power cut at call
// `cut` (-1: never), then starts again on what the cut left.
Outcome SaveTwiceAndCut(bool existing, long cut, Unsynced unsynced, Weaken weaken) {
    ScratchFolder folder;
    const auto file = folder.Path() / "prefs.bin";
    if (existing) {
        PreferencesStore first(file);
        first.SetString("Game.Data", Value(0));
        if (!first.Save()) return {"could not write generation 0", 0};
    }
    PowerCutFileSystem files(folder.Path());
    if (weaken != nullptr) weaken(files);
    files.CutAt(cut);
    PreferencesStore store(file, files);
    store.Load();
    int saved = existing ? 0 : -1;  // the newest generation a save reported as done
    for (int g = 1; g <= Generations; ++g) {
        store.SetString("Game.Data", Value(g));
        if (store.Save()) saved = g;
    }
    Outcome outcome;
    outcome.calls = files.Calls();
    files.Reboot(unsynced);

    PreferencesStore after(file);
    const PreferencesStore::LoadResult result = after.Load();
    const int found = GenerationOf(after);
    if (result.status == Status::Unreadable) {
        outcome.failure = "the store is unreadable: " + result.message;
    } else if (found == -2) {
        outcome.failure = "the store holds a value of no generation";
    } else if (found < saved) {
        outcome.failure =
            fmt::format("found generation {}, but the save of generation {} reported success", found, saved);
    } else if (folder.Names() != std::vector<std::string>(found >= 0 ? 1 : 0, "prefs.bin")) {
        outcome.failure = "files other than the store are left:";
        for (const std::string& name : folder.Names()) outcome.failure += " " + name;
    }
    return outcome;
}

// Every cut point of both starting points under every fate of the unsynced bytes; one line per
// failure. Also how many cut points were tried, so that an empty list means something.
std::vector<std::string> Failures(Weaken weaken, long& cutPoints) {
    const bool echo = Log::Echo();
    Log::SetEcho(false);  // each cut makes the store log its failed save
    std::vector<std::string> failures;
    cutPoints = 0;
    for (bool existing : {false, true}) {
        const long calls = SaveTwiceAndCut(existing, -1, Unsynced::Kept, weaken).calls;
        for (long cut = 0; cut <= calls; ++cut) {
            ++cutPoints;
            for (Unsynced unsynced : {Unsynced::Lost, Unsynced::Torn, Unsynced::Kept}) {
                const Outcome o = SaveTwiceAndCut(existing, cut, unsynced, weaken);
                if (!o.failure.empty())
                    failures.push_back(fmt::format("{} file, cut at call {} of {}, unsynced bytes {}: {}",
                                                   existing ? "existing" : "new", cut, calls,
                                                   PowerCutFileSystem::UnsyncedNames[static_cast<int>(unsynced)],
                                                   o.failure));
            }
        }
    }
    Log::SetEcho(echo);
    return failures;
}

TEST(PreferencesStorePowerCut, EveryCutLeavesTheLastReportedSaveOrANewerOne) {
    long cutPoints = 0;
    const std::vector<std::string> failures = Failures(nullptr, cutPoints);
    EXPECT_EQ(failures, std::vector<std::string>{});
    // Two saves of temporary, write, sync, close, rename, folder open, sync, close, from two
    // starting points, plus the cut after the last call: the saves went through the layer.
    EXPECT_GE(cutPoints, 2 * (2 * 8 + 1));
}

// The check itself: a store that left out either sync would be caught.
TEST(PreferencesStorePowerCut, TheCheckCatchesAStoreThatSkipsASync) {
    const struct {
        const char* name;
        Weaken weaken;
    } cases[] = {
        {"no file sync", [](PowerCutFileSystem& f) { f.IgnoreFileSyncs(); }},
        {"no folder sync", [](PowerCutFileSystem& f) { f.IgnoreFolderSyncs(); }},
    };
    for (const auto& c : cases) {
        long cutPoints = 0;
        EXPECT_FALSE(Failures(c.weaken, cutPoints).empty()) << c.name;
    }
}

}  // namespace
}  // namespace engine
