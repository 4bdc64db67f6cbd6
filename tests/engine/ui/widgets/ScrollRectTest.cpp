#include "engine/ui/widgets/ScrollRect.h"

#include <gtest/gtest.h>

#include "engine/ui/widgets/Mask.h"
#include "tests/engine/ui/UITestSupport.h"

namespace engine {
namespace {

using uitest::UIFixture;

// A 200 x 200 view on the middle of the screen with a 200 x 1000 list, top at the view's top.
class ScrollRectTest : public UIFixture {
protected:
    ScrollRectTest() {
        UIImage& view = ImageAt("view", Root(), {0, 0}, {200, 200});
        view.Owner().AddComponent<Mask>();
        scroll = &view.Owner().AddComponent<ScrollRect>();
        content = &Element("content", view.GetRectTransform(), {0, 0}, {0, 1000});
        content->SetAnchorMin({0, 1});
        content->SetAnchorMax({1, 1});
        content->SetPivot({0.5f, 1});
        content->SetAnchoredPosition({0, 0});
        for (int i = 0; i < 10; ++i) ImageAt("row", *content, {0, -50.0f - 100.0f * static_cast<float>(i)}, {180, 90});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        scroll->OnValueChanged.AddListener([this](Vector2 p) { changes.push_back(p); });
        tw.Step();
    }
    void Drag(Vector2 from, Vector2 to, int steps) {
        Input().PushTouch(0, TouchPhase::Began, from.x, from.y);
        tw.Step();
        for (int i = 1; i <= steps; ++i) {
            const Vector2 p = Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps));
            Input().PushTouch(0, TouchPhase::Moved, p.x, p.y);
            tw.Step();
        }
    }
    void Release(Vector2 at) {
        Input().PushTouch(0, TouchPhase::Ended, at.x, at.y);
        tw.Step();
    }
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<Vector2> changes;
};

TEST_F(ScrollRectTest, NormalizedPositionRunsFromBottomToTop) {
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f, 1e-5);
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->AnchoredPosition().y, 800, 1e-3);
    scroll->SetVerticalNormalizedPosition(0.25f);
    EXPECT_NEAR(content->AnchoredPosition().y, 600, 1e-3);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.25f, 1e-5);
    // Horizontal scrolling is off: the content is as wide as the view, which reads as 0.
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.0f, 1e-5);
}

TEST_F(ScrollRectTest, ClampedContentStopsAtItsEnds) {
    scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    Drag({400, 250}, {400, 1400}, 10);  // far past the bottom end
    EXPECT_NEAR(content->AnchoredPosition().y, 800, 1e-3);
    Release({400, 1400});
    tw.StepFrames(30);
    EXPECT_NEAR(content->AnchoredPosition().y, 800, 1e-3);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0, 1e-5);
    EXPECT_EQ(scroll->Velocity(), Vector2::Zero());

    Drag({400, 350}, {400, -900}, 5);  // and past the top
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 1e-3);
    Release({400, -900});
}

TEST_F(ScrollRectTest, ElasticContentSpringsBackAndFlungContentCoasts) {
    Drag({400, 300}, {400, 200}, 4);  // pull down past the top: it follows, but less
    const float pulled = content->AnchoredPosition().y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -100);
    Release({400, 200});
    tw.StepSeconds(2);
    EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.5f);

    // A quick flick upwards keeps the content going after the finger left, slower and slower.
    changes.clear();
    Drag({400, 250}, {400, 350}, 2);
    const float atRelease = content->AnchoredPosition().y;
    Release({400, 350});
    EXPECT_GT(scroll->Velocity().y, 0);
    tw.StepFrames(5);
    const float later = content->AnchoredPosition().y;
    EXPECT_GT(later, atRelease);
    tw.StepSeconds(5);
    EXPECT_EQ(scroll->Velocity(), Vector2::Zero());
    EXPECT_GE(content->AnchoredPosition().y, later);
    EXPECT_LE(content->AnchoredPosition().y, 800 + 0.5f);
    // Listeners heard the moves, and nothing while it stood still.
    ASSERT_FALSE(changes.empty());
    const std::size_t heard = changes.size();
    tw.StepFrames(10);
    EXPECT_EQ(changes.size(), heard);
}

}  // namespace
}  // namespace engine
