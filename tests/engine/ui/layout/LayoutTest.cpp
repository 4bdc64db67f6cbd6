/*
 * Builds small element trees under the fixture's root, lets the world step, and compares the
 * resulting rectangles with figures worked out by hand. Setters only describe the wanted layout;
 * the tests read positions and sizes after a step, so each change needs another step before its
 * expectations. Children get their preferred sizes through a layout element, and their corners are
 * converted to the parent's space, where a centred parent runs from minus half to plus half its
 * size. The text test uses relations between sizes instead of exact figures.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/HorizontalLayoutGroup.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"
#include "engine/ui/widgets/Text.h"
#include "tests/engine/ui/UITestSupport.h"

namespace engine {
namespace {

using uitest::UIFixture;

class LayoutTest : public UIFixture {
protected:
    // Every child starts at 10 x 10, so a size that differs after a step came from the group. An
    // axis the group does not control keeps its 10. With the default flexibleWidth of -1 a child
    // gets no share of spare width in the row test.
    RectTransform& Child(RectTransform& parent, float preferredWidth, float preferredHeight, float flexibleWidth = -1) {
        RectTransform& r = Element("child", parent, {0, 0}, {10, 10});
        LayoutElement& e = r.Owner().AddComponent<LayoutElement>();
        e.SetPreferredWidth(preferredWidth);
        e.SetPreferredHeight(preferredHeight);
        e.SetFlexibleWidth(flexibleWidth);
        return r;
    }
    // Bottom-left and top-right corners in the parent's local space.
    static std::pair<Vector2, Vector2> Box(const RectTransform& r) {
        // Local corners are measured from the element's own pivot, so adding its local position
        // moves them into the parent's space. Rotation and scale are not applied, so this holds
        // for unrotated, unscaled children.
        std::array<Vector3, 4> c;
        r.GetLocalCorners(c);
        const Vector3 p = r.LocalPosition();
        return {Vector2(c[0].x + p.x, c[0].y + p.y), Vector2(c[2].x + p.x, c[2].y + p.y)};
    }
};

TEST_F(LayoutTest, VerticalGroupStacksChildrenAndAFitterSizesIt) {
    RectTransform& list = Element("list", Root(), {0, 0}, {200, 300});
    VerticalLayoutGroup& group = list.Owner().AddComponent<VerticalLayoutGroup>();
    group.SetPadding(RectOffset{10, 10, 20, 20});
    group.SetSpacing(5);
    group.SetChildControlWidth(true);
    group.SetChildControlHeight(true);
    group.SetChildForceExpandHeight(false);
    RectTransform& a = Child(list, 50, 30);
    RectTransform& b = Child(list, 50, 40);
    // Its height of 999 would push the next child far out of place if it were counted, so the
    // checks on c also prove that hidden is skipped.
    RectTransform& hidden = Child(list, 50, 999);
    hidden.Owner().SetActive(false);  // inactive children take no room
    RectTransform& c = Child(list, 50, 50);
    tw.Step();

    // The list is 300 high around its centre: its top is at y = 150 in its own space.
    const auto [aMin, aMax] = Box(a);
    EXPECT_NEAR(aMin.x, -90, 1e-3);  // padding 10 from the left edge at -100
    EXPECT_NEAR(aMax.x, 90, 1e-3);   // stretched to the inner width
    EXPECT_NEAR(aMax.y, 130, 1e-3);  // padding 20 below the top
    EXPECT_NEAR(aMin.y, 100, 1e-3);
    // One spacing of 5 below a's bottom at 100 gives 95, and b's 40 takes it down to 55. c then
    // runs from 50 to 0.
    EXPECT_NEAR(Box(b).second.y, 95, 1e-3);
    EXPECT_NEAR(Box(b).first.y, 55, 1e-3);
    EXPECT_NEAR(Box(c).second.y, 50, 1e-3);
    EXPECT_NEAR(Box(c).first.y, 0, 1e-3);

    // Fitted to its content: 20 + 30 + 5 + 40 + 5 + 50 + 20.
    list.Owner().AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    tw.Step();
    EXPECT_NEAR(list.Size().y, 170, 1e-3);
    // The list is now 170 high around its centre, so its top is at 85 and the padding of 20 comes
    // off that.
    EXPECT_NEAR(Box(a).second.y, 85 - 20, 1e-3);

    // Turning layout off leaves things where they are.
    list.Owner().GetComponent<ContentSizeFitter>()->SetEnabled(false);
    group.SetEnabled(false);
    // With the group and fitter still running this would make the list 170 - 40 + 400 = 530 high,
    // so an unchanged 170 shows that neither acted.
    b.Owner().GetComponent<LayoutElement>()->SetPreferredHeight(400);
    tw.Step();
    EXPECT_NEAR(list.Size().y, 170, 1e-3);
}

TEST_F(LayoutTest, HorizontalGroupHandsOutSpareRoomByFlexibility) {
    RectTransform& row = Element("row", Root(), {0, 0}, {400, 50});
    HorizontalLayoutGroup& group = row.Owner().AddComponent<HorizontalLayoutGroup>();
    group.SetChildControlWidth(true);
    group.SetChildControlHeight(false);
    // Without forced expansion the spare width is shared by flexible weight alone, which keeps the
    // fixed child at 100.
    group.SetChildForceExpandWidth(false);
    group.SetSpacing(10);
    group.SetChildAlignment(TextAnchor::MiddleCenter);
    RectTransform& fixed = Child(row, 100, 10);
    RectTransform& grows = Child(row, 50, 10, 1);
    RectTransform& growsMore = Child(row, 50, 10, 3);
    tw.Step();
    // 400 - 200 preferred - 20 spacing = 180 spare: a quarter and three quarters.
    EXPECT_NEAR(fixed.Size().x, 100, 1e-3);
    EXPECT_NEAR(grows.Size().x, 50 + 45, 1e-3);
    EXPECT_NEAR(growsMore.Size().x, 50 + 135, 1e-3);
    // The widths 100 + 95 + 185 and two gaps of 10 add up to 400, so the children fill the row
    // from -200 to 200.
    EXPECT_NEAR(Box(fixed).first.x, -200, 1e-3);
    EXPECT_NEAR(Box(growsMore).second.x, 200, 1e-3);
    // Not controlling heights: children keep theirs and are centred on the row.
    EXPECT_NEAR(fixed.Size().y, 10, 1e-3);
    EXPECT_NEAR(Box(fixed).first.y, -5, 1e-3);
}

TEST_F(LayoutTest, FitterSizesATextToItsWords) {
    RectTransform& label = Element("label", Root(), {0, 0}, {10, 10});
    Text& text = label.Owner().AddComponent<Text>();
    text.SetFontSize(20);
    // Overflow keeps the longer label on one line, which the equal-height check below relies on.
    text.SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text.SetText("Short");
    ContentSizeFitter& fitter = label.Owner().AddComponent<ContentSizeFitter>();
    fitter.SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter.SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    tw.Step();
    const Vector2 shortSize = label.Size();
    EXPECT_GT(shortSize.x, 30);
    EXPECT_GT(shortSize.y, 18);
    text.SetText("A much longer label");
    tw.Step();
    EXPECT_GT(label.Size().x, shortSize.x * 2);
    EXPECT_NEAR(label.Size().y, shortSize.y, 1e-3);
    text.SetText("Two\nlines");
    tw.Step();
    // A second line should nearly double the height; 1.8 leaves room for line spacing that is not
    // exactly twice the single-line height.
    EXPECT_GT(label.Size().y, shortSize.y * 1.8f);
}

}  // namespace
}  // namespace engine
