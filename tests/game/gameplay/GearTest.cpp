/*
 * Checks gear pieces against the loaded content: slot, set, name, title, icon and mesh of the
 * templates, and how a character skin turns a template into visible pieces of its own. Templates
 * are found by a path such as Templates/Gear.Cat.Head, while small scenes are given as JSON text
 * and searched by object name. Each test creates its TestWorld before it loads anything. A skin
 * reads set and slot from the template's Gear and shows the matching objects among its own
 * children, so the tests look at those children and not at the template.
 */
#include "game/gameplay/Gear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color32.h"
#include "engine/math/Vector3.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/assets/Sprite.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/render/components/MeshFilter.h"
#include "engine/testing/TestWorld.h"
#include "game/gameplay/CharacterSkin.h"

using engine::testing::TestWorld;
using game::CharacterSkin;
using game::Gear;

namespace {

TEST(GearTest, EveryTemplateCarriesItsSlotSetAndIcon) {
    struct Case {
        const char* set;
        Gear::GearSet value;
        engine::Color32 color;  // the icon's background
    };
    const Case sets[] = {{"Grapplor", Gear::GearSet::Grapplor, {0xD6, 0x48, 0x28, 0xFF}},
                         {"Dance", Gear::GearSet::Dance, {0xB0, 0x40, 0xC8, 0xFF}},
                         {"Cat", Gear::GearSet::Cat, {0xEC, 0xB2, 0x18, 0xFF}}};
    const std::pair<const char*, Gear::SlotType> slots[] = {{"Head", Gear::SlotType::Head},
                                                            {"Chest", Gear::SlotType::Chest},
                                                            {"Gloves", Gear::SlotType::Gloves},
                                                            {"Foot", Gear::SlotType::Foot}};
    TestWorld w;
    for (const Case& s : sets) {
        for (const auto& [slot, slotValue] : slots) {
            const std::string path = std::string("Templates/Gear.") + s.set + "." + slot;
            SCOPED_TRACE(path);
            engine::Template* t = engine::Resources::Load(path);
            ASSERT_NE(t, nullptr);
            const Gear* gear = t->Root().GetComponent<Gear>();
            ASSERT_NE(gear, nullptr);
            EXPECT_EQ(gear->Set(), s.value);
            EXPECT_EQ(gear->Slot(), slotValue);
            // The name joins slot and object name with a dot, so a Head piece on an object called
            // RoundCap reads Head.RoundCap.
            EXPECT_EQ(gear->Name(), std::string(slot) + "." + std::string(t->Root().Name()));
            // rfind with start position 0 can match only at the very beginning, so a result of 0
            // means that the title starts with the set's name.
            EXPECT_EQ(gear->Title().rfind(s.set, 0), 0u) << gear->Title();
            // The icon is the set's colour, cut from the atlas at the set's row and the slot's column.
            ASSERT_NE(gear->Icon(), nullptr);
            const engine::Rect rect = gear->Icon()->TextureRect();
            const auto* texture = dynamic_cast<const engine::Texture2D*>(gear->Icon()->GetTexture().get());
            ASSERT_NE(texture, nullptr);
            // The sample lies 6 pixels in from the edge of a cell 64 wide, where the background is
            // expected and not the drawing. For a cell at x 128 the pixel read is at x 134.
            const engine::Color32 corner =
                texture->GetPixel(static_cast<int32_t>(rect.x) + 6, static_cast<int32_t>(rect.y) + 32).ToColor32();
            EXPECT_EQ(corner, s.color);
            EXPECT_EQ(rect.width, 64.0f);
        }
    }
}

TEST(GearTest, NameAndTitleComeFromTheObject) {
    TestWorld w;
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"name": "RoundCap", "components": [{"type": "Gear", "fields": {"_slot": "Head", "_set": "Dance"}}]},
        {"name": "fastShoes", "components": [{"type": "Gear", "fields": {"_slot": "Foot", "_set": "Cat"}}]}]})",
                                  "gear.json");
    Gear& cap = *w.GetWorld().FindObject("RoundCap")->GetComponent<Gear>();
    EXPECT_EQ(cap.Name(), "Head.RoundCap");
    EXPECT_EQ(cap.Title(), "Round Cap");
    cap.Owner().SetName("Helmet");  // the name is taken once
    EXPECT_EQ(cap.Name(), "Head.RoundCap");
    // The title follows the object's current name, while the name above keeps the one it was first
    // built from.
    EXPECT_EQ(cap.Title(), "Helmet");
    Gear& shoes = *w.GetWorld().FindObject("fastShoes")->GetComponent<Gear>();
    EXPECT_EQ(shoes.Name(), "Foot.fastShoes");
    // A space goes in before an inner capital and the letters stay as they are, so the small f is
    // kept.
    EXPECT_EQ(shoes.Title(), "fast Shoes");
}

TEST(GearTest, ASkinShowsOnlyThePiecesOfTheSlotLastSet) {
    TestWorld w;
    // One skin with pieces for two sets; the Cat set has no second glove.
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"id": "skin", "name": "Skin", "components": [{"type": "CharacterSkin", "fields": {
            "_grapplorGear": ["gH", "gC", "gG1", "gG2", "gF1", "gF2"],
            "_catGear": ["cH", "cC", "cG1", null, "cF1", "cF2"]}}],
         "children": [
            {"id": "gH", "name": "gH", "active": false, "components": [{"type": "Gear"}]},
            {"id": "gC", "name": "gC", "active": false, "components": [{"type": "Gear"}]},
            {"id": "gG1", "name": "gG1", "active": false, "components": [{"type": "Gear"}]},
            {"id": "gG2", "name": "gG2", "active": false, "components": [{"type": "Gear"}]},
            {"id": "gF1", "name": "gF1", "active": false, "components": [{"type": "Gear"}]},
            {"id": "gF2", "name": "gF2", "active": false, "components": [{"type": "Gear"}]},
            {"id": "cH", "name": "cH", "active": false, "components": [{"type": "Gear"}]},
            {"id": "cC", "name": "cC", "active": false, "components": [{"type": "Gear"}]},
            {"id": "cG1", "name": "cG1", "active": false, "components": [{"type": "Gear"}]},
            {"id": "cF1", "name": "cF1", "active": false, "components": [{"type": "Gear"}]},
            {"id": "cF2", "name": "cF2", "active": false, "components": [{"type": "Gear"}]}]}]})",
                                  "skin.json");
    CharacterSkin& skin = *w.GetWorld().FindObject("Skin")->GetComponent<CharacterSkin>();
    auto shown = [&w](const char* name) { return w.GetWorld().FindObject(name)->ActiveSelf(); };
    auto& grapplorGloves = *engine::Resources::Load("Templates/Gear.Grapplor.Gloves");
    auto& catGloves = *engine::Resources::Load("Templates/Gear.Cat.Gloves");
    auto& danceHead = *engine::Resources::Load("Templates/Gear.Dance.Head");

    // SetGear takes set and slot from the template's piece and switches on the skin's own objects
    // at the matching places. Gloves are the third and fourth places of a set's list, so gG1 and
    // gG2 appear while the head at the first place stays hidden.
    skin.SetGear(*grapplorGloves.Root().GetComponent<Gear>());
    EXPECT_TRUE(shown("gG1"));
    EXPECT_TRUE(shown("gG2"));
    EXPECT_FALSE(shown("gH"));
    EXPECT_EQ(skin.GetGear(Gear::SlotType::Gloves)->Owner().Name(), "gG1");

    skin.SetGear(*catGloves.Root().GetComponent<Gear>());  // a place left empty shows nothing
    // Both old gloves go although the Cat set has only one to put in their place, so the hiding
    // must cover the whole slot and not depend on what replaces it.
    EXPECT_FALSE(shown("gG1"));
    EXPECT_FALSE(shown("gG2"));
    EXPECT_TRUE(shown("cG1"));
    EXPECT_EQ(skin.GetGear(Gear::SlotType::Gloves)->Owner().Name(), "cG1");

    skin.SetGear(*danceHead.Root().GetComponent<Gear>());  // a set this skin has no pieces of
    EXPECT_EQ(skin.GetGear(Gear::SlotType::Head), nullptr);
    EXPECT_FALSE(shown("gH"));

    skin.ClearGearSlot(Gear::SlotType::Gloves);  // hidden, still remembered
    EXPECT_FALSE(shown("cG1"));
    // Clearing changes what is shown but not what GetGear reports, so code that needs to know
    // whether a piece is visible has to ask the object itself.
    EXPECT_EQ(skin.GetGear(Gear::SlotType::Gloves)->Owner().Name(), "cG1");
    // A known set without pieces still has a list, with empty places in it, whereas a value
    // outside the enum has no list and gives null.
    EXPECT_EQ(skin.GetSet(Gear::GearSet::Dance)->at(0).Get(), nullptr);
    EXPECT_EQ(skin.GetSet(static_cast<Gear::GearSet>(3)), nullptr);
}

// A pickup shows its slot by shape as well as its set by colour: the three sets of one slot draw
// one mesh, each slot its own, none of them a bare cube or sphere, and every face of them turned
// outwards (a face wound the other way is culled and leaves a hole in the piece).
TEST(GearTest, EachSlotDrawsItsOwnShapeInEverySet) {
    TestWorld w;
    const char* const slots[] = {"Head", "Chest", "Gloves", "Foot"};
    std::vector<const engine::Mesh*> meshes;
    for (const char* slot : slots) {
        SCOPED_TRACE(slot);
        // Kept outside the loop over the sets, so the first mesh found becomes the reference for
        // the other sets of this slot.
        const engine::Mesh* slotMesh = nullptr;
        for (const char* set : {"Grapplor", "Dance", "Cat"}) {
            engine::Template* t = engine::Resources::Load(std::string("Templates/Gear.") + set + "." + slot);
            ASSERT_NE(t, nullptr);
            std::vector<engine::MeshFilter*> filters;
            t->Root().GetComponentsInChildren(filters, true);
            ASSERT_FALSE(filters.empty());
            for (const engine::MeshFilter* f : filters) {
                ASSERT_NE(f->SharedMesh(), nullptr);
                if (slotMesh == nullptr) slotMesh = f->SharedMesh();
                EXPECT_EQ(f->SharedMesh(), slotMesh) << set;
            }
        }
        // Shapes are told apart by their number of vertices, so two different meshes with equal
        // counts would fail here. The slot's own mesh joins the list after the comparison, or it
        // would be compared with itself.
        for (const engine::Mesh* other : meshes) EXPECT_NE(other->VertexCount(), slotMesh->VertexCount());
        meshes.push_back(slotMesh);

        const auto& v = slotMesh->Vertices();
        const auto& n = slotMesh->Normals();
        // A cube with separate normals for each face has 4 corners on each of 6 faces, which makes
        // 24 vertices.
        EXPECT_GT(slotMesh->VertexCount(), 24) << "no more than a cube";
        const std::vector<int32_t> triangles = slotMesh->Triangles();
        int32_t inward = 0;
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const auto a = static_cast<std::size_t>(triangles[i]), b = static_cast<std::size_t>(triangles[i + 1]),
                       c = static_cast<std::size_t>(triangles[i + 2]);
            // The cross product of two edges points to the side from which the corners run in
            // order, and it must agree with the corners' normals. With a (0,0,0), b (1,0,0), c
            // (0,1,0) and normals (0,0,1) the result is 3; with b and c swapped it is -3. A
            // triangle without area gives 0 and counts as inward too.
            if (engine::Vector3::Dot(engine::Vector3::Cross(v[b] - v[a], v[c] - v[a]), n[a] + n[b] + n[c]) <= 0)
                ++inward;
        }
        EXPECT_EQ(inward, 0);
        // Readable at pickup size: between a hand and a body across.
        const engine::Vector3 size = slotMesh->GetBounds().Size();
        // The longest side decides, so a flat or narrow piece passes as long as its largest extent
        // lies between the two limits.
        EXPECT_GT(std::max({size.x, size.y, size.z}), 0.4f);
        EXPECT_LT(std::max({size.x, size.y, size.z}), 1.2f);
    }
}

}  // namespace
