#include "engine/math/Quaternion.h"

#include <cmath>

namespace engine {

namespace {

// Angles read back by EulerAngles that lie this close below 360 are float noise around 0;
// gameplay compares pitch and yaw against thresholds, and 359.99998 would read as a full turn.
constexpr double WrapSnapDegrees = 1e-4;

float WrapDegrees(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) r += 360.0;
    if (r >= 360.0 - WrapSnapDegrees) r = 0.0;
    return static_cast<float>(r) + 0.0f;  // + 0 turns -0 into 0
}

}  // namespace

Quaternion Quaternion::FromAxes(const Vector3& right, const Vector3& up, const Vector3& forward) {
    // Columns of the rotation matrix are right, up, forward: mRC = column C, row R.
    const float m00 = right.x, m01 = up.x, m02 = forward.x;
    const float m10 = right.y, m11 = up.y, m12 = forward.y;
    const float m20 = right.z, m21 = up.z, m22 = forward.z;
    const float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const Quaternion q = Normalized();
    const Vector3 v(q.x, q.y, q.z);
    const float s = v.Magnitude();
    angle = 2.0f * std::atan2(s, q.w) * Math::Rad2Deg;
    if (s < 1e-7f) {
        axis = Vector3::Right();
        return;
    }
    axis = v / s;
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    // Closed form of AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward), in double
    // so that whole-degree inputs come out as close to exact as a float allows.
    const double hx = xDegrees * (3.14159265358979323846 / 360.0);
    const double hy = yDegrees * (3.14159265358979323846 / 360.0);
    const double hz = zDegrees * (3.14159265358979323846 / 360.0);
    const double sx = std::sin(hx), cx = std::cos(hx);
    const double sy = std::sin(hy), cy = std::cos(hy);
    const double sz = std::sin(hz), cz = std::cos(hz);
    return {static_cast<float>(sx * cy * cz + cx * sy * sz), static_cast<float>(cx * sy * cz - sx * cy * sz),
            static_cast<float>(cx * cy * sz - sx * sy * cz), static_cast<float>(cx * cy * cz + sx * sy * sz)};
}

Vector3 Quaternion::EulerAngles() const {
    double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (n == 0.0) return Vector3::Zero();
    const double qx = x / n, qy = y / n, qz = z / n, qw = w / n;
    // Rotation matrix R = Ry * Rx * Rz. Its entries give:
    //   R12 = -sin(x); R02 = sin(y)cos(x), R22 = cos(y)cos(x); R10 = cos(x)sin(z), R11 = cos(x)cos(z).
    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double r02 = 2.0 * (qx * qz + qw * qy);
    const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double r10 = 2.0 * (qx * qy + qw * qz);
    const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double cosX = std::sqrt(r10 * r10 + r11 * r11);
    constexpr double toDegrees = 180.0 / 3.14159265358979323846;
    double ex, ey, ez;
    if (cosX > 1e-6) {
        ex = std::atan2(-r12, cosX);
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        // Gimbal lock: y and z turn about the same axis; put all of it into y.
        const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        const double r20 = 2.0 * (qx * qz - qw * qy);
        ex = r12 < 0.0 ? 3.14159265358979323846 / 2.0 : -3.14159265358979323846 / 2.0;
        ey = std::atan2(-r20, r00);
        ez = 0.0;
    }
    return {WrapDegrees(ex * toDegrees), WrapDegrees(ey * toDegrees), WrapDegrees(ez * toDegrees)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return Identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
    r.Normalize();
    const Vector3 u = Vector3::Cross(f, r);
    return FromAxes(r, u, f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.Normalized();
    const Vector3 b = to.Normalized();
    if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
    const float d = Vector3::Dot(a, b);
    if (d < -1.0f + 1e-6f) return AngleAxis(180.0f, Vector3::AnyPerpendicular(a));
    const Vector3 c = Vector3::Cross(a, b);
    return Quaternion(c.x, c.y, c.z, 1.0f + d).Normalized();
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // Relative rotation conj(a) * b; atan2 keeps small angles exact where acos(dot) snaps them.
    const Quaternion d = Quaternion(-a.x, -a.y, -a.z, a.w) * b;
    const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0f * std::atan2(s, std::fabs(d.w)) * Math::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& target, float t) {
    Quaternion b = target;
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    // Angle between the 4D unit vectors from the chord lengths: exact for small angles too.
    const Quaternion an = a.Normalized();
    const Quaternion bn = b.Normalized();
    const float dx = an.x - bn.x, dy = an.y - bn.y, dz = an.z - bn.z, dw = an.w - bn.w;
    const float sx = an.x + bn.x, sy = an.y + bn.y, sz = an.z + bn.z, sw = an.w + bn.w;
    const float theta = 2.0f * std::atan2(std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw),
                                          std::sqrt(sx * sx + sy * sy + sz * sz + sw * sw));
    const float sinTheta = std::sin(theta);
    if (sinTheta < 1e-6f) return LerpUnclamped(an, bn, t);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Quaternion(wa * an.x + wb * bn.x, wa * an.y + wb * bn.y, wa * an.z + wb * bn.z, wa * an.w + wb * bn.w)
        .Normalized();
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Math::Min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
