// The requests that lead to a take: the source list, the permission
// preflight, the save panel and the quick start, over a listing, access
// checks, a panel and a capture of the test's own, into real folders under a
// fresh temporary folder.
#include "recorder/capture/RecordingSession.h"

#include "platform/memory/MemoryCameraCapture.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "recorder/capture/RecordingCameraCapture.h"
#include "recorder/capture/RecordingLastUsed.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSavePanel.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

const QString startPanelText = QStringLiteral("Choose where to save the original video.");
const QString startCancelledText = QStringLiteral("Recording cancelled.");
// The name a take started at the fixture's 09:15:30 UTC on 1 March 2025 gets.
const QString fixedTakeName = QStringLiteral("PierLane-Recording-2025-03-01T09-15-30Z.mp4");

// The id is in the label as well, so two listed displays differ in kind and in title.
RecordingSource listedDisplay(quint32 id)
{
    return {RecordingSource::Kind::display(id), QStringLiteral("Display %1 · 1920 × 1080").arg(id)};
}

RecordingSource listedWindow(quint32 id, const QString& title)
{
    return {RecordingSource::Kind::window(id), title};
}

// A capture that writes a few bytes where the take is staged.
class StartWritingCapture : public RecordingTakeCapture {
public:
    explicit StartWritingCapture(QUrl url)
        : m_url(std::move(url))
    {
    }
    // The bytes are written and the file closed before start() returns. They must not be empty,
    // because an empty staged file is refused when the take is published.
    void start() override
    {
        QFile file(m_url.toLocalFile());
        if (file.open(QIODevice::WriteOnly))
            file.write("moov and frames");
    }
    // Nothing to do, as the staged file is already complete when start() returns.
    void finish(bool) override {}
    std::optional<QString> degradedMessage() const override { return std::nullopt; }

private:
    QUrl m_url;
};

// A panel that keeps its request and answers when the test says.
class HeldSavePanel : public RecordingSavePanel {
public:
    // Returns at once and holds the completion. The session stays in its preparing phase until the
    // test calls answer() or the session closes the panel.
    void present(const RecordingSavePanelRequest& request,
                 std::function<void(std::optional<QUrl>)> completion) override
    {
        requests.append(request);
        m_completion = std::move(completion);
    }
    // Drops the completion without calling it, so an answer() after a close fails its assertion.
    // The count lets a test tell a panel closed by the session from one that was answered.
    void close() override
    {
        ++closes;
        m_completion = nullptr;
    }
    bool open() const { return bool(m_completion); }
    // The completion is taken out before it is called, so open() is already false while the
    // session reacts and a panel presented from inside the callback isn't wiped out. It runs on
    // the caller's stack, so its direct effects can be checked as soon as answer() returns.
    void answer(std::optional<QUrl> chosen)
    {
        auto completion = std::exchange(m_completion, nullptr);
        ASSERT_TRUE(completion) << "no panel is open";
        completion(std::move(chosen));
    }

    // Requests stay here after an answer or a close. Tests that loop over cases clear the list
    // before each one.
    QList<RecordingSavePanelRequest> requests;
    int closes = 0;

private:
    std::function<void(std::optional<QUrl>)> m_completion;
};

// Hidden entries are included so that a staging folder left behind shows up in the comparison.
QStringList startFolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Wires sessions to the fixture's own services. The list and the media access checks are fetched
// away from the main thread, which is why a test can hold them with a flag and go on, and why the
// data they share is locked. The screen answer and the panel answer are callbacks that the fixture
// can keep and release later.
class SessionStart : public testing::Test {
protected:
    // The session comes last because it is given a pointer to the options made above. Microphone
    // and camera are off, so a test that doesn't turn them on needs no media access.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        options = std::make_unique<RecordingOptions>(defaults);
        options->setMicrophone(false);
        options->setCamera(false);
        session = makeSession(nullptr);
    }

    void TearDown() override
    {
        // Nothing waits on a held answer once the test is over.
        holdListing = false;
        holdAV = false;
    }

    // Every session made here shares the fixture's services, so the counters add up across the
    // sessions of one test. With no camera given, a take has no webcam part.
    std::unique_ptr<RecordingSession> makeSession(RecordingCameraCapture* camera)
    {
        RecordingSession::Services services;
        services.options = options.get();
        services.camera = camera;
        services.lastUsed = &lastUsed;
        // An unknown amount of free space doesn't refuse a recording, so the results don't depend
        // on the disk of the machine running the tests.
        services.availableBytes = [](const QString&) { return std::optional<qint64>(); };
        // Read at the time of the call, so a test can change `allowed` after the session has been
        // made.
        services.screenAccessAllowed = [this] { return allowed; };
        // Short steps keep the three-step countdown to around 15 milliseconds.
        services.countdownStep = std::chrono::milliseconds(5);
        services.tickInterval = std::chrono::milliseconds(2);
        // A fixed clock makes the proposed file name predictable. It is the moment spelled out in
        // fixedTakeName.
        services.now = [] { return QDateTime(QDate(2025, 3, 1), QTime(9, 15, 30), QTimeZone::utc()); };
        // The hold comes before the lock, so a test can still call setListed() and listingCount()
        // while a listing waits. It also means that a held listing isn't counted until it is let
        // go, and that it returns what is set at that time.
        services.listSources = [this] {
            while (holdListing)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QMutexLocker lock(&listingMutex);
            // Counted before the error is thrown, so failed listings count too.
            ++listings;
            if (listError)
                std::rethrow_exception(listError);
            return listed;
        };
        services.ensureScreenAccess = [this](std::function<void(ScreenCaptureResult)> done) {
            ++screenChecks;
            // Keeps the callback so the test can answer after the request has been stopped. The
            // check is counted above whether or not it is held.
            if (holdScreen) {
                heldScreen = std::move(done);
                return;
            }
            // Answered later on the main thread, as the checker does.
            QMetaObject::invokeMethod(
                qApp, [done = std::move(done), access = screenAccess] { done(access); }, Qt::QueuedConnection);
        };
        // Notes the type before waiting, so asked() tells a test that the check has begun. The
        // inner block releases the lock first. Otherwise asked() would block for as long as the
        // check is held.
        services.ensureAVAccess = [this](RecordingMediaType type) {
            {
                QMutexLocker lock(&listingMutex);
                avAsked.push_back(type);
            }
            while (holdAV)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The decision is made by the real permission code over the in-memory provider, so the
            // tests also cover how each status is worded.
            return RecordingAVPermission::ensure(type, permissions);
        };
        // Noted when the session asks for the preparer, before a capture exists. An empty
        // takeSources therefore shows that the request never got as far as preparing a take.
        services.makeTake = [this](const RecordingSource& source) -> RecordingTakePreparer {
            takeSources.append(source);
            return [](const RecordingTakeRequest& request) -> std::unique_ptr<RecordingTakeCapture> {
                return std::make_unique<StartWritingCapture>(request.url);
            };
        };
        services.savePanel = &panel;
        return std::make_unique<RecordingSession>(services);
    }

    // List and error change under one lock, so a listing can't pair a new list with an old error.
    // Leaving the error out clears the one from an earlier call.
    void setListed(QList<RecordingSource> sources, std::exception_ptr error = {})
    {
        QMutexLocker lock(&listingMutex);
        listed = std::move(sources);
        listError = std::move(error);
    }
    int listingCount()
    {
        // Locked because a worker may be counting at the same moment.
        QMutexLocker lock(&listingMutex);
        return listings;
    }
    std::vector<RecordingMediaType> asked()
    {
        // Returns a copy, so the caller can compare it without holding the lock.
        QMutexLocker lock(&listingMutex);
        return avAsked;
    }

    // A session that takes no new request: busy in `phase`, or quitting.
    std::unique_ptr<RecordingSession> refusingSession(RecordingPhase phase, bool quitting)
    {
        // The shutdown comes before the phase is forced, so the session ends up in the phase the
        // case names whatever the shutdown did to it.
        auto refusing = makeSession(nullptr);
        if (quitting)
            refusing->shutdown({});
        refusing->setStateForTesting(phase);
        return refusing;
    }

    // Refreshes and waits for the list.
    bool refreshed(RecordingSession& on)
    {
        // True means that loading has ended, not that a list has arrived: a failed listing ends it
        // too, and a refused refresh never starts it.
        on.refreshSources();
        return waitUntil([&] { return !on.loadingSources(); });
    }
    bool refreshed() { return refreshed(*session); }
    bool panelOpened() { return waitUntil([&] { return panel.open(); }); }
    // Idle, ready and failed all count as resting, so the tests check the exact phase afterwards.
    bool resting(RecordingSession& on)
    {
        return waitUntil([&] { return !RecordingSession::isBusy(on.phase()); });
    }
    QUrl chosen(const QString& name) const { return QUrl::fromLocalFile(folder.filePath(name)); }

    // Declared first and so destroyed last, after the sessions and captures that use files in it.
    QTemporaryDir folder;
    // Has to stay above the options and lastUsed, which are built on it.
    MemoryUserDefaults defaults;
    std::unique_ptr<RecordingOptions> options;
    RecordingLastUsed lastUsed{defaults};
    MemoryPermissionProvider permissions;
    HeldSavePanel panel;
    bool allowed = true;

    // Guards listed, listError, listings and avAsked, which the test and the workers both use.
    QMutex listingMutex;
    QList<RecordingSource> listed;
    std::exception_ptr listError;
    int listings = 0;
    // Atomic because the test clears it while a worker is looping on it, without taking the mutex.
    std::atomic<bool> holdListing{false};
    std::vector<RecordingMediaType> avAsked;
    std::atomic<bool> holdAV{false};

    ScreenCaptureResult screenAccess{true, QString()};
    int screenChecks = 0;
    bool holdScreen = false;
    // The kept answer of a held screen check. It is empty until a check arrives, so tests also
    // wait on it to know that the check was asked for.
    std::function<void(ScreenCaptureResult)> heldScreen;

    QList<RecordingSource> takeSources;
    // Declared last so that it is destroyed first, while the options, panel and flags its services
    // point to still exist.
    std::unique_ptr<RecordingSession> session;
};

// The sessions that take no new request.
struct RefusingCase {
    const char* name;
    RecordingPhase phase;
    bool quitting;
};
// The quitting row uses the idle phase on purpose: the phase alone would allow a request, so a
// refusal there must come from the shutdown.
const RefusingCase refusingCases[] = {
    {"preparing", RecordingPhase::preparing, false},
    {"counting down", RecordingPhase::countdown, false},
    {"recording", RecordingPhase::recording, false},
    {"stopping", RecordingPhase::stopping, false},
    {"quitting", RecordingPhase::idle, true},
};

} // namespace

TEST(RecordingSessionTakeName, IsTheUtcSecondWithDashesForColons)
{
    struct Case {
        const char* name;
        QDateTime now;
        const char* expected;
    };
    // The time is converted to UTC first: 11:15:30 at +7200 seconds is 09:15:30Z, and 20:00:05 on
    // 31 December five hours west is 01:00:05Z on 1 January. Fractions are cut and not rounded, so
    // 30.999 seconds stays 30.
    const Case cases[] = {
        {"the morning of 1 March 2025", QDateTime(QDate(2025, 3, 1), QTime(9, 15, 30), QTimeZone::utc()),
         "PierLane-Recording-2025-03-01T09-15-30Z.mp4"},
        {"the same moment given two hours east",
         QDateTime(QDate(2025, 3, 1), QTime(11, 15, 30), QTimeZone(7200)),
         "PierLane-Recording-2025-03-01T09-15-30Z.mp4"},
        {"the fraction of a second dropped", QDateTime(QDate(2025, 3, 1), QTime(9, 15, 30, 999), QTimeZone::utc()),
         "PierLane-Recording-2025-03-01T09-15-30Z.mp4"},
        {"west of UTC across the new year",
         QDateTime(QDate(2024, 12, 31), QTime(20, 0, 5), QTimeZone(-5 * 3600)),
         "PierLane-Recording-2025-01-01T01-00-05Z.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingSession::defaultTakeName(c.now), QString::fromUtf8(c.expected));
    }
}

TEST_F(SessionStart, ARefreshPublishesTheListAndKeepsOrReplacesTheSelection)
{
    struct Case {
        const char* name;
        std::optional<RecordingSource::Kind> selected;
        QList<RecordingSource> sources;
        std::optional<RecordingSource::Kind> expected;
        const char* status;
    };
    // The order matters: when the selection can't be kept, the first entry takes its place.
    const QList<RecordingSource> both = {listedDisplay(1), listedDisplay(2), listedWindow(4711, QStringLiteral("Editor — Notes"))};
    const char* ready = "Ready.";
    const char* none = "No available displays or windows. Try refreshing after unlocking the computer.";
    // Window 99 isn't in the list, so display 1 is selected instead. With an empty list even a
    // selection made earlier is dropped, and the status says why nothing can be chosen.
    const Case cases[] = {
        {"nothing chosen yet", std::nullopt, both, RecordingSource::Kind::display(1), ready},
        {"the chosen window still listed", RecordingSource::Kind::window(4711), both,
         RecordingSource::Kind::window(4711), ready},
        {"the chosen second display still listed", RecordingSource::Kind::display(2), both,
         RecordingSource::Kind::display(2), ready},
        {"the chosen window closed", RecordingSource::Kind::window(99), both, RecordingSource::Kind::display(1),
         ready},
        // A display and a window share no ids: the kind of source counts.
        {"a display with the chosen window's id", RecordingSource::Kind::window(2), both,
         RecordingSource::Kind::display(1), ready},
        {"nothing listed", RecordingSource::Kind::display(1), {}, std::nullopt, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->setSelectedSource(c.selected);
        setListed(c.sources);
        // Plants an error so that the check after refreshSources() shows it being cleared at the
        // start of the refresh, before any list has come.
        session->setStateForTesting(RecordingPhase::idle, QStringLiteral("An earlier failure."));
        session->refreshSources();
        // No events have been processed since the call, so the loading flag must be set inside
        // refreshSources() itself.
        EXPECT_TRUE(session->loadingSources());
        EXPECT_EQ(session->error(), std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return !session->loadingSources(); }));
        EXPECT_EQ(session->sources(), c.sources);
        EXPECT_EQ(session->selectedSource(), c.expected);
        EXPECT_EQ(session->statusText(), QString::fromUtf8(c.status));
        EXPECT_EQ(session->phase(), RecordingPhase::idle);
        EXPECT_EQ(session->error(), std::nullopt);
    }
}

TEST_F(SessionStart, AFailingRefreshSaysWhyAndKeepsTheListTheSelectionAndTheStatus)
{
    struct Case {
        const char* name;
        ScreenCaptureError error;
        bool allowed;
        const char* message;
    };
    // The last two rows carry the same error and differ in `allowed` alone. The message depends on
    // whether screen access is believed granted, so users who have granted it aren't sent to the
    // settings.
    const Case cases[] = {
        {"declined", {ScreenCaptureError::streamErrorDomain, ScreenCaptureError::userDeclinedCode}, true,
         "Screen Recording was declined. Enable this copy of PierLane in System Settings, then quit and reopen it if "
         "the system asks."},
        {"no display while access is believed granted",
         {ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode}, true,
         "Permission is allowed, but the system could not start its capture service. Try again after unlocking the computer or "
         "restarting PierLane. This is not a denied permission."},
        {"no display without access", {ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode}, false,
         "Access is not available to this running copy. Enable PierLane in System Settings, then reopen it. A rebuilt "
         "local app may need its entry removed and added again."},
    };
    const QList<RecordingSource> earlier = {listedDisplay(1), listedWindow(4711, QStringLiteral("Editor — Notes"))};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setListed(earlier);
        // A refresh that works comes first in every case. It clears the previous case's error and
        // sets the list and the "Ready." status that the failing refresh has to leave alone.
        ASSERT_TRUE(refreshed());
        session->setSelectedSource(RecordingSource::Kind::window(4711));
        allowed = c.allowed;
        // Display 7 is set along with the error but the listing throws before returning it, so it
        // must not appear in the sources.
        setListed({listedDisplay(7)}, std::make_exception_ptr(ScreenCaptureException(c.error)));
        ASSERT_TRUE(refreshed());
        EXPECT_EQ(session->error(), QString::fromUtf8(c.message));
        // A failed refresh doesn't offer the settings, even when access was declined. A quick
        // start that meets the same listing error does.
        EXPECT_FALSE(session->errorNeedsSettings());
        EXPECT_EQ(session->sources(), earlier);
        EXPECT_EQ(session->selectedSource(), RecordingSource::Kind::window(4711));
        EXPECT_EQ(session->statusText(), QStringLiteral("Ready."));
        // The error is reported without moving to the failed phase, so the earlier list can still
        // be used.
        EXPECT_EQ(session->phase(), RecordingPhase::idle);
    }
}

TEST_F(SessionStart, ARefreshWhileRefreshingRecordingOrQuittingDoesNothing)
{
    // A refresh already running: the second request lists nothing more.
    setListed({listedDisplay(1)});
    // Holding the listing makes sure the first refresh is still running when the second is asked
    // for. Without it the first might already be over.
    holdListing = true;
    session->refreshSources();
    session->refreshSources();
    holdListing = false;
    ASSERT_TRUE(waitUntil([&] { return !session->loadingSources(); }));
    // Allows time for a wrongly queued second listing to run. Checked at once, the count could be
    // 1 simply because the second had not started.
    spinFor(20);
    EXPECT_EQ(listingCount(), 1);

    for (const RefusingCase& c : refusingCases) {
        SCOPED_TRACE(c.name);
        auto quiet = refusingSession(c.phase, c.quitting);
        // The counter belongs to the fixture and includes earlier sessions, so each case compares
        // with the count just before it.
        const int before = listingCount();
        quiet->refreshSources();
        EXPECT_FALSE(quiet->loadingSources());
        spinFor(20);
        EXPECT_EQ(listingCount(), before);
        EXPECT_TRUE(quiet->sources().isEmpty());
    }
}

TEST_F(SessionStart, QuittingCancelsARunningRefreshWhoseListIsDropped)
{
    setListed({listedDisplay(1)});
    holdListing = true;
    session->refreshSources();
    ASSERT_TRUE(session->loadingSources());
    bool answered = false;
    session->shutdown([&](bool) { answered = true; });
    // The listing can't be interrupted and still returns its list after the shutdown. What is
    // tested is that the session throws that late list away.
    holdListing = false;
    ASSERT_TRUE(waitUntil([&] { return !session->loadingSources(); }));
    EXPECT_TRUE(session->sources().isEmpty());
    EXPECT_EQ(session->selectedSource(), std::nullopt);
    // This is the text of a session that has never finished a refresh, so the dropped list didn't
    // turn it into "Ready.".
    EXPECT_EQ(session->statusText(), QStringLiteral("Choose a source to record video only."));
    // The shutdown's answer may come after loading has ended, so it is waited for. Waiting also
    // keeps `answered` alive until the callback has used it.
    EXPECT_TRUE(waitUntil([&] { return answered; }));
}

TEST_F(SessionStart, ChoosingWithNothingListedSelectedDoesNothing)
{
    struct Case {
        const char* name;
        std::optional<RecordingSource::Kind> selected;
    };
    // A selection can outlive the list it came from. Both rows must stop before the screen access
    // check, so the user sees neither a permission prompt nor a panel for a source that can't be
    // recorded.
    const Case cases[] = {
        {"nothing selected", std::nullopt},
        {"a window no longer listed", RecordingSource::Kind::window(99)},
    };
    setListed({listedDisplay(1), listedWindow(4711, QStringLiteral("Editor — Notes"))});
    ASSERT_TRUE(refreshed());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->setSelectedSource(c.selected);
        session->chooseDestinationAndStart();
        spinFor(20);
        EXPECT_EQ(session->phase(), RecordingPhase::idle);
        EXPECT_EQ(session->statusText(), QStringLiteral("Ready."));
        EXPECT_EQ(screenChecks, 0);
        EXPECT_TRUE(panel.requests.isEmpty());
    }
}

TEST_F(SessionStart, ChoosingWhileBusyRefreshingOrQuittingDoesNothing)
{
    setListed({listedDisplay(1)});
    ASSERT_TRUE(refreshed());
    struct Case {
        const char* name;
        RecordingPhase phase;
        bool refreshing;
        bool quitting;
    };
    // The quitting row uses the ready phase, which isn't busy, so the shutdown alone accounts for
    // the refusal.
    const Case cases[] = {
        {"preparing", RecordingPhase::preparing, false, false},
        {"recording", RecordingPhase::recording, false, false},
        {"refreshing", RecordingPhase::idle, true, false},
        {"quitting", RecordingPhase::ready, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto quiet = makeSession(nullptr);
        // Each session gets a list and a selection first. Otherwise the request would end for want
        // of a source and the row's state would go untested.
        ASSERT_TRUE(refreshed(*quiet));
        if (c.refreshing) {
            holdListing = true;
            quiet->refreshSources();
        }
        if (c.quitting)
            quiet->shutdown({});
        // Set after the refresh and the shutdown, so neither can change the phase that is compared
        // below.
        quiet->setStateForTesting(c.phase);
        quiet->chooseDestinationAndStart();
        spinFor(20);
        EXPECT_EQ(quiet->phase(), c.phase);
        EXPECT_EQ(screenChecks, 0);
        EXPECT_TRUE(panel.requests.isEmpty());
        // Lets the held listing end before `quiet` goes out of scope and before the next case asks
        // for a new one.
        holdListing = false;
        ASSERT_TRUE(waitUntil([&] { return !quiet->loadingSources(); }));
    }
}

TEST_F(SessionStart, ATakeChosenInThePanelCountsDownRecordsAndIsRemembered)
{
    options->setHideNotch(true);
    // The file need not exist. Its folder is what the panel is expected to open in, and the
    // display is what the new take must replace as the remembered source.
    lastUsed.remember(RecordingSource::Kind::display(1), chosen(QStringLiteral("Earlier.mp4")));
    setListed({listedDisplay(1), listedWindow(4711, QStringLiteral("Editor — Notes"))});
    ASSERT_TRUE(refreshed());
    session->setSelectedSource(RecordingSource::Kind::window(4711));
    QStringList statuses;
    QObject::connect(session.get(), &RecordingSession::changed, [&] {
        // The signal can come several times with the same text, for instance on ticks, so repeats
        // in a row are dropped. The connection is made after the refresh, which keeps "Ready." out
        // of the list.
        if (statuses.isEmpty() || statuses.last() != session->statusText())
            statuses.append(session->statusText());
    });
    session->chooseDestinationAndStart();
    // The phase changes within the call, before any access check has answered, so a second request
    // made right away would find the session busy.
    EXPECT_EQ(session->phase(), RecordingPhase::preparing);
    ASSERT_TRUE(panelOpened());
    EXPECT_EQ(session->phase(), RecordingPhase::preparing);
    EXPECT_TRUE(session->savePanelOpen());
    ASSERT_EQ(panel.requests.size(), 1);
    const RecordingSavePanelRequest& request = panel.requests.first();
    EXPECT_EQ(request.title, QStringLiteral("Save original recording"));
    EXPECT_EQ(request.prompt, QStringLiteral("Start countdown"));
    EXPECT_EQ(request.message, QStringLiteral("The full source is preserved. Follow mouse and Auto zoom are applied in "
                                              "the editor when enabled."));
    EXPECT_EQ(request.contentTypeName, QStringLiteral("MPEG-4 movie"));
    EXPECT_EQ(request.fileSuffix, QStringLiteral("mp4"));
    EXPECT_TRUE(request.canCreateDirectories);
    EXPECT_EQ(request.proposedName, fixedTakeName);
    // URLs are compared as written, so the trailing slash of the folder is part of the expected
    // value.
    EXPECT_EQ(request.directory, QUrl::fromLocalFile(folder.path() + QLatin1Char('/')));

    panel.answer(chosen(QStringLiteral("Demo.mp4")));
    ASSERT_TRUE(waitUntil([&] { return session->phase() == RecordingPhase::recording; }));
    // The whole sequence is compared, so a step that is missing, repeated or out of order fails.
    // The last text mentions the notch because hideNotch was turned on above.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Checking Screen Recording access…"), startPanelText,
                                     QStringLiteral("Recording starts in 3…"), QStringLiteral("Recording starts in 2…"),
                                     QStringLiteral("Recording starts in 1…"), QStringLiteral("Starting video capture…"),
                                     QStringLiteral("Recording · notch hidden in video")}));
    EXPECT_EQ(takeSources, (QList<RecordingSource>{listedWindow(4711, QStringLiteral("Editor — Notes"))}));
    // The window has replaced the display remembered at the top, so the next quick start would use
    // it.
    EXPECT_EQ(lastUsed.source(), RecordingSource::Kind::window(4711));
    EXPECT_EQ(screenChecks, 1);
    session->stop();
    ASSERT_TRUE(resting(*session));
    EXPECT_EQ(session->phase(), RecordingPhase::ready);
    // The capture wrote to a staged file. The URL given here is the name chosen in the panel,
    // where the file is expected once the session is ready.
    EXPECT_EQ(session->originalURL(), chosen(QStringLiteral("Demo.mp4")));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("Demo.mp4"))));
}

TEST_F(SessionStart, ThePreflightRefusesAsEachCheckSays)
{
    using Status = PermissionProvider::Status;
    using Type = RecordingMediaType;
    struct Case {
        const char* name;
        ScreenCaptureResult screen;
        bool microphone;
        Status microphoneStatus;
        bool camera;
        Status cameraStatus;
        std::vector<Type> asked;
        bool panelOpens;
        std::optional<QString> error;
        bool needsSettings;
        const char* status;
    };
    const ScreenCaptureResult granted{true, QString()};
    const ScreenCaptureResult refused{false, QStringLiteral("Screen Recording was declined.")};
    // The checks run in the order screen, microphone, camera. A screen refusal means that neither
    // device is asked about, and a microphone refusal stops before the camera. A refused camera
    // doesn't stop the request: the panel opens with no error. An unavailable microphone, as
    // opposed to a refused one, doesn't point to the settings.
    const Case cases[] = {
        {"screen recording not granted", refused, true, Status::authorized, true, Status::authorized, {}, false,
         QStringLiteral("Screen Recording was declined."), true, "Screen Recording is not available."},
        {"microphone refused", granted, true, Status::denied, true, Status::authorized, {Type::audio}, false,
         QStringLiteral("Microphone access is off. Check that a device is connected and chosen as the input, "
                        "then try again."),
         true, "Microphone is not available."},
        {"microphone unavailable", granted, true, Status::provisional, false, Status::authorized, {Type::audio}, false,
         QStringLiteral("Microphone access is unavailable on this computer."), false, "Microphone is not available."},
        {"camera refused", granted, true, Status::authorized, true, Status::denied, {Type::audio, Type::video}, true,
         std::nullopt, false, "Choose where to save the original video."},
        {"both granted", granted, true, Status::authorized, true, Status::authorized, {Type::audio, Type::video},
         true, std::nullopt, false, "Choose where to save the original video."},
        {"the camera alone", granted, false, Status::denied, true, Status::authorized, {Type::video}, true,
         std::nullopt, false, "Choose where to save the original video."},
        {"neither wanted", granted, false, Status::denied, false, Status::denied, {}, true, std::nullopt, false,
         "Choose where to save the original video."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options->setMicrophone(c.microphone);
        options->setCamera(c.camera);
        permissions.setMicrophone(c.microphoneStatus);
        permissions.setCamera(c.cameraStatus);
        screenAccess = c.screen;
        {
            QMutexLocker lock(&listingMutex);
            avAsked.clear();
        }
        panel.requests.clear();
        // A new session for each row, so an error or a phase from the row before can't be mistaken
        // for this one's result.
        auto start = makeSession(nullptr);
        setListed({listedDisplay(1)});
        ASSERT_TRUE(refreshed(*start));
        start->chooseDestinationAndStart();
        if (c.panelOpens) {
            ASSERT_TRUE(panelOpened());
            EXPECT_EQ(start->phase(), RecordingPhase::preparing);
            // Ends the request so that the session comes to rest and the shared panel holds no
            // completion when the next row starts.
            panel.answer(std::nullopt);
        } else {
            ASSERT_TRUE(resting(*start));
            // Gives a panel that opens wrongly, after the failure, time to show itself.
            spinFor(20);
            EXPECT_EQ(start->phase(), RecordingPhase::failed);
            EXPECT_EQ(start->statusText(), QString::fromUtf8(c.status));
            EXPECT_TRUE(panel.requests.isEmpty());
        }
        // Checked for both outcomes. In the refused-camera row it shows that cancelling the panel
        // leaves no camera error behind.
        EXPECT_EQ(start->error(), c.error);
        EXPECT_EQ(start->errorNeedsSettings(), c.needsSettings);
        EXPECT_EQ(asked(), c.asked);
    }
}

TEST_F(SessionStart, WithTheCameraRefusedTheTakeRecordsWithoutTheWebcamAndSaysSo)
{
    MemoryCameraCapture camera;
    // The camera and its device are there and would work, so the missing webcam recording can come
    // from the refused permission alone.
    camera.setDevices({QStringLiteral("/dev/video0")});
    MemoryMediaFileEncoder encoder;
    RecordingCameraCapture webcam(
        camera,
        [] {
            return QList<RecordingCameraCapture::Camera>{
                {QStringLiteral("/dev/video0"), QStringLiteral("Integrated Camera")}};
        },
        encoder);
    options->setMicrophone(true);
    options->setCamera(true);
    permissions.setMicrophone(PermissionProvider::Status::authorized);
    permissions.setCamera(PermissionProvider::Status::denied);
    // Declared after the webcam, so the session is destroyed first and never holds a pointer to a
    // webcam that is gone.
    auto start = makeSession(&webcam);
    setListed({listedDisplay(1)});
    ASSERT_TRUE(refreshed(*start));
    start->chooseDestinationAndStart();
    ASSERT_TRUE(panelOpened());
    panel.answer(chosen(QStringLiteral("Demo.mp4")));
    ASSERT_TRUE(waitUntil([&] { return start->phase() == RecordingPhase::recording; }));
    // The permission message is placed whole inside the notice, its full stop included, hence the
    // "again.)." in the text.
    const QString notice = QStringLiteral(
        "Camera unavailable (Camera access is off. Check that a device is connected and chosen as the input, then "
        "try again.). Screen recording continued without the webcam.");
    EXPECT_EQ(start->avNotice(), notice);
    // Leaves time for frames to arrive if the webcam had been started in spite of the refusal.
    spinFor(30);
    EXPECT_EQ(webcam.framesWritten(), 0);
    start->stop();
    ASSERT_TRUE(resting(*start));
    EXPECT_EQ(start->phase(), RecordingPhase::ready);
    EXPECT_EQ(start->webcamURL(), std::nullopt);
    // The notice stays after the take is finished, so the user can still learn why there is no
    // webcam file.
    EXPECT_EQ(start->avNotice(), notice);
    // Neither a webcam file nor a staging folder may be left beside the take.
    EXPECT_EQ(startFolderEntries(folder.path()), QStringList{QStringLiteral("Demo.mp4")});
}

TEST_F(SessionStart, APanelCancelledOrClosedWithoutAFileReturnsToIdle)
{
    struct Case {
        const char* name;
        std::optional<QUrl> answer;
    };
    // An optional holding an empty URL isn't the same as no value: the second row passes a plain
    // has_value() check and must still count as cancelled.
    const Case cases[] = {
        {"cancelled", std::nullopt},
        {"closed without a file", QUrl()},
    };
    // One session serves both rows, so the second also shows that a cancelled request leaves it
    // ready for a new one.
    setListed({listedDisplay(1)});
    ASSERT_TRUE(refreshed());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->chooseDestinationAndStart();
        ASSERT_TRUE(panelOpened());
        panel.answer(c.answer);
        // No wait is needed because answer() runs the session's callback before it returns.
        EXPECT_EQ(session->phase(), RecordingPhase::idle);
        EXPECT_EQ(session->statusText(), startCancelledText);
        EXPECT_EQ(session->error(), std::nullopt);
        EXPECT_FALSE(session->savePanelOpen());
        spinFor(20);
        EXPECT_TRUE(takeSources.isEmpty());
        // No staging folder may appear either, so nothing is created on disk before a destination
        // is known.
        EXPECT_EQ(startFolderEntries(folder.path()), QStringList{});
    }
}

TEST_F(SessionStart, StoppingDuringThePreflightOrWithThePanelOpenReturnsToIdle)
{
    enum class Held { screen, microphone, panel };
    struct Case {
        const char* name;
        Held held;
        PermissionProvider::Status microphone;
        // What the cancelled request leaves once its answer comes.
        std::optional<QString> error;
        const char* status;
    };
    const Case cases[] = {
        {"the screen check", Held::screen, PermissionProvider::Status::authorized, std::nullopt,
         "Recording cancelled."},
        {"the microphone check", Held::microphone, PermissionProvider::Status::authorized, std::nullopt,
         "Recording cancelled."},
        // The microphone's refusal is said even after the request ended; the
        // phase stays idle.
        {"the microphone check, refused", Held::microphone, PermissionProvider::Status::denied,
         QStringLiteral("Microphone access is off. Check that a device is connected and chosen as the input, "
                        "then try again."),
         "Microphone is not available."},
        {"the open panel", Held::panel, PermissionProvider::Status::authorized, std::nullopt, "Recording cancelled."},
    };
    setListed({listedDisplay(1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options->setMicrophone(true);
        permissions.setMicrophone(c.microphone);
        // The holds are set before the request starts, because the checks read them as soon as
        // they run.
        holdScreen = c.held == Held::screen;
        holdAV = c.held == Held::microphone;
        heldScreen = nullptr;
        {
            QMutexLocker lock(&listingMutex);
            avAsked.clear();
        }
        panel.requests.clear();
        panel.closes = 0;
        auto start = makeSession(nullptr);
        ASSERT_TRUE(refreshed(*start));
        start->chooseDestinationAndStart();
        // Waits until the request has reached the step in question. Stopping earlier would test a
        // different moment from the one the row names.
        switch (c.held) {
        case Held::screen: ASSERT_TRUE(waitUntil([&] { return bool(heldScreen); })); break;
        case Held::microphone: ASSERT_TRUE(waitUntil([&] { return !asked().empty(); })); break;
        case Held::panel: ASSERT_TRUE(panelOpened()); break;
        }
        EXPECT_EQ(start->phase(), RecordingPhase::preparing);
        start->stop();
        // Stopping takes effect at once and doesn't wait for the answer that is still held.
        EXPECT_EQ(start->phase(), RecordingPhase::idle);
        EXPECT_EQ(start->statusText(), startCancelledText);
        EXPECT_FALSE(start->savePanelOpen());
        // The session closes the panel just when it had opened one. In the other rows a call to
        // close() would be a surprise.
        EXPECT_EQ(panel.closes, c.held == Held::panel ? 1 : 0);
        // The held answer comes after all.
        if (heldScreen)
            std::exchange(heldScreen, nullptr)(ScreenCaptureResult{true, QString()});
        // The microphone check now returns on its worker. By then the request has been stopped, so
        // its result must not carry the start any further.
        holdAV = false;
        spinFor(30);
        EXPECT_EQ(start->phase(), RecordingPhase::idle);
        EXPECT_EQ(start->statusText(), QString::fromUtf8(c.status));
        EXPECT_EQ(start->error(), c.error);
        // In the first three rows the late answer must not open a panel. In the last the count
        // stays at the one that was already open.
        EXPECT_EQ(panel.requests.size(), c.held == Held::panel ? 1 : 0);
        EXPECT_TRUE(takeSources.isEmpty());
    }
}

TEST_F(SessionStart, AQuickStartWithNothingToStartFromAnswersFalse)
{
    // Never created, so the remembered path leads nowhere.
    const QString deleted = folder.filePath(QStringLiteral("Deleted"));
    // A folder this user cannot write into: for root, whom mode bits do not
    // stop, one the kernel refuses writes to.
    QString readOnly = folder.filePath(QStringLiteral("ReadOnly"));
    if (geteuid() == 0) {
        readOnly = QStringLiteral("/proc/sys");
    } else {
        ASSERT_TRUE(QDir().mkpath(readOnly));
        ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    }
    struct Case {
        const char* name;
        std::optional<QString> source;
        std::optional<QString> folder;
    };
    // The source is stored as a kind, a colon and an id. Each row spoils one thing: "screen" isn't
    // a kind that decodes, "window:" has no id, and the later rows have a good source with an
    // unusable folder.
    const Case cases[] = {
        {"nothing remembered", std::nullopt, folder.path()},
        {"a source that does not decode", QStringLiteral("screen:1"), folder.path()},
        {"a source without its id", QStringLiteral("window:"), folder.path()},
        {"the folder deleted", QStringLiteral("display:1"), deleted},
        {"the folder read-only", QStringLiteral("display:1"), readOnly},
        {"no folder remembered", QStringLiteral("display:1"), std::nullopt},
    };
    setListed({listedDisplay(1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys are removed first, so a row that leaves one out really has it missing and
        // doesn't inherit the previous row's value.
        defaults.remove(RecordingLastUsed::lastSourceKey);
        defaults.remove(RecordingLastUsed::lastFolderKey);
        if (c.source)
            defaults.setValue(QStringLiteral("recording.lastSource"), *c.source);
        if (c.folder)
            defaults.setValue(QStringLiteral("recording.lastFolder"), *c.folder);
        int setups = 0;
        // False comes back at once, and the setup callback isn't used. It is for the caller to act
        // on the answer, whereas the callback is for a source found missing later.
        EXPECT_FALSE(session->quickStart([&] { ++setups; }));
        spinFor(20);
        EXPECT_EQ(session->phase(), RecordingPhase::idle);
        EXPECT_EQ(session->statusText(), QStringLiteral("Choose a source to record video only."));
        EXPECT_EQ(screenChecks, 0);
        // The fixture's session has not refreshed in this test, so a count of zero shows that the
        // refusal is decided from the stored values alone.
        EXPECT_EQ(listingCount(), 0);
        EXPECT_EQ(setups, 0);
    }
    // Restores write access for the owner before the temporary folder is cleared away. As root the
    // path is /proc/sys, which must be left alone.
    if (geteuid() != 0)
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SessionStart, AQuickStartWhileBusyOrQuittingAnswersTrueAndChangesNothing)
{
    // A usable source and folder are remembered, so the session's state is the one thing that can
    // hold the quick start back.
    lastUsed.remember(RecordingSource::Kind::display(1), chosen(QStringLiteral("Earlier.mp4")));
    setListed({listedDisplay(1)});
    for (const RefusingCase& c : refusingCases) {
        SCOPED_TRACE(c.name);
        auto quiet = refusingSession(c.phase, c.quitting);
        const QString status = quiet->statusText();
        int setups = 0;
        // True doesn't promise a new take. It tells the caller that there is nothing to set up,
        // unlike the false given when nothing usable is remembered.
        EXPECT_TRUE(quiet->quickStart([&] { ++setups; }));
        spinFor(20);
        EXPECT_EQ(quiet->phase(), c.phase);
        EXPECT_EQ(quiet->statusText(), status);
        EXPECT_EQ(screenChecks, 0);
        EXPECT_EQ(listingCount(), 0);
        EXPECT_EQ(setups, 0);
    }
}

TEST_F(SessionStart, AQuickStartWhoseWindowClosedAsksForTheSetupOnce)
{
    lastUsed.remember(RecordingSource::Kind::window(4711), chosen(QStringLiteral("Earlier.mp4")));
    const QList<RecordingSource> now = {listedDisplay(1), listedWindow(99, QStringLiteral("Terminal — bash"))};
    setListed(now);
    int setups = 0;
    // True although the window is gone: the stored values are well formed, and the loss is found
    // only when the sources have been listed.
    ASSERT_TRUE(session->quickStart([&] { ++setups; }));
    EXPECT_EQ(session->phase(), RecordingPhase::preparing);
    ASSERT_TRUE(waitUntil([&] { return session->phase() == RecordingPhase::idle; }));
    // Setup is counted after this pause, so a second call that came late would be noticed.
    spinFor(20);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(session->statusText(), QStringLiteral("Last source is no longer available. Choose a source."));
    EXPECT_EQ(session->sources(), now);
    // The list fetched for the quick start is kept and the selection falls back to its first
    // entry, as after a refresh, so the setup can be shown without listing again.
    EXPECT_EQ(session->selectedSource(), RecordingSource::Kind::display(1));
    EXPECT_FALSE(session->loadingSources());
    EXPECT_EQ(session->error(), std::nullopt);
    EXPECT_TRUE(takeSources.isEmpty());
    EXPECT_TRUE(panel.requests.isEmpty());
}

TEST_F(SessionStart, AQuickStartRecordsTheRememberedWindowUnderItsTitleOfNow)
{
    lastUsed.remember(RecordingSource::Kind::window(4711), chosen(QStringLiteral("Earlier.mp4")));
    setListed({listedDisplay(1), listedWindow(4711, QStringLiteral("Editor — Renamed"))});
    int setups = 0;
    ASSERT_TRUE(session->quickStart([&] { ++setups; }));
    ASSERT_TRUE(waitUntil([&] { return session->phase() == RecordingPhase::recording; }));
    // The window is found again by its id. The title comes from the new listing, not from an
    // earlier one.
    EXPECT_EQ(takeSources, (QList<RecordingSource>{listedWindow(4711, QStringLiteral("Editor — Renamed"))}));
    EXPECT_EQ(session->selectedSource(), RecordingSource::Kind::window(4711));
    EXPECT_TRUE(panel.requests.isEmpty());
    session->stop();
    ASSERT_TRUE(resting(*session));
    EXPECT_EQ(session->phase(), RecordingPhase::ready);
    // The take goes into the folder of the remembered file but gets a fresh name from the clock,
    // so "Earlier.mp4" isn't used again.
    EXPECT_EQ(session->originalURL(), chosen(fixedTakeName));
    EXPECT_EQ(setups, 0);
}

TEST_F(SessionStart, AQuickStartWhoseListingFailsFailsAsTheListingSays)
{
    lastUsed.remember(RecordingSource::Kind::display(1), chosen(QStringLiteral("Earlier.mp4")));
    setListed({}, std::make_exception_ptr(ScreenCaptureException(
                      {ScreenCaptureError::streamErrorDomain, ScreenCaptureError::userDeclinedCode})));
    int setups = 0;
    ASSERT_TRUE(session->quickStart([&] { ++setups; }));
    // A refresh with the same listing error stays idle. A quick start has a take under way, so it
    // ends in the failed phase and offers the settings.
    ASSERT_TRUE(waitUntil([&] { return session->phase() == RecordingPhase::failed; }));
    EXPECT_EQ(session->statusText(), QStringLiteral("Recording could not start."));
    EXPECT_EQ(session->error(), QStringLiteral("Screen Recording was declined. Enable this copy of PierLane in System "
                                               "Settings, then quit and reopen it if the system asks."));
    EXPECT_TRUE(session->errorNeedsSettings());
    // The setup callback is meant for a missing source. A failed listing is reported as an error
    // instead.
    EXPECT_EQ(setups, 0);
    EXPECT_TRUE(takeSources.isEmpty());
}

TEST_F(SessionStart, AQuickStartRefusedScreenAccessFailsBeforeListing)
{
    lastUsed.remember(RecordingSource::Kind::display(1), chosen(QStringLiteral("Earlier.mp4")));
    setListed({listedDisplay(1)});
    screenAccess = {false, QStringLiteral("Screen Recording was declined.")};
    // An empty callback is accepted here, as this path ends before a setup could be asked for.
    ASSERT_TRUE(session->quickStart({}));
    ASSERT_TRUE(waitUntil([&] { return session->phase() == RecordingPhase::failed; }));
    EXPECT_EQ(session->statusText(), QStringLiteral("Screen Recording is not available."));
    EXPECT_EQ(session->error(), QStringLiteral("Screen Recording was declined."));
    EXPECT_TRUE(session->errorNeedsSettings());
    spinFor(20);
    // Screen access is checked before the sources are listed, so a refusal means that no listing
    // is even attempted.
    EXPECT_EQ(listingCount(), 0);
}


TEST_F(SessionStart, AQuickStartStoppedWhileItListsStartsNothing)
{
    lastUsed.remember(RecordingSource::Kind::display(1), chosen(QStringLiteral("Earlier.mp4")));
    setListed({listedDisplay(1)});
    holdListing = true;
    int setups = 0;
    ASSERT_TRUE(session->quickStart([&] { ++setups; }));
    // The count goes up when access is asked for, and the answer is queued. The pause that follows
    // lets it arrive, so the request has moved on to the held listing before it is stopped.
    ASSERT_TRUE(waitUntil([&] { return screenChecks == 1; }));
    spinFor(20);
    EXPECT_EQ(session->phase(), RecordingPhase::preparing);
    session->stop();
    EXPECT_EQ(session->phase(), RecordingPhase::idle);
    EXPECT_EQ(session->statusText(), startCancelledText);
    holdListing = false;
    // The listing is counted after its hold, so reaching 1 shows that it really ran on after the
    // stop. Its result still has to travel back to the session, hence the further pause.
    ASSERT_TRUE(waitUntil([&] { return listingCount() == 1; }));
    spinFor(30);
    EXPECT_EQ(session->phase(), RecordingPhase::idle);
    EXPECT_EQ(session->statusText(), startCancelledText);
    // The late list is dropped entirely: it isn't published as the sources, starts no take and
    // doesn't ask for the setup.
    EXPECT_TRUE(session->sources().isEmpty());
    EXPECT_TRUE(takeSources.isEmpty());
    EXPECT_EQ(setups, 0);
}
