// Costs of the math operations that run per object per frame (transform updates, camera rigs).
// The two that run most (rotating a vector, composing matrices) are measured against the same
// arithmetic on plain floats, the floor any wrapper type could reach: goal <= 1.2x each.
#include <string>

#include "BenchSupport.h"
#include "engine/math/Ease.h"
#include "engine/math/Math.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace {

using namespace engine;

// Each iteration rotates the result of the last one, so the calls form a dependency chain and
// cannot overlap as independent work. A unit quaternion keeps the vector's length, so v stays in
// range however many iterations run, apart from rounding.
void QuaternionRotateVector(benchmark::State& state) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    Vector3 v(1, 2, 3);
    for (auto _ : state) {
        // Makes the compiler treat q as possibly changed, so it cannot work out the rotation's
        // terms once and reuse them across iterations.
        benchmark::DoNotOptimize(q);
        v = q * v;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(QuaternionRotateVector);

// The cheapest rotation there is on plain floats: t = 2 (u x v), v + w t + u x t.
void PlainRotateVector(benchmark::State& state) {
    // Same angles and start vector as the wrapper's benchmark, so the two differ only in the types
    // that carry the numbers.
    const Quaternion e = Quaternion::Euler(10, 20, 30);
    float q[4] = {e.x, e.y, e.z, e.w};
    float v[3] = {1, 2, 3};
    for (auto _ : state) {
        benchmark::DoNotOptimize(q);
        const float tx = 2 * (q[1] * v[2] - q[2] * v[1]);
        const float ty = 2 * (q[2] * v[0] - q[0] * v[2]);
        const float tz = 2 * (q[0] * v[1] - q[1] * v[0]);
        const float x = v[0] + q[3] * tx + (q[1] * tz - q[2] * ty);
        const float y = v[1] + q[3] * ty + (q[2] * tx - q[0] * tz);
        const float z = v[2] + q[3] * tz + (q[0] * ty - q[1] * tx);
        v[0] = x, v[1] = y, v[2] = z;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(PlainRotateVector);

void QuaternionCompose(benchmark::State& state) {
    Quaternion a = Quaternion::Euler(10, 20, 30);
    const Quaternion b = Quaternion::Euler(1, 2, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        // The product of unit quaternions is again a unit one, so a can be fed back without
        // normalising inside the timed loop.
        a = a * b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(QuaternionCompose);

void QuaternionEulerRoundTrip(benchmark::State& state) {
    Vector3 e(10, 20, 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(e);
        // Times both conversions as one figure, with the angles that come out going into the next
        // round.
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
    // A small step that turns as it moves, with unit scale: repeated multiplication makes a's
    // translation circle instead of running off, so the values stay ordinary floats.
    const Matrix4x4 b = Matrix4x4::TRS(Vector3(0, 0, 0.001f), Quaternion::Euler(0.1f, 0, 0), Vector3::One());
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        a = a * b;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(MatrixMultiply);

// The same product on plain column-major arrays.
void PlainMatrixMultiply(benchmark::State& state) {
    const Matrix4x4 ma = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3::One());
    const Matrix4x4 mb = Matrix4x4::TRS(Vector3(0, 0, 0.001f), Quaternion::Euler(0.1f, 0, 0), Vector3::One());
    float a[16], b[16], r[16];
    // Copies m by flat index, so the product below matches the wrapper's only while m is stored
    // column by column.
    for (int i = 0; i < 16; ++i) a[i] = ma.m[i], b[i] = mb.m[i];
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        // The result goes to r because every column reads all of a. For col 3, row 0: r[12] = a[0]
        // * b[12] + a[4] * b[13] + a[8] * b[14] + a[12] * b[15], the new x translation.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                r[col * 4 + row] = a[row] * b[col * 4] + a[4 + row] * b[col * 4 + 1] + a[8 + row] * b[col * 4 + 2] +
                                   a[12 + row] * b[col * 4 + 3];
        for (int i = 0; i < 16; ++i) a[i] = r[i];
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(PlainMatrixMultiply);

void MatrixInverse(benchmark::State& state) {
    // The uneven scale means the inverse is not just a transposed rotation; its determinant, 1 * 2
    // * 3 = 6, keeps the matrix invertible.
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
        // The target never moves and current is fed back, so a long run mostly times calls made
        // close to the target.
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
        // Wrapping keeps t within 0 to 1 and sweeps the whole curve in about 1000 steps, so both
        // halves of an in-out ease are timed.
        if (t > 1.0f) t = 0.0f;
        benchmark::DoNotOptimize(EvaluateEase(ease, t));
    }
    // Set after the loop, so building the string is not timed.
    state.SetLabel(std::string(EaseName(ease)));
}
BENCHMARK(EaseEvaluate)
    ->Arg(static_cast<int>(Ease::OutQuad))
    ->Arg(static_cast<int>(Ease::InOutSine))
    ->Arg(static_cast<int>(Ease::OutElastic));

}  // namespace

int main(int argc, char** argv) {
    // The quoted names must match the functions registered above; renaming one means changing it
    // here too.
    return bench::RunWithRatios(
        argc, argv,
        {{"quaternion x vector / the same on plain floats", "QuaternionRotateVector", "PlainRotateVector", 1.2},
         {"matrix x matrix / the same on plain arrays", "MatrixMultiply", "PlainMatrixMultiply", 1.2}});
}
