// Tile, RandomizeTile, RandomizeProp and CombineMeshes: the level's scenery helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Sprite.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/render/components/SpriteRenderer.h"
#include "engine/testing/TestWorld.h"
#include "game/gameplay/CombineMeshes.h"
#include "game/gameplay/RandomizeProp.h"
#include "game/gameplay/RandomizeTile.h"
#include "game/gameplay/Tile.h"

using engine::Vector3;
using engine::testing::TestWorld;

namespace {

// The scene around the tiles. CheckerScene puts the tile objects in place of %TILES%, which makes
// them children of the object that carries CombineMeshes.
constexpr const char* Checker = R"({"version": 1, "objects": [
  {"name": "Floor", "components": [{"type": "CombineMeshes"}], "children": [%TILES%]}]})";

// A 4 x 3 floor of 2 x 3 tiles, each a static cube under the combining root.
std::string CheckerScene() {
    // The index i counts along x in steps of 2 and j along z in steps of 3, the same as
    // _tileScale, so x / 2 + z / 3 is the whole number i + j. Tile t21 stands at (4, 0, 3) and
    // gets 2 + 1 = 3.
    std::string tiles;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            if (!tiles.empty()) tiles += ",";
            // One string serves as the id, as the name that FindObject looks up, and as the tile's
            // reference to its own renderer.
            const std::string id = "t" + std::to_string(i) + std::to_string(j);
            tiles += R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "static": true, "transform": {"position": [)" +
                     std::to_string(i * 2) + ", 0, " + std::to_string(j * 3) +
                     R"(]}, "components": [{"type": "MeshFilter", "fields": {"_mesh": "Track/Meshes/Sphere"}},
                       {"type": "MeshRenderer", "fields": {"_materials": ["Track/Materials/Grass"]}},
                       {"type": "Tile", "fields": {"_tileRenderer": ")" +
                     id + R"(", "_material1": "Track/Materials/Grass", "_material2": "Track/Materials/GrassDark",
                       "_tileScale": [2, 3]}}]})";
        }
    std::string s = Checker;
    // 7 is the length of %TILES%.
    s.replace(s.find("%TILES%"), 7, tiles);
    return s;
}

// The tile must exist, with i from 0 to 3 and j from 0 to 2, since the found object is used
// without a check.
std::string MaterialAt(TestWorld& w, int i, int j) {
    engine::SceneObject* o = w.GetWorld().FindObject("t" + std::to_string(i) + std::to_string(j));
    return std::string(o->GetComponent<engine::MeshRenderer>()->SharedMaterial()->Name());
}

}  // namespace

TEST(TileTest, SideNeighboursDifferAndDiagonalOnesMatch) {
    TestWorld w;
    engine::SceneLoader::LoadText(CheckerScene(), "checker.json");
    w.Step();
    // Pins the colour of one tile. The comparisons below would also hold with the two materials
    // swapped.
    EXPECT_EQ(MaterialAt(w, 0, 0), "Grass");
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            // The last column and row have no neighbour on that side, and looking one up would
            // leave the floor.
            if (i + 1 < 4) {
                EXPECT_NE(MaterialAt(w, i, j), MaterialAt(w, i + 1, j));
            }
            if (j + 1 < 3) {
                EXPECT_NE(MaterialAt(w, i, j), MaterialAt(w, i, j + 1));
            }
            if (i + 1 < 4 && j + 1 < 3) {
                EXPECT_EQ(MaterialAt(w, i, j), MaterialAt(w, i + 1, j + 1));
            }
        }
}

TEST(TileTest, HalfwayPlacesRoundToTheEvenNeighbour) {
    TestWorld w;
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [{"id": "probe", "name": "Probe", "components": [
        {"type": "MeshFilter", "fields": {"_mesh": "Track/Meshes/Sphere"}}, {"type": "MeshRenderer"},
        {"type": "Tile", "fields": {"_tileRenderer": "probe", "_material1": "Track/Materials/Grass",
                                    "_material2": "Track/Materials/GrassDark", "_tileScale": [1, 2]}}]}]})",
                                  "probe.json");
    engine::SceneObject& probe = *w.GetWorld().FindObject("Probe");
    game::Tile* tile = probe.GetComponent<game::Tile>();
    // n = x / 1 + z / 2.
    const struct {
        float x, z;
        const char* material;
    } cases[] = {{0.5f, 0, "Grass"},  {1.5f, 0, "Grass"},      {2.5f, 0, "Grass"},      {-0.5f, 0, "Grass"},
                 {-1.5f, 0, "Grass"}, {0.51f, 0, "GrassDark"}, {1.49f, 0, "GrassDark"}, {3, 0, "GrassDark"},
                 {0, 1, "Grass"},     {0, 2, "GrassDark"},     {0.5f, 1, "GrassDark"},  {-3, -2, "Grass"}};
    // An even rounded n gives Grass, an odd one GrassDark. 1.5 rounds to 2 and 2.5 also to 2, both
    // Grass, while 0.51 rounds to 1. The sum is rounded, not its terms: (0.5, 1) gives 0.5 + 0.5 =
    // 1, GrassDark, where rounding each half first would give 0 and Grass.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
        // The height of 7 has no part in n.
        probe.GetTransform().SetPosition(Vector3(c.x, 7, c.z));
        // Repaints for the new place at once, without stepping a frame.
        tile->Refresh();
        EXPECT_EQ(probe.GetComponent<engine::MeshRenderer>()->SharedMaterial()->Name(), c.material);
    }
}

TEST(RandomizeTileTest, FlipsHalfTheTilesPicksTheirSpritesAndLeaves) {
    TestWorld w;
    // A fixed seed makes the draws repeat from run to run, so the bounds on the counts below do
    // not fail by chance now and then.
    engine::Random::InitState(1234);
    const int tiles = 200;
    // Loads 200 tiles that all start with the CatHead sprite, with either two sprites to pick from
    // or an empty list, and returns the loaded objects.
    auto floor = [&](bool listed) {
        std::string objects;
        for (int i = 0; i < tiles; ++i) {
            if (i > 0) objects += ",";
            objects += std::string(R"({"name": "Tile", "components": [
                {"type": "SpriteRenderer", "fields": {"_sprite": "Sprites/Gear/CatHead"}},
                {"type": "RandomizeTile", "fields": {"_tileSprites": )") +
                       (listed ? R"(["Sprites/Gear/CatFoot", "Sprites/Gear/DanceFoot"])" : "[]") + "}}]}";
        }
        return engine::SceneLoader::LoadText(R"({"version": 1, "objects": [)" + objects + "]}", "floor.json");
    };
    int flipped = 0, feet = 0;
    std::set<std::string> picked;
    for (bool listed : {false, true}) {
        for (engine::SceneObject* o : floor(listed)) {
            auto* sprite = o->GetComponent<engine::SpriteRenderer>();
            // No frame has been stepped, so the component did its work and removed itself while
            // the scene was loading.
            EXPECT_EQ(o->GetComponent<game::RandomizeTile>(), nullptr);
            // Flipped on both axes or on neither, which amounts to a half turn of the sprite.
            EXPECT_EQ(sprite->FlipX(), sprite->FlipY());
            const std::string name(sprite->GetSprite()->Name());
            // The first floor counts the flips and the second the chosen sprites, 200 tiles each.
            if (!listed) {
                flipped += sprite->FlipX() ? 1 : 0;
                EXPECT_EQ(name, "CatHead");  // an empty list keeps the tile's sprite
            } else {
                picked.insert(name);
                feet += name == "CatFoot" ? 1 : 0;
            }
        }
    }
    // An even chance gives 100 of 200 with a standard deviation of about 7, so a margin of 30 is
    // more than four deviations wide.
    EXPECT_GT(flipped, tiles / 2 - 30);
    EXPECT_LT(flipped, tiles / 2 + 30);
    // Both listed sprites must turn up and nothing else; a tile that kept CatHead would add a
    // third name.
    EXPECT_EQ(picked, (std::set<std::string>{"CatFoot", "DanceFoot"}));
    EXPECT_GT(feet, tiles / 2 - 30);
    EXPECT_LT(feet, tiles / 2 + 30);
}

TEST(RandomizePropTest, OnASeededSourceTheVariationRepeatsAndStaysUprightWithinItsRange) {
    // Places 50 props in a fresh world and returns the forward direction and scale of each. The
    // seed is set just before the loop, so equal seeds start from the same point in the sequence.
    auto place = [](uint32_t seed) {
        TestWorld w;
        engine::Random::InitState(seed);
        std::vector<std::pair<Vector3, Vector3>> placed;
        for (int i = 0; i < 50; ++i) {
            engine::SceneObject& o = w.Create("Prop");
            o.GetTransform().SetLocalScale(Vector3(3, 3, 3));
            // Starts out tilted and three times too large, so the checks show whether the
            // component overwrites both. A pitch of 20 degrees left in place would give forward.y
            // a size of about 0.34.
            o.GetTransform().SetRotation(engine::Quaternion::Euler(20, 0, 10));
            // The variation is applied as the component is added: the results are read on the next
            // line with no step between.
            o.AddComponent<game::RandomizeProp>();
            placed.emplace_back(o.GetTransform().Forward(), o.GetTransform().LocalScale());
        }
        return placed;
    };
    const auto first = place(99);
    const auto again = place(99);
    const auto other = place(100);
    // Each minimum starts high and each maximum low, so that the first props replace them.
    float minScale = 2, maxScale = 0, minYaw = 360, maxYaw = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto& [forward, scale] = first[i];
        EXPECT_NEAR(forward.y, 0, 1e-5f);  // no tilt left
        EXPECT_FLOAT_EQ(scale.x, scale.y);
        EXPECT_FLOAT_EQ(scale.x, scale.z);
        minScale = std::min(minScale, scale.x);
        maxScale = std::max(maxScale, scale.x);
        // The yaw is measured from +z towards +x and turned into degrees. A forward of (-1, 0, 0)
        // gives -90, which the next line moves to 270, so that the range runs from 0 to 360.
        float yaw = std::atan2(forward.x, forward.z) * 57.29578f;
        if (yaw < 0) yaw += 360;
        minYaw = std::min(minYaw, yaw);
        maxYaw = std::max(maxYaw, yaw);
        // Exact equality is meant: the same seed must repeat the same values, not merely close
        // ones.
        EXPECT_EQ(forward, again[i].first);
        EXPECT_EQ(scale, again[i].second);
    }
    EXPECT_GE(minScale, game::RandomizeProp::MinScale);
    EXPECT_LE(maxScale, game::RandomizeProp::MaxScale);
    // Staying within the limits is not enough, as a constant scale would do that too. These four
    // checks ask the 50 props to spread over both ends of the scale and yaw ranges.
    EXPECT_LT(minScale, 0.95f);
    EXPECT_GT(maxScale, 1.05f);
    EXPECT_LT(minYaw, 45);
    EXPECT_GT(maxYaw, 315);
    EXPECT_NE(first[0].second, other[0].second);
}

TEST(CombineMeshesTest, ItsBranchIsBatchedAfterTheTilesPaintedThemselvesAndLoadTimeBatchingLeavesIt) {
    TestWorld w;
    // The last "]}" of this text closes the list of root objects, so what is inserted before it
    // becomes a sibling of Floor and not one of its children.
    std::string scene = CheckerScene();
    // A loose static pair outside the branch is batched as the scene loads, as before.
    scene.insert(scene.rfind("]}"), R"(, {"name": "Loose", "children": [
        {"name": "Post A", "static": true, "components": [{"type": "MeshFilter", "fields": {"_mesh": "Track/Meshes/Sphere"}},
          {"type": "MeshRenderer", "fields": {"_materials": ["Track/Materials/Post"]}}]},
        {"name": "Post B", "static": true, "transform": {"position": [5, 0, 0]}, "components": [
          {"type": "MeshFilter", "fields": {"_mesh": "Track/Meshes/Sphere"}},
          {"type": "MeshRenderer", "fields": {"_materials": ["Track/Materials/Post"]}}]}]})");
    const auto file = w.DataFolder() / "checker.json";
    { std::ofstream(file) << scene; }
    // The braces around the stream above close the file before it is loaded here, so that its
    // whole text is on disk.
    engine::SceneLoader::LoadForPlay(file);
    EXPECT_TRUE(w.GetWorld().FindObject("Post A")->GetComponent<engine::MeshRenderer>()->IsPartOfStaticBatch());
    // The two posts share a material and make up one batch. The floor's tiles are static as well,
    // yet loading leaves them alone.
    EXPECT_EQ(engine::RenderSystem::Of(w.GetWorld()).StaticBatchCount(), 1u);
    game::CombineMeshes* combine = w.GetWorld().FindObject("Floor")->GetComponent<game::CombineMeshes>();
    ASSERT_NE(combine, nullptr);
    auto* tile = w.GetWorld().FindObject("t00")->GetComponent<engine::MeshRenderer>();
    EXPECT_FALSE(tile->IsPartOfStaticBatch());
    // The floor is batched during this frame, not at load. Batches go by material, so the tiles
    // need their final one first.
    w.Step();
    // 4 x 3 tiles; the posts are not counted because they lie outside the branch.
    EXPECT_EQ(combine->BatchedCount(), 12u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            auto* r = w.GetWorld()
                          .FindObject("t" + std::to_string(i) + std::to_string(j))
                          ->GetComponent<engine::MeshRenderer>();
            EXPECT_TRUE(r->IsPartOfStaticBatch());
            EXPECT_EQ(r->SharedMaterial()->Name(), MaterialAt(w, i, j));
        }
    // One batch per material of the checker, beside the posts' one.
    EXPECT_EQ(engine::RenderSystem::Of(w.GetWorld()).StaticBatchCount(), 3u);
}
