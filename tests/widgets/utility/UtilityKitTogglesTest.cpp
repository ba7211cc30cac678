// The kit's toggles over switches kept in memory: what each toggle publishes
// when the system does it, refuses it or lacks it, the volume rules, the
// holds that keep the display awake, and the radio and start-up readings.
#include "widgets/utility/UtilityKit.h"

#include "platform/memory/MemorySystemControls.h"
#include "support/TestEnvironment.h"
#include "widgets/utility/UtilityBackgroundSnapshot.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Facility = MemorySystemControls::Facility;
using Outcome = SystemControlOutcome;

// Pairs a kit with in-memory switches for one test. The kit is declared last and so destroyed
// first, and the shared pointer lets a test read the switches even after it has reset the kit.
struct TogglesKit {
    std::shared_ptr<MemorySystemControls> controls = std::make_shared<MemorySystemControls>();
    std::unique_ptr<UtilityKit> kit = std::make_unique<UtilityKit>(false);

    TogglesKit()
    {
        // The start-up readings come only when a test runs them.
        kit->setLifecycleIntervals(UtilityKit::tickIntervalMs, 1000000);
        // No real program: the start-up readouts must start nothing here.
        kit->programs = UtilityPrograms{};
        kit->setSystemControls(controls);
    }
    // Sets both flags on every call, so a later done also clears an earlier failure or absence.
    // Only changes fail this way; a failing read is set apart with setReadFails.
    void setOutcome(Facility facility, Outcome outcome)
    {
        controls->setAvailable(facility, outcome != Outcome::unavailable);
        controls->setChangeFails(facility, outcome == Outcome::failed);
    }
    // A job whose key is not in this list would not be waited for, so a new toggle needs its key
    // here. Waiting jobs count too, as a queued volume starts only after the running one ends.
    bool idle() const
    {
        for (const char* key : {"wifi", "bluetooth", "focus", "hiddenFiles", "dns", "volume", "mute", "mic", "desktop",
                                "lock", "sleep"}) {
            const QString name = QString::fromLatin1(key);
            if (kit->commands().isRunning(name) || kit->commands().isWaiting(name))
                return false;
        }
        return true;
    }
    // Waits for every job and the deliveries that follow it.
    void settle()
    {
        // The order matters: a finished job can start a probe, as a radio toggle does, so probes
        // are waited for second and their deliveries last. On a timeout ASSERT leaves only this
        // helper, and the calling test carries on.
        ASSERT_TRUE(waitUntil([&] { return idle(); }));
        kit->snapshots().waitForProbes();
        spinFor(20);
    }
};

const char* outcomeName(Outcome outcome)
{
    // Without a default branch, compilers can warn when a new enumerator has no name here.
    switch (outcome) {
    case Outcome::done:
        return "done";
    case Outcome::failed:
        return "failed";
    case Outcome::unavailable:
        return "unavailable";
    }
    return "?";
}

} // namespace

TEST(UtilityKitTogglesTest, radioTogglesShowTheTargetOnlyWhenTheSwitchMovedThenReadTheRadiosAgain)
{
    // Toggles and getters are kept as functions so that one loop can take both radios through the
    // three outcomes, with a new kit each time.
    struct Case {
        const char* name;
        Facility facility;
        std::function<void(UtilityKit&)> toggle;
        std::function<bool(const UtilityKit&)> field;
        // The text the switches record for the change. It says off because the radios start on.
        QString change;
        QString unavailableText;
    };
    const std::vector<Case> radios = {
        {"wifi", Facility::wifi, [](UtilityKit& k) { k.toggleWiFi(); }, [](const UtilityKit& k) { return k.wifiOn(); },
         QStringLiteral("setWifiPower off"), QStringLiteral("Wi-Fi control is not available on this system")},
        {"bluetooth", Facility::bluetooth, [](UtilityKit& k) { k.toggleBluetooth(); },
         [](const UtilityKit& k) { return k.bluetoothOn(); }, QStringLiteral("setBluetoothPower off"),
         QStringLiteral("Bluetooth control is not available on this system")},
    };
    for (const Case& radio : radios) {
        for (const Outcome outcome : {Outcome::done, Outcome::failed, Outcome::unavailable}) {
            SCOPED_TRACE(std::string(radio.name) + " " + outcomeName(outcome));
            TogglesKit t;
            t.setOutcome(radio.facility, outcome);
            ASSERT_TRUE(radio.field(*t.kit));
            radio.toggle(*t.kit);
            t.settle();
            // Only done moves the switch, so the field turns false for it and stays true for the
            // other two.
            EXPECT_EQ(radio.field(*t.kit), outcome != Outcome::done);
            // A refused change leaves the status empty; only a missing radio has a text.
            EXPECT_EQ(t.kit->systemStatus(), outcome == Outcome::unavailable ? radio.unavailableText : QString());
            const QStringList calls = t.controls->calls();
            ASSERT_FALSE(calls.isEmpty());
            // Being first in the record shows that nothing is read ahead of the change.
            EXPECT_EQ(calls.first(), radio.change);
            // Only a toggle that happened is followed by a reading.
            EXPECT_EQ(calls.contains(QStringLiteral("wifiPower")), outcome == Outcome::done);
            // A toggle never marks the radios as asked for by a face.
            EXPECT_FALSE(t.kit->radiosRequested());
        }
    }
}

TEST(UtilityKitTogglesTest, theReadingAfterAToggleFillsInTheNetworkName)
{
    TogglesKit t;
    MemorySystemControls::State state = t.controls->state();
    state.wifiName = QStringLiteral("Cafe: Free");
    t.controls->setState(state);
    t.kit->toggleWiFi();
    ASSERT_TRUE(waitUntil([&] { return !t.kit->wifiOn(); }));
    t.settle();
    EXPECT_FALSE(t.kit->wifiOn());
    // With the radio off the name reads "Off", not the network set above.
    EXPECT_EQ(t.kit->wifiName(), QStringLiteral("Off"));

    // The radios come back on by themselves: a face's reading shows it.
    state.wifiOn = true;
    // This copy was taken before the toggle, so writing it back brings the network name along with
    // the power.
    t.controls->setState(state);
    // Turning the kit on and off forgets the 1 s spacing of readings.
    t.kit->setActive(true);
    t.kit->setActive(false);
    t.kit->refreshRadios();
    ASSERT_TRUE(waitUntil([&] { return t.kit->wifiOn(); }));
    EXPECT_EQ(t.kit->wifiName(), QStringLiteral("Cafe: Free"));
    // Unlike a toggle, refreshRadios marks the radios as asked for.
    EXPECT_TRUE(t.kit->radiosRequested());
}

TEST(UtilityKitTogglesTest, aReadingTakenWhileASwitchChangesIsDroppedAndReadAgain)
{
    TogglesKit t;
    // A reading has seen Bluetooth on and is held before it finishes.
    t.controls->holdThreadAfter(QStringLiteral("bluetoothPower"));
    t.kit->refreshRadios();
    // The focus call in the record is the sign that this reading is already past Bluetooth and
    // holds the old value.
    ASSERT_TRUE(waitUntil([&] { return t.controls->calls().contains(QStringLiteral("doNotDisturb")); }));

    // Bluetooth is turned off beside it; the kit shows it off at once.
    t.kit->toggleBluetooth();
    ASSERT_TRUE(waitUntil([&] { return !t.kit->bluetoothOn(); }));
    // Wi-Fi goes off behind the kit's back: only a reading taken from now on
    // can show it, which tells the old reading from a new one.
    MemorySystemControls::State state = t.controls->state();
    // The copy was taken after the toggle, so Bluetooth stays off when it is written back.
    state.wifiOn = false;
    t.controls->setState(state);

    t.controls->resume();
    ASSERT_TRUE(waitUntil([&] { return !t.kit->wifiOn(); }))
        << "a fresh reading follows the one that ran during the change";
    // Publishing the held reading would turn Bluetooth back on in the kit.
    EXPECT_FALSE(t.kit->bluetoothOn()) << "the reading that saw the old state is not shown";
    // One call belongs to the held reading and at least one to the fresh reading.
    EXPECT_GE(t.controls->calls().count(QStringLiteral("bluetoothPower")), 2);
}

// Calls capture directly, without a kit. A failed Wi-Fi read and an absent radio both show "Off",
// while absent focus gives no value at all rather than false.
TEST(UtilityKitTogglesTest, radioReadingsFollowTheirRules)
{
    struct Case {
        const char* name;
        std::function<void(MemorySystemControls&)> setUp;
        UtilityRadioSnapshot expected;
    };
    const auto noRunner = SystemCommandRunner();
    const std::vector<Case> cases = {
        {"all on, joined", [](MemorySystemControls&) {}, {true, QStringLiteral("Home"), true, false}},
        {"on, no network joined",
         [](MemorySystemControls& c) {
             auto s = c.state();
             // An unset name means that no network is joined and shows "Wi-Fi". The next row sets
             // an empty name instead, which is shown as it is.
             s.wifiName.reset();
             c.setState(s);
         },
         {true, QStringLiteral("Wi-Fi"), true, false}},
        {"an empty name is a name",
         [](MemorySystemControls& c) {
             auto s = c.state();
             s.wifiName = QString();
             c.setState(s);
         },
         {true, QString(), true, false}},
        {"Wi-Fi reading fails",
         [](MemorySystemControls& c) { c.setReadFails(Facility::wifi, true); },
         {false, QStringLiteral("Off"), true, false}},
        {"no radios, no focus",
         [](MemorySystemControls& c) {
             c.setAvailable(Facility::wifi, false);
             c.setAvailable(Facility::bluetooth, false);
             c.setAvailable(Facility::focus, false);
         },
         {false, QStringLiteral("Off"), false, std::nullopt, false, false}},
        {"do not disturb on",
         [](MemorySystemControls& c) {
             auto s = c.state();
             s.doNotDisturb = true;
             s.bluetoothOn = false;
             c.setState(s);
         },
         {true, QStringLiteral("Home"), false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New switches for each row keep one setUp from leaking into the next.
        MemorySystemControls controls;
        c.setUp(controls);
        EXPECT_EQ(UtilityRadioSnapshot::capture(controls, noRunner), c.expected);
    }
}

// The kit does not take a successful change as proof. In the third row the switch is set but can't
// be read, so focus stays off and no status is given.
TEST(UtilityKitTogglesTest, focusShowsOnlyTheStateReadBack)
{
    struct Case {
        const char* name;
        Outcome change;
        bool readFails;
        bool focusOn;
        QString status;
    };
    const std::vector<Case> cases = {
        {"set and read", Outcome::done, false, true, QString()},
        {"refused", Outcome::failed, false, false, QString()},
        {"set but unreadable", Outcome::done, true, false, QString()},
        {"absent", Outcome::unavailable, false, false, QStringLiteral("Do not disturb is not available on this system")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TogglesKit t;
        t.setOutcome(Facility::focus, c.change);
        // Set apart from the outcome because the change and the read back can fail independently.
        t.controls->setReadFails(Facility::focus, c.readFails);
        t.kit->toggleFocus();
        t.settle();
        EXPECT_EQ(t.kit->focusOn(), c.focusOn);
        EXPECT_EQ(t.kit->systemStatus(), c.status);
    }
}

// Both calls return true even when the switch is missing, so true means only that the job was
// taken. The result comes later through the status texts.
TEST(UtilityKitTogglesTest, hiddenFilesAndTheDnsFlushReportEachOutcome)
{
    for (const Outcome outcome : {Outcome::done, Outcome::failed, Outcome::unavailable}) {
        SCOPED_TRACE(outcomeName(outcome));
        TogglesKit t;
        t.setOutcome(Facility::hiddenFiles, outcome);
        t.setOutcome(Facility::dns, outcome);
        EXPECT_TRUE(t.kit->toggleHiddenFiles());
        EXPECT_TRUE(t.kit->flushDNS());
        // Checked before settle, because the job's result replaces this text.
        EXPECT_EQ(t.kit->dnsStatus(), QStringLiteral("Flushing\u2026"));
        t.settle();
        EXPECT_EQ(t.kit->hiddenFiles(), outcome == Outcome::done);
        EXPECT_EQ(t.controls->state().hiddenFiles, outcome == Outcome::done);
        const std::map<Outcome, QString> dns = {{Outcome::done, QStringLiteral("Flushed")},
                                                {Outcome::failed, QStringLiteral("Flush failed")},
                                                {Outcome::unavailable, QStringLiteral("Not available on this system")}};
        EXPECT_EQ(t.kit->dnsStatus(), dns.at(outcome));
        // Hidden files report in the general status, while the flush reports in dnsStatus, so a
        // missing flush leaves no trace here.
        EXPECT_EQ(t.kit->systemStatus(), outcome == Outcome::unavailable
                                             ? QStringLiteral("Hidden files setting is not available on this system")
                                             : QString());
    }
    // Shown files are hidden again by the next tap.
    TogglesKit t;
    auto state = t.controls->state();
    state.hiddenFiles = true;
    t.controls->setState(state);
    // The kit has not read the new state. That the recorded call asks for off shows that the
    // toggle starts from the system's value, not from the kit's own field.
    t.kit->toggleHiddenFiles();
    t.settle();
    EXPECT_TRUE(t.controls->calls().contains(QStringLiteral("setHiddenFilesShown off")));
    EXPECT_FALSE(t.kit->hiddenFiles());
}

// Halves round up: 0.125 is 12.5 % and gives 13, where rounding to even would give 12. NaN needs a
// rule of its own, as its comparisons are false and converting it to int is undefined.
TEST(UtilityKitTogglesTest, volumeLevelsAreClampedAndRoundedToWholePercent)
{
    const std::vector<std::pair<double, int>> levels = {
        {0.42, 42}, {0.0, 0}, {1.0, 100}, {-0.3, 0}, {1.7, 100}, {0.125, 13}, {0.375, 38}, {0.994, 99}, {0.995, 100},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 100},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [level, percent] : levels)
        EXPECT_EQ(UtilityKit::volumePercent(level), percent) << level;
}

// Setting the volume also ends mute, as the first row shows: 30 % and muted becomes 42 % and not
// muted. When the change works but can't be read back, the kit keeps 0.3 and muted and gives no
// text.
TEST(UtilityKitTogglesTest, soundActionsPublishWhatTheServerReportsAndKeepTheOldStateOnFailure)
{
    struct Case {
        const char* name;
        Outcome outcome;
        bool readFails;
        double volume;
        bool muted;
        QString status;
    };
    // The server starts at 30 %, muted; the kit has read that.
    const std::vector<Case> setVolume = {
        {"set", Outcome::done, false, 0.42, false, QString()},
        {"refused", Outcome::failed, false, 0.3, true, QStringLiteral("Could not change the volume")},
        {"refused, unreadable", Outcome::failed, true, 0.3, true, QStringLiteral("Could not change the volume")},
        {"set, unreadable", Outcome::done, true, 0.3, true, QString()},
        {"no server", Outcome::unavailable, false, 0.3, true,
         QStringLiteral("Volume control is not available on this system")},
    };
    for (const Case& c : setVolume) {
        SCOPED_TRACE(c.name);
        TogglesKit t;
        auto state = t.controls->state();
        state.output = {30, true};
        t.controls->setState(state);
        // This reading must come before the faults are set. It gives the kit an old state that
        // differs from its starting values, so a state that was kept can be told from one that was
        // reset.
        t.kit->refreshVolume();
        ASSERT_TRUE(waitUntil([&] { return t.kit->muted(); }));
        EXPECT_DOUBLE_EQ(t.kit->volume(), 0.3);

        t.setOutcome(Facility::output, c.outcome);
        t.controls->setReadFails(Facility::output, c.readFails);
        t.kit->setVolume(0.42);
        t.settle();
        // EXPECT_DOUBLE_EQ allows a few units in the last place, which suits a fraction that
        // corresponds to a whole percentage.
        EXPECT_DOUBLE_EQ(t.kit->volume(), c.volume);
        EXPECT_EQ(t.kit->muted(), c.muted);
        EXPECT_EQ(t.kit->systemStatus(), c.status);
    }

    // Nothing is read first here, so the failing rows show the kit's starting values, 0.5 and not
    // muted.
    const std::vector<Case> mute = {
        {"muted", Outcome::done, false, 0.5, true, QString()},
        {"refused", Outcome::failed, false, 0.5, false, QStringLiteral("Could not change mute")},
        {"no server", Outcome::unavailable, false, 0.5, false,
         QStringLiteral("Volume control is not available on this system")},
    };
    for (const Case& c : mute) {
        SCOPED_TRACE(std::string("mute ") + c.name);
        TogglesKit t;
        t.setOutcome(Facility::output, c.outcome);
        t.kit->toggleMute();
        t.settle();
        EXPECT_DOUBLE_EQ(t.kit->volume(), c.volume);
        EXPECT_EQ(t.kit->muted(), c.muted);
        EXPECT_EQ(t.kit->systemStatus(), c.status);
    }
}

TEST(UtilityKitTogglesTest, theLastVolumeAskedForWhileOneIsBeingSetIsSetNext)
{
    TogglesKit t;
    t.controls->pause();
    t.kit->setVolume(0.2);
    // The first change has to reach the switches before more requests come, or a later one might
    // take its place and 20 would be missing from the record.
    ASSERT_TRUE(waitUntil([&] { return t.controls->calls().contains(QStringLiteral("setOutputVolume 20")); }));
    t.kit->setVolume(0.3);
    // Only one request waits while 20 is held up, so 0.4 replaces 0.3 and 30 is not sent.
    t.kit->setVolume(0.4);
    t.controls->resume();
    ASSERT_TRUE(waitUntil([&] { return t.kit->volume() == 0.4; }));
    t.settle();
    const QStringList calls = t.controls->calls();
    EXPECT_EQ(calls.filter(QStringLiteral("setOutputVolume")),
              (QStringList{QStringLiteral("setOutputVolume 20"), QStringLiteral("setOutputVolume 40")}));
    EXPECT_EQ(t.controls->state().output.percent, 40);
}

// A failed change has the same text whether or not the state can be read. If the change worked but
// can't be read back, the kit claims nothing: not muted, with the state called unknown.
TEST(UtilityKitTogglesTest, micMuteShowsTheStateReadBackAndSaysWhenItFailed)
{
    struct Case {
        const char* name;
        Outcome outcome;
        bool readFails;
        bool micMuted;
        QString status;
    };
    const std::vector<Case> cases = {
        {"muted", Outcome::done, false, true, QStringLiteral("Muted")},
        {"refused", Outcome::failed, false, false, QStringLiteral("Could not change the microphone")},
        {"refused, unreadable", Outcome::failed, true, false, QStringLiteral("Could not change the microphone")},
        {"muted, unreadable", Outcome::done, true, false, QStringLiteral("Microphone state unknown")},
        {"no server", Outcome::unavailable, false, false,
         QStringLiteral("Microphone control is not available on this system")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TogglesKit t;
        t.setOutcome(Facility::input, c.outcome);
        t.controls->setReadFails(Facility::input, c.readFails);
        t.kit->toggleMicMute();
        t.settle();
        EXPECT_EQ(t.kit->micMuted(), c.micMuted);
        EXPECT_EQ(t.kit->micStatus(), c.status);
    }
    // A second tap reads the microphone live again.
    TogglesKit t;
    t.kit->toggleMicMute();
    // The first job has to end before the second tap, which might otherwise be refused as a
    // repeat.
    t.settle();
    t.kit->toggleMicMute();
    t.settle();
    EXPECT_FALSE(t.kit->micMuted());
    EXPECT_EQ(t.kit->micStatus(), QStringLiteral("Live"));
}

TEST(UtilityKitTogglesTest, hidingTheOtherWindowsShowsWhatTheWindowManagerDid)
{
    struct Case {
        const char* name;
        Outcome outcome;
        // The request succeeds but the windows stay, so done alone does not prove that they are
        // hidden.
        bool ignored;
        bool hidden;
        QString status;
    };
    const std::vector<Case> cases = {
        {"hidden", Outcome::done, false, true, QString()},
        {"ignored by the window manager", Outcome::done, true, false, QString()},
        {"refused", Outcome::failed, false, false, QStringLiteral("Could not hide the other windows")},
        {"no window manager", Outcome::unavailable, false, false,
         QStringLiteral("Hiding windows is not available on this system")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TogglesKit t;
        t.setOutcome(Facility::desktop, c.outcome);
        t.controls->setDesktopIgnoresRequests(c.ignored);
        t.kit->toggleDesktopIcons();
        t.settle();
        EXPECT_EQ(t.kit->desktopHidden(), c.hidden);
        EXPECT_EQ(t.kit->systemStatus(), c.status);
    }
}

TEST(UtilityKitTogglesTest, lockAndSleepSayWhenTheyCouldNotAct)
{
    struct Case {
        Outcome outcome;
        QString lock;
        QString sleep;
    };
    const std::vector<Case> cases = {
        {Outcome::done, QString(), QString()},
        {Outcome::failed, QStringLiteral("Could not lock the screen"), QStringLiteral("Could not put the computer to sleep")},
        {Outcome::unavailable, QStringLiteral("Locking is not available on this system"),
         QStringLiteral("Sleep is not available on this system")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(outcomeName(c.outcome));
        TogglesKit t;
        t.setOutcome(Facility::lock, c.outcome);
        t.setOutcome(Facility::suspend, c.outcome);
        t.kit->lockScreen();
        t.settle();
        EXPECT_EQ(t.kit->systemStatus(), c.lock);
        // Started after settle, so that the lock's text is in place and can be seen giving way to
        // the sleep text.
        t.kit->suspendSystem();
        t.settle();
        EXPECT_EQ(t.kit->systemStatus(), c.lock.isEmpty() ? QString() : c.sleep);
        // The call is recorded for each outcome, so a lock that failed just before does not hold
        // back the sleep request.
        EXPECT_TRUE(t.controls->calls().contains(QStringLiteral("suspend")));
    }
}

// A toggle drops a repeat, where the volume keeps the last request. Had the second tap been
// queued, it would have turned Wi-Fi on again after the first.
TEST(UtilityKitTogglesTest, aTapWhileTheSameToggleRunsIsRefused)
{
    TogglesKit t;
    t.controls->pause();
    t.kit->toggleWiFi();
    // The job must have reached the paused switches before the second tap, or the tap might come
    // when nothing is running.
    ASSERT_TRUE(waitUntil([&] { return t.controls->calls().contains(QStringLiteral("setWifiPower off")); }));
    t.kit->toggleWiFi();
    t.controls->resume();
    t.settle();
    EXPECT_EQ(t.controls->calls().filter(QStringLiteral("setWifiPower")), QStringList{QStringLiteral("setWifiPower off")});
    EXPECT_FALSE(t.kit->wifiOn());
}

// No settle is needed, since the hold is taken and released within the call.
TEST(UtilityKitTogglesTest, stayAwakeTakesOneHoldAndReleasesItOnce)
{
    TogglesKit t;
    t.kit->setStayAwake(true);
    t.kit->setStayAwake(true);
    EXPECT_TRUE(t.kit->stayAwake());
    EXPECT_TRUE(t.kit->stayAwakeHeld());
    EXPECT_EQ(t.controls->heldIdle().size(), 1);
    EXPECT_EQ(t.controls->calls(), QStringList{QStringLiteral("inhibitIdle PierLane Stay Awake")});

    t.kit->setStayAwake(false);
    t.kit->setStayAwake(false);
    EXPECT_FALSE(t.kit->stayAwake());
    EXPECT_FALSE(t.kit->stayAwakeHeld());
    EXPECT_TRUE(t.controls->heldIdle().isEmpty());
    // The whole record is compared, so a second hold or a second release would show up as an extra
    // entry.
    EXPECT_EQ(t.controls->calls(),
              (QStringList{QStringLiteral("inhibitIdle PierLane Stay Awake"), QStringLiteral("releaseIdle 0")}));
}

TEST(UtilityKitTogglesTest, stayAwakeTurnsBackOffWhenNoHoldCanBeTaken)
{
    struct Case {
        Outcome outcome;
        QString status;
    };
    for (const Case& c : {Case{Outcome::failed, QStringLiteral("Could not keep the display awake")},
                          Case{Outcome::unavailable, QStringLiteral("Staying awake is not available on this system")}}) {
        SCOPED_TRACE(outcomeName(c.outcome));
        TogglesKit t;
        t.setOutcome(Facility::inhibitor, c.outcome);
        int changes = 0;
        // Connected before the call, so a brief turn to on and back would be counted. The expected
        // 0 means that listeners see no flicker when the hold can't be taken.
        QObject::connect(t.kit.get(), &UtilityKit::stayAwakeChanged, [&] { ++changes; });
        t.kit->setStayAwake(true);
        EXPECT_FALSE(t.kit->stayAwake());
        EXPECT_FALSE(t.kit->stayAwakeHeld());
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(t.kit->systemStatus(), c.status);
    }
}

TEST(UtilityKitTogglesTest, theFifteenMinuteHoldRunsOnceAndEndsByItself)
{
    TogglesKit t;
    // Shortens the hold so that the test can wait for its end. The texts do not follow the
    // duration and keep saying 15 minutes.
    t.kit->setCaffeinateDuration(50);
    EXPECT_EQ(t.kit->caffeinateStatus(), QStringLiteral("15-minute hold"));
    t.kit->startCaffeinate();
    EXPECT_EQ(t.kit->caffeinateStatus(), QStringLiteral("Awake 15m"));
    EXPECT_TRUE(t.kit->caffeinateHolding());
    // A tap while holding does not extend it or take a second hold.
    t.kit->startCaffeinate();
    EXPECT_EQ(t.controls->calls(), QStringList{QStringLiteral("inhibitIdle PierLane 15-minute hold")});
    EXPECT_EQ(t.controls->heldIdle().size(), 1);

    // No stop is called: the return of the label is the sign that the hold ran out by itself.
    ASSERT_TRUE(waitUntil([&] { return t.kit->caffeinateStatus() == QStringLiteral("15-minute hold"); }));
    EXPECT_FALSE(t.kit->caffeinateHolding());
    EXPECT_TRUE(t.controls->heldIdle().isEmpty());
}

TEST(UtilityKitTogglesTest, aFailedHoldSaysFailedUntilTheNextStart)
{
    TogglesKit t;
    t.setOutcome(Facility::inhibitor, Outcome::failed);
    t.kit->startCaffeinate();
    EXPECT_EQ(t.kit->caffeinateStatus(), QStringLiteral("Failed"));
    EXPECT_FALSE(t.kit->caffeinateHolding());
    t.setOutcome(Facility::inhibitor, Outcome::done);
    // A new start replaces the failed text at once, with no reset in between.
    t.kit->startCaffeinate();
    EXPECT_EQ(t.kit->caffeinateStatus(), QStringLiteral("Awake 15m"));
    EXPECT_EQ(t.controls->heldIdle().size(), 1);
}

TEST(UtilityKitTogglesTest, stopAndDestructionReleaseBothHolds)
{
    TogglesKit t;
    t.kit->setStayAwake(true);
    t.kit->startCaffeinate();
    // The setting and the timed hold each take a hold of their own, so both have to be released.
    ASSERT_EQ(t.controls->heldIdle().size(), 2);
    t.kit->stop();
    EXPECT_TRUE(t.controls->heldIdle().isEmpty());
    EXPECT_FALSE(t.kit->stayAwake());
    EXPECT_FALSE(t.kit->caffeinateHolding());
    EXPECT_EQ(t.kit->caffeinateStatus(), QStringLiteral("15-minute hold"));
    // The kit works again after a stop.
    t.kit->startCaffeinate();
    EXPECT_EQ(t.kit->caffeinateStatus(), QStringLiteral("Awake 15m"));

    t.kit->setStayAwake(true);
    ASSERT_EQ(t.controls->heldIdle().size(), 2);
    // The switches outlive the kit through the fixture's shared pointer, so releases made while it
    // is destroyed can still be seen.
    t.kit.reset();
    EXPECT_TRUE(t.controls->heldIdle().isEmpty());
}

TEST(UtilityKitTogglesTest, theStartUpReadsVolumeAndHiddenFiles)
{
    TogglesKit t;
    auto state = t.controls->state();
    // Mute and hidden files both differ from what a new kit shows, so the wait below can't pass
    // before the readings arrive.
    state.output = {64, true};
    state.hiddenFiles = true;
    t.controls->setState(state);
    t.kit->setActive(true);
    t.kit->runStartup(t.kit->activation());
    ASSERT_TRUE(waitUntil([&] { return t.kit->hiddenFiles() && t.kit->muted(); }));
    EXPECT_DOUBLE_EQ(t.kit->volume(), 0.64);
    // Nothing of the radios is read before a face asks.
    t.kit->snapshots().waitForProbes();
    // The probes are finished by now, so a missing call was not made, rather than not made yet.
    EXPECT_FALSE(t.controls->calls().contains(QStringLiteral("wifiPower")));
    t.kit->setActive(false);
}

TEST(UtilityKitTogglesTest, theTickReadsTheRadiosOnlyOnceAskedAndWhileTheDockShows)
{
    TogglesKit t;
    t.kit->setActive(true);
    t.kit->setSurfaceVisible(true);
    t.kit->runTick(t.kit->activation());
    spinFor(20);
    // Being active and shown is not enough: until a face asks, the tick touches none of the
    // switches.
    EXPECT_TRUE(t.controls->calls().isEmpty());

    // A face asks while the dock is hidden.
    t.kit->setSurfaceVisible(false);
    // Asking reads even while the dock is hidden; only the tick is held back.
    t.kit->refreshRadios();
    ASSERT_TRUE(waitUntil([&] { return t.controls->calls().contains(QStringLiteral("doNotDisturb")); }));
    t.kit->snapshots().waitForProbes();
    // The first reading has to be delivered before the state changes, or a late delivery could
    // blur what the tick did.
    spinFor(20);
    auto state = t.controls->state();
    state.bluetoothOn = false;
    t.controls->setState(state);
    t.kit->runTick(t.kit->activation());
    spinFor(20);
    // The kit still shows the old value, which tells that the hidden tick read nothing.
    EXPECT_TRUE(t.kit->bluetoothOn());

    // Shown again (a new activation forgets the spacing of readings).
    t.kit->setActive(false);
    t.kit->setActive(true);
    t.kit->setSurfaceVisible(true);
    t.kit->runTick(t.kit->activation());
    ASSERT_TRUE(waitUntil([&] { return !t.kit->bluetoothOn(); }));

    // The next tick comes within 30 seconds: no new reading.
    t.kit->snapshots().waitForProbes();
    spinFor(20);
    // Changed behind the kit's back so that a reading would be visible. The stale false expected
    // below means that none was made.
    state.bluetoothOn = true;
    t.controls->setState(state);
    t.kit->runTick(t.kit->activation());
    t.kit->snapshots().waitForProbes();
    spinFor(20);
    EXPECT_FALSE(t.kit->bluetoothOn());
    t.kit->setActive(false);
}

TEST(UtilityKitTogglesTest, aKitWithoutSwitchesSaysTheyAreNotAvailable)
{
    // setSystemControls is not called, so this kit has no switches at all.
    UtilityKit kit(false);
    kit.setStayAwake(true);
    EXPECT_FALSE(kit.stayAwake());
    EXPECT_EQ(kit.systemStatus(), QStringLiteral("Staying awake is not available on this system"));
    kit.startCaffeinate();
    EXPECT_EQ(kit.caffeinateStatus(), QStringLiteral("Not available on this system"));
    kit.toggleMicMute();
    // The two holds answer within the call, but the microphone's text arrives later and has to be
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return !kit.micStatus().isEmpty(); }));
    EXPECT_EQ(kit.micStatus(), QStringLiteral("Microphone control is not available on this system"));
    EXPECT_FALSE(kit.micMuted());
}

TEST(UtilityKitTogglesTest, onceTheRadiosAreReadEvery30SecondsAProbeThreadOutlastsThePause)
{
    // Read on a schedule, the radios must not start a thread for every
    // reading of a resting dock: the idle probe thread waits longer than
    // the 30 s between two readings.
    TogglesKit t;
    t.kit->refreshRadios();
    // The expiry is in milliseconds and must be strictly greater, since a thread that expires at
    // exactly 30 s could be gone just as the next reading is due.
    EXPECT_GT(t.kit->snapshots().threadExpiry(), 30000);
    // Lets the reading that was started finish before the fixture goes away.
    t.settle();
}
