// What the preferences store costs over the bare minimum of a durable file replace.
//
// Both benchmarks write the same bytes (the store's file image with a 4 KiB game state and a few
// small settings) through open/write/fsync/rename/fsync(folder); the store adds setting the
// value, building the image, its checksums and a unique temporary name. fsync dominates both,
// so the ratio of the medians (wall time: an fsync waits rather than computes) says whether the
// store's own work is noticeable. Goal: <= 1.1x.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "BenchSupport.h"
#include "engine/prefs/PreferencesStore.h"

namespace {

const std::filesystem::path& BenchFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = "/tmp/gr-bench-prefs-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A game state shaped like the real one: JSON text of about 4 KiB.
std::string GameState() {
    std::string json = R"({"SaveDate":{"Ticks":638400000000000000},"Level":12,"Gear":[)";
    for (int i = 0; json.size() < 4000; ++i) {
        json += R"({"Slot":)" + std::to_string(i % 5) + R"(,"Id":")" + std::to_string(i * 7919) + R"(","Owned":true},)";
    }
    json.back() = ']';
    json += '}';
    json.resize(4096, ' ');
    return json;
}

void FillSmallKeys(engine::PreferencesStore& store) {
    store.SetInt("Game.FirstGameStartSent", 1);
    store.SetInt("UseSounds", 1);
    store.SetInt("UseHaptics", 0);
    store.SetInt("GraphicType", 2);
    store.SetString("CurrentGameplayTime", "5321.25");
    store.SetString("Notifications.Sent", R"({"Come back!":17})");
}

// Makes each iteration's value differ, so every Save() has something to write.
void Stamp(std::string& value, int64_t counter) {
    const std::string digits = std::to_string(counter);
    value.replace(value.size() - digits.size(), digits.size(), digits);
}

void BM_StoreSetAndSave(benchmark::State& state) {
    engine::PreferencesStore store(BenchFolder() / "store.bin");
    store.Load();
    FillSmallKeys(store);
    std::string value = GameState();
    int64_t counter = 0;
    for (auto _ : state) {
        Stamp(value, ++counter);
        store.SetString("Game.Data", value);
        if (!store.Save()) {
            state.SkipWithError("Save failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(store.Serialize().size()));
}

void BM_BareDurableReplace(benchmark::State& state) {
    engine::PreferencesStore shape(BenchFolder() / "unused.bin");
    FillSmallKeys(shape);
    shape.SetString("Game.Data", GameState());
    const std::string image = shape.Serialize();
    const std::filesystem::path target = BenchFolder() / "bare.bin";
    const std::string temp = target.string() + ".tmp";
    for (auto _ : state) {
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool ok = fd >= 0 && ::write(fd, image.data(), image.size()) == static_cast<ssize_t>(image.size()) &&
                  ::fsync(fd) == 0;
        ok = (fd >= 0 && ::close(fd) == 0) && ok;
        ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
        int folder = ::open(BenchFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && folder >= 0 && ::fsync(folder) == 0;
        if (folder >= 0) {
            ::close(folder);
        }
        if (!ok) {
            state.SkipWithError("bare write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
}

// The store's own work without the I/O: setting the value and building the checksummed image.
void BM_StoreSetAndSerialize(benchmark::State& state) {
    engine::PreferencesStore store(BenchFolder() / "never-written.bin");
    FillSmallKeys(store);
    std::string value = GameState();
    int64_t counter = 0;
    for (auto _ : state) {
        Stamp(value, ++counter);
        store.SetString("Game.Data", value);
        benchmark::DoNotOptimize(store.Serialize());
    }
}

BENCHMARK(BM_StoreSetAndSerialize)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSetAndSave)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BareDurableReplace)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    const int result = bench::RunWithRatios(argc, argv,
                                            {{"store set + save / bare durable replace", "BM_StoreSetAndSave",
                                              "BM_BareDurableReplace", 1.1}});
    std::error_code ec;
    std::filesystem::remove_all(BenchFolder(), ec);
    return result;
}
