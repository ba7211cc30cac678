// Takes through the session over a capture of the test's own, into real
// folders under a fresh temporary folder.
#include "recorder/capture/RecordingSession.h"

#include "platform/memory/MemoryCameraCapture.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "platform/memory/MemoryPointerSampler.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "recorder/capture/RecordingCameraCapture.h"
#include "recorder/capture/RecordingLastUsed.h"
#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/capture/RecordingOptions.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// What the test's capture saw and is to do.
struct CaptureScript {
    bool prepareThrows = false;
    // Rethrown by the preparer after it has stored the request. No capture exists then, so no
    // finish is recorded. Null means that preparing succeeds.
    std::exception_ptr prepareError;
    // Rethrown from start() before a frame is reported or the file is written, so a failing start
    // leaves an empty staging folder to clear away.
    std::exception_ptr startError;
    // Raised by finish(false) alone. A script may carry it and still be discarded without an
    // error.
    std::exception_ptr finishError;
    // Handed out as the capture's degradedMessage(). The session shows it as its avNotice() while
    // the recording goes on.
    std::optional<QString> degraded;
    // A frame of the whole 1920 × 1080 screen, shown and accepted at this
    // host time when the stream starts.
    std::optional<double> frameAt;
    // Seen.
    std::optional<RecordingTakeRequest> request;
    int starts = 0;
    std::vector<bool> finishes; // the discard flag of each finish
};

// A capture that plays its script instead of recording a screen. The session owns the capture,
// while the script is shared with the test, so what was seen can still be read after the session
// has let the capture go.
class ScriptedCapture : public RecordingTakeCapture {
public:
    explicit ScriptedCapture(std::shared_ptr<CaptureScript> script)
        : m_script(std::move(script))
    {
    }
    // The order matters: a scripted error comes first, then the frame, then the file. By the time
    // start() returns, the motion state has its first frame and the staged file has its bytes.
    void start() override
    {
        ++m_script->starts;
        if (m_script->startError)
            std::rethrow_exception(m_script->startError);
        // The session sets motionState for takes that read the pointer and leaves it null for the
        // others, so a script with a frameAt also has to work without one.
        if (m_script->request->motionState && m_script->frameAt) {
            const double at = *m_script->frameAt;
            // The same time serves as shown and accepted time, which makes this frame the zero
            // point of the take. With frameAt 1000 and the clock at 1000.5, snapshot() later gives
            // a time of 0.5.
            m_script->request->motionState->willConsume(RecordingMotionFrame{
                at, at, RecordingMotionGeometry{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1, 1)}});
            m_script->request->motionState->frameAccepted(at);
        }
        // These few bytes stand for the whole video. Tests compare the published or kept file with
        // them to see that the session passed the staged file on complete.
        QFile file(m_script->request->url.toLocalFile());
        if (file.open(QIODevice::WriteOnly))
            file.write("moov and frames");
    }
    void finish(bool discard) override
    {
        // Noted before the throw, so a finish that fails is still counted.
        m_script->finishes.push_back(discard);
        if (!discard && m_script->finishError)
            std::rethrow_exception(m_script->finishError);
    }
    std::optional<QString> degradedMessage() const override { return m_script->degraded; }

private:
    std::shared_ptr<CaptureScript> m_script;
};

// Makes the callable that begin() takes. It shares ownership of the script, so it can run later
// from the event loop and can be made again from the same script for a second take.
RecordingTakePreparer preparer(const std::shared_ptr<CaptureScript>& script)
{
    return [script](const RecordingTakeRequest& request) -> std::unique_ptr<RecordingTakeCapture> {
        // The copy is kept beyond the take, together with its progress, failure and notice
        // callbacks and its motion state. Tests use it to play the writer, also after the take has
        // ended. An empty request proves that the session never got as far as preparing.
        script->request = request;
        if (script->prepareError)
            std::rethrow_exception(script->prepareError);
        return std::make_unique<ScriptedCapture>(script);
    };
}

// The pointer of one take; says when it is released.
class TakePointer : public MemoryPointerSampler {
public:
    // The counter is shared because it has to outlive the sampler, which reports to it from its
    // destructor.
    explicit TakePointer(std::shared_ptr<int> released)
        : m_released(std::move(released))
    {
    }
    ~TakePointer() override { ++*m_released; }

private:
    std::shared_ptr<int> m_released;
};

// Files of the user's own, there before a take.
void placeUsersFiles(const QString& folder, const QStringList& names)
{
    // A failed ASSERT leaves just this helper, not the test that called it. Callers therefore wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    for (const QString& name : names) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
}

// Hidden entries are listed too, because the staging folder's name begins with a dot and a
// forgotten one would otherwise go unnoticed. The names come sorted, so callers can compare them
// with a sorted list.
QStringList takeFolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// One session over memory services, with a clock and free space that the test sets by hand. The
// services read the fixture's fields at each call, so a test can change them between takes or in
// the middle of one. The session holds plain pointers to the options and to lastUsed, so it is
// declared after both and is destroyed before them.
class SessionTake : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        options = std::make_unique<RecordingOptions>(defaults);
        RecordingSession::Services services;
        services.options = options.get();
        // An empty optional stands for a volume whose free space is not known.
        services.availableBytes = [this](const QString&) { return free; };
        services.screenAccessAllowed = [this] { return allowed; };
        services.recordCaptureAccess = [this](bool granted) { accessRecords.push_back(granted); };
        // Time stands still until a test adds to now, so elapsed seconds come from the test's own
        // numbers and not from how fast the machine is.
        services.clock = [this] { return now; };
        // These two run on real time, unlike the clock. Three countdown steps take about 15 ms,
        // and the ticker looks at the clock every 2 ms.
        services.countdownStep = std::chrono::milliseconds(5);
        services.tickInterval = std::chrono::milliseconds(2);
        // Runs once for each take that reads the pointer. The count made here and the count from
        // the destructor together show whether a sampler is still alive.
        services.makePointerSampler = [this]() -> std::unique_ptr<PointerSampler> {
            ++pointersMade;
            auto made = std::make_unique<TakePointer>(pointersReleased);
            // Not owned: the session gets the sampler and decides when it goes. The position is
            // set before it is handed over, so the first reading already finds the pointer in
            // place.
            pointer = made.get();
            pointer->place(pointerAt);
            return made;
        };
        services.lastUsed = &lastUsed;
        session = std::make_unique<RecordingSession>(services);
        // The signal also comes when neither text nor countdown has changed, as on a tick.
        // Dropping a value equal to the last one leaves the sequence of distinct values, which
        // tests compare as a whole.
        QObject::connect(session.get(), &RecordingSession::changed, [this] {
            if (statuses.isEmpty() || statuses.last() != session->statusText())
                statuses.append(session->statusText());
            if (session->countdown() && (countdowns.empty() || countdowns.back() != *session->countdown()))
                countdowns.push_back(*session->countdown());
        });
    }

    QUrl demo() const { return QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.mp4"))); }
    bool recording() { return waitUntil([&] { return session->phase() == RecordingPhase::recording; }); }
    // Becomes true however the take ended: saved, failed or cancelled. Tests check the phase
    // afterwards to tell which it was.
    bool resting()
    {
        return waitUntil([&] { return !RecordingSession::isBusy(session->phase()); });
    }

    QTemporaryDir folder;
    MemoryUserDefaults defaults;
    std::unique_ptr<RecordingOptions> options;
    // Far above the 600 MB a take needs, so space plays no part unless a test lowers it.
    std::optional<qint64> free = 10'000'000'000;
    bool allowed = true;
    std::vector<bool> accessRecords;
    // Host time in seconds. Starting away from zero shows up code that takes host time for the
    // take's own time.
    double now = 1000;
    RecordingLastUsed lastUsed{defaults};
    int pointersMade = 0;
    std::shared_ptr<int> pointersReleased = std::make_shared<int>(0);
    TakePointer* pointer = nullptr;
    // A quarter across and a quarter down a 1920 × 1080 screen: 480 / 1920 and 270 / 1080 are both
    // 0.25.
    std::optional<QPoint> pointerAt = QPoint(480, 270);
    std::unique_ptr<RecordingSession> session;
    QStringList statuses;
    std::vector<int> countdowns;
};

TEST_F(SessionTake, ATakeCountsDownRecordsAndIsPublishedUnderTheChosenName)
{
    // Both rounds run on the same session, so the second also shows that a finished take leaves
    // nothing behind that hinders the next.
    for (bool hideNotch : {false, true}) {
        SCOPED_TRACE(hideNotch ? "notch hidden" : "overlays included");
        QTemporaryDir takeFolder;
        ASSERT_TRUE(takeFolder.isValid());
        options->setHideNotch(hideNotch);
        statuses.clear();
        countdowns.clear();
        auto script = std::make_shared<CaptureScript>();
        // The chosen name ends in .mov on purpose. The take is published as Demo.mp4, as checked
        // further down, so the session puts its own extension in place of the one asked for.
        ASSERT_TRUE(session->begin(QUrl::fromLocalFile(takeFolder.filePath(QStringLiteral("Demo.mov"))),
                                   preparer(script)));
        // What the take shows from here on.
        statuses.clear();
        ASSERT_TRUE(recording());
        const QString live = hideNotch ? QStringLiteral("Recording · notch hidden in video")
                                       : QStringLiteral("Recording · overlays included");
        // The whole list is compared, so a missing, repeated or extra status in between fails the
        // test, not just a wrong last one.
        EXPECT_EQ(statuses, (QStringList{QStringLiteral("Recording starts in 3…"),
                                         QStringLiteral("Recording starts in 2…"),
                                         QStringLiteral("Recording starts in 1…"),
                                         QStringLiteral("Starting video capture…"), live}));
        EXPECT_EQ(countdowns, (std::vector<int>{3, 2, 1}));
        // The countdown is empty again once it has run, rather than resting at 1 or 0.
        EXPECT_EQ(session->countdown(), std::nullopt);
        EXPECT_EQ(session->hidesOverlaysForTake(), hideNotch);
        ASSERT_TRUE(script->request.has_value());
        EXPECT_TRUE(script->request->cursor);
        EXPECT_FALSE(script->request->options.recordsPointer);
        // Written in a hidden staging folder beside the chosen name.
        EXPECT_EQ(QFileInfo(script->request->url.toLocalFile()).fileName(), QStringLiteral("video.mp4"));
        EXPECT_TRUE(QFileInfo(QFileInfo(script->request->url.toLocalFile()).absolutePath())
                        .fileName()
                        .startsWith(QStringLiteral(".pierlane-recording-")));

        // The clock has not moved since the start, so reaching 1.5 seconds can only come from the
        // writer's report.
        script->request->progress(1.5);
        ASSERT_TRUE(waitUntil([&] { return session->elapsedSeconds() >= 1.5; }));
        // Now the other source: no report is made, and the ticker alone has to carry the length
        // from 1.5 to 2.25 seconds.
        now += 2.25;
        ASSERT_TRUE(waitUntil([&] { return session->elapsedSeconds() >= 2.25; }));
        // A report behind the ticker never takes the length back.
        script->request->progress(0.5);
        // There is no event to wait for when nothing should change, so the loop runs for a while
        // to let a wrong update appear.
        testsupport::spinFor(10);
        EXPECT_GE(session->elapsedSeconds(), 2.25);

        session->stop();
        // Phase and status change inside stop() itself. Finishing and moving the file follow from
        // the event loop, which is why the test waits after this.
        EXPECT_EQ(session->phase(), RecordingPhase::stopping);
        EXPECT_EQ(session->statusText(), QStringLiteral("Finishing original video…"));
        ASSERT_TRUE(resting());
        EXPECT_EQ(session->phase(), RecordingPhase::ready);
        EXPECT_EQ(session->statusText(), QStringLiteral("Original saved. Preview and export a trimmed copy."));
        EXPECT_EQ(session->error(), std::nullopt);
        EXPECT_EQ(session->originalURL(), QUrl::fromLocalFile(takeFolder.filePath(QStringLiteral("Demo.mp4"))));
        // Exactly one finish, and one that keeps the file.
        EXPECT_EQ(script->finishes, std::vector<bool>{false});
        // The hidden staging folder would be listed here, so this also checks that it was removed
        // after the move.
        EXPECT_EQ(takeFolderEntries(takeFolder.path()), QStringList{QStringLiteral("Demo.mp4")});
        QFile published(takeFolder.filePath(QStringLiteral("Demo.mp4")));
        ASSERT_TRUE(published.open(QIODevice::ReadOnly));
        EXPECT_EQ(published.readAll(), QByteArray("moov and frames"));
    }
}

TEST_F(SessionTake, ATakeNeedsSixHundredMegabytesFreeWhenTheSpaceIsKnown)
{
    struct Case {
        const char* name;
        std::optional<qint64> free;
        bool starts;
    };
    // The limit counts as enough: 600'000'000 bytes start a take and one byte less does not. A
    // size that cannot be read lets the take go ahead instead of blocking it.
    const Case cases[] = {
        {"just too little", 599'999'999, false},
        {"just enough", 600'000'000, true},
        {"unknown", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        free = c.free;
        auto script = std::make_shared<CaptureScript>();
        ASSERT_TRUE(session->begin(demo(), preparer(script)));
        if (c.starts) {
            ASSERT_TRUE(recording());
            session->discard();
            ASSERT_TRUE(resting());
            // A discarded take goes back to idle, not to ready, since there is no original to
            // preview.
            EXPECT_EQ(session->phase(), RecordingPhase::idle);
        } else {
            ASSERT_TRUE(resting());
            EXPECT_EQ(session->phase(), RecordingPhase::failed);
            EXPECT_EQ(session->statusText(), QStringLiteral("Recording could not start."));
            // The free space is rounded for display, so 599'999'999 bytes read as 600 MB, the same
            // figure as the need.
            EXPECT_EQ(session->error(),
                      QStringLiteral("Not enough free space to record: 600 MB free, at least 600 MB needed. Free up "
                                     "space or pick another folder."));
            EXPECT_FALSE(session->errorNeedsSettings());
            // Space is checked before the preparer runs, so no capture was ever made for this
            // take.
            EXPECT_FALSE(script->request.has_value());
        }
        EXPECT_EQ(takeFolderEntries(folder.path()), QStringList());
    }
}

TEST_F(SessionTake, AStartThatFailsIsReportedWithItsSentenceAndLeavesNothingBehind)
{
    struct Case {
        const char* name;
        // Chooses where the error is raised. In start() a prepared capture already exists and has
        // to be finished; in the preparer there is none yet.
        bool failsInStart;
        std::exception_ptr error;
        // The answer to whether screen access is allowed. For an error from the stream it decides
        // between the sentence about a declined permission and the one about the capture service.
        bool allowed;
        const char* message;
        bool needsSettings;
    };
    const Case cases[] = {
        {"the source is gone", false, std::make_exception_ptr(RecordingException(RecordingError::targetGone())), true,
         "The selected display or window is no longer available. Refresh sources and choose again.", false},
        {"our windows cannot be left out", false,
         std::make_exception_ptr(RecordingException(RecordingError::privacyUnavailable())), true,
         "PierLane could not establish application exclusion. Capture was not started.", false},
        {"the stream is refused without access", true,
         std::make_exception_ptr(ScreenCaptureException({QStringLiteral("SCStreamErrorDomain"), -3801})), false,
         "Screen Recording was declined. Enable this copy of PierLane in System Settings, then quit and reopen it if "
         "the system asks.",
         true},
        {"the stream fails with access", true,
         std::make_exception_ptr(ScreenCaptureException({QStringLiteral("SCStreamErrorDomain"), -3805})), true,
         "Permission is allowed, but the system could not start its capture service. Try again after unlocking the computer or "
         "restarting PierLane. This is not a denied permission.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        allowed = c.allowed;
        // The session and its fixture carry over from case to case, so the records of the case
        // before have to go first.
        accessRecords.clear();
        auto script = std::make_shared<CaptureScript>();
        (c.failsInStart ? script->startError : script->prepareError) = c.error;
        ASSERT_TRUE(session->begin(demo(), preparer(script)));
        ASSERT_TRUE(resting());
        EXPECT_EQ(session->phase(), RecordingPhase::failed);
        EXPECT_EQ(session->statusText(), QStringLiteral("Recording could not start."));
        EXPECT_EQ(session->error(), QString::fromUtf8(c.message));
        EXPECT_EQ(session->errorNeedsSettings(), c.needsSettings);
        // A refusal is recorded once as false. The other failures record nothing, because they say
        // nothing about the permission, and a true written here would be just as wrong.
        EXPECT_EQ(accessRecords, c.needsSettings ? std::vector<bool>{false} : std::vector<bool>{});
        // A prepared capture is finished without its file.
        EXPECT_EQ(script->finishes, c.failsInStart ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(takeFolderEntries(folder.path()), QStringList());
    }
}

TEST_F(SessionTake, StoppingBeforeTheRecordingStartsCancelsTheTake)
{
    auto script = std::make_shared<CaptureScript>();
    ASSERT_TRUE(session->begin(demo(), preparer(script)));
    ASSERT_TRUE(waitUntil([&] { return session->phase() == RecordingPhase::countdown; }));
    // The capture has not been prepared yet at this point, so there is nothing to finish. The
    // status still passes through a cancelling text while the staging folder is cleared.
    session->stop();
    EXPECT_EQ(session->statusText(), QStringLiteral("Cancelling capture…"));
    ASSERT_TRUE(resting());
    EXPECT_EQ(session->phase(), RecordingPhase::idle);
    EXPECT_EQ(session->statusText(), QStringLiteral("Recording cancelled."));
    EXPECT_EQ(session->error(), std::nullopt);
    EXPECT_EQ(session->countdown(), std::nullopt);
    // The preparer runs after the countdown, so cancelling here means that it was never called,
    // and the script can serve again below.
    EXPECT_FALSE(script->request.has_value());
    EXPECT_EQ(takeFolderEntries(folder.path()), QStringList());

    // Before the staging ran at all.
    ASSERT_TRUE(session->begin(demo(), preparer(script)));
    // begin() returns before the event loop has run, so staging is still waiting its turn. Nothing
    // may spin the loop between begin() and stop(), or the test would cover the countdown case
    // again.
    EXPECT_EQ(session->phase(), RecordingPhase::preparing);
    session->stop();
    // With nothing staged there is nothing to wait for, so the session is idle as soon as stop()
    // returns.
    EXPECT_EQ(session->phase(), RecordingPhase::idle);
    ASSERT_TRUE(resting());
    // Longer than the three countdown steps of 5 ms. Staging work that was queued before the stop
    // would get its turn here and could bring the take back to life.
    testsupport::spinFor(30);
    EXPECT_EQ(session->phase(), RecordingPhase::idle);
    EXPECT_EQ(session->statusText(), QStringLiteral("Recording cancelled."));
    EXPECT_EQ(takeFolderEntries(folder.path()), QStringList());
}

TEST_F(SessionTake, ATakeWithoutFramesStopsTwelveSecondsIn)
{
    struct Case {
        const char* name;
        // A first frame at 11.9 is a time within the take, reported through progress() and not
        // through the script's frameAt.
        double frameAt; // < 0: no frame at all
        bool stops;
    };
    const Case cases[] = {
        {"no frame", -1, true},
        {"a first frame at 11.9 seconds", 11.9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<CaptureScript>();
        // Set for both cases, but it is raised in the first alone: the second ends with a discard,
        // and finish(true) does not throw.
        script->finishError = std::make_exception_ptr(RecordingException(RecordingError::empty()));
        ASSERT_TRUE(session->begin(demo(), preparer(script)));
        ASSERT_TRUE(recording());
        // Just short of the limit. The take must still be running at 11.95 seconds; the 0.2 added
        // below brings it to 12.15, past twelve.
        now += 11.95;
        if (c.frameAt >= 0)
            script->request->progress(c.frameAt);
        // Makes sure that the session has taken in the time, and the report where there is one,
        // before the clock passes the limit.
        ASSERT_TRUE(waitUntil([&] { return session->elapsedSeconds() >= 11.9; }));
        now += 0.2;
        // At 2 ms a tick the watch gets several chances to act. In the second case it has to let
        // them all pass, because a frame was reported.
        testsupport::spinFor(20);
        if (c.stops) {
            ASSERT_TRUE(resting());
            // The stop comes from the session itself, without a stop() call from the test. The
            // take then fails because finishing says that it is empty.
            EXPECT_EQ(session->phase(), RecordingPhase::failed);
            EXPECT_EQ(session->error(), QStringLiteral("No complete video frames were captured. Check the source and "
                                                       "Screen Recording permission."));
            EXPECT_EQ(session->statusText(), QStringLiteral("Recording could not be saved."));
            // The staged file does exist, since start() wrote it. After an error that says there
            // are no frames it is deleted and not kept.
            EXPECT_EQ(takeFolderEntries(folder.path()), QStringList());
        } else {
            EXPECT_EQ(session->phase(), RecordingPhase::recording);
            session->discard();
            ASSERT_TRUE(resting());
        }
    }
}

TEST_F(SessionTake, AWriterThatFailsAtTheEndKeepsTheFramesItWrote)
{
    auto script = std::make_shared<CaptureScript>();
    script->finishError = std::make_exception_ptr(RecordingException(RecordingError::writer(QStringLiteral("the "
                                                                                                           "final frame "
                                                                                                           "failed"))));
    ASSERT_TRUE(session->begin(demo(), preparer(script)));
    ASSERT_TRUE(recording());
    script->request->progress(3);
    // Waits until the report has arrived, so the session knows of three seconds of video when the
    // take ends.
    ASSERT_TRUE(waitUntil([&] { return session->elapsedSeconds() >= 3; }));
    // Noted before stopping, because this staged path is where the file has to stay and what the
    // error sentence must name.
    const QString staged = script->request->url.toLocalFile();
    session->stop();
    ASSERT_TRUE(resting());
    EXPECT_EQ(session->phase(), RecordingPhase::failed);
    EXPECT_EQ(session->statusText(), QStringLiteral("Recording could not be saved."));
    EXPECT_EQ(session->error(), QStringLiteral("The video could not be moved to the chosen folder. Your recording was "
                                               "kept at ")
                                    + staged + QStringLiteral("."));
    // Unlike a take without frames, this one keeps its staged file with its content whole.
    // Removing the staging folder on this path would lose the user's recording.
    QFile kept(staged);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("moov and frames"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Demo.mp4"))));
}

TEST_F(SessionTake, AFailureDuringTheTakeStopsItAndSavesWhatWasRecorded)
{
    auto script = std::make_shared<CaptureScript>();
    ASSERT_TRUE(session->begin(demo(), preparer(script)));
    ASSERT_TRUE(recording());
    script->request->progress(2);
    // The failure ends the take without a call to stop(). The capture is finished as usual, so the
    // two seconds already recorded are saved.
    script->request->failure({QStringLiteral("The display went away."), false});
    ASSERT_TRUE(resting());
    EXPECT_EQ(session->phase(), RecordingPhase::ready);
    // Phase ready and an error go together here: there is an original to work with, and the user
    // still learns why it is short.
    EXPECT_EQ(session->error(), QStringLiteral("The display went away."));
    EXPECT_EQ(session->statusText(), QStringLiteral("Capture stopped early. Available video was saved."));
    EXPECT_EQ(takeFolderEntries(folder.path()), QStringList{QStringLiteral("Demo.mp4")});
}

TEST_F(SessionTake, ADiscardedTakeLeavesNothingAndLateReportsChangeNothing)
{
    auto script = std::make_shared<CaptureScript>();
    script->degraded = QStringLiteral("The microphone could not start.");
    ASSERT_TRUE(session->begin(demo(), preparer(script)));
    ASSERT_TRUE(recording());
    EXPECT_EQ(session->avNotice(), QStringLiteral("The microphone could not start."));
    script->request->progress(4);
    ASSERT_TRUE(waitUntil([&] { return session->elapsedSeconds() >= 4; }));
    session->discard();
    // The text is set within discard(), before the capture is finished and its file removed.
    EXPECT_EQ(session->statusText(), QStringLiteral("Discarding recording…"));
    ASSERT_TRUE(resting());
    EXPECT_EQ(session->phase(), RecordingPhase::idle);
    EXPECT_EQ(session->statusText(), QStringLiteral("Recording discarded."));
    // Back from 4 to 0, so the next screen does not show the length of a take that no longer
    // exists.
    EXPECT_EQ(session->elapsedSeconds(), 0);
    EXPECT_EQ(script->finishes, std::vector<bool>{true});
    EXPECT_EQ(takeFolderEntries(folder.path()), QStringList());
    // The script still holds the callbacks of the ended take. A real writer may also report late
    // from its own queue, and the session has to tell that such a report is not from a current
    // take.
    script->request->progress(9);
    script->request->failure({QStringLiteral("Too late."), false});
    testsupport::spinFor(20);
    EXPECT_EQ(session->elapsedSeconds(), 0);
    EXPECT_EQ(session->error(), std::nullopt);
    EXPECT_EQ(session->phase(), RecordingPhase::idle);
}

TEST_F(SessionTake, SleepStopsABusyTakeAndLeavesARestingSessionAlone)
{
    // A resting session keeps its first text. Without that check it would claim to have stopped
    // something that was not running.
    session->systemWillSleep();
    EXPECT_EQ(session->statusText(), RecordingSession::initialStatusText);
    auto script = std::make_shared<CaptureScript>();
    ASSERT_TRUE(session->begin(demo(), preparer(script)));
    ASSERT_TRUE(recording());
    script->request->progress(1);
    // Goes the way of a normal stop, with a text of its own, so the video is saved and not thrown
    // away.
    session->systemWillSleep();
    EXPECT_EQ(session->phase(), RecordingPhase::stopping);
    EXPECT_EQ(session->statusText(), QStringLiteral("Stopped for sleep. Recording will not resume automatically."));
    ASSERT_TRUE(resting());
    EXPECT_EQ(session->phase(), RecordingPhase::ready);
    EXPECT_EQ(takeFolderEntries(folder.path()), QStringList{QStringLiteral("Demo.mp4")});
}

TEST_F(SessionTake, QuittingDuringATakeWaitsUntilItIsPublished)
{
    auto script = std::make_shared<CaptureScript>();
    ASSERT_TRUE(session->begin(demo(), preparer(script)));
    ASSERT_TRUE(recording());
    script->request->progress(1);
    std::vector<bool> answers;
    // Asked twice during one take, as when the user quits again while waiting. Each caller gets an
    // answer of its own, and neither comes before the take has ended.
    session->shutdown([&](bool mayQuit) { answers.push_back(mayQuit); });
    session->shutdown([&](bool mayQuit) { answers.push_back(mayQuit); });
    EXPECT_TRUE(answers.empty());
    // No new take may begin once quitting has been asked for, or the wait might not end.
    EXPECT_FALSE(session->begin(demo(), preparer(script)));
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(session->phase(), RecordingPhase::ready);
    // The file is in place when the answers have come, so quitting at that moment loses nothing.
    EXPECT_EQ(takeFolderEntries(folder.path()), QStringList{QStringLiteral("Demo.mp4")});
}

TEST_F(SessionTake, ThePointerIsLeftOutOfTheFramesWhenTheEditorRedrawsIt)
{
    struct Case {
        bool shows;
        bool redraws;
        bool cursor;
        bool recordsPointer;
    };
    // The cursor is in the frames when it is shown and not redrawn, and the pointer is recorded
    // when it is redrawn, shown or not. With both on, a cursor in the frames would appear twice
    // after the editor draws its own.
    const Case cases[] = {
        {true, false, true, false},
        {true, true, false, true},
        {false, false, false, false},
        {false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shows " << c.shows << ", redraws " << c.redraws);
        session->setShowsCursor(c.shows);
        session->setDrawsCursorInEditor(c.redraws);
        auto script = std::make_shared<CaptureScript>();
        ASSERT_TRUE(session->begin(demo(), preparer(script)));
        ASSERT_TRUE(recording());
        EXPECT_EQ(script->request->cursor, c.cursor);
        EXPECT_EQ(script->request->options.recordsPointer, c.recordsPointer);
        // Follows what the frames really hold, so it is also true when the cursor is simply
        // switched off and the editor redraws nothing.
        EXPECT_EQ(session->cursorHiddenInTake(), !c.cursor);
        session->discard();
        ASSERT_TRUE(resting());
    }
}

// Each case builds its own camera, options and session. The session takes plain pointers to the
// options and the webcam, so it is declared after them and goes first.
TEST(SessionWebcam, ATakeWithTheWebcamPublishesItBesideTheVideoUnderItsName)
{
    struct Case {
        const char* name;
        QStringList taken;          // names in the folder before the take
        const char* video;          // the published names
        // Null when the take is to have no webcam file.
        const char* webcam;
        bool cameraConnected;
        std::optional<QString> notice;
        std::optional<QString> chosenCamera = std::nullopt;
    };
    // The video's name is settled first and the webcam's is built from it. If Demo.mp4 is taken,
    // the pair is Demo.1.mp4 and Demo.1-webcam.mp4. If just the webcam name is taken, the video
    // stays Demo.mp4 and the number goes at the webcam's end: Demo-webcam.1.mp4.
    const Case cases[] = {
        {"a free folder", {}, "Demo.mp4", "Demo-webcam.mp4", true, std::nullopt},
        {"the webcam name taken", {QStringLiteral("Demo-webcam.mp4")}, "Demo.mp4", "Demo-webcam.1.mp4", true,
         std::nullopt},
        {"the video name taken", {QStringLiteral("Demo.mp4")}, "Demo.1.mp4", "Demo.1-webcam.mp4", true, std::nullopt},
        {"no camera connected", {}, "Demo.mp4", nullptr, false,
         QStringLiteral("Camera unavailable (Video could not be written: No camera is available.). Screen recording "
                        "continued without the webcam.")},
        {"the chosen camera gone", {}, "Demo.mp4", "Demo-webcam.mp4", true,
         QStringLiteral("The chosen camera is not connected. Recording the default camera \u201cIntegrated Camera\u201d "
                        "instead."),
         QStringLiteral("/dev/video7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        ASSERT_NO_FATAL_FAILURE(placeUsersFiles(folder.path(), c.taken));
        MemoryCameraCapture camera;
        camera.setDevices({QStringLiteral("/dev/video0")});
        MemoryMediaFileEncoder encoder;
        // An empty list is what makes the camera missing; the memory capture below it has its
        // device in both cases.
        const QList<RecordingCameraCapture::Camera> cameras =
            c.cameraConnected ? QList<RecordingCameraCapture::Camera>{{QStringLiteral("/dev/video0"),
                                                                       QStringLiteral("Integrated Camera")}}
                              : QList<RecordingCameraCapture::Camera>{};
        RecordingCameraCapture webcam(camera, [cameras] { return cameras; }, encoder);
        MemoryUserDefaults defaults;
        RecordingOptions options(defaults);
        options.setCamera(true);
        // Empty means the default camera. A chosen one that is not in the list falls back to the
        // default with a notice, and the webcam is still recorded.
        options.setCameraDeviceID(c.chosenCamera);
        RecordingSession::Services services;
        services.options = &options;
        services.camera = &webcam;
        // Space is reported as unknown, which does not stop a take, so the result does not depend
        // on the disk of the machine.
        services.availableBytes = [](const QString&) { return std::optional<qint64>(); };
        services.countdownStep = std::chrono::milliseconds(5);
        services.tickInterval = std::chrono::milliseconds(2);
        RecordingSession session(services);
        auto script = std::make_shared<CaptureScript>();
        ASSERT_TRUE(session.begin(QUrl::fromLocalFile(folder.filePath(QStringLiteral("Demo.mp4"))), preparer(script)));
        ASSERT_TRUE(waitUntil([&] { return session.phase() == RecordingPhase::recording; }));
        EXPECT_EQ(session.avNotice(), c.notice);
        if (c.cameraConnected) {
            // Stopping at once could end the webcam before it has written a frame. Three frames
            // make sure that there is a file to publish.
            ASSERT_TRUE(waitUntil([&] { return webcam.framesWritten() >= 3; }));
        }
        script->request->progress(1);
        session.stop();
        ASSERT_TRUE(waitUntil([&] { return !RecordingSession::isBusy(session.phase()); }));
        EXPECT_EQ(session.phase(), RecordingPhase::ready);
        EXPECT_EQ(session.originalURL(), QUrl::fromLocalFile(folder.filePath(QString::fromUtf8(c.video))));
        QStringList expected = c.taken;
        // The user's files stay in the expected list, so one that was replaced or removed would
        // show as a missing name.
        expected.append(QString::fromUtf8(c.video));
        if (c.webcam) {
            EXPECT_EQ(session.webcamURL(), QUrl::fromLocalFile(folder.filePath(QString::fromUtf8(c.webcam))));
            expected.append(QString::fromUtf8(c.webcam));
        } else {
            EXPECT_EQ(session.webcamURL(), std::nullopt);
        }
        expected.sort();
        EXPECT_EQ(takeFolderEntries(folder.path()), expected);
        // The notice outlasts the take, so the user can still read it once the video is saved.
        EXPECT_EQ(session.avNotice(), c.notice);
    }
}

// The sidecar's own words, read as JSON.
QJsonObject sidecarObject(const QString& videoPath)
{
    // The suffix follows the full file name, extension included: Demo.mp4.pierlane-motion.json. A
    // file that cannot be opened gives an empty object, so the checks on its values fail without a
    // crash.
    QFile file(videoPath + QStringLiteral(".pierlane-motion.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

TEST_F(SessionTake, ATakeThatFollowsThePointerLeavesItsMotionBesideTheVideo)
{
    struct Case {
        const char* name;
        bool followMouse;
        bool autoZoom;
        bool redraws;
        bool sampled;      // a pointer is read and a sidecar written
        bool cursorHidden; // the sidecar's sourceCursorHidden
    };
    // Each of the three settings is enough by itself to have the pointer read. The last alone
    // takes the cursor out of the frames, and the sidecar has to say so.
    const Case cases[] = {
        {"no motion asked", false, false, false, false, false},
        {"following the pointer", true, false, false, true, false},
        {"zooming on clicks", false, true, false, true, false},
        {"the editor redraws the pointer", false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir takeFolder;
        ASSERT_TRUE(takeFolder.isValid());
        options->setFollowMouse(c.followMouse);
        options->setAutoZoom(c.autoZoom);
        session->setDrawsCursorInEditor(c.redraws);
        // The counter runs on through all the cases, so each one looks at the difference.
        const int madeBefore = pointersMade;
        auto script = std::make_shared<CaptureScript>();
        // Must be read afresh for each case, because the sampled ones move the clock on by half a
        // second. A fixed 1000 would put the second sampled take's zero point half a second too
        // early.
        script->frameAt = now;
        const QString video = takeFolder.filePath(QStringLiteral("Demo.mp4"));
        ASSERT_TRUE(session->begin(QUrl::fromLocalFile(video), preparer(script)));
        ASSERT_TRUE(recording());
        EXPECT_EQ(bool(script->request->motionState), c.sampled);
        EXPECT_EQ(pointersMade - madeBefore, c.sampled ? 1 : 0);
        if (c.sampled) {
            // Half a second of video with the pointer at a quarter across
            // and a quarter down the screen.
            now += 0.5;
            // The exact comparison holds because 0.5 and the clock's half-second steps have exact
            // binary values.
            ASSERT_TRUE(waitUntil([&] {
                return script->request->motionState->snapshot(now).time == 0.5;
            }));
            // The clock now stands at 0.5. This pause in real time lets the session read the
            // pointer there, so that the last sample falls on that time.
            testsupport::spinFor(120);
        }
        script->request->progress(0.5);
        session->stop();
        ASSERT_TRUE(resting());
        EXPECT_EQ(session->phase(), RecordingPhase::ready);
        EXPECT_EQ(session->error(), std::nullopt);
        EXPECT_EQ(session->statusText(), QStringLiteral("Original saved. Preview and export a trimmed copy."));
        if (!c.sampled) {
            EXPECT_EQ(takeFolderEntries(takeFolder.path()), QStringList{QStringLiteral("Demo.mp4")});
            continue;
        }
        EXPECT_EQ(takeFolderEntries(takeFolder.path()),
                  (QStringList{QStringLiteral("Demo.mp4"), QStringLiteral("Demo.mp4.pierlane-motion.json")}));
        // Takes the video's address, not the sidecar's. Reading the file back this way shows that
        // the editor's side can find and parse what the session wrote.
        const std::optional<RecordingMotionTrack> track = RecordingMotionTrack::load(QUrl::fromLocalFile(video));
        ASSERT_TRUE(track.has_value());
        ASSERT_FALSE(track->samples.empty());
        EXPECT_EQ(track->samples.front().time, 0.0);
        EXPECT_EQ(track->samples.back().time, 0.5);
        ASSERT_TRUE(track->pointerSamples.has_value());
        ASSERT_FALSE(track->pointerSamples->empty());
        const RecorderCursorSample last = track->pointerSamples->back();
        EXPECT_EQ(last.time, 0.5);
        // x counts from the left: 480 / 1920 = 0.25. y counts from the bottom, so a pointer 270 of
        // 1080 down is at 1 - 0.25 = 0.75. Reading y from the top would give 0.25 and fail here.
        EXPECT_DOUBLE_EQ(last.x, 0.25);
        EXPECT_DOUBLE_EQ(last.y, 0.75);
        EXPECT_TRUE(last.visible);
        const QJsonObject written = sidecarObject(video);
        EXPECT_EQ(written.value(QStringLiteral("sourceCursorHidden")), QJsonValue(c.cursorHidden));
        EXPECT_FALSE(written.contains(QStringLiteral("smoothInterpolation")));
    }
    // As many released as made, so no take keeps reading the pointer after its end.
    EXPECT_EQ(*pointersReleased, pointersMade);
}

TEST_F(SessionTake, ASidecarThatCannotBeWrittenLeavesTheVideoSavedAndSaysWhy)
{
    struct Case {
        const char* name;
        QStringList taken; // names in the folder before the take
        const char* video; // the published name
        bool sidecarRefused;
    };
    // The sidecar has to carry the video's published name, so it gets no number of its own when
    // that name is taken: it is refused. In the second case the video becomes Demo.1.mp4, and the
    // sidecar's name that follows from it is free.
    const Case cases[] = {
        {"the sidecar's name taken", {QStringLiteral("Demo.mp4.pierlane-motion.json")}, "Demo.mp4", true},
        {"the video's name taken", {QStringLiteral("Demo.mp4"), QStringLiteral("Demo.mp4.pierlane-motion.json")},
         "Demo.1.mp4", false},
    };
    options->setFollowMouse(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir takeFolder;
        ASSERT_TRUE(takeFolder.isValid());
        ASSERT_NO_FATAL_FAILURE(placeUsersFiles(takeFolder.path(), c.taken));
        auto script = std::make_shared<CaptureScript>();
        script->frameAt = now;
        ASSERT_TRUE(
            session->begin(QUrl::fromLocalFile(takeFolder.filePath(QStringLiteral("Demo.mp4"))), preparer(script)));
        ASSERT_TRUE(recording());
        // The clock has not moved since the frame was accepted, so a time of 0.0 shows that the
        // motion state has its zero point.
        ASSERT_TRUE(waitUntil([&] { return script->request->motionState->snapshot(now).time == 0.0; }));
        testsupport::spinFor(60);
        script->request->progress(0.1);
        session->stop();
        ASSERT_TRUE(resting());
        // Ready even when the sidecar is refused: the video matters more and is already in place.
        EXPECT_EQ(session->phase(), RecordingPhase::ready);
        const QString video = takeFolder.filePath(QString::fromUtf8(c.video));
        EXPECT_EQ(session->originalURL(), QUrl::fromLocalFile(video));
        QStringList expected = c.taken;
        expected.append(QString::fromUtf8(c.video));
        if (c.sidecarRefused) {
            // The sentence names the refused file and the folder's last part, not its whole path,
            // hence fileName() on the folder.
            EXPECT_EQ(session->error(),
                      QStringLiteral("Original saved. Pointer motion could not be saved: The file "
                                     "\u201cDemo.mp4.pierlane-motion.json\u201d couldn\u2019t be saved in the folder "
                                     "\u201c")
                          + QFileInfo(takeFolder.path()).fileName()
                          + QStringLiteral("\u201d because a file with the same name already exists."));
            EXPECT_EQ(session->statusText(), QStringLiteral("Capture stopped early. Available video was saved."));
        } else {
            EXPECT_EQ(session->error(), std::nullopt);
            EXPECT_EQ(session->statusText(), QStringLiteral("Original saved. Preview and export a trimmed copy."));
            expected.append(QString::fromUtf8(c.video) + QStringLiteral(".pierlane-motion.json"));
        }
        expected.sort();
        // No staged file is left, and the user's files are as they were.
        EXPECT_EQ(takeFolderEntries(takeFolder.path()), expected);
        // An overwrite would leave the list of names unchanged, so the contents are compared as
        // well.
        for (const QString& name : c.taken) {
            QFile file(takeFolder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("the user's own"));
        }
    }
}

TEST_F(SessionTake, ATakeThatEndsWithoutSavingKeepsNoPointerMotion)
{
    enum class End { discarded, startFails, stoppedInCountdown };
    struct Case {
        const char* name;
        End end;
        RecordingPhase phase;
    };
    const Case cases[] = {
        {"discarded while recording", End::discarded, RecordingPhase::idle},
        {"the stream cannot start", End::startFails, RecordingPhase::failed},
        {"stopped in the countdown", End::stoppedInCountdown, RecordingPhase::idle},
    };
    // One setting that has the pointer read is enough here; without it no motion state would exist
    // to check.
    options->setAutoZoom(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir takeFolder;
        ASSERT_TRUE(takeFolder.isValid());
        auto script = std::make_shared<CaptureScript>();
        script->frameAt = now;
        // This case takes neither branch below: the start fails by itself and the test just waits
        // for the end.
        if (c.end == End::startFails)
            script->startError = std::make_exception_ptr(RecordingException(RecordingError::targetGone()));
        ASSERT_TRUE(
            session->begin(QUrl::fromLocalFile(takeFolder.filePath(QStringLiteral("Demo.mp4"))), preparer(script)));
        if (c.end == End::stoppedInCountdown) {
            ASSERT_TRUE(waitUntil([&] { return session->phase() == RecordingPhase::countdown; }));
            session->stop();
        } else if (c.end == End::discarded) {
            ASSERT_TRUE(recording());
            // Leaves time for pointer samples to gather, so that there is something to throw away.
            testsupport::spinFor(60);
            session->discard();
        }
        ASSERT_TRUE(resting());
        EXPECT_EQ(session->phase(), c.phase);
        EXPECT_EQ(takeFolderEntries(takeFolder.path()), QStringList{});
        // A take stopped in the countdown was never prepared, so it has no request to look into.
        if (c.end != End::stoppedInCountdown) {
            // The take's state stops for good: no later frame moves it.
            ASSERT_TRUE(script->request->motionState);
            EXPECT_FALSE(script->request->motionState->snapshot(now).active);
        }
        // Checked after each case, so a sampler left over from one of the three endings is found
        // with the case that caused it.
        EXPECT_EQ(*pointersReleased, pointersMade);
    }
}

TEST_F(SessionTake, EachTakeReadsThePointerAfreshAndHasItsOwnMotionState)
{
    options->setFollowMouse(true);
    // Holding the first state keeps its memory in use. If it were freed, the second could land at
    // the same address, and comparing the pointers would prove nothing.
    std::vector<std::shared_ptr<RecordingMotionCaptureState>> states;
    for (int take = 0; take < 2; ++take) {
        SCOPED_TRACE(take);
        auto script = std::make_shared<CaptureScript>();
        script->frameAt = now;
        ASSERT_TRUE(session->begin(demo(), preparer(script)));
        ASSERT_TRUE(recording());
        EXPECT_EQ(pointersMade, take + 1);
        // During take n one more sampler has been made than released, so exactly one is alive, and
        // the last take's is gone before the new one is in use.
        EXPECT_EQ(*pointersReleased, take);
        states.push_back(script->request->motionState);
        session->discard();
        ASSERT_TRUE(resting());
        EXPECT_EQ(*pointersReleased, take + 1);
    }
    ASSERT_EQ(states.size(), 2u);
    EXPECT_NE(states[0], states[1]);
}

TEST_F(SessionTake, TheWritersNoticeReachesTheCurrentTakeOnly)
{
    const QString notice =
        QStringLiteral("Audio could not be written (No space left on device). Video continued without sound.");
    struct Case {
        const char* name;
        bool afterTheTake; // the notice comes once the take was saved
        std::optional<QString> shown;
    };
    const Case cases[] = {
        {"while recording", false, notice},
        {"after the take was saved", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<CaptureScript>();
        ASSERT_TRUE(session->begin(demo(), preparer(script)));
        ASSERT_TRUE(recording());
        EXPECT_EQ(session->avNotice(), std::nullopt);
        script->request->progress(1);
        // The script keeps the request, so the notice below goes through the callback of a take
        // that is already saved.
        if (c.afterTheTake) {
            session->stop();
            ASSERT_TRUE(resting());
        }
        // From the writer's queue, not the main thread.
        std::thread writer([&] { script->request->notice(notice); });
        // The call has returned before the loop spins, so a notice that is passed on to the main
        // thread is already waiting there.
        writer.join();
        testsupport::spinFor(20);
        EXPECT_EQ(session->avNotice(), c.shown);
        if (!c.afterTheTake) {
            session->discard();
            ASSERT_TRUE(resting());
        }
        // The case that saves leaves a Demo.mp4 in the shared folder. Without this a further case
        // would be published under a numbered name. After a discard there is no file and the call
        // does nothing.
        QFile::remove(folder.filePath(QStringLiteral("Demo.mp4")));
    }
}

TEST_F(SessionTake, TheSourceAndFolderAreRememberedWhenTheTakeBegins)
{
    struct Case {
        const char* name;
        RecordingSource::Kind source;
        bool startFails;
        const char* remembered;
    };
    // The second case fails in the preparer and is remembered all the same, so the user can try
    // the same source again.
    const Case cases[] = {
        {"a window take that records", {RecordingSource::Kind::Type::window, 4711}, false, "window:4711"},
        {"a display take that cannot start", {RecordingSource::Kind::Type::display, 1}, true, "display:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir takeFolder;
        ASSERT_TRUE(takeFolder.isValid());
        auto script = std::make_shared<CaptureScript>();
        if (c.startFails)
            script->prepareError = std::make_exception_ptr(RecordingException(RecordingError::targetGone()));
        ASSERT_TRUE(session->begin(c.source, QUrl::fromLocalFile(takeFolder.filePath(QStringLiteral("Take.mp4"))),
                                   preparer(script)));
        // Remembered before the take starts.
        EXPECT_EQ(defaults.stringValue(QStringLiteral("recording.lastSource")), QString::fromUtf8(c.remembered));
        // Stored without a slash at the end, whereas folder() below returns the address with one,
        // so the two comparisons differ on purpose.
        EXPECT_EQ(defaults.stringValue(QStringLiteral("recording.lastFolder")), takeFolder.path());
        if (!c.startFails) {
            ASSERT_TRUE(recording());
            session->discard();
        }
        ASSERT_TRUE(resting());
        EXPECT_EQ(lastUsed.folder(), QUrl::fromLocalFile(takeFolder.path() + QLatin1Char('/')));
        // Holds after the failed take too: a remembered source and folder are enough, and no
        // finished recording is needed.
        EXPECT_TRUE(lastUsed.canQuickStart());
    }
}

} // namespace
