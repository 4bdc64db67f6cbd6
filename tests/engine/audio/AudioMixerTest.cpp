/*
 * Tests the mixer's volume arithmetic, its tree of groups and its JSON form. Decibels become
 * linear gains, a group's effective gain is the product along its path from the master, and an
 * exposed parameter sets the volume of the group it was bound to. The same rules are checked on
 * mixers built by calls and on one read from JSON.
 */
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Errors.h"

using namespace engine;

namespace {

// For example, -20 dB gives 10^(-20/20) = 0.1. Gain stops rising at 20 dB, so 30 dB also gives 10,
// and NaN gives silence instead of spreading into the output.
TEST(AudioMixerDecibels, GainIsTenToTheDbOverTwentyWithSilenceAtMinusEighty) {
    struct Case {
        float db, gain;
    };
    for (const Case k :
         {Case{0, 1}, Case{-6.0206f, 0.5f}, Case{-10, 0.31622777f}, Case{-20, 0.1f}, Case{6.0206f, 2}, Case{20, 10},
          Case{30, 10}, Case{-79.9f, 1.0116e-4f}, Case{-80, 0}, Case{-200, 0}, Case{std::nanf(""), 0}}) {
        SCOPED_TRACE(k.db);
        // The tolerance scales with the gain, so the tiny value at -79.9 dB is still told apart
        // from zero.
        EXPECT_NEAR(AudioMixer::DecibelsToGain(k.db), k.gain, k.gain * 1e-4f + 1e-9f);
    }
    EXPECT_NEAR(AudioMixer::GainToDecibels(0.5f), -6.0206f, 1e-3f);
    EXPECT_EQ(AudioMixer::GainToDecibels(0), AudioMixer::SilenceDecibels);
}

TEST(AudioMixerGroups, GainsMultiplyDownTheTreeAndExposedParametersDriveTheirGroup) {
    auto mixer = AudioMixer::Create("Game");
    auto effects = mixer->AddGroup("Effects", *mixer->Master());
    auto pickups = mixer->AddGroup("Pickups", *effects);
    mixer->ExposeVolume("Master", *mixer->Master());
    mixer->ExposeVolume("EffectsVolume", *effects);
    EXPECT_EQ(pickups->Path(), "Master/Effects/Pickups");
    EXPECT_EQ(mixer->FindGroup("Master/Effects/Pickups"), pickups);
    // A bare name finds a nested group too, without its full path.
    EXPECT_EQ(mixer->FindGroup("Pickups"), pickups);
    EXPECT_EQ(mixer->FindGroup("Music"), nullptr);

    EXPECT_TRUE(mixer->SetFloat("Master", -6.0206f));
    EXPECT_TRUE(mixer->SetFloat("EffectsVolume", -6.0206f));
    // Master 0.5 x Effects 0.5 = 0.25; Pickups adds nothing of its own, so it matches its parent.
    EXPECT_NEAR(pickups->EffectiveGain(), 0.25f, 1e-5f);
    EXPECT_NEAR(effects->EffectiveGain(), 0.25f, 1e-5f);
    EXPECT_NEAR(mixer->Master()->EffectiveGain(), 0.5f, 1e-5f);
    // Values below the floor are accepted but stored as the floor, which is what GetFloat reads
    // back.
    EXPECT_TRUE(mixer->SetFloat("Master", -300));
    float db = 0;
    EXPECT_TRUE(mixer->GetFloat("Master", db));
    EXPECT_EQ(db, AudioMixer::SilenceDecibels);
    EXPECT_EQ(pickups->EffectiveGain(), 0.0f);
    // An unknown parameter is an ordinary false result, while a NaN value for a known one throws.
    EXPECT_FALSE(mixer->SetFloat("Nope", 0));
    EXPECT_FALSE(mixer->GetFloat("Nope", db));
    EXPECT_THROW(mixer->SetFloat("Master", std::nanf("")), ArgumentOutOfRangeError);
    EXPECT_THROW(mixer->AddGroup("Effects", *mixer->Master()), ArgumentError);
    // A parent group has to belong to the mixer that is adding the child.
    auto other = AudioMixer::Create("Other");
    EXPECT_THROW(mixer->AddGroup("X", *other->Master()), ArgumentError);
}

TEST(AudioMixerData, LoadsGroupsAndExposedParametersAndNamesWhatIsWrong) {
    auto mixer = AudioMixer::FromJson(R"({"name": "Game",
      "master": {"volume": -10, "children": [{"name": "Music"}, {"name": "Effects", "volume": -3,
                                             "children": [{"name": "UI"}]}]},
      "exposed": {"Master": "Master", "UiVolume": "Master/Effects/UI"}})",
                                      "game.mixer.json");
    float db = 0;
    ASSERT_TRUE(mixer->GetFloat("Master", db));
    EXPECT_FLOAT_EQ(db, -10);
    ASSERT_TRUE(mixer->FindGroup("UI"));
    // Decibels add where gains multiply: -10 for the master, -3 for Effects and 0 for UI make -13.
    EXPECT_NEAR(mixer->FindGroup("UI")->EffectiveGain(), AudioMixer::DecibelsToGain(-13), 1e-6f);
    EXPECT_TRUE(mixer->SetFloat("UiVolume", -80));

    struct Bad {
        const char* json;
        const char* location;
    };
    // Errors in the content are located by their path in the JSON, with array indices from 0, so
    // the second A is children[1]. Broken syntax has no such path and is located by line and
    // column. A misspelled key is an error and is not ignored.
    for (const Bad b :
         {Bad{R"({"master": {"children": [{"name": "A"}, {"name": "A"}]}})", "master.children[1].name"},
          Bad{R"({"exposed": {"X": "Nowhere"}})", "exposed.X"}, Bad{R"({"master": {"volum": 1}})", "master.volum"},
          Bad{R"({"name": 3})", "name"}, Bad{"{", "line 1, column 2"}}) {
        SCOPED_TRACE(b.json);
        try {
            AudioMixer::FromJson(b.json, "bad.json");
            ADD_FAILURE() << "loaded";
        } catch (const ParseError& e) {
            EXPECT_EQ(e.Source(), "bad.json");
            EXPECT_NE(e.Location().find(b.location), std::string::npos) << e.what();
        }
    }
}

}  // namespace
