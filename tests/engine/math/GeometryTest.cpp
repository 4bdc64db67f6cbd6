/*
 * Checks the boundary rules of the rectangle, box, ray and plane types against values worked out
 * by hand. Rectangles are half-open and boxes closed, so most cases sit exactly on an edge or just
 * off it. The edit tests change one object step by step, and each expectation builds on the state
 * left by the calls before it. Ray queries return a bool and write the distance through a
 * reference, and the tests check what that reference holds after hits and, for planes, after
 * misses too.
 */
#include <gtest/gtest.h>

#include "engine/math/Bounds.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "tests/engine/math/MathTestPrinters.h"

namespace engine {
namespace {

using testing_math::Near;

TEST(RectEdges, ContainsIncludesMinEdgesAndExcludesMaxEdges) {
    const Rect r(1, 2, 3, 4);  // x 1..4, y 2..6
    EXPECT_TRUE(r.Contains(Vector2(1, 2)));
    EXPECT_TRUE(r.Contains(Vector2(3.999f, 5.999f)));
    EXPECT_FALSE(r.Contains(Vector2(4, 3)));
    EXPECT_FALSE(r.Contains(Vector2(2, 6)));
    EXPECT_FALSE(r.Contains(Vector2(0.999f, 3)));
    // A rectangle given with a negative size spans the other way.
    EXPECT_TRUE(Rect(4, 6, -3, -4).Contains(Vector2(2, 3)));
    // With zero size the half-open test asks for 1 <= x < 1, which no point meets, so even the
    // rectangle's own corner is outside.
    EXPECT_FALSE(Rect(1, 1, 0, 0).Contains(Vector2(1, 1)));
}

TEST(RectEdges, OverlapsNeedsSharedAreaNotATouchingEdge) {
    const Rect r(0, 0, 2, 2);
    EXPECT_TRUE(r.Overlaps(Rect(1, 1, 2, 2)));
    EXPECT_TRUE(r.Overlaps(Rect(0.5f, 0.5f, 0.5f, 0.5f)));  // inside
    EXPECT_FALSE(r.Overlaps(Rect(2, 0, 2, 2)));             // shares the right edge
    EXPECT_FALSE(r.Overlaps(Rect(0, -2, 2, 2)));            // shares the bottom edge
    EXPECT_FALSE(r.Overlaps(Rect(3, 3, 1, 1)));
    // The shared area is the square 1..2 on both axes. Without sorting the edges first, the
    // negative size would make this look like an empty rectangle.
    EXPECT_TRUE(r.Overlaps(Rect(3, 3, -2, -2)));  // negative size, covers 1..3
}

// The steps share one rectangle, so their order matters: a setter that moved the opposite edge
// would also upset the later expectations.
TEST(RectEdges, EdgeSettersKeepTheOppositeEdge) {
    Rect r(1, 2, 3, 4);
    r.SetXMin(0);
    EXPECT_EQ(r, Rect(0, 2, 4, 4));
    r.SetXMax(10);
    EXPECT_EQ(r, Rect(0, 2, 10, 4));
    // The top edge is at 2 + 4 = 6, so raising the bottom edge to 5 must shrink the height to 1.
    r.SetYMin(5);
    EXPECT_EQ(r, Rect(0, 5, 10, 1));
    r.SetYMax(7);
    EXPECT_EQ(r, Rect(0, 5, 10, 2));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect(1, 2, 3, 4).Center(), Vector2(2.5f, 4));
    // Centring moves the rectangle but keeps its size: 10 by 2 around the origin starts at (-5,
    // -1).
    r.SetCenter(Vector2(0, 0));
    EXPECT_EQ(r, Rect(-5, -1, 10, 2));
}

TEST(BoundsEdges, ContainsAndIntersectsAreClosed) {
    // The second argument is the full size, so the box reaches half of it each way from the
    // centre.
    const Bounds b(Vector3(0, 0, 0), Vector3(2, 4, 6));
    EXPECT_EQ(b.Min(), Vector3(-1, -2, -3));
    EXPECT_EQ(b.Max(), Vector3(1, 2, 3));
    EXPECT_TRUE(b.Contains(Vector3(1, 2, 3)));  // a corner
    EXPECT_TRUE(b.Contains(Vector3(-1, 0, 0)));
    EXPECT_FALSE(b.Contains(Vector3(1.001f, 0, 0)));
    // This box spans x 1..3 and meets b only in the plane x = 1. Shifting it by 0.01 in the next
    // check opens a gap.
    EXPECT_TRUE(b.Intersects(Bounds(Vector3(2, 0, 0), Vector3(2, 2, 2))));  // touching faces
    EXPECT_FALSE(b.Intersects(Bounds(Vector3(2.01f, 0, 0), Vector3(2, 2, 2))));
    EXPECT_TRUE(b.Intersects(Bounds(Vector3(0, 0, 0), Vector3(0.1f, 0.1f, 0.1f))));
}

TEST(BoundsEdges, EncapsulateGrowsOnlyTheSideThatNeedsIt) {
    Bounds b(Vector3(0, 0, 0), Vector3(2, 2, 2));
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.Min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.Max(), Vector3(3, 1, 1));
    b.Encapsulate(Vector3(0, 0, 0));  // already inside: unchanged
    EXPECT_EQ(b.Max(), Vector3(3, 1, 1));
    // The added box spans y -6..-4 and lies within the current range on x and z, so only the lower
    // y bound moves.
    b.Encapsulate(Bounds(Vector3(0, -5, 0), Vector3(1, 2, 1)));
    EXPECT_EQ(b.Min(), Vector3(-1, -6, -1));
    EXPECT_EQ(b.Max(), Vector3(3, 1, 1));
    // Expand adds its amount to the whole size, half on each side: (4, 7, 2) becomes (6, 9, 4).
    b.Expand(2.0f);
    EXPECT_EQ(b.Min(), Vector3(-2, -7, -2));
    EXPECT_EQ(b.Size(), Vector3(6, 9, 4));
    b.SetMinMax(Vector3(0, 0, 0), Vector3(2, 2, 2));
    EXPECT_EQ(b.center, Vector3(1, 1, 1));
    EXPECT_EQ(b.extents, Vector3(1, 1, 1));
}

TEST(BoundsQueries, ClosestPointAndDistance) {
    const Bounds b(Vector3(0, 0, 0), Vector3(2, 2, 2));
    // Each axis is clamped on its own: 5 goes to 1, 0.5 stays, -7 goes to -1.
    EXPECT_EQ(b.ClosestPoint(Vector3(5, 0.5f, -7)), Vector3(1, 0.5f, -1));
    EXPECT_EQ(b.ClosestPoint(Vector3(0.5f, 0.5f, 0.5f)), Vector3(0.5f, 0.5f, 0.5f));
    // The nearest point is (1, 1, 0), leaving offsets of 3 and 4.
    EXPECT_FLOAT_EQ(b.SqrDistance(Vector3(4, 5, 0)), 9.0f + 16.0f);
    EXPECT_EQ(b.SqrDistance(Vector3(0, 0, 0)), 0.0f);
}

TEST(BoundsQueries, IntersectRay) {
    const Bounds b(Vector3(0, 0, 10), Vector3(2, 2, 2));  // z 9..11
    struct Case {
        Ray ray;
        bool hit;
        float distance;
    };
    const Case cases[] = {
        {Ray(Vector3(0, 0, 0), Vector3::Forward()), true, 9.0f},
        {Ray(Vector3(0.5f, -0.5f, 0), Vector3::Forward()), true, 9.0f},  // parallel to x and y slabs, inside them
        {Ray(Vector3(2, 0, 0), Vector3::Forward()), false, 0.0f},        // parallel, outside the x slab
        {Ray(Vector3(0, 0, 0), Vector3::Back()), false, 0.0f},           // box behind
        {Ray(Vector3(0, 0, 10), Vector3::Right()), true, 0.0f},          // starting inside
        {Ray(Vector3(-5, 0, 5), Vector3(1, 0, 1)), true, 5.65685425f},   // diagonal, enters at (-1, 0, 9)
        {Ray(Vector3(0, 5, 0), Vector3(0, 0, 1)), false, 0.0f},
    };
    for (const Case& c : cases) {
        // Starts at a value no hit can produce, so the case that begins inside the box passes only
        // if 0 is really written. For misses the table's distance is a filler and is not compared.
        float distance = -1.0f;
        EXPECT_EQ(b.IntersectRay(c.ray, distance), c.hit);
        if (c.hit) {
            // The diagonal ray's direction is normalised, so moving 4 along x and 4 along z counts
            // as 4 * sqrt(2) = 5.65685.
            EXPECT_NEAR(distance, c.distance, 1e-5f);
        }
    }
}

TEST(RayAndPlane, RayNormalisesAndPlaneRaycastHonoursDirection) {
    const Ray ray(Vector3(0, 5, 0), Vector3(0, -10, 0));
    EXPECT_EQ(ray.direction, Vector3::Down());
    // Because the direction has unit length, the parameter is a distance: 2 moves the point two
    // units down, not twenty.
    EXPECT_EQ(ray.GetPoint(2), Vector3(0, 3, 0));

    const Plane ground(Vector3::Up(), Vector3(0, 1, 0));  // y = 1
    float enter = 0;
    EXPECT_TRUE(ground.Raycast(ray, enter));
    EXPECT_FLOAT_EQ(enter, 4.0f);
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::Up()), enter));
    EXPECT_FLOAT_EQ(enter, -4.0f);  // the plane is behind, at this (negative) distance
    // A parallel ray has no crossing. The output is reset to 0 and does not keep the -4 from the
    // call before.
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3::Right()), enter));
    EXPECT_EQ(enter, 0.0f);
}

TEST(RayAndPlane, PlaneDistancesSidesAndThreePointForm) {
    const Plane p(Vector3(0, 2, 0), Vector3(0, 3, 0));  // normal normalised, y = 3
    EXPECT_EQ(p.normal, Vector3::Up());
    // Points on the plane satisfy Dot(normal, p) + distance = 0, so a plane at y = 3 along Up
    // stores -3. A point at y = 1 then measures 1 - 3 = -2.
    EXPECT_FLOAT_EQ(p.distance, -3.0f);
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint(Vector3(7, 1, 2)), -2.0f);
    EXPECT_TRUE(p.GetSide(Vector3(0, 4, 0)));
    EXPECT_FALSE(p.GetSide(Vector3(0, 2, 0)));
    EXPECT_EQ(p.ClosestPointOnPlane(Vector3(7, 1, 2)), Vector3(7, 3, 2));

    // Cross(b - a, c - a) with a = origin, b = Forward, c = Right is Up in this frame.
    const Plane fromPoints(Vector3(0, 1, 0), Vector3(0, 1, 1), Vector3(1, 1, 0));
    EXPECT_TRUE(Near(fromPoints.normal, Vector3::Up(), 1e-6f));
    EXPECT_NEAR(fromPoints.GetDistanceToPoint(Vector3(5, 1, -3)), 0.0f, 1e-6f);
}

}  // namespace
}  // namespace engine
