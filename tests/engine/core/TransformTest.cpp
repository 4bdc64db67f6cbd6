/*
 * Checks how a transform combines its local position, rotation and scale with those of its parent,
 * and how the hierarchy itself behaves. Each test builds a small tree in a TestWorld of its own,
 * changes it through local or world setters, and reads the result back from the other side.
 * Expected positions are worked out by hand with turns of 90° and 180°, so a wrong order of scale,
 * rotation and translation gives a clearly different point.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/testing/TestWorld.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {
// Compares axis by axis within eps, since results that pass through rotations carry rounding
// errors and rarely match exactly.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(TransformTest, WorldPlacementFollowsTheParentChain) {
    TestWorld w;
    auto& parent = w.Create("parent").GetTransform();
    auto& child = w.Create("child", &parent).GetTransform();
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    parent.SetLocalScale({2, 2, 2});
    child.SetLocalPosition({0, 0, 1});

    // Forward of a parent turned 90° about Y is +X; scale doubles the offset.
    ExpectNear(child.Position(), {12, 0, 0});
    // Directions take the parent's turn but neither its scale nor its offset, so they stay unit
    // length where the position was doubled.
    ExpectNear(child.Forward(), {1, 0, 0});
    ExpectNear(child.Right(), {0, 0, -1});
    ExpectNear(child.LossyScale(), {2, 2, 2});

    // Moving the parent later moves the cached child too.
    parent.SetPosition({0, 5, 0});
    ExpectNear(child.Position(), {2, 5, 0});

    // A world position is turned back into a local one: the offset from the parent is (0, 0, 4),
    // undoing the 90° turn gives (-4, 0, 0), and dividing by scale 2 gives (-2, 0, 0).
    child.SetPosition({0, 5, 4});
    ExpectNear(child.LocalPosition(), {-2, 0, 0});
    ExpectNear(child.InverseTransformPoint(child.TransformPoint({1, 2, 3})), {1, 2, 3});
    ExpectNear(child.InverseTransformDirection(child.TransformDirection({0, 0, 1})), {0, 0, 1});
    ExpectNear(child.InverseTransformVector(child.TransformVector({1, 2, 3})), {1, 2, 3});
    // A vector is turned and scaled but not moved, so (0, 0, 1) becomes (2, 0, 0) wherever the
    // child stands.
    ExpectNear(child.TransformVector({0, 0, 1}), {2, 0, 0});
}

TEST(TransformTest, SetParentKeepsWorldPlacementOrLocalValues) {
    TestWorld w;
    auto& a = w.Create("a").GetTransform();
    a.SetPosition({5, 0, 0});
    a.SetRotation(Quaternion::Euler(0, 180, 0));
    auto& b = w.Create("b").GetTransform();
    b.SetPosition({1, 2, 3});

    // With true the world placement stays and the local values are recomputed: (1, 2, 3) - (5, 0,
    // 0) = (-4, 2, 3), which the 180° turn about Y makes (4, 2, -3).
    b.SetParent(&a, true);
    ExpectNear(b.Position(), {1, 2, 3});
    ExpectNear(b.LocalPosition(), {4, 2, -3});

    // With false the local values stay and the world placement changes, so the old local (4, 2,
    // -3) is now read as a world position.
    b.SetParent(nullptr, false);
    ExpectNear(b.Position(), {4, 2, -3});

    b.SetParent(&a, false);
    ExpectNear(b.Position(), {1, 2, 3});

    // A cycle is refused and changes nothing.
    a.SetParent(&b);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
}

TEST(TransformTest, SiblingIndexFindAndRoot) {
    TestWorld w;
    auto& root = w.Create("root").GetTransform();
    auto& x = w.Create("x", &root).GetTransform();
    auto& y = w.Create("y", &root).GetTransform();
    auto& z = w.Create("z", &y).GetTransform();
    EXPECT_EQ(x.SiblingIndex(), 0u);
    y.SetAsFirstSibling();
    EXPECT_EQ(&root.GetChild(0), &y);
    EXPECT_EQ(x.SiblingIndex(), 1u);
    // An index past the end is clamped to the last place, which is 1 with two children.
    y.SetSiblingIndex(99);
    EXPECT_EQ(y.SiblingIndex(), 1u);
    // Find walks one child name per path segment and gives null as soon as a segment has no match.
    EXPECT_EQ(root.Find("y/z"), &z);
    EXPECT_EQ(root.Find("y/q"), nullptr);
    EXPECT_EQ(&z.Root(), &root);
    EXPECT_TRUE(z.IsChildOf(root));
    EXPECT_FALSE(root.IsChildOf(z));
}

TEST(TransformTest, EulerAnglesReadBackBetween0And360) {
    TestWorld w;
    auto& t = w.Create().GetTransform();
    // Negative angles come back one full turn higher: -90 + 360 = 270, and below -30 + 360 = 330.
    t.SetEulerAngles({-90, 0, 0});
    ExpectNear(t.EulerAngles(), {270, 0, 0}, 1e-3f);
    t.SetLocalEulerAngles({0, -30, 0});
    ExpectNear(t.LocalEulerAngles(), {0, 330, 0}, 1e-3f);
}

TEST(TransformTest, ReparentingChangesActivityAndRotateAround) {
    TestWorld w;
    auto& off = w.Create("off");
    off.SetActive(false);
    auto& o = w.Create("o");
    o.GetTransform().SetParent(&off.GetTransform());
    EXPECT_FALSE(o.ActiveInHierarchy());
    // Only the parent was switched off. The object's own flag never changed, so it is active again
    // once detached.
    o.GetTransform().SetParent(nullptr);
    EXPECT_TRUE(o.ActiveInHierarchy());

    o.GetTransform().SetPosition({1, 0, 0});
    // A quarter turn about +Y takes +X to -Z, hence (0, 0, -1). From there the target at (0, 0,
    // 10) lies straight along +Z.
    o.GetTransform().RotateAround(Vector3::Zero(), Vector3::Up(), 90);
    ExpectNear(o.GetTransform().Position(), {0, 0, -1});
    o.GetTransform().LookAt({0, 0, 10});
    ExpectNear(o.GetTransform().Forward(), {0, 0, 1});
}
