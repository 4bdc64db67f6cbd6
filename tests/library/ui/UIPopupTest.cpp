#include "library/ui/UIPopup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routines.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/layout/RectTransform.h"

using engine::testing::TestWorld;
using library::UIPopup;
using State = UIPopup::DisplayStateType;

namespace {

// Records every hook in order.
class RecordingPopup : public UIPopup {
public:
    std::vector<std::string> calls;
    void Set(State s) { SetDisplayState(s); }

protected:
    void OnShowing() override { calls.emplace_back("Showing"); }
    void OnShown() override { calls.emplace_back("Shown"); }
    void OnHiding() override { calls.emplace_back("Hiding"); }
    void OnHidden() override { calls.emplace_back("Hidden"); }
};

// A canvas of 1080 x 1920 with a popup object (inactive until shown) whose content carries its
// canvas group one level down; the popup's rectangle is a 200 x 100 box in the middle.
struct PopupRig {
    TestWorld w;
    RecordingPopup* popup = nullptr;
    engine::SceneObject* popupObject = nullptr;
    engine::SceneObject* content = nullptr;
    engine::CanvasGroup* group = nullptr;

    explicit PopupRig(bool forceFullscreen = false) {
        w.SetScreen(1080, 1920);
        engine::SceneLoader::LoadText(std::string(R"({"version": 1, "objects": [
          {"name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}], "children": [
            {"id": "popup", "name": "Popup", "active": false,
             "transform": {"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
             "components": [{"type": "RecordingPopup", "fields": {"_content": "content", "_forceFullscreen": )") +
                                          (forceFullscreen ? "true" : "false") + R"(}}],
             "children": [{"id": "content", "name": "Content", "transform": {"type": "RectTransform"}, "children": [
               {"name": "Panel", "transform": {"type": "RectTransform"}, "components": [{"type": "CanvasGroup"}]}]}]}]}]})",
                                      "popup.json");
        popupObject = w.GetWorld().FindObject("Popup");
        content = w.GetWorld().FindObject("Content");
        popup = popupObject->GetComponent<RecordingPopup>();
        group = w.GetWorld().FindObject("Panel")->GetComponent<engine::CanvasGroup>();
    }
    State S() const { return popup->DisplayState(); }
    float Scale() const { return content->GetTransform().LocalScale().x; }
};

}  // namespace

GR_REGISTER_COMPONENT(RecordingPopup);

TEST(UIPopupTest, AFullCycleShowsAndHidesOnRealTimeWithEachHookOnce) {
    PopupRig rig;
    EXPECT_EQ(rig.S(), State::Hidden);
    rig.popup->Show();  // activates the popup's own object: its creation hook sets the hidden look
    EXPECT_TRUE(rig.popupObject->ActiveSelf());
    EXPECT_TRUE(rig.content->ActiveInHierarchy());
    EXPECT_EQ(rig.S(), State::Showing);
    EXPECT_FLOAT_EQ(rig.group->Alpha(), 0);
    EXPECT_FLOAT_EQ(rig.Scale(), 1.1f);

    // The game is paused: the popup animates all the same.
    engine::Time::SetTimeScale(0);
    rig.w.StepSeconds(0.1);
    EXPECT_EQ(rig.S(), State::Showing);
    EXPECT_GT(rig.group->Alpha(), 0.3f);
    rig.w.StepSeconds(0.1);
    EXPECT_EQ(rig.S(), State::Shown);
    EXPECT_FLOAT_EQ(rig.group->Alpha(), 1);
    EXPECT_FLOAT_EQ(rig.Scale(), 1);

    rig.popup->Hide();
    EXPECT_EQ(rig.S(), State::Hiding);
    EXPECT_TRUE(rig.content->ActiveSelf());
    rig.w.StepSeconds(0.2);
    EXPECT_EQ(rig.S(), State::Hidden);
    EXPECT_FALSE(rig.content->ActiveSelf());
    EXPECT_FLOAT_EQ(rig.group->Alpha(), 0);
    EXPECT_FLOAT_EQ(rig.Scale(), 1.1f);
    EXPECT_EQ(rig.popup->calls, (std::vector<std::string>{"Showing", "Shown", "Hiding", "Hidden"}));
}

TEST(UIPopupTest, TheGuardsLookAtTheContentNotAtTheState) {
    PopupRig rig;
    // Hidden: nothing to hide.
    rig.popup->Hide();
    rig.popup->HideInstant();
    EXPECT_TRUE(rig.popup->calls.empty());

    // Showing, Shown and Hiding all keep the content active: none can be shown again.
    rig.popup->Show();
    rig.popup->Show();
    rig.w.StepSeconds(0.2);
    rig.popup->Show();
    rig.popup->Hide();
    rig.popup->Show();
    EXPECT_EQ(rig.popup->calls, (std::vector<std::string>{"Showing", "Shown", "Hiding"}));

    // Hiding again starts one more hide but calls no hook; HideInstant from Hiding goes to Hidden.
    rig.popup->Hide();
    EXPECT_EQ(rig.popup->calls.size(), 3u);
    rig.popup->HideInstant();
    EXPECT_EQ(rig.S(), State::Hidden);
    EXPECT_FALSE(rig.content->ActiveSelf());
    EXPECT_FLOAT_EQ(rig.group->Alpha(), 0);
    // The hide sequences still end later, landing on Hidden again without another hook.
    rig.w.StepSeconds(0.3);
    EXPECT_EQ(rig.popup->calls, (std::vector<std::string>{"Showing", "Shown", "Hiding", "Hidden"}));

    // Setting the state it is in calls nothing.
    rig.popup->Set(State::Hidden);
    EXPECT_EQ(rig.popup->calls.size(), 4u);
}

TEST(UIPopupTest, HidingWhileShowingPassesShownWhenTheShowEndsThenHidden) {
    PopupRig rig;
    rig.popup->Show();
    rig.w.StepSeconds(0.05);
    rig.popup->Hide();
    rig.w.StepSeconds(0.3);
    EXPECT_EQ(rig.S(), State::Hidden);
    EXPECT_EQ(rig.popup->calls, (std::vector<std::string>{"Showing", "Hiding", "Shown", "Hidden"}));

    // Instantly from Shown: Hiding and Hidden in the same call.
    rig.popup->calls.clear();
    rig.popup->Show();
    rig.w.StepSeconds(0.2);
    rig.popup->HideInstant();
    EXPECT_EQ(rig.popup->calls, (std::vector<std::string>{"Showing", "Shown", "Hiding", "Hidden"}));
    EXPECT_FLOAT_EQ(rig.Scale(), 1.1f);
}

TEST(UIPopupTest, WaitsEndOnTheirStateAndAtOnceWhenItAlreadyHolds) {
    PopupRig rig;
    // Already there: complete on return, or ended in the first pass.
    bool hidingSeen = false;
    engine::Routines::Run([](UIPopup& p, bool& seen) -> engine::Routine {
        co_await p.WaitForHidingSequence();
        seen = true;
    }(*rig.popup, hidingSeen));
    EXPECT_TRUE(hidingSeen);
    EXPECT_TRUE(rig.popup->WaitForHidingAsync().IsCompleted());

    rig.popup->Show();
    engine::Task<void> shown = rig.popup->WaitForShownAsync();
    EXPECT_FALSE(shown.IsCompleted());
    std::vector<std::string> order;
    auto waiter = [](UIPopup& p, std::vector<std::string>& out, int which) -> engine::Routine {
        if (which == 0) co_await p.WaitForShownSequence();
        if (which == 1) co_await p.WaitForHidingSequence();
        if (which == 2) co_await p.WaitForHiddenSequence();
        out.push_back(which == 0 ? "shown" : which == 1 ? "hiding" : "hidden");
    };
    engine::Routines::Run(waiter(*rig.popup, order, 0));
    engine::Routines::Run(waiter(*rig.popup, order, 1));
    engine::Routines::Run(waiter(*rig.popup, order, 2));
    engine::Time::SetTimeScale(0);
    rig.w.StepSeconds(0.25);
    EXPECT_TRUE(shown.IsCompletedSuccessfully());
    EXPECT_EQ(order, (std::vector<std::string>{"shown"}));
    engine::Task<void> hiding = rig.popup->WaitForHidingAsync();
    EXPECT_FALSE(hiding.IsCompleted());
    rig.popup->Hide();
    rig.w.Step();
    EXPECT_TRUE(hiding.IsCompletedSuccessfully());
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "hiding"}));
    rig.w.StepSeconds(0.25);
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "hiding", "hidden"}));

    // A popup destroyed under a wait faults the task instead of leaving it pending forever.
    engine::Task<void> never = rig.popup->WaitForShownAsync();
    engine::Object::Destroy(rig.popupObject);
    rig.w.StepFrames(2);
    EXPECT_TRUE(never.IsFaulted());
    (void)never.Exception();
}

TEST(UIPopupTest, ForcedFullscreenStretchesOverTheRootCanvasAtEveryShow) {
    PopupRig rig(true);
    auto* rect = engine::RectTransform::Of(*rig.popupObject);
    const auto covers = [&](float width, float height) {
        std::array<engine::Vector3, 4> corners;
        rect->GetWorldCorners(corners);
        // The scale is put back: measure at unit scale as the fit did.
        const engine::Vector3 scale = rect->LocalScale();
        EXPECT_NEAR(corners[2].x - corners[0].x, width * scale.x, 0.01f);
        EXPECT_NEAR(corners[2].y - corners[0].y, height * scale.y, 0.01f);
        EXPECT_NEAR(corners[0].x, (1 - scale.x) * width / 2, 0.01f);
    };
    rig.popup->Show();
    covers(1080, 1920);
    rig.w.StepSeconds(0.2);
    rig.popup->HideInstant();
    rig.w.SetScreen(1080, 2400);
    rig.w.Step();
    rig.popup->Show();
    covers(1080, 2400);
}
