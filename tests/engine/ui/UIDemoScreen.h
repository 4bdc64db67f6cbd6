/*
 * Builds a complete sample screen out of the UI widgets. Build creates the canvas and then, from
 * top to bottom, the widgets under it, and stores pointers to those a caller may want to read or
 * change. The static helpers set up the rectangles: Place pins one to a point of its parent and
 * Label stretches text over its parent, while MakeButton uses both. Positions and sizes are in
 * units of the 540 x 960 reference, which the scaler fits to the real screen. Build must run
 * before the pointers are used.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/render/assets/Sprite.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/layout/CanvasScaler.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Mask.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/Toggle.h"
#include "engine/ui/widgets/UIImage.h"

namespace engine::uitest {

// The demo screen of the UI: a title, a bonus meter filled to 40 % (a bar and a ring), two
// buttons, a sound toggle and a short masked list. Laid out on a 540 x 960 reference.
struct DemoScreen {
    // The pointers stay null until Build has run, and point at components that belong to their
    // scene objects, so they are valid as long as those objects live.
    Canvas* canvas = nullptr;
    UIImage* meterBar = nullptr;
    UIImage* meterFill = nullptr;
    UIImage* ring = nullptr;
    Text* title = nullptr;
    Button* play = nullptr;
    Button* settings = nullptr;
    Toggle* sound = nullptr;
    UIImage* soundCheck = nullptr;
    ScrollRect* list = nullptr;

    static RectTransform& Rect(SceneObject& o) { return *RectTransform::Of(o); }

    // A white ring on a transparent square, for the round meter.
    static std::shared_ptr<Sprite> RingSprite() {
        auto texture = std::make_shared<Texture2D>(128, 128);
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x) {
                // 63.5 is the middle of the pixel indices 0 to 127, which keeps the ring
                // symmetric.
                const float dx = static_cast<float>(x) - 63.5f, dy = static_cast<float>(y) - 63.5f;
                const float d = std::sqrt(dx * dx + dy * dy);
                // The band runs from radius 40 to 63, with an edge one pixel soft on both sides: a
                // distance of 40.5 gives 0.5, 50 gives 1 and 63.5 gives 0.
                const float alpha = std::clamp(std::min(d - 40.0f, 63.0f - d), 0.0f, 1.0f);
                texture->SetPixel(x, y, Color(1, 1, 1, alpha));
            }
        texture->Apply();
        return Sprite::Create(texture);
    }

    // Both anchors are set to the same point, so the size delta is the full size and the position
    // is an offset from that point.
    static RectTransform& Place(const std::string& name, RectTransform& parent, Vector2 anchor, Vector2 position,
                                Vector2 size) {
        RectTransform& r = Rect(RectTransform::CreateObject(name, &parent));
        r.SetAnchorMin(anchor);
        r.SetAnchorMax(anchor);
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(position);
        return r;
    }
    static Text& Label(const std::string& name, RectTransform& parent, const std::string& text, int32_t size,
                       TextAnchor alignment, const Color& color) {
        // Anchors at opposite corners with a zero size delta make the text cover its parent and
        // follow its size.
        RectTransform& r = Rect(RectTransform::CreateObject(name, &parent));
        r.SetAnchorMin({0, 0});
        r.SetAnchorMax({1, 1});
        r.SetSizeDelta({0, 0});
        Text& t = r.Owner().AddComponent<Text>();
        t.SetText(text);
        t.SetFontSize(size);
        t.SetAlignment(alignment);
        t.SetColor(color);
        // Labels take no pointer hits, so a press on the text reaches the button under it.
        t.SetRaycastTarget(false);
        return t;
    }
    Button& MakeButton(const std::string& name, RectTransform& parent, Vector2 position, const std::string& text,
                       const Color& color) {
        RectTransform& r = Place(name, parent, {0.5f, 0.5f}, position, {300, 80});
        r.Owner().AddComponent<UIImage>().SetColor(color);
        Button& b = r.Owner().AddComponent<Button>();
        Label(name + " Label", r, text, 36, TextAnchor::MiddleCenter, Color::White());
        return b;
    }

    // Call it once for each screen, since another call makes a second canvas and points the
    // members at that one.
    void Build() {
        SceneObject& root = RectTransform::CreateObject("Demo Canvas");
        canvas = &root.AddComponent<Canvas>();
        CanvasScaler& scaler = root.AddComponent<CanvasScaler>();
        scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.SetReferenceResolution({540, 960});
        // Width and height weigh equally in the scale; a 1080 x 1920 screen is twice the reference
        // both ways and gives 2.
        scaler.SetMatchWidthOrHeight(0.5f);
        RectTransform& r = Rect(root);

        RectTransform& header = Place("Header", r, {0.5f, 1}, {0, -90}, {540, 120});
        title = &Label("Title", header, "Gear Runner", 56, TextAnchor::MiddleCenter, Color(1, 0.85f, 0.2f));

        RectTransform& bar = Place("Meter", r, {0.5f, 1}, {0, -220}, {420, 44});
        meterBar = &bar.Owner().AddComponent<UIImage>();
        meterBar->SetColor(Color(0.25f, 0.25f, 0.3f));
        RectTransform& fill = Rect(RectTransform::CreateObject("Fill", &bar));
        fill.SetAnchorMin({0, 0});
        fill.SetAnchorMax({1, 1});
        // Negative values shrink the stretched fill: 420 x 44 less 8 each way leaves 412 x 36
        // inside the bar.
        fill.SetSizeDelta({-8, -8});
        meterFill = &fill.Owner().AddComponent<UIImage>();
        meterFill->SetColor(Color(0.95f, 0.3f, 0.2f));
        meterFill->SetType(UIImage::Type::Filled);
        meterFill->SetFillMethod(UIImage::FillMethod::Horizontal);
        // The label below states the same 40 % as fixed text, so change both together.
        meterFill->SetFillAmount(0.4f);
        Label("Meter Label", bar, "Bonus 40 %", 26, TextAnchor::MiddleCenter, Color::White());

        RectTransform& ringRect = Place("Ring", r, {0.5f, 1}, {0, -360}, {160, 160});
        ring = &ringRect.Owner().AddComponent<UIImage>();
        ring->SetSprite(RingSprite());
        ring->SetColor(Color(0.3f, 0.8f, 1.0f));
        ring->SetType(UIImage::Type::Filled);
        ring->SetFillMethod(UIImage::FillMethod::Radial360);
        ring->SetFillOrigin(2);
        ring->SetFillAmount(0.4f);

        play = &MakeButton("Play", r, {0, -20}, "Play", Color(0.2f, 0.65f, 0.3f));
        settings = &MakeButton("Settings", r, {0, -120}, "Settings", Color(0.3f, 0.35f, 0.6f));
        settings->SetInteractable(false);

        RectTransform& toggleRect = Place("Sound", r, {0.5f, 0.5f}, {-60, -220}, {60, 60});
        toggleRect.Owner().AddComponent<UIImage>().SetColor(Color(0.9f, 0.9f, 0.9f));
        sound = &toggleRect.Owner().AddComponent<Toggle>();
        RectTransform& checkRect = Place("Check", toggleRect, {0.5f, 0.5f}, {0, 0}, {40, 40});
        soundCheck = &checkRect.Owner().AddComponent<UIImage>();
        soundCheck->SetColor(Color(0.1f, 0.6f, 0.2f));
        soundCheck->SetRaycastTarget(false);
        sound->SetCheckGraphic(soundCheck);
        sound->SetIsOn(true);
        RectTransform& soundLabel = Place("Sound Label", r, {0.5f, 0.5f}, {60, -220}, {160, 60});
        Label("Text", soundLabel, "Sound", 32, TextAnchor::MiddleLeft, Color::White());

        RectTransform& view = Place("List", r, {0.5f, 0}, {0, 125}, {420, 200});
        view.Owner().AddComponent<UIImage>().SetColor(Color(0.15f, 0.15f, 0.2f));
        view.Owner().AddComponent<Mask>();
        list = &view.Owner().AddComponent<ScrollRect>();
        list->SetHorizontal(false);
        RectTransform& content = Rect(RectTransform::CreateObject("Content", &view));
        // Stretched along the top edge with the pivot at the top, the content starts level with
        // the view and hangs down, so the first rows show first.
        content.SetAnchorMin({0, 1});
        content.SetAnchorMax({1, 1});
        content.SetPivot({0.5f, 1});
        // Eight rows of 60, seven gaps of 10 and two paddings of 10 need 570, so 600 holds them
        // all; the view shows 200 of it.
        content.SetSizeDelta({0, 600});
        content.SetAnchoredPosition({0, 0});
        VerticalLayoutGroup& rows = content.Owner().AddComponent<VerticalLayoutGroup>();
        rows.SetPadding(RectOffset{10, 10, 10, 10});
        rows.SetSpacing(10);
        // The group sets the row width, 420 less 20 of padding, in place of the 100 given below;
        // the row height of 60 is kept.
        rows.SetChildControlWidth(true);
        rows.SetChildControlHeight(false);
        rows.SetChildForceExpandHeight(false);
        for (int i = 0; i < 8; ++i) {
            RectTransform& row = Place("Row", content, {0.5f, 0.5f}, {0, 0}, {100, 60});
            row.Owner().AddComponent<UIImage>().SetColor(i % 2 == 0 ? Color(0.35f, 0.3f, 0.5f)
                                                                    : Color(0.3f, 0.4f, 0.5f));
            Label("Row Label", row, "Level " + std::to_string(i + 1), 28, TextAnchor::MiddleLeft, Color::White());
        }
        list->SetContent(&content);
    }
};

}  // namespace engine::uitest
