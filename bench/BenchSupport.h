#pragma once
// Shared pieces of the benchmark programs: a heap-allocation counter and a runner that prints the
// ratio of each measured benchmark to its baseline. Include from exactly one source file per
// program (it replaces the global operator new).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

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
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
