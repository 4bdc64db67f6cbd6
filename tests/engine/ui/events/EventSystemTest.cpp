/*
 * Tests which element lies under a point and what happens when fingers touch it. RaycastTest asks
 * the UI directly, covering sibling order, canvas sorting, groups and masks. PointerEventTest
 * pushes touches into the input system and steps the world, which turns them into enter, press,
 * drag, click and exit events for triggers, buttons and toggles. A touch has no effect until the
 * next step, so the tests step between pushing and checking. Several cases change or destroy the
 * receivers while an event or a press is still running.
 */
#include <gtest/gtest.h>

#include "engine/render/components/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Mask.h"
#include "engine/ui/widgets/Toggle.h"
#include "engine/ui/widgets/ToggleGroup.h"
#include "tests/engine/ui/UITestSupport.h"

namespace engine {
namespace {

using uitest::TriggerLog;
using uitest::UIFixture;

class RaycastTest : public UIFixture {
protected:
    // Canvases are updated first, so a point is tested against the layout as it stands now and not
    // as it was in the last frame. Hits come topmost first; a dash stands for no hit.
    std::string TopAt(Vector2 p) {
        UI().UpdateCanvases();
        std::vector<RaycastResult> hits;
        UI().RaycastAll(p, hits);
        return hits.empty() ? std::string("-") : std::string(hits.front().object->Name());
    }
};

TEST_F(RaycastTest, LaterSiblingsAndHigherCanvasesAreOnTop) {
    // In pixels the back image spans x 300 to 500 and the front one 350 to 550. A point at x = 300
    // lies exactly on the back image's edge and counts as inside.
    ImageAt("back", Root(), {0, 0}, {200, 200});
    ImageAt("front", Root(), {50, 0}, {200, 200});
    EXPECT_EQ(TopAt({300, 300}), "back");  // only the back one reaches here
    EXPECT_EQ(TopAt({420, 300}), "front");
    EXPECT_EQ(TopAt({10, 10}), "-");

    // A second root canvas sorted above the first covers it; sorted below, it is covered.
    SceneObject& other = RectTransform::CreateObject("Other Canvas");
    Canvas& second = other.AddComponent<Canvas>();
    ImageAt("popup", *RectTransform::Of(other), {0, 0}, {100, 100});
    second.SetSortingOrder(1);
    EXPECT_EQ(TopAt({420, 300}), "popup");
    second.SetSortingOrder(-1);
    EXPECT_EQ(TopAt({420, 300}), "front");

    // A nested canvas that overrides the sorting lifts its subtree over later siblings.
    RectTransform& holder = Element("holder", Root(), {0, 0}, {10, 10});
    // Until it overrides the sorting, the nested canvas keeps its place among its siblings, so the
    // cover made after it wins at the centre.
    Canvas& nested = holder.Owner().AddComponent<Canvas>();
    // The badge is larger than its 10 x 10 holder. That does no harm, as a parent clips its
    // children only through a mask.
    ImageAt("badge", holder, {0, 0}, {60, 60});
    ImageAt("cover", Root(), {0, 0}, {300, 300});
    EXPECT_EQ(TopAt({400, 300}), "cover");
    nested.SetOverrideSorting(true);
    nested.SetSortingOrder(5);
    EXPECT_EQ(TopAt({400, 300}), "badge");
}

TEST_F(RaycastTest, CanvasGroupsThatDoNotBlockLetPointersThrough) {
    ImageAt("world button", Root(), {0, 0}, {200, 200});
    // The hud has no graphic of its own and so cannot be hit; it only carries the group that
    // governs inner.
    RectTransform& hud = Element("hud", Root(), {0, 0}, {400, 400});
    CanvasGroup& group = hud.Owner().AddComponent<CanvasGroup>();
    RectTransform& inner = Element("inner", hud, {0, 0}, {300, 300});
    inner.Owner().AddComponent<UIImage>();
    EXPECT_EQ(TopAt({400, 300}), "inner");

    group.SetBlocksRaycasts(false);
    EXPECT_EQ(TopAt({400, 300}), "world button");

    // A group below that ignores its parents blocks again; one that does not, does not.
    CanvasGroup& innerGroup = inner.Owner().AddComponent<CanvasGroup>();
    EXPECT_EQ(TopAt({400, 300}), "world button");
    innerGroup.SetIgnoreParentGroups(true);
    EXPECT_EQ(TopAt({400, 300}), "inner");

    // Not a raycast target, an invisible group, an inactive object.
    innerGroup.SetIgnoreParentGroups(false);
    // The group settings are put back first, so that each check below fails or passes because of
    // one switch alone.
    group.SetBlocksRaycasts(true);
    inner.Owner().GetComponent<UIImage>()->SetRaycastTarget(false);
    EXPECT_EQ(TopAt({400, 300}), "world button");
    inner.Owner().GetComponent<UIImage>()->SetRaycastTarget(true);
    inner.Owner().SetActive(false);
    EXPECT_EQ(TopAt({400, 300}), "world button");
}

TEST_F(RaycastTest, MasksClipWhatTheyHold) {
    // In pixels the window covers x 350 to 450 and y 250 to 350, while its content covers x 200 to
    // 600 and y 275 to 325. At (560, 300) there is content but no window, and at (400, 340) window
    // but no content.
    UIImage& window = ImageAt("window", Root(), {0, 0}, {100, 100});
    window.Owner().AddComponent<Mask>();
    ImageAt("wide content", window.GetRectTransform(), {0, 0}, {400, 50});
    EXPECT_EQ(TopAt({400, 300}), "wide content");
    EXPECT_EQ(TopAt({560, 300}), "-");  // the content reaches here, but the mask does not
    EXPECT_EQ(TopAt({400, 340}), "window");
}

// The helpers only queue a touch. Events are sent during the next tw.Step(), so several touches
// queued before one step arrive in the same frame.
class PointerEventTest : public UIFixture {
protected:
    void Press(int32_t id, float x, float y) { Input().PushTouch(id, TouchPhase::Began, x, y); }
    void MoveTo(int32_t id, float x, float y) { Input().PushTouch(id, TouchPhase::Moved, x, y); }
    void Lift(int32_t id, float x, float y) { Input().PushTouch(id, TouchPhase::Ended, x, y); }
};

// Lists all the types TriggerLog can name except Scroll, so an event that should not have come
// shows up in a log as an extra line.
constexpr auto AllEvents = {EventTriggerType::PointerEnter, EventTriggerType::PointerExit,
                            EventTriggerType::PointerDown,  EventTriggerType::PointerUp,
                            EventTriggerType::PointerClick, EventTriggerType::InitializePotentialDrag,
                            EventTriggerType::BeginDrag,    EventTriggerType::Drag,
                            EventTriggerType::EndDrag,      EventTriggerType::Drop};

TEST_F(PointerEventTest, OneFingerPressDragRelease) {
    // The area covers x 200 to 600 and y 100 to 500, so the finger stays over it throughout and
    // the exit comes from the lift alone.
    UIImage& area = ImageAt("area", Root(), {0, 0}, {400, 400});
    TriggerLog log;
    log.Listen(area.Owner().AddComponent<EventTrigger>(), AllEvents);

    Press(0, 400, 300);
    tw.Step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"enter:0@400,300", "down:0@400,300", "potential:0@400,300"}));
    log.lines.clear();

    MoveTo(0, 405, 300);  // under the drag threshold
    tw.Step();
    EXPECT_TRUE(log.lines.empty());

    // Now 20 pixels from the press point, against 5 before. The drag begins and delivers its first
    // drag event in the same step, both at the current position.
    MoveTo(0, 420, 300);
    tw.Step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"begin:0@420,300", "drag:0@420,300"}));
    log.lines.clear();

    tw.Step();  // the finger rests: no drag event
    EXPECT_TRUE(log.lines.empty());

    // The move gives one drag event; the release then sends up and click before the drag is ended,
    // and exit comes last. Drop is listened for as well but does not occur when the drag ends over
    // its own source.
    MoveTo(0, 430, 310);
    tw.Step();
    Lift(0, 430, 310);
    tw.Step();
    // The trigger took both the press and the drag, so released over itself it is clicked too.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"drag:0@430,310", "up:0@430,310", "click:0@430,310", "end:0@430,310",
                                                   "exit:0@430,310"}));
    log.lines.clear();

    // A release 3 pixels or less from the press stays under the threshold: no begin or end, just a
    // click, and the up event carries the position of the release.
    Press(0, 300, 300);
    tw.Step();
    Lift(0, 302, 301);
    tw.Step();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"enter:0@300,300", "down:0@300,300", "potential:0@300,300",
                                                   "up:0@302,301", "click:0@302,301", "exit:0@302,301"}));
}

TEST_F(PointerEventTest, TwoFingersEachGetTheirOwnSequence) {
    // In pixels the left image spans x 50 to 350 and the right one 450 to 750. Finger 0 stays
    // inside the left one, while finger 1 starts at 600 and ends at 300.
    UIImage& left = ImageAt("left", Root(), {-200, 0}, {300, 500});
    UIImage& right = ImageAt("right", Root(), {200, 0}, {300, 500});
    TriggerLog leftLog, rightLog;
    const auto types = {EventTriggerType::PointerDown, EventTriggerType::Drag, EventTriggerType::PointerUp,
                        EventTriggerType::PointerClick};
    leftLog.Listen(left.Owner().AddComponent<EventTrigger>(), types);
    rightLog.Listen(right.Owner().AddComponent<EventTrigger>(), types);

    Press(0, 200, 300);
    tw.Step();
    Press(1, 600, 300);
    MoveTo(0, 230, 300);
    tw.Step();
    // The fingers move in the same frame, and each log must receive only the positions of its own
    // finger.
    MoveTo(1, 560, 280);
    MoveTo(0, 240, 310);
    tw.Step();
    Lift(0, 240, 310);
    MoveTo(1, 540, 280);
    tw.Step();
    // Finger 1 dragged onto the left image: its events still go to the right one, which it pressed.
    Lift(1, 300, 280);
    // This move is queued after the same finger's lift, and the right log must hold no drag for
    // it.
    MoveTo(1, 300, 280);
    tw.Step();
    // A further step without input adds no lines, and by then the lifted finger 0 can no longer be
    // looked up.
    tw.Step();
    EXPECT_EQ(leftLog.lines, (std::vector<std::string>{"down:0@200,300", "drag:0@230,300", "drag:0@240,310",
                                                       "up:0@240,310", "click:0@240,310"}));
    // Released over another object: no click.
    EXPECT_EQ(rightLog.lines,
              (std::vector<std::string>{"down:1@600,300", "drag:1@560,280", "drag:1@540,280", "up:1@300,280"}));
    // The press camera of an overlay canvas is none.
    EXPECT_EQ(UI().Events().FindPointer(0), nullptr);
}

TEST_F(PointerEventTest, ButtonClicksOncePerPressAndOnlyWhenInteractable) {
    UIImage& image = ImageAt("button", Root(), {0, 0}, {200, 80});
    Button& button = image.Owner().AddComponent<Button>();
    int clicks = 0;
    button.OnClick.AddListener([&] { ++clicks; });
    // Press and release fall in separate frames. The release has its own x, so the finger can come
    // up off the button, which spans x 300 to 500.
    const auto tap = [&](float x, float y, float releaseX) {
        Press(0, x, y);
        tw.Step();
        Lift(0, releaseX, y);
        tw.Step();
    };
    tap(400, 300, 400);
    EXPECT_EQ(clicks, 1);
    tap(400, 300, 700);  // released elsewhere
    EXPECT_EQ(clicks, 1);

    // Pressed tint while held, back to normal after.
    Press(0, 400, 300);
    // The tint fades over several frames, so the colour is compared only once ten steps have let
    // it arrive.
    tw.StepFrames(10);
    EXPECT_EQ(image.Tint(), button.Colors().pressedColor);
    Lift(0, 400, 300);
    tw.StepFrames(10);
    EXPECT_EQ(clicks, 2);
    // The count went up as well: holding for ten frames is still one click, given on release.
    EXPECT_EQ(image.Tint(), button.Colors().normalColor);

    button.SetInteractable(false);
    tap(400, 300, 400);
    EXPECT_EQ(clicks, 2);
    tw.StepFrames(10);
    EXPECT_EQ(image.Tint(), button.Colors().disabledColor);

    // A group above that is not interactable disables it too.
    button.SetInteractable(true);
    // The group sits on the canvas object, an ancestor of the button. The button's own flag stays
    // true, so IsInteractable has to take the groups above into account.
    CanvasGroup& group = canvasObject->AddComponent<CanvasGroup>();
    group.SetInteractable(false);
    EXPECT_FALSE(button.IsInteractable());
    tap(400, 300, 400);
    EXPECT_EQ(clicks, 2);
    group.SetInteractable(true);
    tap(400, 300, 400);
    EXPECT_EQ(clicks, 3);

    // A listener can remove every listener while the click runs.
    button.OnClick.RemoveAllListeners();
    button.OnClick.AddListener([&] {
        ++clicks;
        button.OnClick.RemoveAllListeners();
    });
    // The first tap raises the count from 3 to 4 and empties the listener list from inside the
    // call; the second finds nobody to tell. The event must cope with its list changing while it
    // is being run.
    tap(400, 300, 400);
    tap(400, 300, 400);
    EXPECT_EQ(clicks, 4);
}

TEST_F(PointerEventTest, TogglesReportOnlyChanges) {
    UIImage& image = ImageAt("toggle", Root(), {0, 0}, {80, 80});
    Toggle& toggle = image.Owner().AddComponent<Toggle>();
    UIImage& check = ImageAt("check", image.GetRectTransform(), {0, 0}, {40, 40});
    // The check lies over the middle of the toggle. Not being a raycast target, it leaves the tap
    // to the toggle's own image.
    check.SetRaycastTarget(false);
    toggle.SetCheckGraphic(&check);
    std::vector<bool> changes;
    toggle.OnValueChanged.AddListener([&](bool on) { changes.push_back(on); });

    // Handing over the graphic already brings it in line with the toggle, which starts off.
    EXPECT_FALSE(check.Enabled());
    toggle.SetIsOn(false);  // no change
    toggle.SetIsOn(true);
    toggle.SetIsOn(true);
    EXPECT_TRUE(check.Enabled());
    // The check graphic follows the state even when listeners are not told.
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_FALSE(check.Enabled());
    Press(0, 400, 300);
    tw.Step();
    Lift(0, 400, 300);
    tw.Step();
    EXPECT_TRUE(toggle.IsOn());
    // One report for the first SetIsOn(true) and one for the tap. Setting the value it already had
    // and the silent change add nothing.
    EXPECT_EQ(changes, (std::vector<bool>{true, true}));

    // In a group, one on turns the others off; the last one on cannot be clicked off.
    ToggleGroup& group = canvasObject->AddComponent<ToggleGroup>();
    Toggle& other = ImageAt("other", Root(), {200, 0}, {80, 80}).Owner().AddComponent<Toggle>();
    std::vector<bool> otherChanges;
    other.OnValueChanged.AddListener([&](bool on) { otherChanges.push_back(on); });
    toggle.SetGroup(&group);
    other.SetGroup(&group);
    // The toggle was left on by the tap. Turning the other one on switches it off, and its own
    // listeners hear of that.
    other.SetIsOn(true);
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(changes, (std::vector<bool>{true, true, false}));
    // The other toggle is centred on pixel (600, 300). It is the only one on in the group, so the
    // tap neither turns it off nor sends a report.
    Press(0, 600, 300);
    tw.Step();
    Lift(0, 600, 300);
    tw.Step();
    EXPECT_TRUE(other.IsOn());
    EXPECT_EQ(otherChanges, (std::vector<bool>{true}));
}

TEST_F(PointerEventTest, TriggerEntriesCanBeAddedAndClearedWhileRunning) {
    UIImage& area = ImageAt("area", Root(), {0, 0}, {400, 400});
    EventTrigger& trigger = area.Owner().AddComponent<EventTrigger>();
    int first = 0, second = 0;
    trigger.AddEntry(EventTriggerType::PointerDown).callback.AddListener([&](PointerEventData&) {
        ++first;
        // The clear removes the entry whose callback is running, and the callback goes on to use
        // its captures. The trigger must therefore keep it alive until it returns.
        trigger.ClearTriggers();
        trigger.AddEntry(EventTriggerType::PointerDown).callback.AddListener([&](PointerEventData&) { ++second; });
    });
    // This entry waits for the same event when the first one clears the list, so it must be
    // skipped and not called from a stale copy.
    trigger.AddEntry(EventTriggerType::PointerDown).callback.AddListener([&](PointerEventData&) { ++second; });
    Press(0, 400, 300);
    tw.Step();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);  // cleared before its turn; the new one waits for the next event
    Lift(0, 400, 300);
    tw.Step();
    Press(0, 400, 300);
    tw.Step();
    // Only the entry added during the first press is left, so the second press counts once.
    EXPECT_EQ(second, 1);
    EXPECT_EQ(trigger.Triggers().size(), 1u);
}

TEST_F(PointerEventTest, EventsCarryThePressCameraOfTheirCanvas) {
    UIImage& area = ImageAt("area", Root(), {0, 0}, {200, 200});
    std::vector<Camera*> cameras;
    std::vector<bool> overUI;
    area.Owner()
        .AddComponent<EventTrigger>()
        .AddEntry(EventTriggerType::PointerDown)
        .callback.AddListener([&](PointerEventData& d) { cameras.push_back(d.PressEventCamera()); });
    // On an overlay canvas there is no camera, so the first recorded entry is null.
    // IsPointerOverUI is asked before the lift, while the finger is still known.
    Press(0, 400, 300);
    tw.Step();
    overUI.push_back(UI().Events().IsPointerOverUI(0));
    Lift(0, 400, 300);
    tw.Step();
    // No element lies here, so the listener is not called and adds nothing to the cameras; that is
    // why two entries are expected after three presses.
    Press(1, 10, 10);  // over nothing
    tw.Step();
    overUI.push_back(UI().Events().IsPointerOverUI(1));
    Lift(1, 10, 10);
    tw.Step();

    SceneObject& eye = tw.Create("Camera");
    Camera& camera = eye.AddComponent<Camera>();
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(&camera);
    canvas->SetPlaneDistance(5);
    // The same pixel has to hit the area again, now through the camera, and the event must carry
    // that camera.
    Press(0, 400, 300);
    tw.Step();
    Lift(0, 400, 300);
    tw.Step();
    EXPECT_EQ(cameras, (std::vector<Camera*>{nullptr, &camera}));
    EXPECT_EQ(overUI, (std::vector<bool>{true, false}));
}

TEST_F(PointerEventTest, DestroyingThePressedObjectMidPressIsSafe) {
    UIImage& area = ImageAt("area", Root(), {0, 0}, {400, 400});
    TriggerLog log;
    log.Listen(area.Owner().AddComponent<EventTrigger>(), AllEvents);
    Press(0, 400, 300);
    tw.Step();
    // The object goes at once, not at the end of the frame, while the finger still counts as
    // pressing it. The area reference is dead from here on; the log is a local of the test and
    // lives on.
    Object::DestroyImmediate(area.Owner());
    // Fifty pixels would have been enough to begin a drag, so both the move and the lift try to
    // reach the destroyed object.
    MoveTo(0, 450, 300);
    tw.Step();
    Lift(0, 450, 300);
    tw.Step();
    EXPECT_EQ(log.lines.size(), 3u);  // enter, down, potential drag: nothing after it was gone
}

}  // namespace
}  // namespace engine
