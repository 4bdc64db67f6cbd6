/*
 * Builds, inverts and takes apart the 4x4 matrices that carry points from object to world to view
 * to clip space. The factories start from the identity, or from zero for a perspective, and
 * overwrite just the entries they need, while the decomposition reads scale first because the
 * rotation is found by dividing that scale out. Inverse and determinant share one double-precision
 * cofactor pass. Bad indices and unusable projection parameters throw, whereas a matrix that
 * cannot be inverted comes back as the zero matrix, so callers of the inverse must test for that.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/base/Errors.h"

namespace engine {

namespace {

// Guards the raw array arithmetic of the four accessors: GetColumn(4) would start reading at
// m[16], one past the end. The caller's name goes into the message.
void CheckIndex(int index, const char* what) {
    if (index < 0 || index > 3) {
        throw ArgumentOutOfRangeError(fmt::format("Matrix4x4::{}: index {} is not in 0..3", what, index));
    }
}

}  // namespace

Vector4 Matrix4x4::GetColumn(int index) const {
    CheckIndex(index, "GetColumn");
    return {m[index * 4], m[index * 4 + 1], m[index * 4 + 2], m[index * 4 + 3]};
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
    CheckIndex(index, "SetColumn");
    m[index * 4] = column.x;
    m[index * 4 + 1] = column.y;
    m[index * 4 + 2] = column.z;
    m[index * 4 + 3] = column.w;
}

Vector4 Matrix4x4::GetRow(int index) const {
    CheckIndex(index, "GetRow");
    // A row's elements lie four apart in column-major storage: row 1 is m[1], m[5], m[9], m[13].
    return {m[index], m[4 + index], m[8 + index], m[12 + index]};
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
    CheckIndex(index, "SetRow");
    m[index] = row.x;
    m[4 + index] = row.y;
    m[8 + index] = row.z;
    m[12 + index] = row.w;
}

// Each scale is the length of a basis column, which loses its sign. Which axis was mirrored cannot
// be recovered, so a flip is always booked on x: Scale(1, -2, 3) reads back as (-1, 2, 3), and
// Rotation() supplies the half turn about Z that makes up the difference.
Vector3 Matrix4x4::LossyScale() const {
    const Vector3 c0(m[0], m[1], m[2]);
    const Vector3 c1(m[4], m[5], m[6]);
    const Vector3 c2(m[8], m[9], m[10]);
    // The triple product is the determinant of the upper 3x3. Zero counts as unmirrored, so a
    // flattened matrix keeps a non-negative x scale.
    const float mirror = Vector3::Dot(c0, Vector3::Cross(c1, c2)) < 0.0f ? -1.0f : 1.0f;
    return {mirror * c0.Magnitude(), c1.Magnitude(), c2.Magnitude()};
}

Quaternion Matrix4x4::Rotation() const {
    const Vector3 scale = LossyScale();
    Vector3 axes[3] = {Vector3(m[0], m[1], m[2]), Vector3(m[4], m[5], m[6]), Vector3(m[8], m[9], m[10])};
    int missing = -1;
    int missingCount = 0;
    for (int i = 0; i < 3; ++i) {
        const float s = scale[i];
        if (std::fabs(s) < 1e-12f) {
            missing = i;
            ++missingCount;
        } else {
            // Dividing by the signed scale also turns a mirrored x column back, leaving a proper
            // rotation, the only kind a quaternion can express.
            axes[i] /= s;
        }
    }
    // With two or more axes collapsed, the turn about the remaining one is undetermined.
    if (missingCount > 1) return Quaternion::Identity();
    // An axis squashed to zero scale still has a well-defined direction: the one completing
    // the other two into a left-handed (Right = Up x Forward) frame.
    if (missing == 0) axes[0] = Vector3::Cross(axes[1], axes[2]).Normalized();
    // The operands stay in cyclic order; swapping them would reverse the rebuilt axis and mirror
    // the frame.
    if (missing == 1) axes[1] = Vector3::Cross(axes[2], axes[0]).Normalized();
    if (missing == 2) axes[2] = Vector3::Cross(axes[0], axes[1]).Normalized();
    return Quaternion::FromAxes(axes[0], axes[1], axes[2]);
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    Matrix4x4 r;
    r.m[12] = v.x;
    r.m[13] = v.y;
    r.m[14] = v.z;
    return r;
}

// Expects a unit q and does not normalise it. The columns are the turned Right, Up and Forward:
// for 90 degrees about Y, y = w = 0.7071, so r(0, 2) = 1 and Forward lands on Right.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4 r;
    r(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    r(0, 1) = 2.0f * (x * y - w * z);
    r(0, 2) = 2.0f * (x * z + w * y);
    r(1, 0) = 2.0f * (x * y + w * z);
    r(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    r(1, 2) = 2.0f * (y * z - w * x);
    r(2, 0) = 2.0f * (x * z - w * y);
    r(2, 1) = 2.0f * (y * z + w * x);
    r(2, 2) = 1.0f - 2.0f * (x * x + y * y);
    return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    Matrix4x4 r;
    r.m[0] = v.x;
    r.m[5] = v.y;
    r.m[10] = v.z;
    return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4x4 r = Rotate(rotation);
    // Scaling columns, not rows, equals Rotate * Scale without a full product, so the scale acts
    // along the object's own axes.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r.m[12] = position.x;
    r.m[13] = position.y;
    r.m[14] = position.z;
    return r;
}

Matrix4x4 Matrix4x4::Transpose(const Matrix4x4& a) {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) r(row, col) = a(col, row);
    }
    return r;
}

namespace {

// Cofactor expansion in double: the 2x2 sub-determinants are shared between the inverse and the
// determinant, and double keeps matrices with small scales (det 1e-9 and below) invertible.
struct Cofactors {
    // Transposed cofactors in the same column-major layout as the matrix, not yet divided by det.
    double inv[16];
    double det;
};

Cofactors ComputeCofactors(const float* f) {
    double a[16];
    // Widened before multiplying, so the triple products and their cancelling sums are formed in
    // double.
    for (int i = 0; i < 16; ++i) a[i] = f[i];
    Cofactors c{};
    double* inv = c.inv;
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
              a[8] * a[2] * a[5];
    // Column 0 times row 0 of the transposed cofactors. For Scale(2, 3, 4), inv[0] = 12 and det =
    // 24, so the inverse's first entry is 12 / 24 = 0.5.
    c.det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    return c;
}

}  // namespace

// The narrowing can underflow: Scale(1e-16) on all three axes has det 1e-48, which is 0 as a
// float, yet Inverse still succeeds. A zero here therefore does not prove the matrix singular.
float Matrix4x4::Determinant(const Matrix4x4& a) { return static_cast<float>(ComputeCofactors(a.m).det); }

Matrix4x4 Matrix4x4::Inverse(const Matrix4x4& a) {
    const Cofactors c = ComputeCofactors(a.m);
    // Only an exact zero counts as singular; the finite test also stops NaN or infinite input.
    if (c.det == 0.0 || !std::isfinite(c.det)) return Zero();
    const double invDet = 1.0 / c.det;
    Matrix4x4 r;
    for (int i = 0; i < 16; ++i) {
        const double v = c.inv[i] * invDet;
        // Tested after narrowing, because a value finite in double may exceed the float range. One
        // such entry discards the whole result.
        if (!std::isfinite(static_cast<float>(v))) return Zero();
        r.m[i] = static_cast<float>(v);
    }
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(fovYDegrees > 0.0f && fovYDegrees < 180.0f)) {
        throw ArgumentError(
            fmt::format("Matrix4x4::Perspective: field of view {} is not in (0, 180) degrees", fovYDegrees));
    }
    if (aspect == 0.0f || !std::isfinite(aspect)) {
        throw ArgumentError(fmt::format("Matrix4x4::Perspective: aspect {} is not a finite non-zero ratio", aspect));
    }
    if (!(nearPlane > 0.0f) || !std::isfinite(farPlane) || nearPlane == farPlane) {
        throw ArgumentError(fmt::format("Matrix4x4::Perspective: near {} must be > 0 and differ from a finite far {}",
                                        nearPlane, farPlane));
    }
    // Cotangent of the half angle: 90 degrees gives 1, so at z = 1 the view reaches y = -1..1.
    const float f = 1.0f / std::tan(fovYDegrees * Math::Deg2Rad * 0.5f);
    const float depth = farPlane - nearPlane;
    // Starts from zero because r(3, 3) must be 0 for clip w to equal view z alone.
    Matrix4x4 r = Zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // z_clip = A z + B with w_clip = z: A n + B = -n and A f + B = f.
    r(2, 2) = (farPlane + nearPlane) / depth;
    // With near 1 and far 3 the row is 2z - 3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
    r(2, 3) = -2.0f * farPlane * nearPlane / depth;
    r(3, 2) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
    // Equal bounds would divide by zero below. Reversed bounds are accepted and flip that axis.
    if (left == right || bottom == top || nearPlane == farPlane) {
        throw ArgumentError(
            fmt::format("Matrix4x4::Ortho: empty box (left {} right {}, bottom {} top {}, near {} far {})", left, right,
                        bottom, top, nearPlane, farPlane));
    }
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    // Moves the box centre to 0: for left 0 and right 800 the offset is -1, so x = 800 maps to 2 -
    // 1 = 1.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 2) = 2.0f / (farPlane - nearPlane);
    r(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return r;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    // When eye equals target the direction is zero and LookRotation returns the identity, so the
    // view becomes a pure translation.
    const Quaternion q = Quaternion::LookRotation(target - eye, up);
    const Vector3 r = q * Vector3::Right();
    const Vector3 u = q * Vector3::Up();
    const Vector3 f = q * Vector3::Forward();
    // Transpose of the camera's rotation, then the camera moved to the origin.
    Matrix4x4 v;
    // The axes go in as rows because a rotation's inverse is its transpose, and the last element
    // is the eye offset measured along that axis. With the eye at (0, 0, -10) looking at the
    // origin, row 2 is (0, 0, 1, 10), putting the target at z = 10.
    v.SetRow(0, Vector4(r, -Vector3::Dot(r, eye)));
    v.SetRow(1, Vector4(u, -Vector3::Dot(u, eye)));
    v.SetRow(2, Vector4(f, -Vector3::Dot(f, eye)));
    return v;
}

}  // namespace engine
