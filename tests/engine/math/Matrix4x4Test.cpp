/*
 * Checks 4x4 matrices for layout, transform composition, inversion, projection and view. A table
 * of poses feeds the transform tests, where the quaternion path serves as an independent reference
 * for the matrix path. Points are column vectors, so in a product the rightmost matrix acts first.
 * Cameras look along +Z and projected depth runs from -1 at the near plane to 1 at the far plane;
 * the last tests join view and projection to confirm that the two conventions fit together.
 */
#include "engine/math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Errors.h"
#include "tests/engine/math/MathTestPrinters.h"

namespace engine {
namespace {

using testing_math::Near;
using testing_math::SameRotation;

::testing::AssertionResult MatrixNear(const Matrix4x4& a, const Matrix4x4& b, float tolerance) {
    // Compares element by element with an absolute tolerance and reports the first mismatch.
    // Storage is by column, so index 13 is row 1, column 3.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.m[i] - b.m[i]) > tolerance) {
            return ::testing::AssertionFailure() << "element m[" << i << "] (row " << i % 4 << ", col " << i / 4
                                                 << "): " << a.m[i] << " vs " << b.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// One transform in parts; the angles are in degrees and go through Quaternion::Euler.
struct Pose {
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
};

// The scales are uneven but all positive, because the decomposition test compares them directly
// and the sign of a negative scale cannot be recovered uniquely.
const Pose Poses[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-4, 0.5f, 7}, {30, -60, 15}, {2, 0.5f, 3}},
    {{10, -10, 0}, {-80, 170, 45}, {0.01f, 4, 1}},
};

TEST(Matrix4x4Layout, ColumnMajorWithRowColumnAccess) {
    const Matrix4x4 t = Matrix4x4::Translate(Vector3(5, 6, 7));
    // Translation sits in the last column, which is m[12..14] in column-major order.
    EXPECT_EQ(t.m[12], 5.0f);
    EXPECT_EQ(t.m[13], 6.0f);
    EXPECT_EQ(t.m[14], 7.0f);
    EXPECT_EQ(t(0, 3), 5.0f);
    EXPECT_EQ(t.GetColumn(3), Vector4(5, 6, 7, 1));
    // Row 0 collects the x parts of the four columns, so the x translation appears as its last
    // element.
    EXPECT_EQ(t.GetRow(0), Vector4(1, 0, 0, 5));
    EXPECT_EQ(t.GetPosition(), Vector3(5, 6, 7));
    EXPECT_EQ(Matrix4x4(), Matrix4x4::Identity());
    EXPECT_THROW(t.GetColumn(4), ArgumentOutOfRangeError);
}

TEST(Matrix4x4Trs, AgreesWithQuaternionTimesVector) {
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5f, -2, 3}};
    for (const Pose& p : Poses) {
        const Quaternion q = Quaternion::Euler(p.euler);
        const Matrix4x4 m = Matrix4x4::TRS(p.position, q, p.scale);
        for (const Vector3& v : points) {
            // The reference applies scale, then rotation, then translation. Another order would
            // differ for the poses that combine a turn with uneven scale.
            const Vector3 expected = p.position + q * Vector3::Scale(p.scale, v);
            EXPECT_TRUE(Near(m.MultiplyPoint3x4(v), expected, 1e-5f));
            EXPECT_TRUE(Near(m.MultiplyPoint(v), expected, 1e-5f));
            // A direction has no position, so the translation is left out here while scale and
            // rotation still apply.
            EXPECT_TRUE(Near(m.MultiplyVector(v), q * Vector3::Scale(p.scale, v), 1e-5f));
        }
        // The same order written as a product: Scale is rightmost because it acts on the point
        // first.
        EXPECT_TRUE(
            MatrixNear(m, Matrix4x4::Translate(p.position) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(p.scale), 1e-5f));
    }
}

TEST(Matrix4x4Trs, DecomposesIntoPositionRotationAndScale) {
    for (const Pose& p : Poses) {
        const Quaternion q = Quaternion::Euler(p.euler);
        const Matrix4x4 m = Matrix4x4::TRS(p.position, q, p.scale);
        EXPECT_TRUE(Near(m.GetPosition(), p.position, 1e-6f));
        // Compared as an orientation, since a quaternion rebuilt from a matrix may come back with
        // the opposite sign.
        EXPECT_TRUE(SameRotation(m.Rotation(), q, 1e-2f));
        EXPECT_TRUE(Near(m.LossyScale(), p.scale, 1e-5f));
    }
}

TEST(Matrix4x4Trs, MirroredAndFlattenedMatricesStillRebuild) {
    const Quaternion q = Quaternion::Euler(20, 40, 60);
    for (const Vector3& scale : {Vector3(-2, 3, 4), Vector3(2, -3, 4), Vector3(1, 0, 1)}) {
        const Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), q, scale);
        // Only the rebuilt matrix is compared. A mirror on y can equally be expressed as a mirror
        // on x with another rotation, so the separate parts need not match the inputs. With a zero
        // y scale that column has no direction left, and the rotation has to be completed from the
        // other two.
        const Matrix4x4 rebuilt = Matrix4x4::TRS(m.GetPosition(), m.Rotation(), m.LossyScale());
        EXPECT_TRUE(MatrixNear(rebuilt, m, 1e-5f)) << scale.x << " " << scale.y << " " << scale.z;
    }
}

TEST(Matrix4x4Inverse, UndoesTrsAndGeneralMatrices) {
    for (const Pose& p : Poses) {
        const Matrix4x4 m = Matrix4x4::TRS(p.position, Quaternion::Euler(p.euler), p.scale);
        const Matrix4x4 inv = Matrix4x4::Inverse(m);
        EXPECT_TRUE(MatrixNear(inv * m, Matrix4x4::Identity(), 1e-4f));
        EXPECT_TRUE(Near(inv.MultiplyPoint(m.MultiplyPoint(Vector3(3, -1, 2))), Vector3(3, -1, 2), 1e-4f));
    }
    // A perspective matrix does not have the bottom row (0, 0, 0, 1), so this fails for an inverse
    // that handles affine transforms only.
    const Matrix4x4 projection = Matrix4x4::Perspective(60, 1.5f, 0.3f, 100);
    EXPECT_TRUE(MatrixNear(Matrix4x4::Inverse(projection) * projection, Matrix4x4::Identity(), 1e-5f));
}

TEST(Matrix4x4Inverse, SmallScalesAreInvertibleAndSingularGivesZero) {
    // det 1e-12: must not be mistaken for singular.
    const Matrix4x4 tiny = Matrix4x4::Scale(Vector3(1e-4f, 1e-4f, 1e-4f));
    EXPECT_TRUE(Near(Matrix4x4::Inverse(tiny).MultiplyPoint3x4(Vector3(1e-4f, 0, 0)), Vector3(1, 0, 0), 1e-5f));

    // A matrix that flattens an axis cannot be undone. The caller gets the zero matrix and no
    // exception, so it has to check for that result.
    EXPECT_EQ(Matrix4x4::Inverse(Matrix4x4::Scale(Vector3(1, 0, 1))), Matrix4x4::Zero());
    // Starts as identity, then row 1 becomes a copy of row 0. No row is zero here, yet the
    // determinant is.
    Matrix4x4 repeatedRow;
    repeatedRow.SetRow(1, repeatedRow.GetRow(0));
    EXPECT_EQ(Matrix4x4::Inverse(repeatedRow), Matrix4x4::Zero());
}

TEST(Matrix4x4Inverse, DeterminantAndTranspose) {
    EXPECT_FLOAT_EQ(Matrix4x4::Determinant(Matrix4x4::Scale(Vector3(2, 3, 4))), 24.0f);
    // Rotation contributes a factor of 1 and translation nothing, so only the mirrored axis shows,
    // as -1.
    EXPECT_FLOAT_EQ(Matrix4x4::Determinant(
                        Matrix4x4::TRS(Vector3(9, 9, 9), Quaternion::Euler(10, 20, 30), Vector3(-1, 1, 1))),
                    -1.0f);
    const Matrix4x4 m = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3(1, 2, 3));
    const Matrix4x4 t = Matrix4x4::Transpose(m);
    EXPECT_EQ(t(0, 3), m(3, 0));
    EXPECT_EQ(t(3, 0), m(0, 3));
    EXPECT_EQ(Matrix4x4::Transpose(t), m);
}

TEST(Matrix4x4Projection, PerspectiveMapsNearAndFarToGlDepth) {
    const float nearPlane = 0.3f, farPlane = 1000.0f, fov = 60.0f, aspect = 16.0f / 9.0f;
    const Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, nearPlane, farPlane);
    // MultiplyPoint divides by w, so these are final depths and not clip coordinates.
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, nearPlane)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, 0, farPlane)).z, 1.0f, 1e-4f);
    // Depth grows with distance in front of the camera.
    EXPECT_LT(p.MultiplyPoint(Vector3(0, 0, 1)).z, p.MultiplyPoint(Vector3(0, 0, 2)).z);
    // Clip w is the view depth, positive in front.
    EXPECT_FLOAT_EQ((p * Vector4(0, 0, 5, 1)).w, 5.0f);
    // The frustum's top and right edges land on +1; view +X stays screen right.
    const float halfHeight = 10.0f * std::tan(fov * 0.5f * Math::Deg2Rad);
    // The field of view is vertical: at distance 10 the half height is 10 * tan(30 degrees), about
    // 5.77, and the half width is that times the aspect ratio, about 10.26.
    EXPECT_NEAR(p.MultiplyPoint(Vector3(0, halfHeight, 10)).y, 1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint(Vector3(halfHeight * aspect, 0, 10)).x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.MultiplyPoint(Vector3(-halfHeight * aspect, -halfHeight, 10)).x, -1.0f, 1e-5f);
}

TEST(Matrix4x4Projection, OrthoMapsTheBoxToTheClipCube) {
    const Matrix4x4 o = Matrix4x4::Ortho(-4, 6, -1, 3, 0.5f, 50);
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(-4, -1, 0.5f)), Vector3(-1, -1, -1), 1e-5f));
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(6, 3, 50)), Vector3(1, 1, 1), 1e-5f));
    // The middle of the box, with x (-4 + 6) / 2 = 1 and z (0.5 + 50) / 2 = 25.25, must land on
    // the origin.
    EXPECT_TRUE(Near(o.MultiplyPoint(Vector3(1, 1, 25.25f)), Vector3(0, 0, 0), 1e-5f));
}

// These arguments describe a volume with no usable shape: an opening of 0 or 180 degrees, zero
// aspect, a near plane at the eye, or no width or depth. Most would put a zero in a denominator,
// so they are rejected before a matrix is built.
TEST(Matrix4x4Projection, BadArgumentsThrow) {
    EXPECT_THROW(Matrix4x4::Perspective(0, 1, 0.1f, 10), ArgumentError);
    EXPECT_THROW(Matrix4x4::Perspective(180, 1, 0.1f, 10), ArgumentError);
    EXPECT_THROW(Matrix4x4::Perspective(60, 0, 0.1f, 10), ArgumentError);
    EXPECT_THROW(Matrix4x4::Perspective(60, 1, 0, 10), ArgumentError);
    EXPECT_THROW(Matrix4x4::Perspective(60, 1, 5, 5), ArgumentError);
    EXPECT_THROW(Matrix4x4::Ortho(1, 1, 0, 1, 0, 1), ArgumentError);
    EXPECT_THROW(Matrix4x4::Ortho(0, 1, 0, 1, 2, 2), ArgumentError);
}

TEST(Matrix4x4View, LookAtPutsTheTargetOnPositiveZ) {
    const Matrix4x4 view = Matrix4x4::LookAt(Vector3(0, 0, -10), Vector3::Zero(), Vector3::Up());
    EXPECT_TRUE(Near(view.MultiplyPoint3x4(Vector3::Zero()), Vector3(0, 0, 10), 1e-5f));
    // The camera stands at z = -10 without any turn, so x and y pass through unchanged and only z
    // shifts by 10.
    EXPECT_TRUE(Near(view.MultiplyPoint3x4(Vector3(1, 2, 0)), Vector3(1, 2, 10), 1e-5f));

    // From +X looking back at the origin: world +Z is on the camera's right.
    const Matrix4x4 side = Matrix4x4::LookAt(Vector3(10, 0, 0), Vector3::Zero(), Vector3::Up());
    EXPECT_TRUE(Near(side.MultiplyPoint3x4(Vector3(0, 0, 1)), Vector3(1, 0, 10), 1e-5f));

    const Vector3 eye(3, 4, -5);
    const Vector3 target(-1, 0, 2);
    // A view matrix is the inverse of the camera's own pose with unit scale. Building it through
    // LookRotation ties both functions to the same axis convention, so a sign change in just one
    // of them fails here.
    const Matrix4x4 expected =
        Matrix4x4::Inverse(Matrix4x4::TRS(eye, Quaternion::LookRotation(target - eye, Vector3::Up()), Vector3::One()));
    EXPECT_TRUE(MatrixNear(Matrix4x4::LookAt(eye, target, Vector3::Up()), expected, 1e-5f));
}

TEST(Matrix4x4View, ViewThenProjectionPutsTheTargetAtScreenCentre) {
    const Vector3 eye(3, 4, -5);
    const Vector3 target(-1, 0, 2);
    // The view matrix is on the right because it must act first, turning world space into camera
    // space before projection.
    const Matrix4x4 viewProjection =
        Matrix4x4::Perspective(60, 1, 0.1f, 100) * Matrix4x4::LookAt(eye, target, Vector3::Up());
    const Vector3 ndc = viewProjection.MultiplyPoint(target);
    EXPECT_NEAR(ndc.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ndc.y, 0.0f, 1e-5f);
    // The target is sqrt(16 + 16 + 49) = 9 units from the eye, between the planes at 0.1 and 100,
    // so its depth lies strictly inside the range.
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
}

}  // namespace
}  // namespace engine
