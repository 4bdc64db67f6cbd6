#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

// Column-major 4x4 matrix: m[col * 4 + row], so m can be uploaded to OpenGL as is. Vectors are
// columns and a matrix product a * b applies b first.
//
// View space is our world's convention: left-handed, camera looking down +Z, Y up, X right.
// Perspective and Ortho map that view space straight into OpenGL clip space (x right, y up,
// depth -1 at near and +1 at far); since clip space is left-handed too, nothing is mirrored.
struct Matrix4x4 {
    // A default matrix is the identity, the only safe neutral for a transform.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 Zero() {
        Matrix4x4 r;
        for (float& v : r.m) v = 0.0f;
        return r;
    }

    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }

    Vector4 GetColumn(int index) const;
    void SetColumn(int index, const Vector4& column);
    Vector4 GetRow(int index) const;
    void SetRow(int index, const Vector4& row);

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
        Matrix4x4 r;
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                r.m[col * 4 + row] = a.m[row] * b.m[col * 4] + a.m[4 + row] * b.m[col * 4 + 1] +
                                     a.m[8 + row] * b.m[col * 4 + 2] + a.m[12 + row] * b.m[col * 4 + 3];
            }
        }
        return r;
    }
    friend Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
        return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
                a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
                a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
                a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
    }
    // Exact element-wise comparison.
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
        for (int i = 0; i < 16; ++i) {
            if (a.m[i] != b.m[i]) return false;
        }
        return true;
    }
    friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

    // Full projective transform, divided by the resulting w.
    Vector3 MultiplyPoint(const Vector3& p) const {
        const Vector4 r = *this * Vector4(p, 1.0f);
        const float inv = 1.0f / r.w;
        return {r.x * inv, r.y * inv, r.z * inv};
    }
    // Affine transforms only (the bottom row is taken to be 0 0 0 1): cheaper, no divide.
    Vector3 MultiplyPoint3x4(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    // Directions: the upper 3x3 only, no translation.
    Vector3 MultiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
    // Rotation and scale of a translate-rotate-scale matrix (no skew). A mirroring matrix
    // (negative determinant) reports a negative x scale and the rotation of the rest, so that
    // TRS(GetPosition(), Rotation(), LossyScale()) rebuilds it.
    Quaternion Rotation() const;
    Vector3 LossyScale() const;

    static Matrix4x4 Translate(const Vector3& v);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& v);
    // Translation * Rotation * Scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    // General inverse; the zero matrix when m is singular (or too ill-scaled to invert in float).
    static Matrix4x4 Inverse(const Matrix4x4& m);
    static Matrix4x4 Transpose(const Matrix4x4& m);
    static float Determinant(const Matrix4x4& m);

    // View space (+Z forward) to OpenGL clip space: depth -1 at z = near, +1 at z = far, clip
    // w = view z. Throws ArgumentError for a field of view outside (0, 180), a zero aspect, a
    // near plane <= 0 or near == far.
    static Matrix4x4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    // View space box to clip space: x left..right and y bottom..top to -1..1, z near..far to -1..1.
    // Throws ArgumentError when a range is empty.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);
    // World-to-view matrix of a camera at eye looking at target: target lands on +Z of view space,
    // up (projected) on +Y. Equal to Inverse(TRS(eye, LookRotation(target - eye, up), One)).
    static Matrix4x4 LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
};

}  // namespace engine
