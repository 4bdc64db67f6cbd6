/*
 * Exercises the notification services at several depths: the stored registry's text form, the
 * Android service over a recording backend, the dummy that writes to the log, and the desktop
 * backend that delivers while the game runs. The Android service keeps one identifier per title,
 * asks the installed backend for a notification's status by that identifier, and carries the
 * registry between runs through Prefs. Backends are installed before the first call to
 * Notifications::Instance(), because creating the instance loads the registry and registers the
 * channel. A last test fixes the TimeSpan text that the scheduling messages rely on.
 */
#include "game/services/Notifications.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/TimeSpan.h"
#include "engine/platform/DesktopNotifications.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/RecordingNotifications.h"
#include "engine/testing/TestWorld.h"

using namespace game;
using engine::DateTime;
using engine::NotificationStatus;
using engine::Prefs;
using engine::TimeSpan;
using engine::testing::RecordingNotifications;
using engine::testing::TestWorld;
using Registry = AndroidNotifications::Registry;

// Pieces are split at semicolons, and one that does not fit is dropped without losing its
// neighbours. In the fourth row blanks and a single sign are accepted, two signs are not, and
// 2147483648 is dropped because it is one above the int32_t maximum. F:1:2 reads as 1, since what
// follows the second colon is ignored, and :9 is kept under an empty title. When a title repeats,
// the later number wins.
TEST(AndroidNotifications, TheStoredRegistryReadsPieceByPieceAndSkipsWhatDoesNotFit) {
    const struct {
        const char* stored;
        Registry expected;
    } rows[] = {
        {"Daily:12;Bonus:7", {{"Daily", 12}, {"Bonus", 7}}},
        {"Daily:12;;Broken;X:y;Bonus:7", {{"Daily", 12}, {"Bonus", 7}}},
        {"", {}},
        {"A: -3 ;B:+4;C:++5;D:+-6;E:2147483648;F:1:2;:9", {{"A", -3}, {"B", 4}, {"F", 1}, {"", 9}}},
        {"Same:1;Same:2", {{"Same", 2}}},
        {";;;:;::", {}},
    };
    for (const auto& row : rows) EXPECT_EQ(AndroidNotifications::Parse(row.stored), row.expected) << row.stored;
    // Entries are written in the order given, not sorted by title, and there is no trailing
    // semicolon.
    EXPECT_EQ(AndroidNotifications::Serialize({{"Daily", 12}, {"Bonus", 7}}), "Daily:12;Bonus:7");
    EXPECT_EQ(AndroidNotifications::Serialize({}), "");
}

TEST(AndroidNotifications, SchedulesRemembersByTitleStoresAtPauseAndClearsTheTrayOnResume) {
    TestWorld w;
    RecordingNotifications& service = RecordingNotifications::Install(w.GetWorld());
    // This has to be stored before Instance() is called, because the registry is read when the
    // singleton is created. The message checked below quotes the raw text, including the piece
    // that parsing drops.
    Prefs::SetString(AndroidNotifications::NotificationsSentKey, "Old:3;Broken");
    AndroidNotifications& n = Notifications::Instance();
    EXPECT_EQ(n.Owner().Name(), "[NOTIFICATIONS]");
    ASSERT_EQ(service.channels.size(), 1u);
    EXPECT_EQ(service.channels[0].id, "divers");
    EXPECT_EQ(service.channels[0].name, "Divers");
    EXPECT_EQ(service.channels[0].description, "Divers notifications");
    EXPECT_EQ(service.channels[0].importance, engine::NotificationImportance::Default);
    EXPECT_EQ(w.CountLogs("NOTIFICATIONS \u25BA Loaded notifications: \"Old:3;Broken\""), 1u);
    w.Step();
    EXPECT_EQ(service.cancelAllDisplayed, 1) << "the start hook clears the tray";

    const DateTime at = DateTime::FromParts(2025, 3, 4, 17, 5, 9);
    n.Schedule("Daily", "Come back!", at, Notifications::Channel::Divers);
    // The second call under the same title gets a new identifier, 101, which replaces 100 in the
    // registry. The first notification is still sent, so the service holds three while the
    // registry gains two titles.
    n.Schedule("Daily", "Again", at.AddSeconds(60), Notifications::Channel::Divers);
    // A TimeSpan means repetition instead of a moment, so fireTime stays at zero ticks and the
    // message says "each". 26.5 hours is one day, two hours and thirty minutes, hence 1:2:30:00.
    n.Schedule("Bonus", "Gear waits", TimeSpan::FromHours(26.5), Notifications::Channel::Divers);
    ASSERT_EQ(service.sent.size(), 3u);
    EXPECT_EQ(service.sent[0].notification.smallIcon, "default_small");
    EXPECT_EQ(service.sent[0].notification.largeIcon, "default_large");
    EXPECT_EQ(service.sent[0].channelId, "divers");
    EXPECT_EQ(service.sent[2].notification.fireTime.ticks, 0);
    EXPECT_EQ(w.CountLogs("NOTIFICATIONS \u25BA Schedule \"Daily\" #100 at 3/4/2025 5:05:09 PM"), 1u);
    EXPECT_EQ(w.CountLogs("NOTIFICATIONS \u25BA Schedule \"Bonus\" #102 each 1:2:30:00"), 1u);
    // Daily holds its latest identifier, and Old survives from the stored text beside the new
    // titles.
    EXPECT_EQ(AndroidNotifications::NotificationsSent(), (Registry{{"Old", 3}, {"Daily", 101}, {"Bonus", 102}}));

    // Status by title: a title never scheduled asks nothing and logs nothing; a shown one is false.
    w.ClearLogs();
    EXPECT_FALSE(n.IsScheduled("Never"));
    EXPECT_TRUE(w.Logs().empty());
    EXPECT_EQ(service.statusQueries, 0);
    EXPECT_TRUE(n.IsScheduled("Daily"));
    // The status is set for 101, not 100, because a title is looked up by the last identifier it
    // was given.
    service.status[101] = NotificationStatus::Delivered;
    EXPECT_FALSE(n.IsScheduled("Daily"));
    EXPECT_EQ(w.CountLogs("NOTIFICATIONS \u25BA Status of \"Daily\" #101: Delivered"), 1u);
    EXPECT_FALSE(n.IsScheduled("Old")) << "an identifier the service does not know";

    w.GetWorld().SetApplicationPaused(true);
    // The piece without a number is gone, since the text is rebuilt from the parsed registry.
    EXPECT_EQ(Prefs::GetString(AndroidNotifications::NotificationsSentKey), "Old:3;Daily:101;Bonus:102");
    EXPECT_EQ(w.CountLogs("NOTIFICATIONS \u25BA Saved notifications: \"Old:3;Daily:101;Bonus:102\""), 1u);
    // Pausing leaves the tray alone; the count goes from 1 to 2 on the resume that follows.
    EXPECT_EQ(service.cancelAllDisplayed, 1);
    w.GetWorld().SetApplicationPaused(false);
    EXPECT_EQ(service.cancelAllDisplayed, 2);
    EXPECT_EQ(w.CountLogs("NOTIFICATIONS \u25BA Clear all displayed notifications"), 1u);  // since ClearLogs

    // What was stored comes back in the next run.
    w.Restart();
    RecordingNotifications::Install(w.GetWorld());
    // Called for its side effect: creating the instance loads the stored registry that the next
    // line reads.
    Notifications::Instance();
    EXPECT_EQ(AndroidNotifications::NotificationsSent(), (Registry{{"Old", 3}, {"Daily", 101}, {"Bonus", 102}}));
}

TEST(AndroidNotifications, ANewSceneKeepsWhatWasScheduledSinceTheLastPause) {
    TestWorld w;
    RecordingNotifications& service = RecordingNotifications::Install(w.GetWorld());
    Notifications::Instance().Schedule("Daily", "x", TimeSpan::FromDays(1), Notifications::Channel::Divers);
    // The singleton belongs to the scene: a scene load makes a new one, which loads the registry.
    engine::Object::DestroyImmediate(&Notifications::Instance().Owner());
    EXPECT_TRUE(Notifications::Instance().IsScheduled("Daily"));
    // One query proves that the title was still registered, as an unknown title returns false
    // without asking the service.
    EXPECT_EQ(service.statusQueries, 1);
}

TEST(DummyNotifications, OnlyLogs) {
    TestWorld w;
    DummyNotifications& d = w.Create("Dummy").AddComponent<DummyNotifications>();
    d.Schedule("Daily", "x", DateTime::FromParts(2025, 12, 24, 9, 0, 0), Notifications::Channel::Divers);
    // 90.25 seconds print as one minute and 30.25 seconds, with the trailing zeros of the fraction
    // left out.
    d.Schedule("Daily", "x", TimeSpan::FromSeconds(90.25), Notifications::Channel::Divers);
    EXPECT_FALSE(d.IsScheduled("Daily"));
    w.Step();  // the start hook clears the tray
    // The whole log is compared in order, which also shows that IsScheduled wrote nothing.
    EXPECT_EQ(w.Messages(), (std::vector<std::string>{
                                "NOTIFICATIONS \u25BA Fake schedule notification \"Daily\" at 12/24/2025 9:00:00 AM",
                                "NOTIFICATIONS \u25BA Fake schedule notification \"Daily\" each 0:01:30.25",
                                "NOTIFICATIONS \u25BA Fake clear all delivered notifications"}));
}

TEST(DesktopNotifications, DeliversWhatIsDueWhileTheGameRunsAndClearsTheTray) {
    TestWorld w;
    std::vector<std::string> shown;
    auto backend = std::make_unique<engine::DesktopNotifications>(
        [&](const engine::Notification& n, const engine::NotificationChannel& c) {
            shown.push_back(c.id + ":" + n.title);
        });
    // The reference is taken before the move, which leaves the unique_ptr null; the service then
    // owns the object.
    engine::DesktopNotifications& desktop = *backend;
    engine::NotificationService::Of(w.GetWorld()).SetBackend(std::move(backend));
    AndroidNotifications& n = Notifications::Instance();

    n.Schedule("Soon", "x", DateTime::Now().AddSeconds(5), Notifications::Channel::Divers);
    n.Schedule("Hourly", "x", TimeSpan::FromSeconds(10), Notifications::Channel::Divers);
    // No channel is registered under this id, so the call still returns an identifier but its
    // status is Unavailable.
    const int32_t stray = engine::NotificationService::Current().Send({}, "nowhere");
    EXPECT_EQ(engine::NotificationService::Current().Status(stray), NotificationStatus::Unavailable);
    w.StepSeconds(4);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(n.IsScheduled("Soon"));
    w.StepSeconds(2);
    EXPECT_EQ(shown, std::vector<std::string>{"divers:Soon"});
    EXPECT_FALSE(n.IsScheduled("Soon")) << "delivered";
    // This brings the clock to about 31 seconds, so the ten-second interval has come due at 10, 20
    // and 30.
    w.StepSeconds(25);  // the repeating one came twice more and stays scheduled
    EXPECT_EQ(shown, (std::vector<std::string>{"divers:Soon", "divers:Hourly", "divers:Hourly", "divers:Hourly"}));
    EXPECT_TRUE(n.IsScheduled("Hourly"));
    // Four deliveries leave two entries in the tray, because the repeats of one notification count
    // once.
    EXPECT_EQ(desktop.DisplayedCount(), 2u);
    w.GetWorld().SetApplicationPaused(true);
    w.GetWorld().SetApplicationPaused(false);
    EXPECT_EQ(desktop.DisplayedCount(), 0u);
    // Clearing the tray does not cancel anything: the repeating notification is still pending.
    EXPECT_EQ(desktop.PendingCount(), 1u);
}

// Days appear only when there are some, and hours are not padded. A fraction is printed only when
// it is not zero: five ticks of 100 nanoseconds give .0000005. A negative span has its sign in
// front of the whole text.
TEST(TimeSpan, ShortGeneralForm) {
    const std::pair<TimeSpan, const char*> rows[] = {
        {TimeSpan{}, "0:00:00"},
        {TimeSpan::FromSeconds(59), "0:00:59"},
        {TimeSpan::FromHours(1), "1:00:00"},
        {TimeSpan::FromDays(1), "1:0:00:00"},
        {TimeSpan::FromTicks(DateTime::TicksPerDay * 3 + DateTime::TicksPerHour * 4 + 5), "3:4:00:00.0000005"},
        {TimeSpan::FromSeconds(-1.5), "-0:00:01.5"},
    };
    for (const auto& [span, text] : rows) EXPECT_EQ(span.ToString(), text);
}
