// UIScreenSafeLayout, UICanvasScalerFix, ExpandFullscreen and UILayoutUpdater.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/layout/CanvasScaler.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"
#include "library/ui/ExpandFullscreen.h"
#include "library/ui/UICanvasScalerFix.h"
#include "library/ui/UILayoutUpdater.h"
#include "library/ui/UIScreenSafeLayout.h"

using engine::Rect;
using engine::Vector2;
using engine::testing::TestWorld;
using library::UIScreenSafeLayout;

namespace {

// Has to match the logged warning word for word, because the tests count log entries by this text.
constexpr const char* Centered =
    "This element is centered, UIScreenSafeLayout component is useless here and should be removed";

// A screen-space canvas scaled to 1080 units of width (match width) holding three elements that
// keep clear of the unsafe areas: a bar stretched over the full height, a header pinned to the top
// and a middle badge.
struct SafeRig {
    TestWorld w;
    engine::RectTransform* stretched = nullptr;
    engine::RectTransform* header = nullptr;
    engine::RectTransform* badge = nullptr;

    // Screen size and safe area are set before the scene loads, because the margins are worked out
    // from them in the first step. A referenceHeight of 0 matches the width, so a 1080 pixel wide
    // screen has scale 1 and canvas units equal pixels. A positive one matches the height: 2400
    // pixels against 1920 units is a scale of 1.25, and 80 pixels become 64 units.
    SafeRig(int32_t width, int32_t height, Rect safeArea, int32_t referenceHeight = 0) {
        w.SetScreen(width, height);
        w.GetWorld().GetScreen().safeArea = safeArea;
        const std::string reference =
            referenceHeight > 0 ? "[1080, " + std::to_string(referenceHeight) + "]" : "[1080, 1920]";
        const std::string match = referenceHeight > 0 ? "1" : "0";
        engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
          {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"},
             {"type": "CanvasScaler", "fields": {"_uiScaleMode": "ScaleWithScreenSize", "_referenceResolution": )" +
                                          reference + R"(, "_matchWidthOrHeight": )" + match + R"(}}],
           "children": [
             {"name": "Stretched", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
              "components": [{"type": "UIScreenSafeLayout"}]},
             {"name": "Header", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                "pivot": [0.5, 1], "sizeDelta": [0, 120]}}, "components": [{"type": "UIScreenSafeLayout"}]},
             {"name": "Badge", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5]}},
              "components": [{"type": "UIScreenSafeLayout"}]}]}]})",
                                      "safe.json");
        // These pointers refer to objects inside w, so they are good only as long as the rig
        // lives.
        stretched = engine::RectTransform::Of(*w.GetWorld().FindObject("Stretched"));
        header = engine::RectTransform::Of(*w.GetWorld().FindObject("Header"));
        badge = engine::RectTransform::Of(*w.GetWorld().FindObject("Badge"));
        w.Step();  // start, then the end of the frame applies the margins
    }
};

// Compares within 0.01 units, since scaling leaves small rounding errors. A failure is reported at
// these lines, so callers that loop rely on SCOPED_TRACE to show which case it was.
void ExpectVector(Vector2 a, Vector2 b) {
    EXPECT_NEAR(a.x, b.x, 0.01f);
    EXPECT_NEAR(a.y, b.y, 0.01f);
}

}  // namespace

// The reference ratio 1.7877778 is 0.01 above 16:9. On a taller screen a side without a reported
// inset gets the default of 80 pixels; on a lower one it gets nothing. A reported inset is used as
// it is on either kind of screen. An all-zero safe area counts as no insets, not as a screen with
// no usable space.
TEST(UIScreenSafeLayoutTest, MarginsForScreensAboveAndBelowTheReferenceRatio) {
    const struct {
        const char* name;
        int32_t width, height;
        // Measured in pixels from the bottom left, as x, y, width and height. The bottom inset is
        // y and the top one is what remains above: for (0, 60, 1080, 2160) on 2340 pixels that is
        // 60 and 2340 - 2220 = 120.
        Rect safe;
        int32_t referenceHeight;  // 0: the canvas is as high as the screen is in pixels ÷ its scale
        // Offsets point up, so a bottom margin is positive and a top margin negative.
        float bottom, top;        // expected, canvas units
    } cases[] = {
        // 2400 / 1080 = 2.22: no insets reported, 80 pixels each way; the canvas is 2400 units high.
        {"tall, no insets", 1080, 2400, Rect(0, 0, 0, 0), 0, 80, -80},
        // The same on a canvas 1920 units high: scaled by 0.8.
        {"tall, scaled canvas", 1080, 2400, Rect(0, 0, 1080, 2400), 1920, 64, -64},
        // 16:9 (1.7778, below 1.7877778) with no insets: nothing.
        {"16:9", 1080, 1920, Rect(0, 0, 0, 0), 0, 0, 0},
        // A notch of 100 at the top keeps its -100; the bottom gets the default 80.
        {"notch", 1080, 2340, Rect(0, 0, 1080, 2240), 0, 80, -100},
        // Both insets reported on a tall screen: exactly those.
        {"insets", 1080, 2340, Rect(0, 60, 1080, 2160), 0, 60, -120},
        // A 16:9 screen that reports an inset still gets it.
        {"16:9 notch", 1080, 1920, Rect(0, 0, 1080, 1850), 0, 0, -70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, because applying margins adds to the current offsets and a
        // reused element would carry over those of the case before.
        SafeRig rig(c.width, c.height, c.safe, c.referenceHeight);
        // Stretched: shrinks from both ends.
        ExpectVector(rig.stretched->OffsetMin(), Vector2(0, c.bottom));
        ExpectVector(rig.stretched->OffsetMax(), Vector2(0, c.top));
        // Pinned to the top: moves down by the top margin, keeps its size.
        ExpectVector(rig.header->AnchoredPosition(), Vector2(0, c.top));
        // Only the position may change for a pinned element; taking the margin from its size would
        // squash the header.
        EXPECT_NEAR(rig.header->SizeDelta().y, 120, 0.01f);
        // Centred: warned about and left alone.
        ExpectVector(rig.badge->AnchoredPosition(), Vector2(0, 0));
        // Exactly one warning: the badge gives it, the stretched and pinned elements must not.
        EXPECT_EQ(rig.w.CountLogs(Centered), 1u);
    }
}

TEST(UIScreenSafeLayoutTest, ApplyingAgainAddsTheMarginsAgainUnlessResetFirst) {
    SafeRig rig(1080, 2400, Rect(0, 0, 0, 0));
    // The rig's first step has already applied 80, so this second call brings the bottom offset to
    // 160.
    rig.stretched->Owner().GetComponent<UIScreenSafeLayout>()->UpdateRect();
    ExpectVector(rig.stretched->OffsetMin(), Vector2(0, 160));
    // Restores the authored offsets before applying, so the result is 80 again however often
    // margins were added before.
    rig.stretched->Owner().GetComponent<UIScreenSafeLayout>()->DebugUpdateRect();
    ExpectVector(rig.stretched->OffsetMin(), Vector2(0, 80));
    ExpectVector(rig.stretched->OffsetMax(), Vector2(0, -80));
}

// The match value is checked right after loading, with no step in between, so the component has to
// act while the scene is being loaded. The two heights 1930 and 1931 sit on either side of the
// limit, which is at about 1930.8 pixels for a width of 1080.
TEST(UICanvasScalerFixTest, TallScreensMatchTheWidthOthersTheHeightAndOtherModesAreWarnedAbout) {
    const struct {
        int32_t width, height;
        const char* mode;
        float match;
        bool warned;
    } cases[] = {
        {1080, 2400, "MatchWidthOrHeight", 0, false}, {1080, 1920, "MatchWidthOrHeight", 1, false},
        {1080, 1930, "MatchWidthOrHeight", 1, false},  // 1.78704: below 1.7877778
        {1080, 1931, "MatchWidthOrHeight", 0, false},  // 1.78796: above it
        {1080, 2400, "Expand", 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " " + c.mode);
        TestWorld w;
        w.SetScreen(c.width, c.height);
        // The authored match of 0.5 is neither of the values the component writes, so 0 or 1 shows
        // that it acted and 0.5 that it left the scaler alone, as it must in Expand mode.
        engine::SceneLoader::LoadText(std::string(R"({"version": 1, "objects": [{"name": "Canvas",
            "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"},
            {"type": "CanvasScaler", "fields": {"_uiScaleMode": "ScaleWithScreenSize", "_screenMatchMode": ")") +
                                          c.mode +
                                          R"(", "_matchWidthOrHeight": 0.5}}, {"type": "UICanvasScalerFix"}]}]})",
                                      "scaler.json");
        auto* scaler = w.GetWorld().FindObject("Canvas")->GetComponent<engine::CanvasScaler>();
        EXPECT_FLOAT_EQ(scaler->MatchWidthOrHeight(), c.match);
        EXPECT_EQ(w.CountLogs("CanvasScaler doesn't need to have component \"UICanvasScalerFix\", remove it."),
                  c.warned ? 1u : 0u);
    }
}

// The parent is deliberately awkward: it is off centre and only 0.2 * 1080 + 30 = 246 by 0.2 *
// 1920 - 40 = 344 units, so filling the parent would not pass. The element has to undo the
// parent's offset and grow past its edges.
TEST(ExpandFullscreenTest, AnElementOfAnyAnchoringEndsUpCoveringTheRootCanvas) {
    TestWorld w;
    w.SetScreen(1080, 1920);
    engine::SceneLoader::LoadText(
        R"({"version": 1, "objects": [{"name": "Canvas", "transform": {"type": "RectTransform"},
        "components": [{"type": "Canvas"}], "children": [
          {"name": "Panel", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0.2, 0.1], "anchorMax": [0.4, 0.3],
             "sizeDelta": [30, -40], "anchoredPosition": [12, 7]}}, "children": [
            {"name": "Inner", "transform": {"type": "RectTransform", "fields": {"anchorMin": [0.7, 0.7], "anchorMax": [0.7, 0.7],
               "sizeDelta": [50, 50]}}, "components": [{"type": "ExpandFullscreen"}]}]}]}]})",
        "expand.json");
    w.Step();
    std::array<engine::Vector3, 4> corners;
    // Corners run from bottom left, through top left and top right, to bottom right, so 0 and 2
    // are opposite and enough to fix the rectangle.
    engine::RectTransform::Of(*w.GetWorld().FindObject("Inner"))->GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, 0, 0.01f);
    EXPECT_NEAR(corners[0].y, 0, 0.01f);
    EXPECT_NEAR(corners[2].x, 1080, 0.01f);
    EXPECT_NEAR(corners[2].y, 1920, 0.01f);
}

// Covers both values of _updateOnceWhenActivated. In each, the group and the fitter are switched
// on together, stay on through the first step and are off after the second. What differs is the
// updater itself: it stays enabled when it works on activation and disables itself when it works
// on request.
TEST(UILayoutUpdaterTest, LayoutRunsForTwoPassesAfterActivationThenSwitchesOff) {
    for (bool onActivation : {true, false}) {
        SCOPED_TRACE(onActivation ? "every activation" : "on request");
        TestWorld w;
        // The layout components are authored on or off together with the flag, but no enabled
        // value is given for the updater. If it is off after loading, it has switched itself off.
        engine::SceneLoader::LoadText(std::string(R"({"version": 1, "objects": [{"name": "List",
            "transform": {"type": "RectTransform"}, "components": [{"type": "VerticalLayoutGroup", "enabled": )") +
                                          (onActivation ? "true" : "false") +
                                          R"(}, {"type": "ContentSizeFitter", "enabled": )" +
                                          (onActivation ? "true" : "false") +
                                          R"(}, {"type": "UILayoutUpdater", "fields": {"_updateOnceWhenActivated": )" +
                                          (onActivation ? "true" : "false") + "}}]}]}",
                                      "list.json");
        engine::SceneObject& list = *w.GetWorld().FindObject("List");
        auto* group = list.GetComponent<engine::VerticalLayoutGroup>();
        auto* fitter = list.GetComponent<engine::ContentSizeFitter>();
        auto* updater = list.GetComponent<library::UILayoutUpdater>();
        if (onActivation) {
            EXPECT_TRUE(group->Enabled());
            w.Step();
            // One step is not enough: the layout has to survive into a second pass before it is
            // switched off.
            EXPECT_TRUE(group->Enabled());
            w.Step();
            EXPECT_FALSE(group->Enabled());
            EXPECT_FALSE(fitter->Enabled());
            // The updater stays on so that showing the object again can start the next two passes.
            EXPECT_TRUE(updater->Enabled());
            // Shown again: two more passes.
            list.SetActive(false);
            // Activation switches the layout on at once, before any step.
            list.SetActive(true);
            EXPECT_TRUE(group->Enabled());
            w.StepFrames(2);
            EXPECT_FALSE(fitter->Enabled());
        } else {
            // Authored with its layout off, it never lays out until asked; then two passes and it
            // switches itself off.
            EXPECT_FALSE(updater->Enabled());
            EXPECT_FALSE(group->Enabled());
            // One step more than a full run takes, so a layout that started by itself would have
            // had time to do so.
            w.StepFrames(3);
            EXPECT_FALSE(group->Enabled());
            // Enabling the updater is the request. It switches both layout components on
            // immediately, although they were authored off.
            updater->SetEnabled(true);
            EXPECT_TRUE(group->Enabled());
            EXPECT_TRUE(fitter->Enabled());
            w.Step();
            EXPECT_TRUE(updater->Enabled());
            w.Step();
            // Being off again is what lets a later SetEnabled(true) serve as a new request.
            EXPECT_FALSE(updater->Enabled());
            EXPECT_FALSE(group->Enabled());
        }
    }
}
