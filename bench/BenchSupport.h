#pragma once
// Shared pieces of the benchmark programs: a heap-allocation counter and a runner that prints the
// ratio of each measured benchmark to its baseline. Include from exactly one source file per
// program (it replaces the global operator new).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <execinfo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

inline std::atomic<long long> gAllocations{0};

// Counts heap allocations made while it is alive (on any thread).
class AllocationScope {
public:
    AllocationScope() : _start(gAllocations.load()) {}
    long long Count() const { return gAllocations.load() - _start; }

private:
    long long _start;
};

// Records the call stack of every operator new made while a tag is set (a frame number, say), so
// that a benchmark can say what allocated where it should not have. Recording stops quietly
// when the buffer is full. Everything here uses malloc, never operator new, so the trace does
// not show in the counts it explains.
class AllocationTrace {
public:
    static constexpr int MaxDepth = 24;
    static constexpr std::size_t Capacity = 1 << 15;

    // Makes the buffer; the first backtrace loads the unwinder, so it is taken here too.
    static void Enable() {
        if (_records == nullptr) _records = static_cast<Record*>(std::calloc(Capacity, sizeof(Record)));
        void* warm[4];
        (void)backtrace(warm, 4);
    }
    // Allocations from now on are recorded under tag; a negative tag records nothing.
    static void SetTag(long long tag) { _tag.store(tag, std::memory_order_relaxed); }
    static long long Dropped() { return _dropped.load(); }

    static void OnAllocate(std::size_t size) {
        const long long tag = _tag.load(std::memory_order_relaxed);
        if (tag < 0 || _records == nullptr || _inside) return;
        const std::size_t slot = _count.fetch_add(1, std::memory_order_relaxed);
        if (slot >= Capacity) {
            _count.store(Capacity, std::memory_order_relaxed);
            _dropped.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        _inside = true;
        Record& r = _records[slot];
        r.tag = tag;
        r.size = size;
        r.depth = backtrace(r.frames, MaxDepth);
        _inside = false;
    }

    // The allocations recorded under tag, grouped by call stack (most frequent first), each
    // stack as function names below the allocator, innermost first, down to the first function
    // whose name holds stopAt. Functions inlined into a frame are shown when the program has
    // debug information. A negative tag prints every recorded allocation.
    static void Print(long long tag, const char* stopAt, int maxFrames = 16) {
        const long long saved = _tag.exchange(-1);
        std::map<std::vector<void*>, std::pair<int, std::size_t>> stacks;
        const std::size_t count = std::min(_count.load(), Capacity);
        for (std::size_t i = 0; i < count; ++i) {
            const Record& r = _records[i];
            if (tag >= 0 && r.tag != tag) continue;
            // Frames 0-1 are this function and the counting allocator.
            std::vector<void*> key(r.frames + std::min(2, r.depth), r.frames + r.depth);
            auto& entry = stacks[key];
            ++entry.first;
            entry.second += r.size;
        }
        std::vector<void*> addresses;
        for (const auto& entry : stacks) addresses.insert(addresses.end(), entry.first.begin(), entry.first.end());
        const std::map<void*, std::vector<std::string>> names = Symbolize(addresses);

        std::vector<std::pair<std::vector<void*>, std::pair<int, std::size_t>>> sorted(stacks.begin(), stacks.end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
        for (const auto& [stack, figures] : sorted) {
            std::printf("  %d allocation(s), %zu bytes:\n", figures.first, figures.second);
            int shown = 0;
            bool done = false;
            for (void* address : stack) {
                for (const std::string& name : names.at(address)) {
                    // The allocator's own frames say nothing.
                    if (shown == 0 &&
                        (name.starts_with("operator new") || name.find("CountedAllocate") != std::string::npos))
                        continue;
                    std::printf("      %s\n", name.c_str());
                    done = ++shown == maxFrames || name.find(stopAt) != std::string::npos;
                    if (done) break;
                }
                if (done) break;
            }
        }
        _tag.store(saved);
    }

private:
    struct Record {
        long long tag;
        std::size_t size;
        int depth;
        void* frames[MaxDepth];
    };

    // For each address, the functions inlined there and then the one that holds it: addr2line
    // once per object file, asked about offsets from the file's load address (programs are
    // position-independent). A return address points after its call, so one byte back is asked.
    static std::map<void*, std::vector<std::string>> Symbolize(const std::vector<void*>& addresses) {
        std::map<void*, std::vector<std::string>> names;
        std::map<std::string, std::vector<std::pair<void*, std::string>>> byFile;
        for (void* address : addresses) {
            if (names.count(address) != 0) continue;
            names[address] = {"?"};
            Dl_info info{};
            if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) continue;
            std::string file = info.dli_fname;
            if (file.find('/') == std::string::npos) file = "/proc/self/exe";
            if (info.dli_sname != nullptr) names[address] = {info.dli_sname};
            char offset[32];
            std::snprintf(offset, sizeof offset, "%#zx",
                          reinterpret_cast<std::size_t>(address) - reinterpret_cast<std::size_t>(info.dli_fbase) - 1);
            byFile[file].emplace_back(address, offset);
        }
        for (auto& [file, entries] : byFile) {
            const std::vector<std::vector<std::string>> found = RunAddr2Line(file, entries);
            const std::string tail = "  [" + file.substr(file.rfind('/') + 1) + "]";
            for (std::size_t i = 0; i < entries.size() && i < found.size(); ++i) {
                if (found[i].empty() || found[i].front() == "??") continue;
                std::vector<std::string>& out = names[entries[i].first];
                out = found[i];
                for (std::string& name : out) name += tail;
            }
        }
        return names;
    }

    // One list of names per offset, in order. With -a addr2line starts each address's answer
    // with the address itself, which tells where one inline chain ends and the next begins.
    static std::vector<std::vector<std::string>> RunAddr2Line(
        const std::string& file, const std::vector<std::pair<void*, std::string>>& entries) {
        int out[2];
        if (pipe(out) != 0) return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {"addr2line", "-a", "-C", "-f", "-i", "-e", file};
        for (const auto& entry : entries) args.push_back(entry.second);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "addr2line", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while (spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        if (spawned == 0) waitpid(pid, nullptr, 0);

        // Per address: "0x…", then pairs of lines, a function and its file:line ("??:0" without
        // debug information).
        std::vector<std::vector<std::string>> found;
        std::size_t at = 0;
        bool functionLine = true;
        while (at < text.size()) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line.starts_with("0x")) {
                found.emplace_back();
                functionLine = true;
                continue;
            }
            if (functionLine && !found.empty()) found.back().push_back(line);
            functionLine = !functionLine;
        }
        return found;
    }

    static inline Record* _records = nullptr;
    static inline std::atomic<std::size_t> _count{0};
    static inline std::atomic<long long> _dropped{0};
    static inline std::atomic<long long> _tag{-1};
    static inline thread_local bool _inside = false;
};

// Collects each run's time so ratios can be printed after all benchmarks ran. CPU time unless the
// benchmark asked for real or manual time: on a shared machine the wall clock also counts the
// time other programs ran, but work done on other threads (a GL driver's) only shows on it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            times[r.run_name.function_name] =
                r.run_name.time_type.empty() ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

struct Ratio {
    std::string label;
    std::string measured;
    std::string baseline;
    double goal;  // measured / baseline must stay at or below this
};

// Runs every registered benchmark, then prints "label: ratio (goal ≤ x)" for each pair.
inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool allMet = true;
    for (const Ratio& r : ratios) {
        auto m = reporter.times.find(r.measured);
        auto b = reporter.times.find(r.baseline);
        if (m == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
        const double ratio = m->second / b->second;
        const bool met = ratio <= r.goal;
        allMet &= met;
        std::printf("RATIO %-55s %7.3f  (goal <= %.2f) %s\n", r.label.c_str(), ratio, r.goal, met ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    (void)allMet;  // a benchmark reports; it does not fail the build
    return 0;
}

}  // namespace bench

// The counting allocator. Every form of operator new funnels here.
inline void* CountedAllocate(std::size_t size) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    bench::AllocationTrace::OnAllocate(size);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
