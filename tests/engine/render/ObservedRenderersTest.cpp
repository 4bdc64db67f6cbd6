// A headless world tests only the renderers the game can ask about: those whose object has a
// running component with visibility hooks, and those whose IsVisible() was read. Each row starts
// or stops observing a renderer in the middle of a run (hooks added, removed, switched off and
// on, a first read, a screenshot frame among undrawn ones) while things move, next to a crowd of
// renderers nobody observes, and checks that the hooks and the reads are, frame for frame, those
// of a drawn world running the same script.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/assets/Material.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/components/LineRenderer.h"
#include "engine/render/components/MeshRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::testing {
namespace {

constexpr int CrowdSize = 150;
const Vector3 InView(0, 0, 10);
const Vector3 OutOfView(30, 0, 10);

// The camera looks along +z from the origin. A (hooked) and C start in view, B out of it; the
// crowd (no hooks) moves in and out of view every other frame.
struct Scene {
    explicit Scene(TestWorld& tw) : tw(tw) {
        MakeCamera(tw, Color::Black());
        material = std::make_shared<Material>("Standard");
        a = &Cube("A", InView);
        AddHooks(*a);
        b = &Cube("B", OutOfView);
        c = &Cube("C", InView);
        for (int i = 0; i < CrowdSize; ++i) crowd.push_back(&Cube("Crowd " + std::to_string(i), OutOfView));
    }
    SceneObject& Cube(const std::string& name, const Vector3& at) {
        SceneObject& o = Primitives::CreateObject(PrimitiveType::Cube);
        o.SetName(name);
        o.GetTransform().SetPosition(at);
        o.GetComponent<MeshRenderer>()->SetSharedMaterial(material);
        return o;
    }
    void AddHooks(SceneObject& o) { o.AddComponent<VisibilityLog>().log = &log; }
    void RemoveHooks(SceneObject& o) { Object::DestroyImmediate(*o.GetComponent<VisibilityLog>()); }
    void Read(SceneObject& o, std::vector<std::string>& out) {
        out.push_back(std::string(o.Name()) + (o.GetComponent<MeshRenderer>()->IsVisible() ? " visible" : " hidden"));
    }
    void Crowd(int frame) {
        for (int i = 0; i < CrowdSize; ++i) {
            const bool in = (i + frame) % 4 < 2;
            const Vector3 spot(static_cast<float>(i % 5) - 2, static_cast<float>(i % 7) - 3,
                               10 + static_cast<float>(i % 9));
            crowd[i]->GetTransform().SetPosition(in ? spot : spot + OutOfView);
        }
    }

    TestWorld& tw;
    std::shared_ptr<Material> material;
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    SceneObject* c = nullptr;
    SceneObject* d = nullptr;
    std::vector<SceneObject*> crowd;
    std::vector<std::string> log;
};

constexpr int Frames = 10;

void At(SceneObject& o, const Vector3& p) { o.GetTransform().SetPosition(p); }

struct Row {
    const char* what;
    // Before frame f's step; reads made here are recorded for that frame.
    std::function<void(Scene&, int f, std::vector<std::string>&)> before;
    // After frame f's step.
    std::function<void(Scene&, int f, std::vector<std::string>&)> after;
    std::string expected;  // a line the frame below must show, drawn and headless
    int expectedAt;
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"a hook component is added out of view to a renderer that left view after its last one went",
         [](Scene& s, int f, auto&) {
             if (f == 2) s.RemoveHooks(*s.a);
             if (f == 3) At(*s.a, OutOfView);
             if (f == 5) s.AddHooks(*s.a);
             if (f == 7) At(*s.a, InView);
         },
         nullptr, "A seen", 7},
        {"a hook component is added in view to a renderer that came into view unobserved",
         [](Scene& s, int f, auto&) {
             if (f == 2) At(*s.b, InView);
             if (f == 4) s.AddHooks(*s.b);
             if (f == 6) At(*s.b, OutOfView);
         },
         nullptr, "B gone", 6},
        {"a hook component is switched off, its renderer leaves view, and it is switched on again",
         [](Scene& s, int f, auto&) {
             if (f == 2) s.a->GetComponent<VisibilityLog>()->SetEnabled(false);
             if (f == 3) At(*s.a, OutOfView);
             if (f == 5) s.a->GetComponent<VisibilityLog>()->SetEnabled(true);
             if (f == 7) At(*s.a, InView);
         },
         nullptr, "A seen", 7},
        {"its hooks are switched off, it moves out of view and they are switched on, within one frame",
         [](Scene& s, int f, auto&) {
             if (f == 3) {
                 s.a->GetComponent<VisibilityLog>()->SetEnabled(false);
                 At(*s.a, OutOfView);
                 s.a->GetComponent<VisibilityLog>()->SetEnabled(true);
             }
         },
         nullptr, "A gone", 3},
        {"the hooked object is switched off and on again",
         [](Scene& s, int f, auto&) {
             if (f == 2) s.a->SetActive(false);
             if (f == 4) s.a->SetActive(true);
         },
         nullptr, "A seen", 4},
        {"IsVisible is first read after its renderer came into view",
         [](Scene& s, int f, auto&) {
             if (f == 2) At(*s.b, InView);
             if (f == 6) At(*s.b, OutOfView);
         },
         [](Scene& s, int f, auto& out) {
             if (f >= 4) s.Read(*s.b, out);
         },
         "B visible", 4},
        {"IsVisible is first read after its renderer left view, last seen by a screenshot frame",
         [](Scene& s, int f, auto&) {
             if (f == 1) RenderSystem::Of(s.tw.GetWorld()).CaptureScreenshot(s.tw.DataFolder() / "shot.png");
             if (f == 3) At(*s.c, OutOfView);
             if (f == 7) At(*s.c, InView);
         },
         [](Scene& s, int f, auto& out) {
             if (f >= 5) s.Read(*s.c, out);
         },
         "C hidden", 5},
        {"a renderer made mid-run is read before and after the first frame that renders it",
         [](Scene& s, int f, auto& out) {
             if (f == 3) {
                 s.d = &s.Cube("D", InView);
                 s.Read(*s.d, out);
             }
             if (f == 5) At(*s.d, OutOfView);
         },
         [](Scene& s, int f, auto& out) {
             if (f >= 3) s.Read(*s.d, out);
         },
         "D visible", 3},
        {"a screenshot frame among undrawn ones, observed and unobserved renderers changing around it",
         [](Scene& s, int f, auto&) {
             if (f == 2) At(*s.b, InView);
             if (f == 3) {
                 RenderSystem::Of(s.tw.GetWorld()).CaptureScreenshot(s.tw.DataFolder() / "shot.png");
                 At(*s.a, OutOfView);
                 At(*s.c, OutOfView);
             }
             if (f == 4) {
                 s.AddHooks(*s.b);
                 s.AddHooks(*s.c);
             }
             if (f == 5) At(*s.a, InView);
             if (f == 6) At(*s.b, OutOfView);
             if (f == 7) At(*s.c, InView);
         },
         nullptr, "C seen", 7},
        {"two renderers on one object start and stop being observed together",
         [](Scene& s, int f, auto&) {
             if (f == 0) {
                 auto& line = s.c->AddComponent<LineRenderer>();
                 line.SetUseWorldSpace(false);
                 line.SetPositions({{-0.5f, 0, 0}, {0.5f, 0, 0}});
                 line.SetSharedMaterial(s.material);
             }
             if (f == 2) s.AddHooks(*s.c);
             if (f == 3) At(*s.c, OutOfView);
             if (f == 4) s.RemoveHooks(*s.c);
             if (f == 5) At(*s.c, InView);
             if (f == 6) s.AddHooks(*s.c);
             if (f == 8) At(*s.c, OutOfView);
         },
         nullptr, "C gone", 8},
        {"the first renderer leaves, then a later one gets hooks and is set to cast shadows only",
         [](Scene& s, int f, auto&) {
             if (f == 2) Object::DestroyImmediate(*s.a);
             if (f == 4) s.AddHooks(*s.c);
             if (f == 6) s.c->GetComponent<MeshRenderer>()->SetShadowCastingMode(ShadowCastingMode::ShadowsOnly);
         },
         nullptr, "C gone", 6},
        {"one of a moving crowd gets hooks, loses them and gets them again",
         [](Scene& s, int f, auto&) {
             if (f == 1 || f == 6) s.AddHooks(*s.crowd[77]);
             if (f == 4) s.RemoveHooks(*s.crowd[77]);
         },
         nullptr, "Crowd 77 seen", 7},
    };
    return rows;
}

std::vector<std::vector<std::string>> Play(const Row& row, bool headless) {
    TestWorld tw;
    RenderSystem::Of(tw.GetWorld()).SetHeadless(headless);
    Scene scene(tw);
    std::vector<std::vector<std::string>> frames;
    for (int frame = 0; frame < Frames; ++frame) {
        std::vector<std::string> lines;
        // The row's change first: a renderer that starts being observed is judged by the last
        // frame's views and where it is now, which is the last frame's answer until it moves.
        if (row.before) row.before(scene, frame, lines);
        scene.Crowd(frame);
        tw.Step();
        lines.insert(lines.end(), scene.log.begin(), scene.log.end());
        scene.log.clear();
        if (row.after) row.after(scene, frame, lines);
        frames.push_back(lines);
    }
    return frames;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += (s.empty() ? "" : ", ") + l;
    return s;
}

TEST(ObservedRenderersTest, StartingAndStoppingToObserveARendererTellsWhatADrawnWorldTells) {
    for (const Row& row : Rows()) {
        const auto drawn = Play(row, false);
        const auto headless = Play(row, true);
        for (const auto* run : {&drawn, &headless}) {
            const auto& lines = (*run)[static_cast<std::size_t>(row.expectedAt)];
            EXPECT_NE(std::find(lines.begin(), lines.end(), row.expected), lines.end())
                << row.what << (run == &drawn ? " (drawn)" : " (headless)") << ": frame " << row.expectedAt << " shows "
                << Joined(lines) << ", not \"" << row.expected << "\"";
        }
        for (int frame = 0; frame < Frames; ++frame)
            EXPECT_EQ(Joined(headless[frame]), Joined(drawn[frame])) << row.what << ", frame " << frame;
    }
}

// What a headless frame's stats count: the cameras, and the visible renderers among the observed.
TEST(ObservedRenderersTest, AHeadlessFrameTestsOnlyTheObservedRenderers) {
    for (const bool headless : {false, true}) {
        TestWorld tw;
        RenderSystem& renderer = RenderSystem::Of(tw.GetWorld());
        renderer.SetHeadless(headless);
        Scene scene(tw);
        scene.Crowd(0);  // half the crowd in view
        tw.Step();
        EXPECT_EQ(Joined(scene.log), "A seen");
        scene.log.clear();
        int32_t inView = 2;  // A, C and the crowd's half
        for (int i = 0; i < CrowdSize; ++i) inView += i % 4 < 2 ? 1 : 0;
        EXPECT_EQ(renderer.LastFrameStats().camerasRendered, 1);
        EXPECT_EQ(renderer.LastFrameStats().visibleRenderers, headless ? 1 : inView) << "only A has hooks";
        // A first read answers from the last frame, and the renderer is tested from then on.
        EXPECT_TRUE(scene.crowd[0]->GetComponent<MeshRenderer>()->IsVisible());
        EXPECT_FALSE(scene.crowd[2]->GetComponent<MeshRenderer>()->IsVisible());
        tw.Step();
        EXPECT_EQ(renderer.LastFrameStats().visibleRenderers, headless ? 2 : inView);
        scene.AddHooks(*scene.c);
        tw.Step();
        EXPECT_EQ(renderer.LastFrameStats().visibleRenderers, headless ? 3 : inView);
        EXPECT_TRUE(scene.log.empty()) << Joined(scene.log);
    }
}

}  // namespace
}  // namespace engine::testing
