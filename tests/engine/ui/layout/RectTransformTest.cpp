/*
 * Checks how anchors, offsets, pivots and canvas scale turn into rectangles, and how screen points
 * map into them and back. The placement table drives the main test: the same elements are created
 * once and then measured on three screens, so nothing but the screen and the scale changes between
 * the checks. The other tests set one or two elements and compare equivalent descriptions of the
 * same rectangle. A screen change needs a step or a forced canvas update before corners are read,
 * while changes to an element are read back directly. The scaler table calls the scale computation
 * with explicit screen figures and needs no resizing.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/render/components/Camera.h"
#include "engine/ui/layout/CanvasScaler.h"
#include "engine/ui/layout/RectTransformUtility.h"
#include "tests/engine/ui/UITestSupport.h"

namespace engine {
namespace {

using uitest::UIFixture;

// One way to place an element under the root, with the corners it must have on each screen. The
// expected values are in screen pixels, while the inputs are in canvas units, which is why the
// scaled screen doubles the offsets too.
struct Placement {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot;
    // Either a position and size, or offsets from the anchors.
    bool useOffsets;
    // With useOffsets these are the minimum and maximum offsets; otherwise a is the anchored
    // position and b the size delta. The delta is added to the span between the anchors, so the
    // bottom bar's -20 on an 800 wide parent gives a width of 780, from 10 to 790.
    Vector2 a, b;
    // Expected screen-pixel corners (min, max) on an 800 x 600, a 400 x 300 and a 1600 x 1200
    // screen, the last with a scaler that keeps an 800 x 600 reference (scale 2).
    Vector2 min800, max800, min400, max400, min1600, max1600;
};

// The order matters: the test below picks entries 2 and 3 by index for its checks on offsets and
// anchored position. As an example, the top-right entry puts its pivot 5 in from (800, 600), so
// its maximum is (795, 595) and, 100 x 40 smaller, its minimum (695, 555). At scale 2 the inset
// becomes 10 pixels, giving a maximum of (1590, 1190).
const Placement Placements[] = {
    {"centred fixed size",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     false,
     {0, 0},
     {100, 50},
     {350, 275},
     {450, 325},
     {150, 125},
     {250, 175},
     {700, 550},
     {900, 650}},
    {"stretched over the parent",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     false,
     {0, 0},
     {0, 0},
     {0, 0},
     {800, 600},
     {0, 0},
     {400, 300},
     {0, 0},
     {1600, 1200}},
    {"stretched with offsets",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     true,
     {10, 20},
     {-30, -40},
     {10, 20},
     {770, 560},
     {10, 20},
     {370, 260},
     {20, 40},
     {1540, 1120}},
    {"top-right corner",
     {1, 1},
     {1, 1},
     {1, 1},
     false,
     {-5, -5},
     {100, 40},
     {695, 555},
     {795, 595},
     {295, 255},
     {395, 295},
     {1390, 1110},
     {1590, 1190}},
    {"bottom bar",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     false,
     {0, 10},
     {-20, 30},
     {10, 10},
     {790, 40},
     {10, 10},
     {390, 40},
     {20, 20},
     {1580, 80}},
};

class RectTransformTest : public UIFixture {};

TEST_F(RectTransformTest, AnchorsAndOffsetsFollowTheScreenSizeAndScale) {
    std::vector<RectTransform*> rects;
    for (const Placement& p : Placements) {
        RectTransform& r = *RectTransform::Of(RectTransform::CreateObject(p.name, &Root()));
        r.SetAnchorMin(p.anchorMin);
        r.SetAnchorMax(p.anchorMax);
        r.SetPivot(p.pivot);
        if (p.useOffsets) {
            r.SetOffsetMin(p.a);
            r.SetOffsetMax(p.b);
        } else {
            r.SetSizeDelta(p.b);
            r.SetAnchoredPosition(p.a);
        }
        // Kept in table order, so that rects[i] belongs to Placements[i].
        rects.push_back(&r);
    }
    // Takes 0, 1 or 2 for the three screens in the order of the expected corners. The caller must
    // have set the screen and updated the canvas first.
    const auto check = [&](int which) {
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const Placement& p = Placements[i];
            std::array<Vector3, 4> c;
            rects[i]->GetWorldCorners(c);
            const Vector2 min = which == 0 ? p.min800 : which == 1 ? p.min400 : p.min1600;
            const Vector2 max = which == 0 ? p.max800 : which == 1 ? p.max400 : p.max1600;
            EXPECT_NEAR(c[0].x, min.x, 1e-3) << p.name << " screen " << which;
            EXPECT_NEAR(c[0].y, min.y, 1e-3) << p.name << " screen " << which;
            EXPECT_NEAR(c[2].x, max.x, 1e-3) << p.name << " screen " << which;
            EXPECT_NEAR(c[2].y, max.y, 1e-3) << p.name << " screen " << which;
            // Corners go bottom-left, top-left, top-right, bottom-right.
            EXPECT_NEAR(c[1].x, min.x, 1e-3);
            EXPECT_NEAR(c[1].y, max.y, 1e-3);
            EXPECT_NEAR(c[3].x, max.x, 1e-3);
            EXPECT_NEAR(c[3].y, min.y, 1e-3);
        }
    };
    // No step comes between the setters and this check, so the rectangles have to be right as soon
    // as they are set.
    check(0);
    // Entry 3 is the top-right corner element. Its world position moves with the screen, but its
    // offset from the anchor must not.
    const Vector2 anchored = rects[3]->AnchoredPosition();

    tw.SetScreen(400, 300);
    tw.Step();
    check(1);
    EXPECT_EQ(rects[3]->AnchoredPosition(), anchored);  // resizing keeps anchored positions
    EXPECT_EQ(rects[2]->OffsetMin(), Vector2(10, 20));

    tw.SetScreen(1600, 1200);
    // The reference has the same proportions as the screen: 1600 / 800 and 1200 / 600 are both 2,
    // so the factor does not depend on how width and height are weighed against each other.
    auto& scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.SetReferenceResolution(Vector2(800, 600));
    // Applies the new screen size and scale at once, where the previous screen change used a step.
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
    EXPECT_EQ(Root().Size(), Vector2(800, 600));  // canvas units stay those of the reference
    check(2);
}

TEST_F(RectTransformTest, OffsetsSizeDeltaAndAnchoredPositionAgree) {
    RectTransform& r = Element("e", Root(), {0, 0}, {100, 100});
    r.SetAnchorMin({0.25f, 0});
    r.SetAnchorMax({0.75f, 1});  // spans 400 x 600 of the parent
    r.SetPivot({0, 1});
    r.SetOffsetMin({5, 6});
    r.SetOffsetMax({-7, -8});
    EXPECT_EQ(r.OffsetMin(), Vector2(5, 6));
    EXPECT_EQ(r.OffsetMax(), Vector2(-7, -8));
    // A positive minimum offset and a negative maximum one both shrink the rectangle: 5 + 7 = 12
    // off the width and 6 + 8 = 14 off the height. The size delta is the maximum offset minus the
    // minimum one, hence negative.
    EXPECT_EQ(r.Size(), Vector2(400 - 12, 600 - 14));
    EXPECT_EQ(r.SizeDelta(), Vector2(-12, -14));
    // The pivot (top-left) sits 5 right of the minimum anchor and 8 below the maximum one.
    EXPECT_EQ(r.AnchoredPosition(), Vector2(5, -8));
    // The rectangle is measured from the pivot. With the pivot at the top-left, x starts at 0 and
    // the bottom lies a full height of 586 below.
    EXPECT_EQ(r.GetRect().Min(), Vector2(0, -(600 - 14)));

    // Asks for a final width, not a delta: the anchors still span 400, so the result must be 50
    // with the anchors left alone.
    r.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
    EXPECT_FLOAT_EQ(r.Size().x, 50);
    EXPECT_FLOAT_EQ(r.AnchorMin().x, 0.25f);

    r.SetInsetAndSizeFromParentEdge(RectTransform::Edge::Right, 10, 30);
    std::array<Vector3, 4> c;
    r.GetWorldCorners(c);
    EXPECT_NEAR(c[2].x, 790, 1e-3);  // 10 in from the right edge
    // The right edge at 790 less the requested width of 30.
    EXPECT_NEAR(c[0].x, 760, 1e-3);
}

TEST_F(RectTransformTest, ChildrenFollowTheirParentsRectangle) {
    RectTransform& panel = Element("panel", Root(), {0, 0}, {200, 100});
    RectTransform& fill = *RectTransform::Of(RectTransform::CreateObject("fill", &panel));
    fill.SetAnchorMin({0, 0});
    // Covers the left half of the panel at full height. With a zero size delta the size comes from
    // the anchors alone.
    fill.SetAnchorMax({0.5f, 1});
    fill.SetSizeDelta({0, 0});
    EXPECT_EQ(fill.Size(), Vector2(100, 100));
    panel.SetSizeDelta({400, 50});
    // Half of 400 by all of 50, read without a step after the parent changed.
    EXPECT_EQ(fill.Size(), Vector2(200, 50));
    std::array<Vector3, 4> c;
    fill.GetWorldCorners(c);
    EXPECT_NEAR(c[0].x, 200, 1e-3);  // the panel's left edge: 400 - 200
    // The panel is centred at y = 300 and is now 50 high, so its bottom is at 300 - 25.
    EXPECT_NEAR(c[0].y, 275, 1e-3);

    // A transform shake of the position moves the element without losing its anchoring.
    panel.SetLocalPosition(panel.LocalPosition() + Vector3(3, 4, 0));
    // The panel started at (0, 0), so writing the local position must show up as exactly that
    // shift in the anchored position.
    EXPECT_EQ(panel.AnchoredPosition(), Vector2(3, 4));
}

TEST_F(RectTransformTest, ScreenPointsBecomeLocalPoints) {
    // Centred at (400 + 100, 300 + 50) = (500, 350), the element covers 400 to 600 by 300 to 400
    // on screen. The point (510, 355) is therefore (10, 5) from its centre, and the two
    // containment points lie just inside the bottom-left corner and just outside the left edge.
    RectTransform& r = Element("e", Root(), {100, 50}, {200, 100});
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(r, {510, 355}, nullptr, local));
    EXPECT_NEAR(local.x, 10, 1e-3);
    EXPECT_NEAR(local.y, 5, 1e-3);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(r, {401, 301}));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(r, {399, 350}));

    // Through a camera: the canvas fills the view at its plane distance, wherever that is.
    SceneObject& eye = tw.Create("Camera");
    // An offset and turned camera makes the conversion depend on the canvas following it; a camera
    // at the origin could hide a missing transform.
    eye.GetTransform().SetPosition({5, 2, -3});
    eye.GetTransform().SetEulerAngles({0, 30, 0});
    Camera& camera = eye.AddComponent<Camera>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(&camera);
    canvas->SetPlaneDistance(10);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(canvas->EventCamera(), &camera);
    // The same screen point must give the same local point as without a camera. The tolerance is
    // wider because the point now goes through the camera's projection.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(r, {510, 355}, &camera, local));
    EXPECT_NEAR(local.x, 10, 1e-2);
    EXPECT_NEAR(local.y, 5, 1e-2);
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(Root(), {800, 300}, &camera, local));
    EXPECT_NEAR(local.x, 400, 1e-2);  // the screen's right edge is the canvas's right edge
    EXPECT_NEAR(local.y, 0, 1e-2);
    // And back.
    std::array<Vector3, 4> c;
    r.GetWorldCorners(c);
    // Corner 0 is the bottom-left one, which was at (400, 300) before the camera was involved, so
    // this closes the round trip.
    const Vector2 screen = RectTransformUtility::WorldToScreenPoint(&camera, c[0]);
    EXPECT_NEAR(screen.x, 400, 1e-2);
    EXPECT_NEAR(screen.y, 300, 1e-2);
}

// One set of scaler settings and a screen, with the factor they must give.
struct ScalerCase {
    CanvasScaler::ScaleMode mode;
    CanvasScaler::ScreenMatchMode match;
    float matchFactor;
    float width, height, dpi;
    float expected;
};

TEST(CanvasScalerTest, ScaleFactorByMode) {
    using M = CanvasScaler::ScaleMode;
    using S = CanvasScaler::ScreenMatchMode;
    // All rows share the 800 x 600 reference, so a 1600 x 600 screen has ratios 2 for width and 1
    // for height. Matching 0 takes the width's, 1 the height's, and 0.5 their geometric mean, the
    // square root of 2 x 1 = 1.4142. Expand takes the smaller ratio and Shrink the larger.
    // Physical size divides the dpi by 72, so 144 gives 2.
    const ScalerCase cases[] = {
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0, 1600, 600, 160, 2.0f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 1, 1600, 600, 160, 1.0f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.5f, 1600, 600, 160, 1.4142135f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0, 400, 300, 160, 0.5f},
        {M::ScaleWithScreenSize, S::Expand, 0, 1600, 600, 160, 1.0f},
        {M::ScaleWithScreenSize, S::Shrink, 0, 1600, 600, 160, 2.0f},
        {M::ConstantPixelSize, S::MatchWidthOrHeight, 0, 1600, 600, 160, 1.5f},
        {M::ConstantPhysicalSize, S::MatchWidthOrHeight, 0, 1600, 600, 144, 2.0f},
        {M::ConstantPhysicalSize, S::MatchWidthOrHeight, 0, 1600, 600, 0, 96.0f / 72.0f},  // no dpi: fallback
    };
    testing::TestWorld tw;
    SceneObject& o = RectTransform::CreateObject("Canvas");
    CanvasScaler& s = o.AddComponent<CanvasScaler>();
    s.SetReferenceResolution({800, 600});
    // The ConstantPixelSize row is the one that expects this 1.5; the others must come out
    // unaffected by it.
    s.SetScaleFactor(1.5f);
    for (const ScalerCase& c : cases) {
        s.SetUiScaleMode(c.mode);
        s.SetScreenMatchMode(c.match);
        s.SetMatchWidthOrHeight(c.matchFactor);
        EXPECT_NEAR(s.ComputeScaleFactor(c.width, c.height, c.dpi), c.expected, 1e-5)
            << static_cast<int>(c.mode) << "/" << static_cast<int>(c.match) << " " << c.matchFactor << " " << c.width;
    }
}

}  // namespace
}  // namespace engine
