// Costs of the math operations that run per object per frame (transform updates, camera rigs).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/math/Ease.h"
#include "engine/math/Math.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace {

using namespace engine;

void QuaternionRotateVector(benchmark::State& state) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    Vector3 v(1, 2, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(q);
        v = q * v;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(QuaternionRotateVector);

void QuaternionCompose(benchmark::State& state) {
    Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(1, 2, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        a = a * b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(QuaternionCompose);

void QuaternionEulerRoundTrip(benchmark::State& state) {
    Vector3 e(10, 20, 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(e);
        e = Quaternion::Euler(e).EulerAngles();
        benchmark::DoNotOptimize(e);
    }
}
BENCHMARK(QuaternionEulerRoundTrip);

void MatrixTrs(benchmark::State& state) {
    Vector3 p(1, 2, 3);
    const Quaternion q = Quaternion::Euler(10, 20, 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        Matrix4x4 m = Matrix4x4::TRS(p, q, Vector3::One());
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(MatrixTrs);

void MatrixMultiply(benchmark::State& state) {
    Matrix4x4 a = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3::One());
    const Matrix4x4 b = Matrix4x4::TRS(Vector3(0, 0, 0.001f), Quaternion::Euler(0.1f, 0, 0), Vector3::One());
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        a = a * b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(MatrixMultiply);

void MatrixInverse(benchmark::State& state) {
    Matrix4x4 a = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3(1, 2, 3));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        Matrix4x4 inv = Matrix4x4::Inverse(a);
        benchmark::DoNotOptimize(inv);
    }
}
BENCHMARK(MatrixInverse);

void SmoothDampVector(benchmark::State& state) {
    Vector3 current;
    Vector3 velocity;
    const Vector3 target(10, 0, 10);
    for (auto _ : state) {
        current = Vector3::SmoothDamp(current, target, velocity, 0.3f, Math::Infinity, 0.016f);
        benchmark::DoNotOptimize(current);
    }
}
BENCHMARK(SmoothDampVector);

void EaseEvaluate(benchmark::State& state) {
    const Ease ease = static_cast<Ease>(state.range(0));
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.001f;
        if (t > 1.0f) t = 0.0f;
        benchmark::DoNotOptimize(EvaluateEase(ease, t));
    }
    state.SetLabel(std::string(EaseName(ease)));
}
BENCHMARK(EaseEvaluate)
    ->Arg(static_cast<int>(Ease::OutQuad))
    ->Arg(static_cast<int>(Ease::InOutSine))
    ->Arg(static_cast<int>(Ease::OutElastic));

}  // namespace

BENCHMARK_MAIN();
