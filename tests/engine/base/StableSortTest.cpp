#include "engine/base/StableSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace engine::testing {
namespace {

// Whichever path a length takes (insertion for short lists, the library for long ones), the
// result must be the library's stable order: equal keys keep the order they came in.
TEST(StableSortTest, MatchesTheLibrarysStableOrderAtEveryLength) {
    std::mt19937 random(7);
    for (int length : {0, 1, 2, 3, 17, 63, 64, 65, 300}) {
        std::vector<std::pair<int, int>> items;                              // key, original place
        std::uniform_int_distribution<int> key(0, std::max(1, length / 4));  // plenty of ties
        for (int i = 0; i < length; ++i) items.emplace_back(key(random), i);
        const auto byKey = [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; };
        std::vector<std::pair<int, int>> expected = items;
        std::stable_sort(expected.begin(), expected.end(), byKey);
        StableSort(items.begin(), items.end(), byKey);
        EXPECT_EQ(items, expected) << "length " << length;
    }
}

}  // namespace
}  // namespace engine::testing
