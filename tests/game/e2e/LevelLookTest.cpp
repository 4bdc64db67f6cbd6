#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/content/BuildSettings.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Sprite.h"
#include "engine/render/components/Light.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/SpriteRenderer.h"
#include "engine/testing/TestWorld.h"
#include "game/gameplay/RandomizeTile.h"
#include "game/track/RotateTrigger.h"

using namespace engine;

namespace {

// What a level shows that a test can read without pixels: faces that would fight for depth, and
// whether the sun lights the side of the runner the camera looks at.
class LevelLook : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        BuildSettings::Current().ApplyTo(world.GetWorld());
        world.GetWorld().LoadSceneNow(GetParam());
        world.Step();
    }
    engine::testing::TestWorld world;
};

bool MarkedStatic(const SceneObject& o) {
    for (const Transform* t = &o.GetTransform(); t != nullptr; t = t->Parent())
        if (t->Owner().IsStatic()) return true;
    return false;
}

struct Slab {
    std::string name;
    Bounds bounds;
    const Material* material;
};

// Two static pieces whose top faces lie at one height and overlap seen from above stripe in and
// out of each other (the last road piece on the finish plaza did). Touching edges are fine, and so
// are pieces of one material (two curbs meeting at a corner look the same whichever wins).
TEST_P(LevelLook, NoTwoFlatTopsShareAHeightWhereTheyOverlap) {
    World& w = world.GetWorld();
    std::vector<Slab> slabs;
    for (std::size_t i = 0; i < w.ObjectCount(); ++i) {
        SceneObject& o = w.ObjectAt(i);
        if (!o.ActiveInHierarchy() || !MarkedStatic(o)) continue;
        const MeshRenderer* r = o.GetComponent<MeshRenderer>();
        if (r == nullptr) continue;
        slabs.push_back(Slab{std::string(o.Name()), r->WorldBounds(), r->SharedMaterial()});
    }
    ASSERT_GT(slabs.size(), 50u);
    constexpr float SameHeight = 0.002f;  // 2 mm: what a 24-bit depth buffer cannot keep apart far off
    constexpr float Overlap = 0.01f;
    std::vector<std::string> fights;
    for (std::size_t a = 0; a < slabs.size(); ++a)
        for (std::size_t b = a + 1; b < slabs.size(); ++b) {
            const Bounds& p = slabs[a].bounds;
            const Bounds& q = slabs[b].bounds;
            if (slabs[a].material == slabs[b].material || std::fabs(p.Max().y - q.Max().y) > SameHeight) continue;
            const float dx = std::min(p.Max().x, q.Max().x) - std::max(p.Min().x, q.Min().x);
            const float dz = std::min(p.Max().z, q.Max().z) - std::max(p.Min().z, q.Min().z);
            if (dx > Overlap && dz > Overlap)
                fights.push_back(slabs[a].name + " / " + slabs[b].name + " at y " + std::to_string(p.Max().y));
        }
    EXPECT_TRUE(fights.empty()) << fights.size() << " pairs, first: " << fights.front();
}

// The camera follows behind the runner, so what it sees is the runner's back: it must face the
// sun before the turn and after it, or the runner goes dark for the last stretch.
TEST_P(LevelLook, TheSunLightsTheRunnersBackOnBothStretches) {
    World& w = world.GetWorld();
    const Light* sun = nullptr;
    const game::RotateTrigger* turn = nullptr;
    for (std::size_t i = 0; i < w.ObjectCount(); ++i) {
        SceneObject& o = w.ObjectAt(i);
        if (const Light* l = o.GetComponent<Light>(); l != nullptr && l->Type() == LightType::Directional) sun = l;
        if (const auto* t = o.GetComponent<game::RotateTrigger>()) turn = t;
    }
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(turn, nullptr);
    const Vector3 towardsSun = -sun->GetTransform().Forward();
    const Vector3 after = game::RotateTrigger::Orientation(turn->GetDirection());
    const float yawAfter = after.y;
    for (const float yaw : {0.0f, yawAfter}) {
        SCOPED_TRACE(yaw);
        const Vector3 back = Quaternion::Euler(0, yaw, 0) * Vector3(0, 0, -1);
        EXPECT_GT(Vector3::Dot(back, towardsSun), 0.3f);
    }
}

// The roadside decals lie flat a little above the grass (a decal's own size once carried it under
// the ground), and each has been varied: RandomizeTile is gone from all, having picked more than
// one sprite and turned some of them over but not all.
TEST_P(LevelLook, TheDecalsLieJustAboveTheGrassEachVaried) {
    World& w = world.GetWorld();
    float grassTop = -Math::Infinity;
    std::vector<const SpriteRenderer*> decals;
    for (std::size_t i = 0; i < w.ObjectCount(); ++i) {
        SceneObject& o = w.ObjectAt(i);
        if (!o.ActiveInHierarchy()) continue;  // the templates' prototypes
        if (const auto* r = o.GetComponent<MeshRenderer>();
            r != nullptr && r->SharedMaterial() != nullptr && r->SharedMaterial()->Name() == "Grass")
            grassTop = std::max(grassTop, r->WorldBounds().Max().y);
        if (const auto* sprite = o.GetComponent<SpriteRenderer>();
            sprite != nullptr && sprite->SharedMaterial() != nullptr && sprite->SharedMaterial()->Name() == "Decals") {
            decals.push_back(sprite);
            EXPECT_EQ(o.GetComponent<game::RandomizeTile>(), nullptr) << "decal " << decals.size();
        }
    }
    ASSERT_GT(decals.size(), 20u);
    ASSERT_GT(grassTop, -1.0f);
    std::set<const Sprite*> looks;
    std::size_t flipped = 0;
    for (const SpriteRenderer* d : decals) {
        const Bounds b = d->WorldBounds();
        EXPECT_NEAR(b.Size().y, 0, 1e-3f) << "lies flat";
        EXPECT_GT(b.Min().y, grassTop + 0.005f);
        EXPECT_LT(b.Max().y, grassTop + 0.05f);
        looks.insert(d->GetSprite().get());
        if (d->FlipX()) ++flipped;
    }
    EXPECT_GE(looks.size(), 3u);
    EXPECT_GT(flipped, 0u);
    EXPECT_LT(flipped, decals.size());
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelLook, ::testing::Values(0, 1));

}  // namespace
