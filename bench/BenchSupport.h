#pragma once
// Shared pieces of the benchmark programs: a heap-allocation counter and a runner that prints the
// ratio of each measured benchmark to its baseline. Include from exactly one source file per
// program: it replaces the C allocator's entry points (malloc, calloc, realloc and the aligned
// forms), so every allocation of every library in the process is counted, operator new's
// included (libstdc++'s calls malloc), however the allocating code reached the heap.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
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

// Records the call stack of every allocation made while a tag is set (a frame number, say), so
// that a benchmark can say what allocated where it should not have. Recording stops quietly
// when the buffer is full. Recording itself allocates nothing (the buffer is made by Enable(),
// the unwinder loaded there too), so the trace does not show in the counts it explains.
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
            // Frame 0 is this function; the allocator's own frames are skipped when printing.
            std::vector<void*> key(r.frames + std::min(1, r.depth), r.frames + r.depth);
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
                    if (shown == 0 && IsAllocatorFrame(name)) continue;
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
    static bool IsAllocatorFrame(const std::string& name) {
        static const char* const Names[] = {"malloc",         "calloc",        "realloc",    "reallocarray",
                                            "posix_memalign", "aligned_alloc", "memalign",   "valloc",
                                            "pvalloc",        "operator new",  "OnAllocate", "CountAllocation"};
        for (const char* n : Names)
            if (name.starts_with(n) || name.find(std::string("::") + n) != std::string::npos) return true;
        return false;
    }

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

// One side of a ratio: a benchmark's time per iteration (seconds), one of its counters, or a
// fixed figure such as a budget (the 10 ms an audio buffer lasts, a 60 Hz frame).
struct Side {
    Side(const char* name) : benchmark(name) {}  // the benchmark's time
    Side(std::string name) : benchmark(std::move(name)) {}
    static Side Counter(std::string benchmark, std::string counter) {
        Side s(std::move(benchmark));
        s.counter = std::move(counter);
        return s;
    }
    static Side Fixed(double value) {
        Side s("");
        s.value = value;
        return s;
    }
    std::string benchmark;  // empty for a fixed figure
    std::string counter;    // empty for the time
    double value = 0;       // the fixed figure
};

struct Ratio {
    std::string label;
    Side measured;
    Side baseline;
    double goal;  // measured / baseline must stay at or below this
};

// Collects each run's time, counters and failure so ratios can be printed after all benchmarks
// ran. CPU time unless the benchmark asked for real or manual time: on a shared machine the wall
// clock also counts the time other programs ran, but work done on other threads (a GL driver's)
// only shows on it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double seconds = 0;
        std::map<std::string, double> counters;
        std::string error;  // why the benchmark failed; empty when it ran to the end
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // Known by its function's name and by its whole run name (arguments, iterations and
            // time kind included), so that one of several argument sets can be named.
            const std::string whole = r.run_name.str();
            if (whole != r.run_name.function_name) Record(results[whole], r);
            Record(results[r.run_name.function_name], r);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Figures> results;

private:
    static void Record(Figures& f, const Run& r) {
        if (r.error_occurred) {
            f.error = r.error_message.empty() ? "failed without a message" : r.error_message;
            return;
        }
        if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") return;
        const double time = r.run_name.time_type.empty() ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
        f.seconds = time / benchmark::GetTimeUnitMultiplier(r.time_unit);
        for (const auto& [name, counter] : r.counters) f.counters[name] = counter.value;
    }
};

// The value of one side, or why there is none (then value is left alone).
inline std::string Evaluate(const RatioReporter& reporter, const Side& side, bool filtered, double& value) {
    if (side.benchmark.empty()) {
        value = side.value;
        return {};
    }
    auto it = reporter.results.find(side.benchmark);
    if (it == reporter.results.end())
        return filtered ? std::string() : side.benchmark + " did not run (a misspelt name?)";
    const RatioReporter::Figures& f = it->second;
    if (!f.error.empty()) return side.benchmark + " failed: " + f.error;
    if (side.counter.empty()) {
        value = f.seconds;
    } else {
        auto c = f.counters.find(side.counter);
        if (c == f.counters.end()) return side.benchmark + " reported no counter " + side.counter;
        value = c->second;
    }
    return {};
}

inline bool CounterSeesLibraries();

// Runs every registered benchmark, then prints "RATIO label ratio (goal <= x) met|MISSED" for each
// pair. A failed benchmark, or a ratio that cannot be computed, prints an error line and makes
// the program exit 1: a measurement that did not happen must not read as one that did. A missed
// goal is a finding, not a failure; the program still exits 0. With a filter, ratios whose sides
// were left out are skipped.
inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!CounterSeesLibraries()) {
        std::printf("ERROR the allocation counter does not see allocations made inside the C library\n");
        return 1;
    }
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool filtered = !(filter.empty() || filter == "." || filter == "all");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bool failed = false;
    for (const auto& [name, figures] : reporter.results) {
        if (figures.error.empty()) continue;
        std::printf("ERROR %s failed: %s\n", name.c_str(), figures.error.c_str());
        failed = true;
    }
    for (const Ratio& r : ratios) {
        double measured = -1, baseline = -1;
        std::string error = Evaluate(reporter, r.measured, filtered, measured);
        if (error.empty()) error = Evaluate(reporter, r.baseline, filtered, baseline);
        if (error.empty() && (measured < 0 || baseline < 0)) continue;  // filtered out
        // A time of 0 is a run that did not happen; a counter (allocations, say) may well be 0.
        const bool measuredIsTime = !r.measured.benchmark.empty() && r.measured.counter.empty();
        if (error.empty() && (measuredIsTime ? !(measured > 0) : !(measured >= 0)))
            error = "the measured side read " + std::to_string(measured);
        if (error.empty() && !(baseline > 0)) error = "the baseline read " + std::to_string(baseline);
        if (!error.empty()) {
            std::printf("RATIO %-55s   ERROR (goal <= %.2f): %s\n", r.label.c_str(), r.goal, error.c_str());
            failed = true;
            continue;
        }
        const double ratio = measured / baseline;
        std::printf("RATIO %-55s %7.3f  (goal <= %.2f) %s\n", r.label.c_str(), ratio, r.goal,
                    ratio <= r.goal ? "met" : "MISSED");
    }
    if (ratios.empty()) {
        std::printf("ERROR this program states no ratio\n");
        failed = true;
    }
    benchmark::Shutdown();
    return failed ? 1 : 0;
}

namespace detail {

inline void CountAllocation(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    AllocationTrace::OnAllocate(size);
}

}  // namespace detail

// Whether an allocation made inside another library reaches the counter: strdup allocates
// inside the C library, a path no operator new replacement would see.
inline bool CounterSeesLibraries() {
    const char text[] = "counted";
    const long long before = gAllocations.load();
    char* copy = strdup(text);
    const bool seen = gAllocations.load() > before;
    free(copy);
    return seen;
}

}  // namespace bench

// The counting allocator: the C library's own entry points, replaced (as the C library allows)
// by ones that count and then hand over to its implementation. Libraries the program loads call
// these too, so an allocation made anywhere in the process is seen, not only those that pass
// through operator new or an engine wrapper.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* p, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void* __libc_valloc(std::size_t size) noexcept;
void* __libc_pvalloc(std::size_t size) noexcept;
void __libc_free(void* p) noexcept;

void* malloc(std::size_t size) noexcept {
    bench::detail::CountAllocation(size);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    bench::detail::CountAllocation(count * size);
    return __libc_calloc(count, size);
}
// Growing or shrinking a block counts as an allocation; realloc(p, 0) frees.
void* realloc(void* p, std::size_t size) noexcept {
    if (size != 0 || p == nullptr) bench::detail::CountAllocation(size);
    return __libc_realloc(p, size);
}
void* reallocarray(void* p, std::size_t count, std::size_t size) noexcept {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, bytes);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    bench::detail::CountAllocation(size);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    bench::detail::CountAllocation(size);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    bench::detail::CountAllocation(size);
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr && size != 0) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) noexcept {
    bench::detail::CountAllocation(size);
    return __libc_valloc(size);
}
void* pvalloc(std::size_t size) noexcept {
    bench::detail::CountAllocation(size);
    return __libc_pvalloc(size);
}
}
