/*
 * Checks that a TransformFeed hands over each watched transform that changed, once, and stays
 * silent about the rest. A transform is registered with Watch, changes to it or its parent put it
 * on the feed's list, and Take moves that list into the caller's vector and empties it. The feed
 * keeps marks on the transforms themselves, so the last test checks that a feed leaves none behind
 * when it goes away.
 */
#include "engine/core/TransformFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestWorld.h"

using namespace engine;
using engine::testing::TestWorld;

namespace {

struct Rig {
    Transform* parent;
    Transform* child;     // watched
    Transform* other;     // watched, never touched by the changes below
    Transform* stranger;  // not watched
};

// Each change is made on a rig whose watched transforms are clean (read back) and whose feed was
// emptied; the row says exactly what the next Take() must hand over.
TEST(TransformFeedTest, ReportsEveryChangeThatMovesAVersionOrALayerOnce) {
    struct Row {
        const char* what;
        std::function<void(Rig&)> change;
        bool childReported;
    };
    const std::vector<Row> rows = {
        {"nothing", [](Rig&) {}, false},
        {"the child moved twice",
         [](Rig& r) {
             // Two moves between one Take and the next must still give a single entry.
             r.child->SetLocalPosition({1, 0, 0});
             r.child->SetLocalPosition({2, 0, 0});
         },
         true},
        {"its parent moved",
         [](Rig& r) {
             r.parent->SetLocalPosition({0, 1, 0});
         },
         true},
        {"its parent turned, dirty parent moved again",
         [](Rig& r) {
             // The turn already leaves the parent dirty, so the scale set next acts on a parent
             // with a change pending; the child is still reported once.
             r.parent->SetLocalRotation(Quaternion::Euler(0, 90, 0));
             r.parent->SetLocalScale({2, 2, 2});
         },
         true},
        {"its layer was set", [](Rig& r) { r.child->Owner().SetLayer(3); }, true},
        {"its sibling order changed", [](Rig& r) { r.child->SetAsFirstSibling(); }, true},
        {"an unwatched object moved",
         [](Rig& r) {
             r.stranger->SetLocalPosition({5, 5, 5});
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestWorld w;
        Rig r{};
        r.parent = &w.Create("parent").GetTransform();
        // Created before the child, so that SetAsFirstSibling really changes the order.
        w.Create("sibling", r.parent);
        r.child = &w.Create("child", r.parent).GetTransform();
        r.other = &w.Create("other").GetTransform();
        r.stranger = &w.Create("stranger").GetTransform();
        TransformFeed feed(r.child->Owner().GetWorld());
        feed.Watch(*r.child);
        feed.Watch(*r.other);
        std::vector<Transform*> out;
        // Reading the positions brings both transforms up to date, and the Take after that drops
        // whatever the setup listed. What the next Take returns is then due to the row's change
        // alone.
        r.child->Position();
        r.other->Position();
        feed.Take(out);
        const uint64_t before = r.child->Version();
        row.change(r);
        feed.Take(out);
        // Comparing with exactly 1 catches a duplicate entry as well as a missing one.
        const bool reported = std::count(out.begin(), out.end(), r.child) == 1;
        EXPECT_EQ(reported, row.childReported);
        EXPECT_EQ(std::count(out.begin(), out.end(), r.other), 0);
        EXPECT_EQ(out.size(), row.childReported ? 1u : 0u);
        // The promise the physics world relies on: no version moves unreported.
        if (!reported) {
            EXPECT_EQ(r.child->Version(), before);
        }
        // The same vector is used again, so Take must also clear what it held before.
        feed.Take(out);
        EXPECT_TRUE(out.empty()) << "a second Take reports nothing new";
    }
}

TEST(TransformFeedTest, UnwatchingForgetsAListedTransformAndAGoneFeedLeavesNoMarks) {
    TestWorld w;
    Transform& t = w.Create("t").GetTransform();
    World& world = t.Owner().GetWorld();
    std::vector<Transform*> out;
    {
        TransformFeed first(world);
        first.Watch(t);
        t.SetLocalPosition({1, 0, 0});
        // The move has already put t on the list, so Unwatch must take it off there as well as
        // stop later reports.
        first.Unwatch(t);
        first.Take(out);
        EXPECT_TRUE(out.empty());
        first.Watch(t);
        t.SetLocalPosition({2, 0, 0});  // listed when the feed goes away
    }
    // The first feed was destroyed with t both watched and listed.
    TransformFeed second(world);  // takes the same bit
    second.Watch(t);
    t.SetLocalPosition({3, 0, 0});
    second.Take(out);
    // One entry shows that t is listed afresh, with no mark of the earlier feed making it look
    // listed already.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], &t);
}

}  // namespace
