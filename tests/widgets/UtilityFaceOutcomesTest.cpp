// What the system faces say about their own actions: a refused or missing
// switch shows on the face whose tap asked for it, a later action's failure
// on another face leaves it there, a radio the system lacks reads as
// unavailable, and the readouts fill in as soon as their face is on screen.
#include "widgets/UtilityWidgetFace.h"

#include "platform/memory/MemorySystemControls.h"
#include "support/TestEnvironment.h"
#include "widgets/SystemControlsWidget.h"
#include "widgets/UtilityVolumeFace.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/utility/UtilityBackgroundSnapshot.h"
#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include "dock/model/DockStoreTestFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Facility = MemorySystemControls::Facility;

// Joins a UtilityKit to in-memory system controls that a test can make refuse a change or report
// as absent. The usual course is to script the controls, act through the kit, call settle() and
// then read the face's lines. The kit is declared after the controls and is therefore destroyed
// first.
struct OutcomeKit {
    std::shared_ptr<MemorySystemControls> controls = std::make_shared<MemorySystemControls>();
    std::unique_ptr<UtilityKit> kit = std::make_unique<UtilityKit>(false);

    OutcomeKit()
    {
        kit->setLifecycleIntervals(UtilityKit::tickIntervalMs, 1000000);
        kit->programs = UtilityPrograms{};
        kit->setSystemControls(controls);
    }
    // Idle means that no command under these names is running or waiting. A command started under
    // a name not in the list goes unnoticed, and settle() could then return too early, so a new
    // system action needs its name here.
    bool idle() const
    {
        for (const char* key : {"wifi", "bluetooth", "focus", "hiddenFiles", "volume", "mute", "desktop", "lock",
                                "sleep"}) {
            const QString name = QString::fromLatin1(key);
            if (kit->commands().isRunning(name) || kit->commands().isWaiting(name))
                return false;
        }
        return true;
    }
    // The order matters: commands finish first, then the probes, and the short spin at the end
    // delivers results still queued for this thread. The function returns void because ASSERT
    // needs it. A timeout ends just this function, with the failure recorded, and the calling test
    // goes on.
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] { return idle(); }));
        kit->snapshots().waitForProbes();
        spinFor(20);
    }
};

// Gives null for a kind that has no utility face. The metrics take height before width while
// resize() takes width first, so 54, 160 and 160, 54 describe the same size.
std::unique_ptr<UtilityWidgetFace> makeOutcomeFace(WidgetKind kind, UtilityKit& kit)
{
    const UtilityFaces::Spec* spec = UtilityFaces::spec(kind);
    if (!spec)
        return nullptr;
    auto face = std::make_unique<UtilityWidgetFace>(*spec, &kit, WidgetMetrics{54, 160});
    face->resize(160, 54);
    return face;
}

// The kind must have a spec, as the pointer is followed without a check. The line is worked out
// from the kit's state, so no widget has to exist.
QString secondLine(WidgetKind kind, const UtilityKit& kit)
{
    return UtilityFaces::lines(*UtilityFaces::spec(kind), kit).second;
}

} // namespace

TEST(UtilityFaceOutcomesTest, eachFaceShowsItsOwnFailureAndAnotherFailureDoesNotReplaceIt)
{
    OutcomeKit t;
    // Two different faults are set up: Bluetooth is there but refuses the change, while locking is
    // absent. They lead to different wording.
    t.controls->setChangeFails(Facility::bluetooth, true);
    t.controls->setAvailable(Facility::lock, false);

    // Both faces still show their usual captions although the faults are already in place, because
    // a failure is worded once an action has met it.
    EXPECT_EQ(secondLine(WidgetKind::bluetooth, *t.kit), QStringLiteral("Tap to toggle"));
    EXPECT_EQ(secondLine(WidgetKind::lockScreen, *t.kit), QStringLiteral("Start screen saver"));

    t.kit->toggleBluetooth();
    t.settle();
    EXPECT_EQ(secondLine(WidgetKind::bluetooth, *t.kit), QStringLiteral("Could not change Bluetooth"));
    EXPECT_TRUE(t.kit->bluetoothOn()) << "a refused toggle leaves the state";
    EXPECT_EQ(secondLine(WidgetKind::lockScreen, *t.kit), QStringLiteral("Start screen saver"))
        << "another face's action has not run";

    // The second failure must be stored beside the first. With one shared message, the Bluetooth
    // line checked below would be lost.
    t.kit->lockScreen();
    t.settle();
    EXPECT_EQ(secondLine(WidgetKind::lockScreen, *t.kit), QStringLiteral("Locking is not available on this system"));
    EXPECT_EQ(secondLine(WidgetKind::bluetooth, *t.kit), QStringLiteral("Could not change Bluetooth"))
        << "the later failure elsewhere does not overwrite this one";

    // Once the switch works, the face says what it always says.
    t.controls->setChangeFails(Facility::bluetooth, false);
    // A success clears the failure of its own action; the lock message further down has to survive
    // it.
    t.kit->toggleBluetooth();
    t.settle();
    EXPECT_FALSE(t.kit->bluetoothOn());
    EXPECT_EQ(secondLine(WidgetKind::bluetooth, *t.kit), QStringLiteral("Tap to toggle"));
    EXPECT_EQ(secondLine(WidgetKind::lockScreen, *t.kit), QStringLiteral("Locking is not available on this system"));
}

TEST(UtilityFaceOutcomesTest, everySystemActionWordsItsFailureOnItsOwnFace)
{
    // One action on one face. The absent flag chooses between a facility that is missing and one
    // that refuses the change, caption is the line before the tap and expected the line after it.
    struct Case {
        const char* name;
        WidgetKind kind;
        Facility facility;
        bool absent;
        std::function<void(UtilityKit&)> tap;
        QString expected;
        QString caption;
    };
    const std::vector<Case> cases = {
        {"wifi refused", WidgetKind::network, Facility::wifi, false, [](UtilityKit& k) { k.toggleWiFi(); },
         QStringLiteral("Could not change Wi-Fi"), QStringLiteral("Checking link")},
        {"wifi missing", WidgetKind::network, Facility::wifi, true, [](UtilityKit& k) { k.toggleWiFi(); },
         QStringLiteral("Wi-Fi control is not available on this system"), QStringLiteral("Checking link")},
        {"bluetooth missing", WidgetKind::bluetooth, Facility::bluetooth, true,
         [](UtilityKit& k) { k.toggleBluetooth(); }, QStringLiteral("Bluetooth control is not available on this system"),
         QStringLiteral("Tap to toggle")},
        {"hidden files refused", WidgetKind::hiddenFiles, Facility::hiddenFiles, false,
         [](UtilityKit& k) { k.toggleHiddenFiles(); }, QStringLiteral("Could not change the hidden files setting"),
         QStringLiteral("File manager dots")},
        {"hidden files missing", WidgetKind::hiddenFiles, Facility::hiddenFiles, true,
         [](UtilityKit& k) { k.toggleHiddenFiles(); },
         QStringLiteral("Hidden files setting is not available on this system"), QStringLiteral("File manager dots")},
        {"lock refused", WidgetKind::lockScreen, Facility::lock, false, [](UtilityKit& k) { k.lockScreen(); },
         QStringLiteral("Could not lock the screen"), QStringLiteral("Start screen saver")},
        {"sleep refused", WidgetKind::sleepMac, Facility::suspend, false, [](UtilityKit& k) { k.suspendSystem(); },
         QStringLiteral("Could not put the computer to sleep"), QStringLiteral("Put this computer to sleep")},
        {"sleep missing", WidgetKind::sleepMac, Facility::suspend, true, [](UtilityKit& k) { k.suspendSystem(); },
         QStringLiteral("Sleep is not available on this system"), QStringLiteral("Put this computer to sleep")},
        {"hiding windows missing", WidgetKind::hideDesktop, Facility::desktop, true,
         [](UtilityKit& k) { k.toggleDesktopIcons(); }, QStringLiteral("Hiding windows is not available on this system"),
         QStringLiteral("Hides other apps, not files")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new kit for each case, so that no failure is carried over from the case before.
        OutcomeKit t;
        if (c.absent)
            t.controls->setAvailable(c.facility, false);
        else
            t.controls->setChangeFails(c.facility, true);
        // Checking the caption first shows that the later text was brought about by the tap.
        EXPECT_EQ(secondLine(c.kind, *t.kit), c.caption);
        c.tap(*t.kit);
        t.settle();
        EXPECT_EQ(secondLine(c.kind, *t.kit), c.expected);
    }
}

TEST(UtilityFaceOutcomesTest, theVolumeFaceSaysWhenTheServerRefusedAChange)
{
    OutcomeKit t;
    // Muting goes through the output facility, so refusing changes there makes toggleMute() fail.
    t.controls->setChangeFails(Facility::output, true);
    // The face holds a plain pointer to the kit. It is declared after the kit's owner, so it is
    // destroyed before the kit.
    UtilityVolumeFace face(t.kit.get(), WidgetMetrics{54, 160});
    // An empty tooltip is the normal state; this face uses it to report failures.
    EXPECT_EQ(face.toolTip(), QString());
    t.kit->toggleMute();
    t.settle();
    EXPECT_EQ(face.toolTip(), QStringLiteral("Could not change mute"));
    EXPECT_EQ(face.accessibleDescription(), QStringLiteral("Could not change mute"));
    // A failure of another face's action leaves the volume face alone.
    t.controls->setChangeFails(Facility::lock, true);
    t.kit->lockScreen();
    t.settle();
    EXPECT_EQ(face.toolTip(), QStringLiteral("Could not change mute"));
    t.controls->setChangeFails(Facility::output, false);
    // The same action, now succeeding, has to empty the tooltip again.
    t.kit->toggleMute();
    t.settle();
    EXPECT_EQ(face.toolTip(), QString());
}

TEST(UtilityFaceOutcomesTest, radiosTheSystemLacksReadAsUnavailableOnceTheirFaceIsShown)
{
    OutcomeKit t;
    t.controls->setAvailable(Facility::bluetooth, false);
    t.controls->setAvailable(Facility::wifi, false);
    auto bluetooth = makeOutcomeFace(WidgetKind::bluetooth, *t.kit);
    auto network = makeOutcomeFace(WidgetKind::network, *t.kit);
    bluetooth->show();
    network->show();
    // The kit takes a radio to be present until a reading says otherwise, and nobody taps here, so
    // the change can come from showing the faces alone.
    ASSERT_TRUE(waitUntil([&] { return !t.kit->bluetoothPresent(); })) << "showing the face reads the radios";
    t.settle();
    // The comparison covers the symbol, the accent, the title and the second line together.
    // "Unavailable" takes the place of "Tap to toggle", since a tap could do nothing.
    EXPECT_EQ(UtilityFaces::lines(*UtilityFaces::spec(WidgetKind::bluetooth), *t.kit),
              (UtilityFaces::Lines{QStringLiteral("wave.3.right.slash"), UtilityFaces::Accent::secondary,
                                   QStringLiteral("Bluetooth off"), QStringLiteral("Unavailable")}));
    EXPECT_EQ(UtilityFaces::lines(*UtilityFaces::spec(WidgetKind::network), *t.kit),
              (UtilityFaces::Lines{QStringLiteral("wifi.slash"), UtilityFaces::Accent::secondary,
                                   QStringLiteral("Wi-Fi off"), QStringLiteral("Unavailable")}));
    EXPECT_EQ(bluetooth->accessibleDescription(), QStringLiteral("Unavailable"));
}

TEST(UtilityFaceOutcomesTest, radiosThatArePresentKeepTheirUsualLines)
{
    OutcomeKit t;
    auto bluetooth = makeOutcomeFace(WidgetKind::bluetooth, *t.kit);
    bluetooth->show();
    // Waits for the recorded call and not for the state: bluetoothPresent() is true both before
    // and after the reading, so waiting for it would pass at once and prove nothing.
    ASSERT_TRUE(waitUntil([&] { return t.controls->calls().contains(QStringLiteral("bluetoothPower")); }));
    t.settle();
    EXPECT_TRUE(t.kit->bluetoothPresent());
    EXPECT_EQ(secondLine(WidgetKind::bluetooth, *t.kit), QStringLiteral("Tap to toggle"));
    // The network face was not shown, so its line is still the first caption.
    EXPECT_EQ(secondLine(WidgetKind::network, *t.kit), QStringLiteral("Checking link"));
}

TEST(UtilityFaceOutcomesTest, onlyTheNetworkFaceStartsTheLinkWatchAndItShowsTheLink)
{
    OutcomeKit t;
    int starts = 0;
    UtilityKit* kit = t.kit.get();
    // Stands in for the real link watch and answers at once with an Ethernet link. It passes back
    // the activation it was given, which ties the answer to the current run of the kit.
    t.kit->networkWatchStart = [&, kit](quint64 activation) {
        ++starts;
        kit->receiveNetworkPath(activation, UtilityKit::NetworkLink::ethernet);
    };
    t.kit->setActive(true);
    t.kit->runStartup(t.kit->activation());
    auto bluetooth = makeOutcomeFace(WidgetKind::bluetooth, *t.kit);
    bluetooth->show();
    ASSERT_TRUE(waitUntil([&] { return t.controls->calls().contains(QStringLiteral("bluetoothPower")); }));
    t.settle();
    // The Bluetooth face has been shown and has done its reading by now, so a watch started by a
    // face of another kind would have been counted.
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(t.kit->watchesNetwork());
    EXPECT_EQ(secondLine(WidgetKind::network, *t.kit), QStringLiteral("Checking link"));

    auto network = makeOutcomeFace(WidgetKind::network, *t.kit);
    network->show();
    // No wait comes before this check, so the watch has to start during show() itself.
    EXPECT_EQ(starts, 1);
    t.settle();
    EXPECT_EQ(secondLine(WidgetKind::network, *t.kit), QStringLiteral("Ethernet \u00B7 ready"));
    EXPECT_EQ(network->accessibleDescription(), QStringLiteral("Ethernet \u00B7 ready"));
    t.kit->setActive(false);
}

// The row needs a DockStore, which this fixture supplies. It is a suite of its own because
// GoogleTest does not allow TEST and TEST_F with different fixtures under one suite name.
class SystemControlsOutcomeTest : public DockStoreFixture {
};

TEST_F(SystemControlsOutcomeTest, theRowSaysWhatWentWrongOnItsOwnControl)
{
    std::unique_ptr<DockStore> store = makeStore();
    OutcomeKit t;
    t.controls->setChangeFails(Facility::wifi, true);
    t.controls->setAvailable(Facility::bluetooth, false);
    SystemControlsWidget row(*store, *t.kit, WidgetMetrics{54, 300}, 300);
    row.show();
    // Showing the row reads the radios, as showing a single face does, so Bluetooth turns
    // unavailable without a tap.
    ASSERT_TRUE(waitUntil([&] { return !t.kit->bluetoothPresent(); }));
    t.settle();
    EXPECT_EQ(row.controls().at(1)->label(), QStringLiteral("Bluetooth unavailable"));
    t.kit->toggleWiFi();
    t.settle();
    // The controls are addressed by position: 0 is Wi-Fi, 1 is Bluetooth and 3 is Focus. The Wi-Fi
    // failure must show at 0 and leave the other two labels as they were.
    EXPECT_EQ(row.controls().at(0)->label(), QStringLiteral("Could not change Wi-Fi"));
    EXPECT_EQ(row.controls().at(1)->label(), QStringLiteral("Bluetooth unavailable"));
    EXPECT_EQ(row.controls().at(3)->label(), QStringLiteral("Turn Focus on"));
}

TEST(UtilityFaceOutcomesTest, readoutsFillInWhenTheirFaceIsShownWithoutATap)
{
    OutcomeKit t;
    // Fixed texts replace the system readings, so the values below are the same on any machine.
    t.kit->readoutSources.loadAverage = [] { return QStringLiteral("0.42"); };
    t.kit->readoutSources.processCount = [] { return QStringLiteral("311"); };
    t.kit->readoutSources.diskFree = [] { return QStringLiteral("12 GB free"); };
    auto load = makeOutcomeFace(WidgetKind::loadAvg, *t.kit);
    auto processes = makeOutcomeFace(WidgetKind::processCount, *t.kit);
    auto disk = makeOutcomeFace(WidgetKind::diskFree, *t.kit);
    // Creating the faces reads nothing yet, so the placeholders are still there. They differ by
    // readout: a dash for the load, a word for the disk.
    EXPECT_EQ(t.kit->loadAverage(), QStringLiteral("\u2014"));
    EXPECT_EQ(t.kit->diskFree(), QStringLiteral("Checking"));
    load->show();
    processes->show();
    disk->show();
    // The readings come in after show() has returned, so each value is waited for.
    ASSERT_TRUE(waitUntil([&] { return t.kit->loadAverage() == QLatin1String("0.42"); }));
    ASSERT_TRUE(waitUntil([&] { return t.kit->processCount() == QLatin1String("311"); }));
    ASSERT_TRUE(waitUntil([&] { return t.kit->diskFree() == QLatin1String("12 GB free"); }));
    EXPECT_EQ(load->accessibleName(), QStringLiteral("0.42"));
}

TEST(UtilityFaceOutcomesTest, readoutsAskedForBeforeTheKitFirstStartsAreNotDropped)
{
    // At launch the faces come on screen before the kit is first told
    // whether the dock is visible; being told "off" then must not throw
    // away what they asked for.
    OutcomeKit t;
    // Keeps the reading unfinished until the test lets it go. It is atomic because the reading
    // waits on another thread while this one sets it.
    std::atomic<bool> release{false};
    t.kit->readoutSources.loadAverage = [&release] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return QStringLiteral("1.50");
    };
    auto load = makeOutcomeFace(WidgetKind::loadAvg, *t.kit);
    load->show();
    // This is the first call to setActive() and it comes while the reading is held back. The kit
    // was never on, so "off" ends nothing and the reading must still count.
    t.kit->setActive(false);
    release = true;
    ASSERT_TRUE(waitUntil([&] { return t.kit->loadAverage() == QLatin1String("1.50"); }));
}

TEST(UtilityFaceOutcomesTest, aFaceOnScreenAsksAgainWhenTheKitIsTurnedBackOn)
{
    OutcomeKit t;
    std::atomic<int> readings{0};
    std::atomic<bool> release{false};
    t.kit->readoutSources.processCount = [&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Numbers the readings: the first returns 101 and the second 102, so the value tells which
        // reading was shown.
        return QString::number(100 + ++readings);
    };
    // The kit has to be on first. Turning it off is then a real change that drops readings in
    // progress, unlike being told "off" before the first start.
    t.kit->setActive(true);
    auto processes = makeOutcomeFace(WidgetKind::processCount, *t.kit);
    processes->show();
    // Turned off while the reading runs: its result is dropped.
    t.kit->setActive(false);
    release = true;
    // Once the probe has ended and the loop has turned, the result has had its chance to arrive. A
    // dash after that means it was dropped and is not merely late.
    t.kit->snapshots().waitForProbes();
    spinFor(30);
    EXPECT_EQ(t.kit->processCount(), QStringLiteral("\u2014"));
    t.kit->setActive(true);
    // The face stayed on screen and is not shown again, so the kit's return has to trigger the
    // second reading. The release flag is still set, so that reading does not block.
    ASSERT_TRUE(waitUntil([&] { return t.kit->processCount() == QLatin1String("102"); }));
    t.kit->setActive(false);
}
