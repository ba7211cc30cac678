/*
 * Drives a camera mirror model through its phases with in-memory cameras, session state and
 * notifications, so no real device is opened. Most tests build a bench, bring its model to a
 * starting phase, cause one event and compare the phase and the sentence shown to the user. Phases
 * that need the capture worker, such as live and failed, arrive later and are waited for, while
 * off and blocked are checked straight after the call that causes them. The fake camera keeps two
 * records: opens() still lists a device after it is closed, and running() drops back to zero.
 */
#include "notch/tabs/NotchCameraModel.h"

#include "platform/AppNotifications.h"
#include "platform/memory/MemoryCameraCapture.h"
#include "platform/memory/MemoryCaptureDevices.h"
#include "platform/memory/MemorySessionState.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using Phase = NotchCameraModel::Phase;
using Status = NotchCameraModel::Status;
using testsupport::waitUntil;

namespace {

const QString mirrorDevice = QStringLiteral("/dev/video-test");
const QString offSentence = QStringLiteral("Camera off. Nothing was recorded.");

// A model over in-memory cameras, visible and live.
struct MirrorBench {
    // Members are destroyed in reverse order, so the model, declared last, goes first while the
    // camera, session and notifications it was given still exist. Keep it last when adding
    // members.
    MemoryCameraCapture camera;
    MemoryCaptureDevices devices;
    MemorySessionState session;
    AppNotifications notifications;
    Status status = Status::authorized;
    bool presenting = false;
    std::function<void(bool)> pendingAnswer;
    std::unique_ptr<NotchCameraModel> model;

    explicit MirrorBench(bool withCamera = true, bool deferAccess = false)
    {
        if (withCamera) {
            // Both fakes need the same device path: one opens it, the other supplies the name that
            // cameraName() later reports.
            camera.setDevices({mirrorDevice});
            devices.setCameras({{mirrorDevice, QStringLiteral("Test Camera")}});
        }
        // The callbacks capture this and read the bench's fields on each call, so a test can
        // change status or presenting after construction. It also means a bench must stay at one
        // address.
        NotchCameraModel::Environment environment;
        environment.authorizationStatus = [this] { return status; };
        // With deferAccess the question stays open until the test calls pendingAnswer, which is
        // empty until the model has asked.
        if (deferAccess)
            environment.requestAccess = [this](std::function<void(bool)> answer) { pendingAnswer = std::move(answer); };
        environment.captureFactory = [this] { return std::make_unique<NotchCameraCapture>(camera, devices); };
        environment.presentationMode = [this] { return presenting; };
        environment.session = &session;
        environment.notifications = &notifications;
        model = std::make_unique<NotchCameraModel>(environment);
        // The second argument marks a preview. A model that is hidden or a preview refuses to
        // start, so the bench shows it in full here.
        model->setVisible(true, false);
    }

    bool settlesIn(Phase phase) { return waitUntil([&] { return model->phase() == phase; }); }
    // ASSERT_TRUE needs a void function and leaves only goLive() when it fails; the calling test
    // carries on.
    void goLive()
    {
        model->start();
        ASSERT_TRUE(settlesIn(Phase::live));
    }
};

} // namespace

TEST(NotchCameraModel, FirstDisplayOffersTheStartForEachAccess)
{
    const struct {
        Status status;
        QString detail;
        QString label;
        bool blocked;
    } cases[] = {
        {Status::notDetermined, NotchCameraModel::readyDetail, QStringLiteral("Allow Camera…"), false},
        {Status::authorized, NotchCameraModel::readyDetail, QStringLiteral("Start Camera"), false},
        {Status::denied, QStringLiteral("PierLane could not open a camera. Connect one, or check that your user may use the video devices."),
         QStringLiteral("Start Camera"), true},
        {Status::restricted, QStringLiteral("Camera access is restricted on this computer."),
         QStringLiteral("Start Camera"), true},
    };
    for (const auto& c : cases) {
        MirrorBench bench;
        bench.status = c.status;
        // The bench was already shown as authorized, so hiding and showing it again gives a
        // display that begins under this case's status.
        bench.model->setVisible(false, false);
        bench.model->setVisible(true, false);
        EXPECT_EQ(bench.model->phase(), Phase::off);
        EXPECT_EQ(bench.model->detail(), c.detail);
        EXPECT_EQ(bench.model->startLabel(), c.label);
        EXPECT_EQ(bench.model->permissionBlocked(), c.blocked);
    }
}

TEST(NotchCameraModel, StartsLiveAndIgnoresASecondStart)
{
    MirrorBench bench;
    bench.model->start();
    EXPECT_EQ(bench.model->phase(), Phase::starting);
    EXPECT_EQ(bench.model->detail(), QStringLiteral("Starting camera…"));
    ASSERT_TRUE(bench.settlesIn(Phase::live));
    EXPECT_EQ(bench.model->detail(), QStringLiteral("Live mirror · not recording"));
    EXPECT_EQ(bench.model->cameraName(), QStringLiteral("Test Camera"));
    bench.model->start();
    // Waiting for a frame shows that the mirror still delivers after the second start, before the
    // opens are counted.
    EXPECT_TRUE(waitUntil([&] { return !bench.model->captureSource().latestFrame().isNull(); }));
    EXPECT_EQ(bench.camera.opens().size(), 1);
    EXPECT_EQ(bench.camera.running(), 1);
}

TEST(NotchCameraModel, WithoutACameraSaysSoAndOffersARetry)
{
    MirrorBench bench(false);
    bench.model->start();
    ASSERT_TRUE(bench.settlesIn(Phase::failed));
    EXPECT_EQ(bench.model->detail(), QStringLiteral("No camera found. Connect one and try again."));
    EXPECT_EQ(bench.model->startLabel(), QStringLiteral("Try Again"));
    // The retry is a new request.
    bench.devices.setCameras({{mirrorDevice, QStringLiteral("Test Camera")}});
    // Both fakes were left empty by the bench, so the device has to be added to each before the
    // retry.
    bench.camera.setDevices({mirrorDevice});
    bench.model->start();
    EXPECT_TRUE(bench.settlesIn(Phase::live));
}

TEST(NotchCameraModel, ABusyCameraFailsWithTheInputSentence)
{
    MirrorBench bench;
    bench.camera.setOpenFailure(mirrorDevice, QStringLiteral("The camera is busy."));
    bench.model->start();
    ASSERT_TRUE(bench.settlesIn(Phase::failed));
    // The device's own error text is not shown; the model puts its own sentence in its place.
    EXPECT_EQ(bench.model->detail(), QStringLiteral("Camera unavailable. Close other camera apps and try again."));
    EXPECT_EQ(bench.camera.running(), 0);
}

TEST(NotchCameraModel, StopConditions)
{
    // Each cause runs against a fresh live bench. The presentation case leaves bench.presenting
    // false, so the stop comes from the argument of presentationModeChanged() alone.
    const struct {
        const char* name;
        std::function<void(MirrorBench&)> cause;
        QString detail;
    } cases[] = {
        {"turned off", [](MirrorBench& b) { b.model->stop(offSentence); }, offSentence},
        {"tab left", [](MirrorBench& b) { b.model->setVisible(false, false); }, offSentence},
        {"became a preview", [](MirrorBench& b) { b.model->setVisible(true, true); }, offSentence},
        {"screen locked",
         [](MirrorBench& b) {
             // Only one field departs from the defaults, which ties the expected sentence to that
             // condition.
             SessionConditions locked;
             locked.locked = true;
             b.session.set(locked);
         },
         offSentence},
        {"machine sleeps", [](MirrorBench& b) { b.session.announceSleep(true); },
         QStringLiteral("Camera off. Start it again when you're ready.")},
        {"displays sleep",
         [](MirrorBench& b) {
             SessionConditions dark;
             dark.displayAsleep = true;
             b.session.set(dark);
         },
         QStringLiteral("Camera off. Start it again when you're ready.")},
        {"session switched away",
         [](MirrorBench& b) {
             SessionConditions away;
             away.sessionActive = false;
             b.session.set(away);
         },
         QStringLiteral("Camera off. Start it again when you're ready.")},
        {"presentation mode", [](MirrorBench& b) { b.model->presentationModeChanged(true); },
         QStringLiteral("Camera off for presentation privacy.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MirrorBench bench;
        bench.goLive();
        c.cause(bench);
        EXPECT_EQ(bench.model->phase(), Phase::off);
        EXPECT_EQ(bench.model->detail(), c.detail);
        EXPECT_FALSE(bench.model->cameraName().has_value());
        EXPECT_FALSE(bench.model->watching());
        // The phase changes at once but the device is released afterwards, hence the wait here and
        // not above.
        EXPECT_TRUE(waitUntil([&] { return bench.camera.running() == 0; }));
    }
}

TEST(NotchCameraModel, AStopWhileOffStillReplacesTheSentenceAndLeavesBlocked)
{
    MirrorBench bench;
    bench.status = Status::denied;
    bench.model->start();
    ASSERT_EQ(bench.model->phase(), Phase::blocked);
    SessionConditions locked;
    locked.locked = true;
    // Nothing is being captured, yet the lock still moves the phase from blocked to off and swaps
    // the sentence.
    bench.session.set(locked);
    EXPECT_EQ(bench.model->phase(), Phase::off);
    EXPECT_EQ(bench.model->detail(), offSentence);
}

TEST(NotchCameraModel, StaleResultsChangeNothing)
{
    // Turned off while the worker is still opening: no live phase follows.
    MirrorBench bench;
    bench.model->start();
    bench.model->stop(offSentence);
    // qWait runs the event loop, so a late result from the worker can be delivered and must then
    // be ignored.
    QTest::qWait(150);
    EXPECT_EQ(bench.model->phase(), Phase::off);
    EXPECT_EQ(bench.model->detail(), offSentence);
    EXPECT_TRUE(waitUntil([&] { return bench.camera.running() == 0; }));
    EXPECT_FALSE(bench.model->captureSource().operation().has_value());

    // Cancelled while the access question is open: the later answer is
    // dropped.
    MirrorBench asking(true, true);
    asking.status = Status::notDetermined;
    asking.model->start();
    ASSERT_EQ(asking.model->phase(), Phase::requesting);
    EXPECT_EQ(asking.model->detail(), QStringLiteral("Allow camera access in the system prompt."));
    asking.model->start(); // a second start while asking does nothing
    asking.model->stop(offSentence);
    // Stopping does not take back the callback, so the answer can still arrive, and even a yes
    // must not open the camera.
    ASSERT_TRUE(asking.pendingAnswer);
    asking.pendingAnswer(true);
    QTest::qWait(100);
    EXPECT_EQ(asking.model->phase(), Phase::off);
    EXPECT_TRUE(asking.camera.opens().isEmpty());
}

TEST(NotchCameraModel, AccessAnswersAndWithdrawal)
{
    MirrorBench granted(true, true);
    granted.status = Status::notDetermined;
    granted.model->start();
    // The status changes before the answer is given, so the two agree whichever one the model
    // consults.
    granted.status = Status::authorized;
    granted.pendingAnswer(true);
    EXPECT_TRUE(granted.settlesIn(Phase::live));

    MirrorBench refused(true, true);
    refused.status = Status::notDetermined;
    refused.model->start();
    refused.status = Status::denied;
    refused.pendingAnswer(false);
    EXPECT_EQ(refused.model->phase(), Phase::blocked);
    EXPECT_EQ(refused.model->detail(), QStringLiteral("PierLane could not open a camera. Connect one, or check that your user may use the video devices."));

    // Withdrawn while live, heard through the permissions notification.
    MirrorBench live;
    live.goLive();
    live.status = Status::denied;
    // Changing status alone tells the model nothing; the post makes it read the status again, and
    // the phase has changed by the time post() returns.
    live.notifications.post(NotificationName::permissionsChanged);
    EXPECT_EQ(live.model->phase(), Phase::blocked);
    EXPECT_EQ(live.model->detail(), QStringLiteral("Camera access was removed."));
    EXPECT_TRUE(waitUntil([&] { return live.camera.running() == 0; }));
    live.status = Status::authorized;
    // Regained access leads from blocked to off, not to live: the user has to start the mirror
    // again.
    live.model->refreshPermission();
    EXPECT_EQ(live.model->phase(), Phase::off);
    EXPECT_EQ(live.model->detail(), NotchCameraModel::readyDetail);
    EXPECT_EQ(live.camera.opens().size(), 1); // not restarted by itself
}

TEST(NotchCameraModel, NothingStartsHiddenInPreviewOrWhilePresenting)
{
    MirrorBench hidden;
    hidden.model->setVisible(false, false);
    hidden.model->start();
    MirrorBench preview;
    preview.model->setVisible(true, true);
    preview.model->start();
    MirrorBench presenting;
    // Set after construction and without presentationModeChanged(), so start() is refused only if
    // the model asks the environment again.
    presenting.presenting = true;
    presenting.model->start();
    // Gives a wrongly started worker time to open the device; without it the empty list would
    // prove little.
    QTest::qWait(50);
    // Pointers, because a bench holds a unique_ptr and cannot be copied into the list.
    for (MirrorBench* bench : {&hidden, &preview, &presenting}) {
        EXPECT_EQ(bench->model->phase(), Phase::off);
        EXPECT_TRUE(bench->camera.opens().isEmpty());
    }
}

TEST(NotchCameraModel, ALostDeviceInterruptsTheLiveMirror)
{
    MirrorBench bench;
    // Set before the start, so the device delivers three frames and is then lost. A loss after
    // going live reads as interrupted, whereas a failed open reads as unavailable.
    bench.camera.setFramesBeforeLoss(3);
    bench.goLive();
    EXPECT_TRUE(bench.model->watching());
    ASSERT_TRUE(bench.settlesIn(Phase::failed));
    EXPECT_EQ(bench.model->detail(), QStringLiteral("Camera interrupted. Close other camera apps and try again."));
}

TEST(NotchCameraModel, MadeWhilePresentingSaysSo)
{
    // The session, notifications and capture factory keep their defaults, so the constructor has
    // to work without a bench's fakes and read presentationMode by itself.
    NotchCameraModel::Environment environment;
    environment.presentationMode = [] { return true; };
    NotchCameraModel model(environment);
    EXPECT_EQ(model.detail(), QStringLiteral("Camera off for presentation privacy."));
}

TEST(NotchCameraModel, ReleasingTheModelClosesTheCamera)
{
    MirrorBench bench;
    bench.goLive();
    ASSERT_EQ(bench.camera.running(), 1);
    bench.model.reset();
    // Checked without waiting, unlike after a stop: the destructor must not return until the
    // device is closed.
    EXPECT_EQ(bench.camera.running(), 0);
}
