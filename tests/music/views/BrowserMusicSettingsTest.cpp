// The browser section of the Permissions page: the browsers it offers, one
// request at a time run off the main thread with the browser chosen when it
// began, the outcome lines, the restart of the now-playing service after a
// grant only, the focus session around the request, and a preview that
// cannot connect.
#include "settings/SettingsTestSupport.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "support/TestEnvironment.h"

#include "music/MusicSourcePolicy.h"
#include "music/NowPlayingService.h"
#include "platform/PermissionFocusSession.h"
#include "music/views/BrowserMusicSettings.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A now-playing service whose stream launches are counted; none succeeds,
// so nothing runs.
struct CountingService {
    // The launch callback below captures `this`, so an instance has to stay where it was built: a
    // copy or a move would leave the callback counting into the old object. Declared ahead of the
    // service, the counter is ready before the service can launch anything and outlives it.
    int launches = 0;
    NowPlayingService service{[] { return QStringLiteral("media-helper"); },
                              [this](const QString&, const QStringList&) {
                                  // The count rises before the null run is returned, so it
                                  // measures attempts to launch. A restart therefore shows up here
                                  // even though no stream starts.
                                  ++launches;
                                  return std::unique_ptr<NowPlayingStreamRun>();
                              }};
};

} // namespace

TEST(BrowserMusicSettings, OffersTheCheckableBrowsersInIdentityOrder)
{
    AppNotifications notifications;
    NowPlayingService service;
    PermissionSettingsHandoff handoff;
    BrowserMusicSettings section(handoff, &service, notifications, false);
    EXPECT_EQ(section.title(), "Browser Automation");
    EXPECT_EQ(section.introLabel()->text(),
              "Optional for YouTube Music and other music sites. PierLane checks matching music tabs in this browser, "
              "including background tabs. URLs stay on your computer. Firefox is not supported.");

    QStringList identities = MusicSourcePolicy::browserNames().keys();
    // Sorting makes the expected order independent of the order in which the name table hands out
    // its keys.
    std::sort(identities.begin(), identities.end());
    // This has to stop the test on a mismatch, because the loop below uses the picker's row number
    // as an index into the list of identities.
    ASSERT_EQ(section.browserPicker()->count(), identities.size());
    for (int i = 0; i < section.browserPicker()->count(); ++i) {
        const QString identity = identities[i];
        EXPECT_EQ(section.browserPicker()->itemData(i).toString(), identity);
        // Each choice names its browser.
        EXPECT_TRUE(section.browserPicker()->itemText(i).startsWith(MusicSourcePolicy::browserNames().value(identity)))
            << identity.toStdString();
    }
    // No two choices read alike.
    QStringList texts;
    for (int i = 0; i < section.browserPicker()->count(); ++i)
        texts.append(section.browserPicker()->itemText(i));
    // A set drops duplicates, so it matches the list in size exactly when all texts differ. Two
    // equal labels among five, for example, would give 4 against 5.
    EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size());
    // Firefox's tabs are never checked, so it is not offered.
    for (const QString& firefox : MusicSourcePolicy::firefoxIdentities())
        EXPECT_EQ(section.browserPicker()->findData(firefox), -1);

    // A new section: the first browser, ready, no outcome.
    EXPECT_EQ(section.browser(), identities.value(0));
    EXPECT_EQ(section.connectButton()->text(), "Connect browser…");
    EXPECT_TRUE(section.connectButton()->isEnabled());
    EXPECT_FALSE(section.checking());
    EXPECT_EQ(section.permissionStatus(), std::nullopt);
    EXPECT_TRUE(section.statusLabel()->isHidden());
}

TEST(BrowserMusicSettings, OnThisSystemAccessReadsAsGranted)
{
    AppNotifications notifications;
    for (const QString& browser : BrowserMusicSettings::browserChoices())
        EXPECT_TRUE(BrowserMusicSettings::accessGranted(browser)) << browser.toStdString();

    // The section as built: connecting restarts the service and says so.
    CountingService counting;
    PermissionSettingsHandoff handoff;
    BrowserMusicSettings section(handoff, &counting.service, notifications, false);
    // The spy is attached before the click, so the signal is recorded however soon the answer
    // comes. The click itself returns without an outcome, which is why the test then waits for the
    // first signal.
    QSignalSpy finished(&section, &BrowserMusicSettings::requestFinished);
    section.connectButton()->click();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(section.statusLabel()->text(), "Connected. Play music in the selected tab.");
    // A restart is one stop followed by one launch. The launch yields no stream here, yet the
    // section still reports the connection, so the outcome line depends on the access answer and
    // not on the stream coming up.
    EXPECT_EQ(counting.service.stopCount(), 1);
    EXPECT_EQ(counting.launches, 1);

    // Drawn legibly with its outcome line.
    const QImage image = renderAtNaturalSize(&section, 520);
    saveSnapshot(image, QStringLiteral("settings-browser-music.png"));
    // Text, controls and smoothed edges give many shades, while a blank or flat picture would have
    // just a few. The limit is a loose sign that something was drawn and does not check the
    // layout.
    EXPECT_GT(distinctColours(image), 20);
}

TEST(BrowserMusicSettings, OutcomeLinesAndRestartFollowTheAnswer)
{
    AppNotifications notifications;
    struct Case {
        const char* name;
        bool granted;
        const char* status;
        // Serves as the expected number of both stops and launches, and a 0 here also means that
        // the playing item must survive.
        int restarts;
    };
    const Case cases[] = {
        {"granted", true, "Connected. Play music in the selected tab.", 1},
        {"refused", false, "PierLane could not read this browser. Play music in it, then try again.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingService counting;
        NowPlayingService& service = counting.service;
        PlayingItem item;
        item.title = QStringLiteral("Song");
        // The item is there to be lost. A restart clears it, so its presence afterwards tells a
        // refusal, which leaves the service alone, from a grant.
        service.setItem(item);
        PermissionSettingsHandoff handoff;
        BrowserMusicSettings section(handoff, &service, notifications, false);
        section.show();
        // Starts as true so that a request that never ran fails the check below as well. It is
        // atomic because the request writes it from another thread while the test reads it here.
        std::atomic<bool> onMainThread{true};
        QThread* mainThread = QThread::currentThread();
        section.setAccessRequest([&, granted = c.granted](const QString&) {
            onMainThread = QThread::currentThread() == mainThread;
            return granted;
        });
        QSignalSpy finished(&section, &BrowserMusicSettings::requestFinished);
        section.connectButton()->click();
        ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
        EXPECT_FALSE(onMainThread) << "the request never runs on the main thread";
        EXPECT_EQ(section.permissionStatus(), QString::fromUtf8(c.status));
        EXPECT_EQ(section.statusLabel()->text(), QString::fromUtf8(c.status));
        EXPECT_FALSE(section.statusLabel()->isHidden());
        EXPECT_EQ(service.stopCount(), c.restarts);
        EXPECT_EQ(counting.launches, c.restarts);
        EXPECT_EQ(service.item().has_value(), c.restarts == 0) << "only a grant restarts the service";
        EXPECT_FALSE(section.checking());
        EXPECT_EQ(section.connectButton()->text(), "Connect browser…");
        EXPECT_TRUE(section.connectButton()->isEnabled());
        EXPECT_EQ(handoff.openPermissionRequests(), 0);
    }
}

TEST(BrowserMusicSettings, OneRequestAtATimeForTheBrowserChosenWhenItBegan)
{
    AppNotifications notifications;
    CountingService counting;
    PermissionSettingsHandoff handoff;
    BrowserMusicSettings section(handoff, &counting.service, notifications, false);
    ASSERT_GE(section.browserPicker()->count(), 2);
    // Row 1 differs from the first row that a new section selects, so the later switch to row 0 is
    // a real change of choice while the request is open.
    section.browserPicker()->setCurrentIndex(1);
    const QString asked = section.browser();

    // The two semaphores hold the request open: `entered` tells the test that the request has
    // begun, and `answer` keeps it waiting until the test lets it finish. Everything checked in
    // between is thus seen in the middle of a request, without relying on timing.
    QSemaphore entered;
    QSemaphore answer;
    std::mutex lock;
    QStringList targets;
    section.setAccessRequest([&](const QString& browser) {
        {
            // The list is filled on the request's thread and read on the test's thread, so both
            // sides take the lock. The inner block gives it up before the wait for the answer, so
            // the lock is not held while the request stands still.
            std::lock_guard<std::mutex> guard(lock);
            targets.append(browser);
        }
        entered.release();
        answer.acquire();
        return true;
    });
    QSignalSpy finished(&section, &BrowserMusicSettings::requestFinished);
    section.connectButton()->click();
    // This wait blocks the main thread without handling events, so it can succeed only if the
    // request runs on another thread. The limit of 5000 ms turns a request that never starts into
    // a failure instead of a hang.
    ASSERT_TRUE(entered.tryAcquire(1, 5000));

    // While the request waits for its answer:
    EXPECT_TRUE(section.checking());
    EXPECT_EQ(section.connectButton()->text(), "Requesting…");
    EXPECT_FALSE(section.connectButton()->isEnabled());
    EXPECT_EQ(handoff.openPermissionRequests(), 1);
    // a second press starts nothing, and a new choice changes nothing asked.
    section.connectBrowser();
    section.browserPicker()->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.size(), 0);

    answer.release();
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    {
        std::lock_guard<std::mutex> guard(lock);
        // One comparison settles both questions: a second request would have added an entry, and a
        // request that followed the picker would have recorded the browser of row 0.
        EXPECT_EQ(targets, QStringList{asked});
    }
    EXPECT_EQ(handoff.openPermissionRequests(), 0);
    EXPECT_FALSE(section.checking());
    EXPECT_EQ(counting.launches, 1);
}

TEST(BrowserMusicSettings, APreviewCannotConnect)
{
    AppNotifications notifications;
    CountingService counting;
    PermissionSettingsHandoff handoff;
    BrowserMusicSettings section(handoff, &counting.service, notifications, true);
    std::atomic<int> asked{0};
    section.setAccessRequest([&asked](const QString&) {
        ++asked;
        return true;
    });
    EXPECT_FALSE(section.connectButton()->isEnabled());
    EXPECT_EQ(section.connectButton()->text(), "Connect browser…");
    // The method is called directly because a click on a disabled button does nothing anyway. This
    // shows that the method itself refuses in a preview, whatever the state of the button.
    section.connectBrowser();
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.load(), 0);
    EXPECT_FALSE(section.checking());
    EXPECT_EQ(section.permissionStatus(), std::nullopt);
    EXPECT_EQ(counting.launches, 0);
}

TEST(BrowserMusicSettings, ASectionClosedMidRequestEndsItsFocusSession)
{
    AppNotifications notifications;
    CountingService counting;
    QSemaphore entered;
    PermissionSettingsHandoff handoff;
    {
        // The inner scope destroys the section while the handoff, the counting service and the
        // semaphore live on, so the request can still signal and the test can still read the
        // counts afterwards.
        BrowserMusicSettings section(handoff, &counting.service, notifications, false);
        section.setAccessRequest([&entered](const QString&) {
            entered.release();
            return true;
        });
        section.connectButton()->click();
        ASSERT_TRUE(entered.tryAcquire(1, 5000));
        EXPECT_EQ(handoff.openPermissionRequests(), 1);
    }
    // No events have been handled since the click, so the drop from 1 to 0 comes from destroying
    // the section and not from an answer that arrived.
    EXPECT_EQ(handoff.openPermissionRequests(), 0);
    // The answer of a section that is gone restarts nothing.
    QCoreApplication::processEvents();
    // The request answered true, which would restart the service of a living section, so a count
    // of 0 shows that the late answer had no effect.
    EXPECT_EQ(counting.launches, 0);
}
