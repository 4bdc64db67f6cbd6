#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/serialization/JsonSerializer.h"

using namespace engine;

namespace {

struct Stamp {
    int64_t Ticks = 0;
    static void DeclareFields(Declaration<Stamp>& d) { d.Field("Ticks", &Stamp::Ticks); }
};

struct Empty {
    static void DeclareFields(Declaration<Empty>&) {}
};

// Shaped like the saved game state.
struct SavedState {
    Stamp SaveDate;
    std::string Version;
    Empty PlayerInfo;
    int32_t AppRatingRequestIteration = 0;
    float AppRatingRequestTimeLeft = 0;

    static void DeclareFields(Declaration<SavedState>& d) {
        d.Field("SaveDate", &SavedState::SaveDate)
            .Field("Version", &SavedState::Version)
            .Field("PlayerInfo", &SavedState::PlayerInfo)
            .Field("AppRatingRequestIteration", &SavedState::AppRatingRequestIteration)
            .Field("AppRatingRequestTimeLeft", &SavedState::AppRatingRequestTimeLeft);
    }
};

TEST(JsonSerializer, WritesMembersInDeclarationOrder) {
    SavedState s;
    s.SaveDate.Ticks = 638000000000000000;
    s.Version = "1.2.3";
    s.AppRatingRequestIteration = 2;
    s.AppRatingRequestTimeLeft = 0.1f;
    EXPECT_EQ(JsonSerializer::ToJson(s),
              R"({"SaveDate":{"Ticks":638000000000000000},"Version":"1.2.3","PlayerInfo":{},)"
              R"("AppRatingRequestIteration":2,"AppRatingRequestTimeLeft":0.1})");
}

}  // namespace
