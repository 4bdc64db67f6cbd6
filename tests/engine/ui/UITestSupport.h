/*
 * Shared ground for the UI tests: a world with one canvas, short helpers to put elements on it,
 * and a recorder for pointer events. Tests derive from UIFixture, place images relative to their
 * parent's centre, push input, and step the world to make things happen. TriggerLog turns what an
 * EventTrigger reports into strings, so that a whole sequence can be compared at once.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/events/EventTrigger.h"
#include "engine/ui/events/PointerEventData.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/widgets/UIImage.h"

namespace engine::uitest {

// A headless world with an overlay canvas filling an 800 x 600 screen.
class UIFixture : public ::testing::Test {
protected:
    // The screen size is set before the canvas exists, so the canvas never sees another size. An
    // element at (50, 0) under the root is centred on pixel (450, 300).
    UIFixture() {
        tw.SetScreen(800, 600);
        canvasObject = &RectTransform::CreateObject("Canvas");
        canvas = &canvasObject->AddComponent<Canvas>();
    }

    RectTransform& Root() { return *RectTransform::Of(*canvasObject); }

    // A child element at a fixed size, anchored at the parent's centre.
    RectTransform& Element(const std::string& name, RectTransform& parent, Vector2 position, Vector2 size) {
        SceneObject& o = RectTransform::CreateObject(name, &parent);
        RectTransform& r = *RectTransform::Of(o);
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(position);
        return r;
    }
    UIImage& ImageAt(const std::string& name, RectTransform& parent, Vector2 position, Vector2 size) {
        return Element(name, parent, position, size).Owner().AddComponent<UIImage>();
    }

    InputSystem& Input() { return InputSystem::Of(tw.GetWorld()); }
    UISystem& UI() { return UISystem::Of(tw.GetWorld()); }

    testing::TestWorld tw;
    // Both pointers are borrowed from the world, so a test that destroys the canvas must not use
    // them or Root() afterwards.
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

// Records what an event trigger hears, as "type:pointer@x,y".
struct TriggerLog {
    std::vector<std::string> lines;
    // Adds one entry per type. The callbacks hold this log's address, so it must stay in place for
    // as long as the trigger can fire. Lines pile up until the test clears them.
    void Listen(EventTrigger& trigger, std::initializer_list<EventTriggerType> types) {
        for (EventTriggerType type : types) {
            trigger.AddEntry(type).callback.AddListener([this, type](PointerEventData& d) {
                // The casts drop fractions, so a pointer at 430.7 is logged as 430.
                lines.push_back(Name(type) + ":" + std::to_string(d.PointerId()) + "@" +
                                std::to_string(static_cast<int>(d.Position().x)) + "," +
                                std::to_string(static_cast<int>(d.Position().y)));
            });
        }
    }
    static std::string Name(EventTriggerType t) {
        switch (t) {
            case EventTriggerType::PointerEnter: return "enter";
            case EventTriggerType::PointerExit: return "exit";
            case EventTriggerType::PointerDown: return "down";
            case EventTriggerType::PointerUp: return "up";
            case EventTriggerType::PointerClick: return "click";
            case EventTriggerType::Drag: return "drag";
            case EventTriggerType::Drop: return "drop";
            case EventTriggerType::Scroll: return "scroll";
            case EventTriggerType::InitializePotentialDrag: return "potential";
            case EventTriggerType::BeginDrag: return "begin";
            case EventTriggerType::EndDrag: return "end";
        }
        // Reached by a type that has no case above; it then shows up in the log as "?" instead of
        // vanishing.
        return "?";
    }
};

}  // namespace engine::uitest
