/*
 * Plays a sound the way a game does, from files on disk to rendered samples. The fixture writes a
 * WAV and a mixer into a temporary asset folder and makes it the asset root; a scene text then
 * names both, and the loader connects them to an AudioSource. The rendered output shows whether
 * clip, volume, pan and mixer group all took effect.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerAsset.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace engine;
using namespace audiotest;

namespace {

class AudioSourceFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = rig.world.DataFolder() / "assets";
        // An ofstream does not create missing folders, so these must exist before the files are
        // written.
        std::filesystem::create_directories(root / "resources" / "Sounds");
        std::filesystem::create_directories(root / "resources" / "Audio");
        // 0.25 at full scale, 16-bit mono at the output rate.
        std::vector<uint8_t> data;
        // Each sample is the bytes 00 20, or 8192 / 32768 = 0.25. A constant signal lets the tests
        // check any frame without regard to phase.
        for (int i = 0; i < 4800; ++i) data.insert(data.end(), {0x00, 0x20});
        const auto wav = Wav(1, 1, Rate, 16, data);
        std::ofstream(root / "resources" / "Sounds" / "Blip.wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        std::ofstream(root / "resources" / "Audio" / "Game.mixer.json")
            << R"({"master": {"children": [{"name": "Effects", "volume": -6.0206}]}, "exposed": {"Master": "Master"}})";
        // Set last, once both files are complete on disk.
        AssetDirectory::SetRoot(root);
    }
    // The root is static state that outlives the fixture, so it is put back for the tests that
    // follow.
    void TearDown() override { AssetDirectory::ResetRoot(); }

    AudioRig rig;
    std::filesystem::path root;
};

TEST_F(AudioSourceFiles, ASceneSourcePlaysItsClipThroughItsMixerGroupWhenCreated) {
    // Assets are named relative to the resources folder and without their extensions: Audio/Game
    // stands for Audio/Game.mixer.json.
    SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"_clip": "Sounds/Blip", "_output": {"mixer": "Audio/Game", "group": "Effects"},
                                           "_volume": 0.5, "_pan": 1, "_playOnCreate": true}}]}]})",
                          "speaker.json");
    AudioSource* source = rig.world.GetWorld().FindObject("Speaker")->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->Clip());
    EXPECT_EQ(source->OutputGroup()->Path(), "Master/Effects");
    rig.world.Step();
    EXPECT_TRUE(source->IsPlaying());
    auto b = rig.Render(100);
    // 0.25 x volume 0.5 x Effects at -6 dB, panned right.
    EXPECT_NEAR(Right(b, 50), 0.0625f, 1e-5f);
    EXPECT_EQ(Left(b, 50), 0.0f);

    // The settings' switch: the mixer of this world, "Master" at -80 dB.
    Resources::Load<AudioMixerAsset>("Audio/Game")->Mixer()->SetFloat("Master", -80);
    // This block is rendered and dropped, so the check does not need the new level to apply from
    // the very first frame. Fewer than 600 of the clip's 4800 frames are used by then, so the
    // silence comes from the mixer and not from the clip ending.
    rig.Render(480);
    EXPECT_EQ(Right(rig.Render(10), 5), 0.0f);
}

TEST_F(AudioSourceFiles, AMissingSoundIsAnErrorOfTheSceneFile) {
    // The failure comes out of LoadText itself, so a bad clip name stops the load and does not
    // leave a source without sound.
    EXPECT_THROW(SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": "Speaker", "components": [
        {"type": "AudioSource", "fields": {"_clip": "Sounds/Nothing"}}]}]})",
                                       "speaker.json"),
                 ParseError);
}

}  // namespace
