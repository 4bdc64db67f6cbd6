// A phone screen of UI per frame: 200+ elements laid out by layout groups (a list of rows with
// labels and buttons, a header, a masked scroll view of cards), two fingers held down (one
// dragging the scroll view, one resting on a button), with
//   - the whole UI frame: canvas placement, layout, raycasts and pointer events, then the draw
//     list batched and submitted to the (null) renderer, through World::Frame;
//   - the same with both fingers resting (a still screen draws its last geometry again);
//   - the parts: update + raycast of two pointers, and batching alone;
// each reporting the draw calls the UI took and the heap allocations per frame. Goals: the whole
// UI frame takes at most 5 % of a 60 Hz frame, and a still screen at most 0.6x a changing one
// (drawing the last geometry again must save most of the work).
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/components/Camera.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/layout/CanvasScaler.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Mask.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/UIImage.h"

using namespace engine;

namespace {

RectTransform& Child(const std::string& name, RectTransform& parent) {
    return *RectTransform::Of(RectTransform::CreateObject(name, &parent));
}

RectTransform& Stretch(RectTransform& r) {
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({1, 1});
    r.SetSizeDelta({0, 0});
    return r;
}

Text& Label(RectTransform& parent, const std::string& s) {
    Text& t = Stretch(Child("Label", parent)).Owner().AddComponent<Text>();
    t.SetText(s);
    t.SetFontSize(18);
    t.SetAlignment(TextAnchor::MiddleLeft);
    t.SetRaycastTarget(false);
    return t;
}

struct Screen {
    testing::TestWorld tw;
    int elements = 0;

    Screen() {
        tw.SetScreen(1080, 1920);
        tw.Create("Camera").AddComponent<Camera>().SetIsMain(true);
        SceneObject& root = RectTransform::CreateObject("Canvas");
        root.AddComponent<Canvas>();
        CanvasScaler& scaler = root.AddComponent<CanvasScaler>();
        scaler.SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler.SetReferenceResolution({540, 960});
        RectTransform& canvas = *RectTransform::Of(root);

        // Left half: a column of 30 rows, each a panel with a label and a button with a label.
        RectTransform& column = Child("Column", canvas);
        column.SetAnchorMin({0, 0});
        column.SetAnchorMax({0.5f, 1});
        column.SetSizeDelta({0, 0});
        auto& rows = column.Owner().AddComponent<VerticalLayoutGroup>();
        rows.SetSpacing(4);
        rows.SetChildControlWidth(true);
        rows.SetChildControlHeight(true);
        for (int i = 0; i < 30; ++i) {
            RectTransform& row = Child("Row", column);
            row.Owner().AddComponent<UIImage>().SetColor(Color(0.2f, 0.2f, 0.3f));
            Label(row, "Row " + std::to_string(i));
            RectTransform& button = Child("Button", row);
            button.SetAnchorMin({0.6f, 0.1f});
            button.SetAnchorMax({0.95f, 0.9f});
            button.SetSizeDelta({0, 0});
            button.Owner().AddComponent<UIImage>().SetColor(Color(0.3f, 0.6f, 0.3f));
            button.Owner().AddComponent<Button>();
            Label(button, "Go");
            elements += 5;
        }
        // Right half: a masked scroll view of 40 cards with a label each.
        RectTransform& view = Child("Scroll View", canvas);
        view.SetAnchorMin({0.5f, 0});
        view.SetAnchorMax({1, 1});
        view.SetSizeDelta({0, 0});
        view.Owner().AddComponent<UIImage>().SetColor(Color(0.1f, 0.1f, 0.15f));
        view.Owner().AddComponent<Mask>();
        ScrollRect& scroll = view.Owner().AddComponent<ScrollRect>();
        scroll.SetHorizontal(false);
        RectTransform& content = Child("Content", view);
        content.SetAnchorMin({0, 1});
        content.SetAnchorMax({1, 1});
        content.SetPivot({0.5f, 1});
        content.SetSizeDelta({0, 40 * 64});
        auto& cards = content.Owner().AddComponent<VerticalLayoutGroup>();
        cards.SetSpacing(4);
        cards.SetChildControlWidth(true);
        cards.SetChildControlHeight(true);
        for (int i = 0; i < 40; ++i) {
            RectTransform& card = Child("Card", content);
            card.Owner().AddComponent<UIImage>().SetColor(Color(0.3f, 0.3f, 0.5f));
            Label(card, "Card " + std::to_string(i));
            elements += 3;
        }
        scroll.SetContent(&content);
        elements += 6;
        tw.StepFrames(3);
    }

    // Finger 0 drags the scroll view up and down; finger 1 rests on a button of the column.
    void Fingers(int64_t frame) {
        InputSystem& input = InputSystem::Of(tw.GetWorld());
        const int64_t phase = frame % 120;
        const float y = 600.0f + static_cast<float>(phase < 60 ? phase : 120 - phase) * 8.0f;
        if (phase == 0) {
            input.PushTouch(0, TouchPhase::Began, 800, y);
            input.PushTouch(1, TouchPhase::Began, 450, 1800);
        } else if (phase == 119) {
            input.PushTouch(0, TouchPhase::Ended, 800, y);
            input.PushTouch(1, TouchPhase::Ended, 450, 1800);
        } else {
            input.PushTouch(0, TouchPhase::Moved, 800, y);
        }
    }
};

void BM_UiFrame(benchmark::State& state) {
    Log::SetEcho(false);
    Screen s;
    int64_t frame = 0;
    long long allocations = 0;
    for (auto _ : state) {
        s.Fingers(frame++);
        bench::AllocationScope scope;
        s.tw.Step();
        allocations += scope.Count();
    }
    UISystem& ui = UISystem::Of(s.tw.GetWorld());
    state.counters["elements"] = s.elements;
    state.counters["graphics"] = ui.LastStats().graphics;
    state.counters["ui_draw_calls"] = ui.LastStats().batches;
    state.counters["all_draw_calls"] = RenderSystem::Of(s.tw.GetWorld()).LastFrameStats().drawCalls;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frame);
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

// The same screen with both fingers resting: nothing moves, so the last frame's geometry is drawn
// again without batching or uploading.
void BM_UiFrameStill(benchmark::State& state) {
    Log::SetEcho(false);
    Screen s;
    InputSystem& input = InputSystem::Of(s.tw.GetWorld());
    input.PushTouch(0, TouchPhase::Began, 800, 900);
    input.PushTouch(1, TouchPhase::Began, 450, 1800);
    s.tw.StepFrames(30);
    long long allocations = 0;
    int64_t frames = 0, reused = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        s.tw.Step();
        allocations += scope.Count();
        ++frames;
        reused += UISystem::Of(s.tw.GetWorld()).ReusedGeometry() ? 1 : 0;
    }
    state.counters["ui_draw_calls"] = UISystem::Of(s.tw.GetWorld()).LastStats().batches;
    state.counters["reused_share"] = static_cast<double>(reused) / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_UiFrameStill)->Unit(benchmark::kMicrosecond);

void BM_UiUpdateAndRaycast(benchmark::State& state) {
    Log::SetEcho(false);
    Screen s;
    UISystem& ui = UISystem::Of(s.tw.GetWorld());
    std::vector<RaycastResult> hits;
    for (auto _ : state) {
        ui.UpdateCanvases();
        ui.RaycastAll({800, 900}, hits);
        ui.RaycastAll({450, 1800}, hits);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_UiUpdateAndRaycast)->Unit(benchmark::kMicrosecond);

void BM_UiBatching(benchmark::State& state) {
    Log::SetEcho(false);
    Screen s;
    UISystem& ui = UISystem::Of(s.tw.GetWorld());
    UIGeometry geometry;
    ui.UpdateCanvases();
    for (auto _ : state) {
        ui.BuildGeometry(geometry);
        benchmark::DoNotOptimize(geometry.vertices.data());
    }
    state.counters["batches"] = static_cast<double>(geometry.batches.size());
    state.counters["vertices"] = static_cast<double>(geometry.vertices.size());
}
BENCHMARK(BM_UiBatching)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"UI frame, one finger dragging / a 60 Hz frame", "BM_UiFrame",
                                  bench::Side::Fixed(1.0 / 60.0), 0.05},
                                 {"UI frame, still screen / changing screen", "BM_UiFrameStill", "BM_UiFrame", 0.6}});
}
