/*
 * Records input in one world, carries the record through a file or text, replays it in a second
 * world and compares what each frame showed. The live side pushes events and steps, while the
 * replay side advances the clock by each recorded frame time and runs a frame, so events and time
 * both come from the record. The remaining tests pin the text format: exact round trips, tolerated
 * layout, and refusal of malformed or out-of-range input with a message that names the source.
 */
#include "engine/input/InputRecord.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/Errors.h"
#include "engine/input/InputSystem.h"
#include "engine/testing/SameTouches.h"
#include "engine/testing/TestWorld.h"

namespace engine {
namespace {

// What a frame's input looked like, for comparing a run with its replay.
struct FrameState {
    std::vector<Touch> touches;
    bool buttonDown = false, buttonUp = false, button = false;
    Vector2 mouse;
    double time = 0;
    // Time and mouse position are compared exactly, with no tolerance. A frame time or coordinate
    // that lost a bit on its way through the file makes the frames differ.
    friend bool operator==(const FrameState& a, const FrameState& b) {
        return engine::testing::SameTouches(a.touches, b.touches) && a.buttonDown == b.buttonDown &&
               a.buttonUp == b.buttonUp && a.button == b.button && a.mouse.x == b.mouse.x && a.mouse.y == b.mouse.y &&
               a.time == b.time;
    }
};

// Call it after the frame has run, because button edges and touch phases describe that one frame
// and are replaced by the next.
FrameState Capture(testing::TestWorld& tw) {
    InputSystem& in = InputSystem::Of(tw.GetWorld());
    return FrameState{in.Touches(),         in.GetMouseButtonDown(0), in.GetMouseButtonUp(0),
                      in.GetMouseButton(0), in.MousePosition(),       tw.GetWorld().GetTime().unscaledTime};
}

TEST(InputRecordTest, ReplayOnAFreshWorldReproducesEveryFrame) {
    std::vector<FrameState> live;
    InputRecord record;
    {
        // The live world ends with this block, so the record is all that carries input over to the
        // replay.
        testing::TestWorld tw;
        tw.SetScreen(720, 1280);
        InputSystem& in = InputSystem::Of(tw.GetWorld());
        in.StartRecording();
        // Uneven frame times make sure that the replay uses the recorded ones. With a fixed step,
        // a replay that ignored them could still pass.
        const double steps[] = {0.016, 0.020, 0.0333, 0.016, 0.1, 0.016, 0.016, 0.05};
        for (int i = 0; i < 8; ++i) {
            // Indices 2, 5 and 7 push nothing on purpose. Index 2 still has to show the release
            // held back from index 1, and index 7 the mouse release held back from index 6.
            switch (i) {
                case 0: in.PushTouch(0, TouchPhase::Began, 100.25f, 300.5f); break;
                case 1:
                    in.PushTouch(0, TouchPhase::Moved, 120.125f, 310.0f);
                    in.PushTouch(1, TouchPhase::Began, 400, 500);
                    in.PushTouch(1, TouchPhase::Ended, 401, 500);  // held back one frame
                    break;
                case 3:
                    in.PushMouseButton(1, true, 3, 4);
                    in.PushMouseScroll(0, -2.5f);
                    break;
                // Thirds have no finite binary or decimal form, so these coordinates come back
                // equal only if the text keeps enough digits.
                case 4: in.PushTouch(0, TouchPhase::Ended, 1.0f / 3.0f, 2.0f / 3.0f); break;
                case 6:
                    in.PushMouseButton(0, true, 7, 8);
                    in.PushMouseButton(0, false, 9, 8);
                    break;
                default: break;
            }
            tw.Step(steps[i]);
            // Captured right after the step, so that live[i] belongs to the frame that took the
            // events of index i.
            live.push_back(Capture(tw));
        }
        record = in.StopRecording();
    }
    ASSERT_EQ(record.FrameCount(), 8u);
    EXPECT_EQ(record.ScreenWidth(), 720);

    // Through the file, as the autoplay bot would get it.
    testing::TestWorld replayWorld;
    const auto path = replayWorld.DataFolder() / "run.input";
    record.Save(path);
    const InputRecord loaded = InputRecord::Load(path);
    EXPECT_EQ(loaded, record);

    InputSystem& in = InputSystem::Of(replayWorld.GetWorld());
    // The replay also takes over the recorded screen size: this world was never given one by the
    // test, yet it reports a width of 720 below.
    in.StartReplay(loaded);
    EXPECT_EQ(replayWorld.GetWorld().GetScreen().width, 720);
    in.PushTouch(5, TouchPhase::Began, 1, 1);  // live input during a replay is dropped
    std::vector<FrameState> replayed;
    for (std::size_t i = 0; i < loaded.FrameCount(); ++i) {
        // The clock has to move before the frame runs, since the frame takes its time from it. The
        // other way round, every time would lag one frame behind.
        replayWorld.GetClock().Advance(loaded.FrameDelta(i));
        replayWorld.GetWorld().Frame();
        replayed.push_back(Capture(replayWorld));
    }
    // The replay ends by itself once the last recorded frame has run, without a call to stop it.
    EXPECT_FALSE(in.Replaying());
    // Fatal on a mismatch, because the loop below indexes both lists with the length of the live
    // one.
    ASSERT_EQ(replayed.size(), live.size());
    for (std::size_t i = 0; i < live.size(); ++i) EXPECT_TRUE(replayed[i] == live[i]) << "frame " << i;
}

// Keys reach the listeners as the frame settles, and a pause of the application between two
// frames is recorded into the next one; a replay calls the same listeners and the same pause hooks
// on those frames, and ignores keys pressed meanwhile.
class PauseWatcher final : public WorldSystem {
public:
    // Both references are kept, so the world and the log must outlive the watcher.
    PauseWatcher(World& world, std::vector<std::string>& log) : _world(world), _log(log) {}
    // It goes before the world it watches (declared after it): the world's quit must not call it.
    ~PauseWatcher() override { _world.RemoveSystem(*this); }
    // The destructor removes this very object from the world. A copy would try to remove something
    // that was never added.
    PauseWatcher(const PauseWatcher&) = delete;
    PauseWatcher& operator=(const PauseWatcher&) = delete;
    void OnPhase(FramePhase) override {}
    // Logs the number of the latest frame the world has counted, which tells a pause between two
    // frames from one delivered inside a frame.
    void OnApplicationPause(bool paused) override {
        _log.push_back(std::string(paused ? "paused" : "resumed") + " after frame " +
                       std::to_string(_world.GetTime().frameCount));
    }

private:
    World& _world;
    std::vector<std::string>& _log;
};

TEST(InputRecordTest, KeysAndPausesReplayOnTheFramesTheyHappened) {
    // Sends keys and pauses to the same log, so their order relative to each other is checked too.
    // The key listener captures the world and the log by reference, and both have to live as long
    // as it can be called.
    auto watch = [](testing::TestWorld& tw, std::vector<std::string>& log, PauseWatcher& watcher) {
        InputSystem::Of(tw.GetWorld()).AddKeyListener([&tw, &log](int32_t key, bool down) {
            log.push_back(std::to_string(key) + (down ? " down in frame " : " up in frame ") +
                          std::to_string(tw.GetWorld().GetTime().frameCount));
        });
        tw.GetWorld().AddSystem(watcher, {});
    };
    std::vector<std::string> live;
    InputRecord record;
    {
        testing::TestWorld tw;
        PauseWatcher watcher(tw.GetWorld(), live);
        watch(tw, live, watcher);
        InputSystem& in = InputSystem::Of(tw.GetWorld());
        in.StartRecording();
        for (int i = 0; i < 6; ++i) {
            // Frames count from 1, so a key pushed before the step of index 1 shows up in frame 2.
            if (i == 1) in.PushKey(27, true);
            if (i == 2) in.PushKey(27, false);
            if (i == 4) {
                // Pause and resume both come before the fifth step, while the count still stands
                // at 4. The live log therefore says "after frame 4", although the record files
                // them under the fifth frame.
                tw.GetWorld().SetApplicationPaused(true);
                tw.GetWorld().SetApplicationPaused(false);
            }
            tw.Step(1.0 / 60.0);
        }
        // Goes through text and back, so the replay depends on what the written form keeps of keys
        // and pauses.
        record = InputRecord::FromText(in.StopRecording().ToText());
    }
    EXPECT_EQ(live, (std::vector<std::string>{"27 down in frame 2", "27 up in frame 3", "paused after frame 4",
                                              "resumed after frame 4"}));

    // Declared before the world and the watcher, and so destroyed after them, because both still
    // refer to it.
    std::vector<std::string> replayed;
    testing::TestWorld tw;
    PauseWatcher watcher(tw.GetWorld(), replayed);
    watch(tw, replayed, watcher);
    InputSystem& in = InputSystem::Of(tw.GetWorld());
    in.StartReplay(record);
    for (std::size_t i = 0; i < record.FrameCount(); ++i) {
        // A live key in the middle of the replay. It must leave no entry in the log.
        if (i == 2) in.PushKey(27, true);
        tw.GetClock().Advance(record.FrameDelta(i));
        tw.GetWorld().Frame();
    }
    // The same keys in the same frames; the pause at the start of frame 5, before anything of it ran.
    EXPECT_EQ(replayed, (std::vector<std::string>{"27 down in frame 2", "27 up in frame 3", "paused after frame 5",
                                                  "resumed after frame 5"}));
}

// Round trip through text for each kind of event, using values such as 0.1f, 1e-7f and 1/60 that
// short decimal output would change.
TEST(InputRecordTest, TextKeepsFloatsExactly) {
    InputRecord r;
    r.SetScreenSize(540, 960);
    r.AddFrame(1.0 / 60.0).events = {InputEvent::MakeTouch(2, TouchPhase::Cancelled, 0.1f, 1e-7f),
                                     InputEvent::MakeMouseMove(-3.75f, 12345.678f)};
    // A frame with no events and no time is still a frame. Dropping it would shift the ones after
    // it.
    r.AddFrame(0);
    r.AddFrame(0.25).events = {InputEvent::MakeMouseButton(2, false, 1, 2), InputEvent::MakeMouseScroll(0, 1)};
    r.AddFrame(0.5).events = {InputEvent::MakeKey(27, true), InputEvent::MakePause(true), InputEvent::MakePause(false),
                              InputEvent::MakeKey(27, false)};
    const std::string text = r.ToText();
    EXPECT_EQ(InputRecord::FromText(text), r) << text;
}

TEST(InputRecordTest, BrokenTextSaysWhatAndWhere) {
    // The fragment is only a part of the expected message, so the wording around it is free to
    // change.
    struct Case {
        const char* text;
        const char* fragment;
    };
    const Case cases[] = {
        {"", "no input record header"},
        {"hello 1\n", "line 1"},
        {"gear-runner-input 2\nend\n", "version 2 is not supported"},
        {"gear-runner-input 1\nframe 0 0.1\ntouch 0 pressed 1 2\nend\n", "line 3: unknown touch phase \"pressed\""},
        {"gear-runner-input 1\nframe 0 0.1\ntouch 0 began 1 two\nend\n", "y \"two\" is not a number"},
        {"gear-runner-input 1\nframe 0 0.1\nframe 2 0.1\nend\n", "line 3: frame 2 follows frame 0"},
        {"gear-runner-input 1\nmove 1 2\nend\n", "before the first \"frame\""},
        {"gear-runner-input 1\nframe 0 -1\nend\n", "must not be negative"},
        {"gear-runner-input 1\nframe 0 0.1\nmove 1 nan\nend\n", "not a finite number"},
        {"gear-runner-input 1\nframe 0 0.1\nmove 1 2\n", "cut off"},
        {"gear-runner-input 1\nframe 0 0.1\nbutton 0 sideways 1 2\nend\n", "not down or up"},
        {"gear-runner-input 1\nframe 0 0.1 9\nend\n", "line 2: expected \"frame INDEX SECONDS\""},
        {"gear-runner-input 1\nend\nframe 0 1\n", "after \"end\""},
        {"gear-runner-input 1\nframe 0 0.1\nkey 27 pressed\nend\n", "key state \"pressed\" is not down or up"},
        {"gear-runner-input 1\nframe 0 0.1\npause maybe\nend\n", "pause state \"maybe\" is not on or off"},
        // Each of these once crashed a replay, froze its clock or made it crawl.
        {"gear-runner-input 1\nscreen 100000000 100\nend\n", "line 2: the screen size 100000000x100 is larger"},
        {"gear-runner-input 1\nscreen 100 8193\nend\n", "8192 pixels a side"},
        {"gear-runner-input 1\nframe 0 1e300\nend\n", "line 2: the frame time 1e+300 is longer than 10 seconds"},
        {"gear-runner-input 1\nframe 0 0.1\ntouch 10000 began 1 2\nend\n", "line 3: finger id 10000 is outside"},
        {"gear-runner-input 1\nframe 0 0.1\ntouch -1 began 1 2\nend\n", "finger id -1"},
        {"gear-runner-input 1\nframe 0 0.1\nbutton 99 down 1 2\nend\n", "button 99 is outside"},
        {"gear-runner-input 1\nframe 0 0.1\nmove 1e30 2\nend\n", "x 1e+30 is far outside"},
    };
    for (const Case& c : cases) {
        // Caught by hand instead of with EXPECT_THROW, because the message matters as well as the
        // type. It has to hold the fragment and the source name passed in.
        try {
            InputRecord::FromText(c.text, "bot.input");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ParseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("bot.input"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(InputRecord::Load("/nonexistent/folder/x.input"), EngineError);
    // This device never reaches an end of file, so Load has to give up by itself instead of
    // reading until the end.
    EXPECT_THROW(InputRecord::Load("/dev/zero"), EngineError);
    std::string flood = "gear-runner-input 1\nframe 0 0.1\n";
    for (int i = 0; i < 300; ++i) flood += "move 1 2\n";
    try {
        InputRecord::FromText(flood + "end\n", "bot.input");
        ADD_FAILURE() << "accepted 300 events in a frame";
    } catch (const ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("line 259: more than 256 input events"), std::string::npos) << e.what();
    }
}

// Tolerated here are a comment ahead of the header, an empty line, indentation, trailing spaces
// and a carriage return before the line break.
TEST(InputRecordTest, CommentsAndBlankLinesAreAllowed) {
    const InputRecord r = InputRecord::FromText(
        "# a hand-written record\ngear-runner-input 1\n\nframe 0 0.5\n  touch 1 began 4 5  \r\nend\n");
    ASSERT_EQ(r.FrameCount(), 1u);
    EXPECT_EQ(r.FrameAt(0).events.at(0), InputEvent::MakeTouch(1, TouchPhase::Began, 4, 5));
}

}  // namespace
}  // namespace engine
