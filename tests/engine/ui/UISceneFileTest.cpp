/*
 * Loads a complete UI screen from JSON text and checks that it behaves like one built in code.
 * SceneLoader creates the objects, the test looks them up by name, and a step lets the canvas
 * scaler and layout settle before sizes are read. At the end a touch goes through input, raycast
 * and button to the listener named in the file. The test therefore covers field loading,
 * references between objects by id, and the event wiring in one run.
 */
#include <gtest/gtest.h>

#include "engine/content/SceneLoader.h"
#include "engine/ui/layout/CanvasScaler.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/Toggle.h"
#include "tests/engine/ui/UITestSupport.h"

namespace engine {
namespace {

// The UI as a scene file lays it out: rect transforms, a scaled canvas, a filled image, a text,
// a button whose click a file wired to hide a panel, and a layout group.
TEST(UISceneFileTest, ScreensLoadFromFiles) {
    testing::TestWorld tw;
    // Twice the reference resolution in both directions, so the scale is 1080 / 540 = 1920 / 960 =
    // 2 whichever side _matchWidthOrHeight favours.
    tw.SetScreen(1080, 1920);
    const char* scene = R"({"version": 1, "objects": [
      {"id": "canvas", "name": "Canvas", "transform": {"type": "RectTransform"},
       "components": [
         {"type": "Canvas", "fields": {"_renderMode": "ScreenSpaceOverlay", "_sortingOrder": 3}},
         {"type": "CanvasScaler", "fields": {"_uiScaleMode": "ScaleWithScreenSize",
                                              "_referenceResolution": [540, 960], "_matchWidthOrHeight": 0.5}}],
       "children": [
         {"id": "meter", "name": "Meter",
          "transform": {"type": "RectTransform",
                        "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                   "sizeDelta": [-40, 30], "anchoredPosition": [0, -20]}},
          "components": [{"type": "UIImage", "fields": {"_color": "#FF4020", "_type": "Filled",
                                                         "_fillMethod": "Horizontal", "_fillAmount": 0.4}}]},
         {"id": "label", "name": "Label", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [300, 60]}},
          "components": [{"type": "Text", "fields": {"_text": "Gear Runner", "_fontSize": 32,
                                                      "_alignment": "MiddleCenter", "_raycastTarget": false}}]},
         {"id": "panel", "name": "Panel", "transform": {"type": "RectTransform"},
          "components": [{"type": "VerticalLayoutGroup", "fields": {"_spacing": 8, "_childControlWidth": true,
                                                                     "_padding": {"left": 4, "top": 2}}}]},
         {"id": "close", "name": "Close", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [80, 80]}},
          "components": [{"type": "UIImage"},
                         {"type": "Button", "fields": {"OnClick": [{"target": "panel", "method": "SetActive",
                                                                     "argument": false}]}},
                         {"type": "Toggle", "enabled": false, "fields": {"_isOn": true}}]}
       ]}
    ]})";
    SceneLoader::LoadText(scene, "ui.json");
    SceneObject* canvasObject = tw.GetWorld().FindObject("Canvas");
    ASSERT_NE(canvasObject, nullptr);
    // The file asks for a RectTransform in place of the plain transform; without one the object
    // would have no rectangle to lay out.
    ASSERT_NE(RectTransform::Of(*canvasObject), nullptr);
    Canvas* canvas = canvasObject->GetComponent<Canvas>();
    EXPECT_EQ(canvas->SortingOrder(), 3);
    // The scale factor is worked out during a frame, so one has to pass before it or any size that
    // depends on it is read.
    tw.Step();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);

    SceneObject& meter = *tw.GetWorld().FindObject("Meter");
    UIImage& image = *meter.GetComponent<UIImage>();
    EXPECT_EQ(image.GetType(), UIImage::Type::Filled);
    EXPECT_FLOAT_EQ(image.FillAmount(), 0.4f);
    // The anchors stretch across the canvas, which is 1080 / 2 = 540 units wide, and a size delta
    // of -40 leaves 500. Vertically both anchors sit at 1, so the delta of 30 is the height
    // itself.
    EXPECT_EQ(RectTransform::Of(meter)->Size(), Vector2(500, 30));
    const Text& text = *tw.GetWorld().FindObject("Label")->GetComponent<Text>();
    EXPECT_EQ(text.GetText(), "Gear Runner");
    EXPECT_EQ(text.Alignment(), TextAnchor::MiddleCenter);
    // The label is placed at the default position like the close button, so it must not take part
    // in the tap below.
    EXPECT_FALSE(text.RaycastTarget());
    const auto& group = *tw.GetWorld().FindObject("Panel")->GetComponent<VerticalLayoutGroup>();
    EXPECT_TRUE(group.ChildControlWidth());
    EXPECT_EQ(group.Padding().left, 4);
    // This component is disabled in the file, yet it is still created and its fields are filled
    // in.
    EXPECT_TRUE(tw.GetWorld().FindObject("Close")->GetComponent<Toggle>()->IsOn());

    // The close button sits in the middle of the screen: a tap hides the panel.
    SceneObject& panel = *tw.GetWorld().FindObject("Panel");
    // Touches are in screen pixels, so (540, 960) is the centre of the 1080 x 1920 screen. Press
    // and release go into separate steps, as they would with a real finger.
    InputSystem::Of(tw.GetWorld()).PushTouch(0, TouchPhase::Began, 540, 960);
    tw.Step();
    InputSystem::Of(tw.GetWorld()).PushTouch(0, TouchPhase::Ended, 540, 960);
    tw.Step();
    EXPECT_FALSE(panel.ActiveSelf());
}

}  // namespace
}  // namespace engine
