/*
 * Checks the screen-capture permission state against probes whose answers the test gives by hand,
 * so late, superseded and dropped answers can be played in a chosen order. A quick preflight feeds
 * the quiet refresh; a verifier attempts the real thing, and after an error the preflight is asked
 * for a second look. Reports of real captures outweigh both, and starting a verification, stopping
 * or destroying the object invalidates answers still on their way. The last tests replace the
 * hand-held probes with an in-memory backend and then let the permission monitor drive the object.
 */
#include "platform/ScreenCapturePermission.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryScreenCapture.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

using P = ScreenCapturePermission;
using Error = std::optional<ScreenCaptureError>;

// The user's refusal. It is recognised by domain and code together; the same code from another
// domain is an ordinary failure.
const ScreenCaptureError declined{ScreenCaptureError::streamErrorDomain, ScreenCaptureError::userDeclinedCode};
// Stands for any other failure in the same domain, where the preflight decides whether access is
// allowed.
const ScreenCaptureError otherError{ScreenCaptureError::streamErrorDomain, -3805};

// Probes that hold their completions until the test answers them, so every
// interleaving can be played out in order.
struct CapturePermissionProbes {
    AppNotifications notifications;
    // The settings trip the checker opens and brackets its requests with.
    PermissionSettingsHandoff handoff;
    // Kept in the order asked, so index 0 is the first request of the test. Entries stay after
    // being answered, and the sizes therefore give the number of requests so far.
    std::vector<std::function<void(bool)>> preflights;
    std::vector<std::function<void(Error)>> verifiers;

    P::Preflight preflight()
    {
        // The returned function captures this object, so the probes must outlive the permission
        // object that calls it.
        return [this](std::function<void(bool)> answer) { preflights.push_back(std::move(answer)); };
    }
    P::Verifier verifier()
    {
        return [this](std::function<void(Error)> done) { verifiers.push_back(std::move(done)); };
    }
};

// The order of the fields is needed: `permission` takes its probes from the first field, and the
// spies attach to signals of `permission`.
struct CapturePermissionFixture {
    CapturePermissionProbes probes;
    P permission{probes.handoff, probes.notifications, probes.preflight(), probes.verifier()};
    QSignalSpy allowedSpy{&permission, &P::allowedChanged};
    QSignalSpy checkingSpy{&permission, &P::checkingChanged};
    QSignalSpy detailSpy{&permission, &P::detailChanged};

    // A successful capture report: allowed and verified in this process.
    void captureSucceeded()
    {
        // Clears the spies afterwards so that a test counts only the signals caused by its own
        // steps.
        permission.recordCaptureAccess(true);
        clearSpies();
    }
    void clearSpies()
    {
        allowedSpy.clear();
        checkingSpy.clear();
        detailSpy.clear();
    }
};

} // namespace

TEST(ScreenCaptureResult, ClassifiesCaptureErrors)
{
    struct Case {
        ScreenCaptureError error;
        bool preflight;
        ScreenCaptureResult expected;
    };
    // A refusal wins over a positive preflight. With any other error a positive preflight means
    // allowed but not working, and a negative one means not available.
    const std::vector<Case> cases = {
        {declined, true, {false, P::declinedText}},
        {declined, false, {false, P::declinedText}},
        {otherError, true, {true, P::serviceFailedText}},
        {otherError, false, {false, P::notAvailableText}},
        // The declined code counts only in the capture service's domain.
        {{ScreenCaptureError::platformDomain, ScreenCaptureError::userDeclinedCode}, true, {true, P::serviceFailedText}},
        {{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode}, false, {false, P::notAvailableText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.domain.toStdString() + " " + std::to_string(c.error.code) + " preflight "
                     + std::to_string(c.preflight));
        EXPECT_EQ(ScreenCaptureResult::classify(c.error, c.preflight), c.expected);
    }
}

TEST(ScreenCapturePermission, StartsWithNoAnswer)
{
    CapturePermissionFixture f;
    // Creating the object asks nothing; both probe lists are still empty, so no system question
    // can appear before someone wants an answer.
    EXPECT_FALSE(f.permission.allowed());
    EXPECT_FALSE(f.permission.checking());
    EXPECT_TRUE(f.permission.detail().isEmpty());
    EXPECT_FALSE(f.permission.verifiedInProcess());
    EXPECT_FALSE(f.permission.hasCheck());
    EXPECT_TRUE(f.probes.preflights.empty());
    EXPECT_TRUE(f.probes.verifiers.empty());
}

TEST(ScreenCapturePermission, RefreshFollowsThePreflightQuietly)
{
    // What happened before the refresh under test. A capture report leaves a lasting proof, or a
    // refusal, while an earlier refresh leaves only its last answer.
    enum class Before { fresh, refreshedAllowed, captureSucceeded, captureFailed };
    struct Case {
        const char* name;
        Before before;
        bool preflight;
        bool allowed;
        int announcements; // of `allowed`
    };
    const std::vector<Case> cases = {
        {"granted", Before::fresh, true, true, 1},
        {"still denied is not re-announced", Before::fresh, false, false, 0},
        {"still granted is not re-announced", Before::refreshedAllowed, true, true, 0},
        {"revoked", Before::refreshedAllowed, false, false, 1},
        {"a real capture outweighs a negative preflight", Before::captureSucceeded, false, true, 0},
        {"a refused capture, then a positive preflight", Before::captureFailed, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturePermissionFixture f;
        switch (c.before) {
        case Before::fresh:
            break;
        case Before::refreshedAllowed:
            f.permission.refresh();
            f.probes.preflights.at(0)(true);
            ASSERT_TRUE(f.permission.allowed());
            // Emptied so that index 0 below is the request of the refresh under test, whatever the
            // history was.
            f.probes.preflights.clear();
            break;
        case Before::captureSucceeded:
            f.permission.recordCaptureAccess(true);
            break;
        case Before::captureFailed:
            f.permission.recordCaptureAccess(false);
            break;
        }
        // A quiet refresh may change the answer but not the text; after a capture report there is
        // a text that has to survive.
        const QString detailBefore = f.permission.detail();
        f.clearSpies();

        f.permission.refresh();
        EXPECT_TRUE(f.permission.hasCheck());
        f.permission.refresh(); // one check at a time
        ASSERT_EQ(f.probes.preflights.size(), 1u);
        f.probes.preflights.at(0)(c.preflight);

        EXPECT_EQ(f.permission.allowed(), c.allowed);
        // The signal reports changes, not answers: a denied state that is denied again gives none.
        EXPECT_EQ(f.allowedSpy.count(), c.announcements);
        EXPECT_FALSE(f.permission.hasCheck());
        EXPECT_EQ(f.permission.detail(), detailBefore);
        EXPECT_EQ(f.detailSpy.count(), 0);
        EXPECT_EQ(f.checkingSpy.count(), 0);
        EXPECT_TRUE(f.probes.verifiers.empty());
    }
}

TEST(ScreenCapturePermission, VerifyTurnsTheVerifierOutcomeIntoTheAnswer)
{
    struct Case {
        const char* name;
        bool earlierSuccess;
        Error verifierError;
        // Empty when no second look may be asked for, which is the case after a success. A refusal
        // asks for one too, although its answer cannot change the outcome.
        std::optional<bool> preflight; // the second look after an error
        bool allowed;
        QString detail;
        bool verifiedInProcess;
    };
    // In the fifth case the capture proved earlier stands in for the preflight's false, so access
    // stays allowed and the proof is kept. In the last one the explicit refusal removes both.
    const std::vector<Case> cases = {
        {"verified", false, std::nullopt, std::nullopt, true, P::verifiedText, true},
        {"declined even with a positive preflight", false, declined, true, false, P::declinedText, false},
        {"service failed", false, otherError, true, true, P::serviceFailedText, false},
        {"not available", false, otherError, false, false, P::notAvailableText, false},
        {"an earlier success counts as a positive preflight", true, otherError, false, true, P::serviceFailedText, true},
        {"declined clears an earlier success", true, declined, true, false, P::declinedText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturePermissionFixture f;
        // The count of open requests is compared with its value at the start; a verification has
        // to add one and give it back on every path.
        const int sessionsBefore = f.probes.handoff.openPermissionRequests();
        if (c.earlierSuccess)
            f.captureSucceeded();

        f.permission.verify();
        EXPECT_TRUE(f.permission.checking());
        EXPECT_TRUE(f.permission.hasCheck());
        EXPECT_EQ(f.probes.handoff.openPermissionRequests(), sessionsBefore + 1);
        f.permission.verify(); // pressed twice: still one check
        f.permission.refresh(); // a quiet re-read waits for the verification
        ASSERT_EQ(f.probes.verifiers.size(), 1u);
        // The refresh was not queued either: the only preflight expected later is the second look,
        // which is counted from zero.
        EXPECT_TRUE(f.probes.preflights.empty());
        EXPECT_EQ(f.checkingSpy.count(), 1);

        f.probes.verifiers.at(0)(c.verifierError);
        if (c.preflight) {
            ASSERT_EQ(f.probes.preflights.size(), 1u);
            // The verifier's error alone settles nothing; the flag falls when the second look has
            // answered.
            EXPECT_TRUE(f.permission.checking()); // still waiting for the second look
            f.probes.preflights.at(0)(*c.preflight);
        } else {
            EXPECT_TRUE(f.probes.preflights.empty());
        }

        EXPECT_EQ(f.permission.allowed(), c.allowed);
        EXPECT_EQ(f.permission.detail(), c.detail);
        EXPECT_EQ(f.permission.verifiedInProcess(), c.verifiedInProcess);
        EXPECT_FALSE(f.permission.checking());
        EXPECT_FALSE(f.permission.hasCheck());
        // One signal for going on and one for going off, in spite of the second press and the
        // refresh in between.
        EXPECT_EQ(f.checkingSpy.count(), 2);
        EXPECT_EQ(f.detailSpy.count(), 1);
        EXPECT_EQ(f.probes.handoff.openPermissionRequests(), sessionsBefore);
    }
}

TEST(ScreenCapturePermission, VerifyDropsTheAnswerOfARunningRefresh)
{
    CapturePermissionFixture f;
    f.permission.refresh();
    // The reverse order of the test above: a refresh during a verification is ignored, but a
    // verification started during a refresh takes its place.
    f.permission.verify();
    ASSERT_EQ(f.probes.preflights.size(), 1u);
    ASSERT_EQ(f.probes.verifiers.size(), 1u);

    f.probes.preflights.at(0)(true); // the superseded refresh answers late
    // The answer would have allowed access; it is dropped because it belongs to a check that no
    // longer counts, and the running verification is not disturbed by it.
    EXPECT_FALSE(f.permission.allowed());
    EXPECT_EQ(f.allowedSpy.count(), 0);
    EXPECT_TRUE(f.permission.checking());
    EXPECT_TRUE(f.permission.hasCheck());

    f.probes.verifiers.at(0)(otherError);
    // Index 0 is the dropped refresh, so the second look is the second request.
    ASSERT_EQ(f.probes.preflights.size(), 2u);
    f.probes.preflights.at(1)(false);
    EXPECT_FALSE(f.permission.allowed());
    EXPECT_EQ(f.permission.detail(), P::notAvailableText);
    EXPECT_FALSE(f.permission.checking());
}

TEST(ScreenCapturePermission, ARefusedCaptureOverridesAVerification)
{
    CapturePermissionFixture f;
    const int sessionsBefore = f.probes.handoff.openPermissionRequests();
    f.permission.verify();
    f.probes.verifiers.at(0)(std::nullopt);
    ASSERT_TRUE(f.permission.verifiedInProcess());

    f.permission.verify(); // started before the report, finishes after it
    // A real capture that was refused is newer evidence than the verification under way, so it
    // ends the check and takes back the earlier proof.
    f.permission.recordCaptureAccess(false);
    EXPECT_FALSE(f.permission.allowed());
    EXPECT_FALSE(f.permission.verifiedInProcess());
    EXPECT_FALSE(f.permission.checking());
    EXPECT_EQ(f.permission.detail(), P::declinedAfterCaptureText);

    f.clearSpies();
    // A success that arrives too late. If it were accepted, it would bring back an access that the
    // system has just refused.
    f.probes.verifiers.at(1)(std::nullopt);
    EXPECT_FALSE(f.permission.allowed());
    EXPECT_FALSE(f.permission.verifiedInProcess());
    EXPECT_EQ(f.permission.detail(), P::declinedAfterCaptureText);
    EXPECT_EQ(f.allowedSpy.count() + f.checkingSpy.count() + f.detailSpy.count(), 0);
    // The late answer is ignored for the state but still closes the request that was opened for
    // it.
    EXPECT_EQ(f.probes.handoff.openPermissionRequests(), sessionsBefore);

    // A negative preflight takes nothing away that a capture proved.
    f.permission.recordCaptureAccess(true);
    EXPECT_EQ(f.permission.detail(), P::verifiedText);
    f.permission.refresh();
    // The first preflight of this test: the first verification succeeded and the second was cut
    // off, so neither asked for a second look.
    f.probes.preflights.at(0)(false);
    EXPECT_TRUE(f.permission.allowed());
}

TEST(ScreenCapturePermission, StopEndsAVerificationAtEitherStep)
{
    // Stopped while the verifier runs, or during the second look after an error.
    for (const bool duringSecondLook : {false, true}) {
        SCOPED_TRACE(duringSecondLook ? "during the second look" : "while the verifier runs");
        CapturePermissionFixture f;
        const int sessionsBefore = f.probes.handoff.openPermissionRequests();
        f.permission.verify();
        // An error brings the verification to its second step, where the preflight is the probe
        // still to be answered.
        if (duringSecondLook)
            f.probes.verifiers.at(0)(otherError);
        f.clearSpies();

        f.permission.stop();
        EXPECT_FALSE(f.permission.checking());
        EXPECT_FALSE(f.permission.hasCheck());
        EXPECT_EQ(f.checkingSpy.count(), 1);
        // Stopping ends the check for the user at once, but the request to the system is still out
        // and stays counted until its answer comes.
        EXPECT_EQ(f.probes.handoff.openPermissionRequests(), sessionsBefore + 1); // the request has not returned yet

        if (duringSecondLook)
            f.probes.preflights.at(0)(true);
        else
            f.probes.verifiers.at(0)(std::nullopt);
        // Both answers given above are favourable, so an answer that slipped through would show
        // here as allowed.
        EXPECT_FALSE(f.permission.allowed());
        EXPECT_FALSE(f.permission.verifiedInProcess());
        EXPECT_TRUE(f.permission.detail().isEmpty());
        EXPECT_EQ(f.allowedSpy.count() + f.detailSpy.count(), 0);
        EXPECT_EQ(f.checkingSpy.count(), 1);
        EXPECT_EQ(f.probes.handoff.openPermissionRequests(), sessionsBefore);

        // Stopped, a new refresh runs.
        f.permission.refresh();
        // During the second look one preflight had been asked already, so the new refresh is the
        // second; otherwise it is the first.
        ASSERT_EQ(f.probes.preflights.size(), duringSecondLook ? 2u : 1u);
        f.probes.preflights.back()(true);
        EXPECT_TRUE(f.permission.allowed());
    }
}

TEST(ScreenCapturePermission, StopKeepsTheAnswer)
{
    CapturePermissionFixture f;
    f.permission.verify();
    f.probes.verifiers.at(0)(std::nullopt);
    // Nothing is running any more. Stopping cancels checks, it does not forget results.
    f.permission.stop();
    EXPECT_TRUE(f.permission.allowed());
    EXPECT_TRUE(f.permission.verifiedInProcess());
    EXPECT_EQ(f.permission.detail(), P::verifiedText);
}

TEST(ScreenCapturePermission, EnsureAccessBeforeACapture)
{
    struct Case {
        const char* name;
        bool earlierSuccess;
        bool preflight;
        // Two levels of optional: the outer one empty means that the verifier is not asked, an
        // inner one empty means that it is asked and reports success.
        std::optional<Error> verifier; // nothing: the verifier must not run
        ScreenCaptureResult expected;
        bool allowed;
        QString detail;
    };
    const std::vector<Case> cases = {
        {"positive preflight", false, true, std::nullopt, {true, {}}, true, {}},
        {"proved by an earlier capture", true, false, std::nullopt, {true, {}}, true, P::verifiedText},
        {"verified", false, false, Error{}, {true, {}}, true, P::verifiedText},
        {"declined", false, false, Error{declined}, {false, P::declinedText}, false, P::declinedText},
        {"not available", false, false, Error{otherError}, {false, P::notAvailableText}, false, P::notAvailableText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturePermissionFixture f;
        if (c.earlierSuccess)
            f.captureSucceeded();
        std::vector<ScreenCaptureResult> results;
        f.permission.ensureAccess([&](ScreenCaptureResult result) { results.push_back(result); });
        // The question before a capture is not counted as a check, so it neither shows as busy nor
        // keeps a refresh from starting.
        EXPECT_FALSE(f.permission.hasCheck());
        // The preflight is asked first, even if an earlier capture has proved access. The verifier
        // follows only when the preflight says no and there is no such proof.
        f.probes.preflights.at(0)(c.preflight);
        if (c.verifier) {
            ASSERT_EQ(f.probes.verifiers.size(), 1u);
            EXPECT_TRUE(results.empty());
            f.probes.verifiers.at(0)(*c.verifier);
        } else {
            EXPECT_TRUE(f.probes.verifiers.empty());
        }
        // After a verifier error the preflight's first answer is used again: no other preflight
        // has been answered here, yet the result is already there.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results.at(0), c.expected);
        EXPECT_EQ(f.permission.allowed(), c.allowed);
        EXPECT_EQ(f.permission.detail(), c.detail);
        // The text changes only if the verifier ran. A plain positive preflight allows access and
        // leaves the text empty.
        EXPECT_EQ(f.detailSpy.count(), c.verifier ? 1 : 0);
        EXPECT_EQ(f.checkingSpy.count(), 0);
    }
}

TEST(ScreenCapturePermission, EnsureAccessLeavesARunningVerificationAlone)
{
    CapturePermissionFixture f;
    f.permission.verify();
    f.permission.ensureAccess([](ScreenCaptureResult) {});
    // The first preflight is that of `ensureAccess`, as the verification has asked only its
    // verifier so far. The answer is taken over at once while the verification goes on.
    f.probes.preflights.at(0)(true);
    EXPECT_TRUE(f.permission.allowed());
    EXPECT_TRUE(f.permission.checking());

    f.probes.verifiers.at(0)(declined); // the verification still counts
    // The second look is positive, but the user's refusal still decides and takes back the access
    // granted a moment ago.
    f.probes.preflights.at(1)(true);
    EXPECT_FALSE(f.permission.allowed());
    EXPECT_EQ(f.permission.detail(), P::declinedText);
    EXPECT_FALSE(f.permission.checking());
}

TEST(ScreenCapturePermission, LateAnswersAfterDestructionAreHarmless)
{
    // Declared outside the inner scope so that the completions, and the handoff they report to,
    // are still there after the permission object has gone.
    CapturePermissionProbes probes;
    const int sessionsBefore = probes.handoff.openPermissionRequests();
    bool answered = false;
    {
        P permission(probes.handoff, probes.notifications, probes.preflight(), probes.verifier());
        permission.verify();
        permission.ensureAccess([&](ScreenCaptureResult) { answered = true; });
    }
    probes.verifiers.at(0)(otherError);
    // The answer for `ensureAccess`. Its callback must not be called any more, since whoever asked
    // may be gone as well.
    probes.preflights.at(0)(true);
    EXPECT_EQ(probes.preflights.size(), 1u); // no second look for a gone object
    EXPECT_FALSE(answered);
    // Destruction in the middle of a verification must not leave its request counted as open.
    EXPECT_EQ(probes.handoff.openPermissionRequests(), sessionsBefore);
}

TEST(ScreenCapturePermission, OpenSettingsReportsThatNothingNeedsAllowing)
{
    CapturePermissionFixture f;
    f.permission.openSettings();
    EXPECT_EQ(f.permission.detail(), QStringLiteral("Nothing needs allowing here: X11 lets PierLane read the screen."));
    EXPECT_EQ(f.detailSpy.count(), 1);
}

TEST(ScreenCapturePermission, DefaultProbesAskTheBackendOffTheMainThread)
{
    auto capture = std::make_shared<MemoryScreenCapture>();
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    P permission(handoff, notifications, capture);
    QThread* announcedOn = nullptr;
    // Connected without a receiver object, so the function runs in the thread that emits the
    // signal; the recorded thread is the one the state changed in.
    QObject::connect(&permission, &P::allowedChanged, [&] { announcedOn = QThread::currentThread(); });

    capture->setPreflight(true);
    permission.refresh();
    // Waiting spins the event loop, which is needed for an answer from another thread to be
    // delivered to this one.
    ASSERT_TRUE(waitUntil([&] { return !permission.hasCheck(); }));
    EXPECT_TRUE(permission.allowed());
    EXPECT_EQ(announcedOn, QThread::currentThread());
    EXPECT_EQ(capture->preflightCount(), 1);
    // The quiet refresh must do without a real capture attempt, which is left to the verification.
    EXPECT_EQ(capture->grabCount(), 0);

    capture->setPreflight(false);
    capture->setGrabError(ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode});
    permission.verify();
    ASSERT_TRUE(waitUntil([&] { return !permission.checking(); }));
    EXPECT_FALSE(permission.allowed());
    EXPECT_EQ(permission.detail(), P::notAvailableText);
    EXPECT_EQ(capture->grabCount(), 1);
    // One preflight for the refresh and one for the second look after the failed grab.
    EXPECT_EQ(capture->preflightCount(), 2);

    // The preflight still says no, so this request has to go on to the grab, and its success
    // outweighs the preflight.
    capture->setGrabError(std::nullopt);
    bool done = false;
    ScreenCaptureResult result;
    permission.ensureAccess([&](ScreenCaptureResult r) {
        result = r;
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(result, (ScreenCaptureResult{true, {}}));
    EXPECT_TRUE(permission.allowed());
    EXPECT_TRUE(permission.verifiedInProcess());
    EXPECT_EQ(permission.detail(), P::verifiedText);
}

// The permission monitor drives the checker: each refresh of the picture
// re-reads the quick answer (never on top of a running check), the answer
// becomes the picture's screen-recording state, and stopping stops it.
TEST(ScreenCapturePermission, PermissionMonitorRefreshesAndFollowsIt)
{
    CapturePermissionProbes probes;
    auto permission = std::make_shared<P>(probes.handoff, probes.notifications, probes.preflight(), probes.verifier());
    PermissionMonitor monitor(probes.handoff, probes.notifications, false, nullptr, permission);
    EXPECT_TRUE(probes.preflights.empty()) << "nothing is asked before the monitor starts";

    monitor.start();
    // The preflight is asked within `start` itself, before any event is processed.
    ASSERT_EQ(probes.preflights.size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return !monitor.isReading(); }));
    // The monitor has finished its own reading, but the permission check waits for the answer held
    // by the test, so a second question must not go out.
    monitor.refresh(false); // the first check still runs
    EXPECT_EQ(probes.preflights.size(), 1u);
    probes.preflights[0](true);
    // Read without waiting: the answer reaches the snapshot at once through the permission object.
    EXPECT_TRUE(monitor.snapshot().screenRecording);

    ASSERT_TRUE(waitUntil([&] { return !monitor.isReading(); }));
    monitor.refresh(false);
    ASSERT_EQ(probes.preflights.size(), 2u);
    probes.preflights[1](false);
    EXPECT_FALSE(monitor.snapshot().screenRecording);

    ASSERT_TRUE(waitUntil([&] { return !monitor.isReading(); }));
    monitor.refresh(false);
    ASSERT_EQ(probes.preflights.size(), 3u);
    // Stopping the monitor also cancels the check in progress on the permission object, which
    // others may share.
    monitor.stop();
    EXPECT_FALSE(permission->hasCheck());
    probes.preflights[2](true); // dropped: the check was cancelled
    EXPECT_FALSE(monitor.snapshot().screenRecording);

    // Built with the third argument true, the monitor leaves the checker alone: both `start` and
    // `refresh` leave the count at the three requests made before.
    PermissionMonitor preview(probes.handoff, probes.notifications, true, nullptr, permission);
    preview.start();
    preview.refresh(false);
    EXPECT_EQ(probes.preflights.size(), 3u);
}
