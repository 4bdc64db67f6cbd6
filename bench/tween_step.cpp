// Cost of stepping tweens.
//   - 10,000 and 64,000 float tweens with an ease, against a hand-written loop applying the same
//     ease to the same values (goal <= 2x);
//   - 10,000 transform tweens, against a raw loop writing the same transforms, in pairs of passes
//     (goal <= 1.3x);
//   - heap allocations in a frame with 10,000 tweens running and 200 made and ended (goal: zero).
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using namespace engine;

namespace {

constexpr float Step = 1.0f / 60.0f;
constexpr float Forever = 1.0e6f;  // nothing completes while the benchmark runs
constexpr Ease TheEase = Ease::OutQuad;

// What a programmer would write by hand for the same animation: per value, its clock, its ends
// and where it goes.
struct HandTween {
    float elapsed;
    float duration;
    float from;
    float to;
    float* target;
    Ease ease;
};

void HandFloatLoop(benchmark::State& state, std::size_t n) {
    std::vector<float> values(n, 0.0f);
    std::vector<HandTween> hand(n);
    for (std::size_t i = 0; i < n; ++i) hand[i] = {0.0f, Forever, 0.0f, 1.0f, &values[i], TheEase};
    for (auto _ : state) {
        for (HandTween& h : hand) {
            h.elapsed += Step;
            const float t = h.elapsed >= h.duration ? 1.0f : h.elapsed / h.duration;
            const float e = EvaluateEase(h.ease, t);
            *h.target = h.from * (1.0f - e) + h.to * e;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void FloatTweens(benchmark::State& state, std::size_t n) {
    ManualClock clock;
    World world(clock);
    Tweens::SetCapacity(n, 0);
    std::vector<float> values(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        float* p = &values[i];
        Tweens::To([p] { return *p; }, [p](float v) { *p = v; }, 1.0f, Forever).SetEase(TheEase);
    }
    TweenManager& tweens = TweenManager::Current();
    tweens.Update(Step, Step);
    bench::AllocationScope allocations;
    for (auto _ : state) {
        tweens.Update(Step, Step);
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

constexpr int Objects = 10000;

std::vector<Transform*> MakeObjects(World& world) {
    std::vector<Transform*> out;
    out.reserve(Objects);
    for (int i = 0; i < Objects; ++i) out.push_back(&world.CreateObject("o").GetTransform());
    return out;
}

struct HandMove {
    float elapsed;
    float duration;
    Vector3 from;
    Vector3 to;
    Transform* target;
    Ease ease;
};

// One pass of each side over the same transforms, in the same order. Not inlined, so that a
// callgrind run can count each side alone (--toggle-collect='*RawTransformPass*', and the same
// for TweenTransformPass); the call itself is a handful of instructions per 10,000 writes.
[[gnu::noinline]] void RawTransformPass(std::vector<HandMove>& moves) {
    for (HandMove& m : moves) {
        m.elapsed += Step;
        const float t = m.elapsed >= m.duration ? 1.0f : m.elapsed / m.duration;
        const float e = EvaluateEase(m.ease, t);
        const float k = 1.0f - e;
        m.target->SetLocalPosition({m.from.x * k + m.to.x * e, m.from.y * k + m.to.y * e, m.from.z * k + m.to.z * e});
    }
    benchmark::ClobberMemory();
}

[[gnu::noinline]] void TweenTransformPass(TweenManager& tweens) {
    tweens.Update(Step, Step);
    benchmark::ClobberMemory();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

template <class F>
double SecondsOf(F&& pass) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 10,000 transform tweens against a raw loop writing the same 10,000 transforms. The two sides
// run as pairs of passes, one right after the other, so that both see the same machine: this
// machine's speed changes by up to 2x for hundreds of milliseconds at a time, and when the two
// sides were separate benchmarks each median caught its own share of slow stretches (the ratio
// read 0.85 to 1.44 between runs of one binary). The ratio is the median of the pairs' ratios;
// which side goes first alternates, so neither always finds the other's data in the cache.
// Both sides write the transforms of one world, made once per run; the count of pairs is fixed
// and a warm-up touches everything first, so every run measures the same work.
constexpr int TransformPairs = 1500;
constexpr int WarmUpPairs = 100;

void BM_TransformTweensAgainstRawWrites(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    const std::vector<Transform*> transforms = MakeObjects(world);
    std::vector<HandMove> moves;
    moves.reserve(Objects);
    for (Transform* t : transforms) moves.push_back({0.0f, Forever, t->LocalPosition(), {5, 0, 5}, t, TheEase});
    Tweens::SetCapacity(Objects, 0);
    for (Transform* t : transforms) Tweens::MoveLocal(*t, {5, 0, 5}, Forever).SetEase(TheEase);
    TweenManager& tweens = TweenManager::Current();
    tweens.Update(Step, Step);
    for (int i = 0; i < WarmUpPairs; ++i) {
        RawTransformPass(moves);
        TweenTransformPass(tweens);
    }
    std::vector<double> raw, tween, ratio;
    raw.reserve(TransformPairs);
    tween.reserve(TransformPairs);
    ratio.reserve(TransformPairs);
    bool tweensFirst = false;
    bench::AllocationScope allocations;
    for (auto _ : state) {
        double r = 0, t = 0;
        if (tweensFirst) {
            t = SecondsOf([&] { TweenTransformPass(tweens); });
            r = SecondsOf([&] { RawTransformPass(moves); });
        } else {
            r = SecondsOf([&] { RawTransformPass(moves); });
            t = SecondsOf([&] { TweenTransformPass(tweens); });
        }
        tweensFirst = !tweensFirst;
        raw.push_back(r);
        tween.push_back(t);
        ratio.push_back(t / r);
        state.SetIterationTime(r + t);
    }
    state.counters["allocs"] = static_cast<double>(allocations.Count());
    state.counters["raw ns/item"] = Median(raw) * 1e9 / Objects;
    state.counters["tween ns/item"] = Median(tween) * 1e9 / Objects;
    state.counters["tweens/raw"] = Median(ratio);
}
BENCHMARK(BM_TransformTweensAgainstRawWrites)->UseManualTime()->Iterations(TransformPairs);

// Whole frames of a world where 10,000 tweens run and, every frame, 100 short tweens and 100
// two-tween sequences are made while as many end: steady play must not touch the heap.
void BM_FrameWithTweenChurn(benchmark::State& state) {
    ManualClock clock;
    World world(clock);
    const std::vector<Transform*> transforms = MakeObjects(world);
    Tweens::SetCapacity(Objects + 2000, 200);
    for (Transform* t : transforms) Tweens::MoveLocal(*t, {5, 0, 5}, Forever);
    std::vector<float> values(200, 0.0f);
    int completed = 0;
    auto churn = [&] {
        for (int i = 0; i < 100; ++i) {
            float* p = &values[static_cast<std::size_t>(i)];
            Tweens::To([p] { return *p; }, [p](float v) { *p = v; }, 1.0f, 2 * Step).OnComplete([&completed] {
                ++completed;
            });
            float* q = &values[static_cast<std::size_t>(100 + i)];
            Tweens::NewSequence()
                .Append(Tweens::FromTo([q](float v) { *q = v; }, 0.0f, 1.0f, Step))
                .Append(Tweens::FromTo([q](float v) { *q = v; }, 1.0f, 0.0f, Step))
                .OnComplete([&completed] { ++completed; });
        }
    };
    for (int i = 0; i < 10; ++i) {
        churn();
        clock.Advance(Step);
        world.Frame();
    }
    long long allocations = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        churn();
        clock.Advance(Step);
        world.Frame();
        allocations += scope.Count();
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(completed);
}
BENCHMARK(BM_FrameWithTweenChurn);

}  // namespace

int main(int argc, char** argv) {
    Log::SetEcho(false);
    // Registered by hand so that each size has a name of its own for the ratio report.
    for (const std::size_t n : {std::size_t{10000}, std::size_t{64000}}) {
        std::string hand = "BM_HandFloatLoop_";
        hand += std::to_string(n);
        std::string tweens = "BM_FloatTweens_";
        tweens += std::to_string(n);
        benchmark::RegisterBenchmark(hand.c_str(), HandFloatLoop, n);
        benchmark::RegisterBenchmark(tweens.c_str(), FloatTweens, n);
    }
    return bench::RunWithRatios(
        argc, argv,
        {
            {"float tweens / hand loop, 10,000", "BM_FloatTweens_10000", "BM_HandFloatLoop_10000", 2.0},
            {"float tweens / hand loop, 64,000", "BM_FloatTweens_64000", "BM_HandFloatLoop_64000", 2.0},
            {"transform tweens / raw writes, 10,000",
             bench::Side::Counter("BM_TransformTweensAgainstRawWrites", "tweens/raw"), bench::Side::Fixed(1.0), 1.3},
        });
}
