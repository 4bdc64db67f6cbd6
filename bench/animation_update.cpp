// What the animator costs per frame on top of the curve sampling it has to do anyway: 50 running
// characters with 12 animated bones each (position and rotation curves), against the same curves
// sampled and written to the same transforms in a plain loop.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace engine;

constexpr int Characters = 50;
constexpr int Bones = 12;
constexpr float Frame = 1.0f / 60.0f;

// Six keys per curve over 0.8 s, smooth, different per bone and component.
AnimationCurve MakeCurve(int bone, int component, float amplitude) {
    std::vector<Keyframe> keys;
    for (int k = 0; k <= 5; ++k) {
        const float t = 0.16f * static_cast<float>(k);
        keys.emplace_back(t, amplitude * std::sin(static_cast<float>(k + bone + 3 * component)));
    }
    keys.back().value = keys.front().value;  // loops without a jump
    AnimationCurve c(keys);
    for (int i = 0; i < c.Length(); ++i) c.SmoothTangents(i, 0);
    return c;
}

std::string BonePath(int bone) {
    // Two legs, two arms and a spine: chains of three under the root.
    std::string path;
    for (int depth = 0; depth <= bone % 3; ++depth) {
        if (!path.empty()) path += "/";
        path += "B" + std::to_string(bone / 3) + "_" + std::to_string(depth);
    }
    return path;
}

struct Scene {
    engine::testing::TestWorld world;
    std::shared_ptr<AnimationClip> run = std::make_shared<AnimationClip>("Run");
    std::vector<Animator*> animators;
    std::vector<std::vector<Transform*>> bones;  // per character, in the clip's track order

    Scene() {
        run->SetLoop(true);
        for (int b = 0; b < Bones; ++b)
            for (int k = 0; k < 3; ++k) {
                run->SetCurve(BonePath(b), TransformProperty::LocalPosition, k, MakeCurve(b, k, 0.1f));
                run->SetCurve(BonePath(b), TransformProperty::LocalRotation, k, MakeCurve(b, k + 3, 30.0f));
            }
        auto controller = std::make_shared<AnimatorController>("Runner");
        controller->AddParameter("IsMoving", AnimatorParameterType::Bool).defaultBool = true;
        controller->AddParameter("Hit", AnimatorParameterType::Trigger);
        controller->AddParameter("MoveSpeed", AnimatorParameterType::Float).defaultFloat = 1;
        auto& layer = controller->AddLayer("Base");
        controller->AddState(layer, "Idle", nullptr);
        auto& runState = controller->AddState(layer, "Run", run);
        runState.speedParameter = "MoveSpeed";
        controller->AddState(layer, "WallPunch", nullptr);
        layer.defaultState = "Run";
        // The transitions a running character tests every frame without taking them.
        controller->AddTransition(runState, "WallPunch")
            .conditions.push_back({"Hit", AnimatorConditionMode::If, 0, -1});
        controller->AddTransition(runState, "Idle")
            .conditions.push_back({"IsMoving", AnimatorConditionMode::IfNot, 0, -1});
        controller->Finalize();

        for (int c = 0; c < Characters; ++c) {
            SceneObject& root = world.Create("Character" + std::to_string(c));
            for (int b = 0; b < Bones; ++b) {
                const std::string path = BonePath(b);
                const auto slash = path.rfind('/');
                Transform* parent =
                    slash == std::string::npos ? &root.GetTransform() : root.GetTransform().Find(path.substr(0, slash));
                world.Create(path.substr(slash == std::string::npos ? 0 : slash + 1), parent);
            }
            auto& animator = root.AddComponent<Animator>();
            animator.SetController(controller);
            animator.Update(static_cast<float>(c) * 0.01f);  // not all in step
            animators.push_back(&animator);
            std::vector<Transform*> perTrack;
            for (const auto& track : run->TransformTracks()) perTrack.push_back(root.GetTransform().Find(track.path));
            bones.push_back(std::move(perTrack));
        }
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void AnimatorUpdate(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        for (Animator* a : s.animators) a->Update(Frame);
        benchmark::DoNotOptimize(s.bones[7][3]->LocalPosition());
    }
    state.counters["characters"] = Characters;
}
BENCHMARK(AnimatorUpdate);

// The least any animation system does: sample every curve at the clip time and write the
// transforms.
void PlainCurveLoop(benchmark::State& state) {
    Scene& s = TheScene();
    std::vector<float> times(Characters);
    for (int c = 0; c < Characters; ++c) times[static_cast<std::size_t>(c)] = static_cast<float>(c) * 0.01f;
    const float length = s.run->Length();
    const auto& tracks = s.run->TransformTracks();
    for (auto _ : state) {
        for (int c = 0; c < Characters; ++c) {
            float& t = times[static_cast<std::size_t>(c)];
            t = std::fmod(t + Frame, length);
            const auto& bones = s.bones[static_cast<std::size_t>(c)];
            for (std::size_t i = 0; i < tracks.size(); ++i) {
                const auto& track = tracks[i];
                const Vector3 v(track.curves[0].Evaluate(t), track.curves[1].Evaluate(t), track.curves[2].Evaluate(t));
                if (track.property == TransformProperty::LocalPosition)
                    bones[i]->SetLocalPosition(v);
                else
                    bones[i]->SetLocalRotation(Quaternion::Euler(v));
            }
        }
        benchmark::DoNotOptimize(s.bones[7][3]->LocalPosition());
    }
    state.counters["characters"] = Characters;
}
BENCHMARK(PlainCurveLoop);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"animator update / plain curve loop (50 x 12 bones)", "AnimatorUpdate",
                                  "PlainCurveLoop", 1.5}});
}
