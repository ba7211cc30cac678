/*
 * Drives the model by hand: the fixture records recognition requests, panels and writes, and the
 * test answers them when it chooses. Most tests start an operation, check the busy state it shows
 * at once, call settle() to run queued work, then answer the recorded request or panel and check
 * what the model shows. Answering late, twice or after a cancel is how they prove that only the
 * current request may change the model. Errors and messages are checked separately, since a
 * refusal can set an error and leave the message alone. Two saving tests use the real writer on a
 * temporary folder and wait for it with waitUntil().
 */
#include "tools/ocr/OCRModel.h"
#include "tools/ocr/OCRModelFixture.h"

#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/memory/MemoryPasteboard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

using namespace pierlane;
using namespace pierlane::ocrtest;

namespace {

const QString localImageSentence = QStringLiteral("Choose or drop one local image file.");
const QString permissionSentence =
    QStringLiteral("Screen Recording access is required. Verify access or open System Settings.");

TEST(OCRModel, StartsIdleWithTheInvitation)
{
    Fixture f;
    EXPECT_EQ(f.model->message(), idleMessage);
    EXPECT_EQ(f.model->text(), QString());
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_FALSE(f.model->hasResult());
    EXPECT_FALSE(f.model->canExport());
    EXPECT_EQ(f.model->error(), std::nullopt);
    EXPECT_EQ(f.model->sourceName(), std::nullopt);
}

TEST(OCRModel, AFileRecognitionShowsEachStageThenItsText)
{
    Fixture f;
    // accept() returns with the model already busy and the source named, while the recogniser
    // itself is asked only when queued work runs. That is why the request is looked for after
    // settle().
    ASSERT_TRUE(f.model->accept({f.file(QStringLiteral("receipt.png"))}));
    EXPECT_TRUE(f.model->isBusy());
    EXPECT_EQ(f.model->message(), QString::fromUtf8("Reading image\u2026"));
    EXPECT_EQ(f.model->sourceName(), QStringLiteral("receipt.png"));
    settle();
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_EQ(f.requests[0].url, f.file(QStringLiteral("receipt.png")));

    // Stages arrive from the worker's thread.
    std::thread worker([&] { f.requests[0].progress(OCRStage::recognizing); });
    // Joining first makes sure the stage has been reported before settle() runs what it queued for
    // the model.
    worker.join();
    settle();
    EXPECT_EQ(f.model->message(), QString::fromUtf8("Recognizing text on this computer\u2026"));

    f.requests[0].deliver(OCRResult{QStringLiteral("Total 12.50\nThank you"), 1000, 130});
    settle();
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_TRUE(f.model->hasResult());
    EXPECT_EQ(f.model->text(), QStringLiteral("Total 12.50\nThank you"));
    EXPECT_EQ(f.model->dimensions(), QString::fromUtf8("1000 \u00D7 130 processed pixels"));
    EXPECT_EQ(f.model->message(), QStringLiteral("Text is ready to review and edit."));
    EXPECT_TRUE(f.model->canExport());

    // A stage that arrives after the end changes nothing.
    f.requests[0].progress(OCRStage::recognizing);
    settle();
    EXPECT_EQ(f.model->message(), QStringLiteral("Text is ready to review and edit."));
}

TEST(OCRModel, AnImageWithoutTextIsAResultThatCannotBeExported)
{
    Fixture f;
    // Recognition succeeded with empty text, so hasResult() is true while canExport() is false.
    // The two answer different questions, and one cannot stand in for the other.
    f.finishWith(QString());
    EXPECT_TRUE(f.model->hasResult());
    EXPECT_EQ(f.model->text(), QString());
    EXPECT_FALSE(f.model->canExport());
    EXPECT_EQ(f.model->message(), QStringLiteral("No text found. Try a clearer image or a tighter crop."));
}

TEST(OCRModel, OnlyOneLocalImageFileIsAccepted)
{
    struct Case {
        const char* name;
        QList<QUrl> urls;
    };
    // The refusals cover both rules: the count must be exactly one, and the address must be a
    // local file. The web address ends in .png, so the ending alone does not get it accepted.
    const QList<Case> cases = {
        {"no file", {}},
        {"two files", {QUrl::fromLocalFile("/a.png"), QUrl::fromLocalFile("/b.png")}},
        {"a web address", {QUrl("https://example.com/a.png")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        EXPECT_FALSE(f.model->accept(c.urls));
        EXPECT_EQ(f.model->error(), localImageSentence);
        // A refused file sets the error but leaves the idle message, because no operation was
        // started.
        EXPECT_EQ(f.model->message(), idleMessage);
        EXPECT_FALSE(f.model->isBusy());
        settle();
        EXPECT_TRUE(f.requests.isEmpty());
    }
}

TEST(OCRModel, EveryStartingOperationIsRefusedWhileARequestRuns)
{
    // The operations differ in parameters and results, so each is wrapped in a function; those
    // that return whether they were accepted check that inside their own wrapper.
    struct Case {
        const char* name;
        std::function<void(Fixture&)> operation;
    };
    const QList<Case> cases = {
        {"another file", [](Fixture& f) { EXPECT_FALSE(f.model->accept({f.file(QStringLiteral("b.png"))})); }},
        {"a drop",
         [](Fixture& f) {
             QMimeData data;
             data.setUrls({f.file(QStringLiteral("b.png"))});
             EXPECT_FALSE(f.model->acceptDrop(data));
         }},
        {"the open panel", [](Fixture& f) { f.model->chooseSource(); }},
        {"the window's capture", [](Fixture& f) { f.model->captureRegion(); }},
        {"the area shortcut", [](Fixture& f) { f.model->captureRegionFromShortcut(); }},
        {"the display shortcut", [](Fixture& f) { f.model->captureFullScreen(display()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // One request is already running when the operation is tried. The expectations after it
        // show a silent refusal: still one request, no panel, the first source name and no error.
        f.recognising(QStringLiteral("a.png"));
        c.operation(f);
        settle();
        EXPECT_EQ(f.requests.size(), 1);
        EXPECT_TRUE(f.panels.shown.isEmpty());
        EXPECT_EQ(f.model->sourceName(), QStringLiteral("a.png"));
        EXPECT_FALSE(f.model->isCapturing());
        EXPECT_EQ(f.model->error(), std::nullopt);
    }
}

TEST(OCRModel, AFailureShowsItsSentenceAndKeepsNoResult)
{
    Fixture f;
    Request& request = f.recognising();
    // An error is delivered through the same call as a result, and the model turns it into a
    // sentence for the user. The message tells only that the work ended, while the error carries
    // the cause.
    request.deliver(OCRError::malformedImage);
    settle();
    EXPECT_EQ(f.model->error(), QStringLiteral("This is not a complete supported image. Try a PNG, JPEG, HEIC, or TIFF."));
    EXPECT_EQ(f.model->message(), QStringLiteral("Text extraction did not finish."));
    EXPECT_FALSE(f.model->hasResult());
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_EQ(f.model->text(), QString());
}

TEST(OCRModel, CancelStopsTheRecognitionAndDropsItsLateResult)
{
    Fixture f;
    Request& request = f.recognising();
    f.model->cancel();
    // cancel() does two things without waiting: it signals the request's cancellation, so the
    // recogniser can stop, and it makes the model idle. Neither needs settle().
    EXPECT_TRUE(request.cancellation->isCancelled());
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_EQ(f.model->message(), cancelledMessage);
    EXPECT_EQ(f.model->error(), std::nullopt);

    // A recogniser may finish before it notices the cancellation, so a result and a stage still
    // arrive here. Accepting them would bring text back after the user was told it was cancelled.
    request.deliver(OCRResult{QStringLiteral("late"), 10, 10});
    request.progress(OCRStage::recognizing);
    settle();
    EXPECT_EQ(f.model->text(), QString());
    EXPECT_FALSE(f.model->hasResult());
    EXPECT_EQ(f.model->message(), cancelledMessage);
}

TEST(OCRModel, ARecognitionCancelledBeforeItBeganNeverReachesItsRecogniser)
{
    Fixture f;
    ASSERT_TRUE(f.model->accept({f.file(QStringLiteral("a.png"))}));
    // Cancelled before settle(), so the queued start has not run yet. When it does run it must see
    // the cancellation and leave the recogniser alone.
    f.model->cancel();
    settle();
    EXPECT_TRUE(f.requests.isEmpty());
    EXPECT_EQ(f.model->message(), cancelledMessage);
}

TEST(OCRModel, ASupersededRequestsOutcomeIsDroppedAndTheNewOneShown)
{
    Fixture f;
    // Taken as a copy, not a reference, so the first request can still be answered whatever the
    // second one does to the list of recorded requests.
    Request first = f.recognising(QStringLiteral("first.png"));
    f.model->cancel();
    Request& second = f.recognising(QStringLiteral("second.png"));

    // Both kinds of outcome are sent from the old request. The result must not end the second
    // recognition, and the error must not be shown as if it belonged to second.png.
    first.deliver(OCRResult{QStringLiteral("from the first"), 10, 10});
    first.deliver(OCRError::recognitionFailed);
    settle();
    EXPECT_TRUE(f.model->isBusy());
    EXPECT_EQ(f.model->error(), std::nullopt);
    EXPECT_EQ(f.model->sourceName(), QStringLiteral("second.png"));

    second.deliver(OCRResult{QStringLiteral("from the second"), 20, 20});
    settle();
    EXPECT_EQ(f.model->text(), QStringLiteral("from the second"));
}

TEST(OCRModel, ARecogniserCancellationIsShownAsACancellation)
{
    Fixture f;
    Request& request = f.recognising();
    // Here the recogniser reports the cancellation without cancel() having been called. It ends
    // the request like a user's cancel, with the same message and no error.
    request.deliver(OCRCancelled{});
    settle();
    EXPECT_EQ(f.model->message(), cancelledMessage);
    EXPECT_EQ(f.model->error(), std::nullopt);
    EXPECT_FALSE(f.model->isBusy());
}

TEST(OCRModel, ADropOfOneFileIsReadThenRecognised)
{
    Fixture f;
    QMimeData data;
    data.setUrls({f.file(QStringLiteral("dropped.jpg"))});
    ASSERT_TRUE(f.model->acceptDrop(data));
    EXPECT_TRUE(f.model->isBusy());
    // A drop has its own first message, different from the one accept() shows for a file, although
    // both lead to the same kind of request.
    EXPECT_EQ(f.model->message(), QString::fromUtf8("Reading dropped image\u2026"));
    settle();
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_EQ(f.requests[0].url, f.file(QStringLiteral("dropped.jpg")));
    EXPECT_EQ(f.model->sourceName(), QStringLiteral("dropped.jpg"));
}

TEST(OCRModel, ADropThatIsNotOneLocalFileIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
    };
    // The text case holds something that looks like a path. Only addresses in the drop count, so
    // plain text is refused even when it could name a file.
    const QList<Case> cases = {
        {"text only", [](QMimeData& d) { d.setText(QStringLiteral("/pictures/a.png")); }},
        {"two files", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/a.png"), QUrl::fromLocalFile("/b.png")}); }},
        {"a web address", [](QMimeData& d) { d.setUrls({QUrl("https://example.com/a.png")}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        QMimeData data;
        c.fill(data);
        EXPECT_FALSE(f.model->acceptDrop(data));
        EXPECT_EQ(f.model->error(), localImageSentence);
        EXPECT_FALSE(f.model->isBusy());
        settle();
        EXPECT_TRUE(f.requests.isEmpty());
    }
}

TEST(OCRModel, ADroppedAddressBeyondItsBoundIsNotOpened)
{
    Fixture f;
    QMimeData data;
    // The path has 16,405 characters: the slash, 16,400 letters and the four of ".png". It is one
    // local file, so acceptDrop() takes it; the refusal comes afterwards and is seen once settle()
    // has run.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/") + QString(16'400, QLatin1Char('a')) + QStringLiteral(".png"))});
    ASSERT_TRUE(f.model->acceptDrop(data));
    settle();
    EXPECT_TRUE(f.requests.isEmpty());
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_EQ(f.model->error(), localImageSentence);
    EXPECT_EQ(f.model->message(), QStringLiteral("The dropped image could not be opened."));
}

TEST(OCRModel, ACancelledDropIsNeverRead)
{
    Fixture f;
    QMimeData data;
    data.setUrls({f.file(QStringLiteral("dropped.jpg"))});
    ASSERT_TRUE(f.model->acceptDrop(data));
    // The drop has been accepted but its reading is still queued, so the cancel must keep the
    // later steps from asking the recogniser.
    f.model->cancel();
    settle();
    EXPECT_TRUE(f.requests.isEmpty());
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_EQ(f.model->message(), cancelledMessage);
}

TEST(OCRModel, TheOpenPanelRecognisesTheChosenImageOrPutsTheMessageBack)
{
    Fixture f;
    f.model->chooseSource();
    ASSERT_TRUE(f.panels.last());
    EXPECT_EQ(f.panels.last()->title, QStringLiteral("Choose an image for text recognition"));
    EXPECT_TRUE(f.model->isBusy());
    EXPECT_EQ(f.model->message(), QString::fromUtf8("Choosing image\u2026"));

    // An empty answer means the panel was closed without a choice. The message that stood before
    // the panel returns, and it does so directly in the answer, without settle().
    f.panels.last()->chosen(std::nullopt);
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_EQ(f.model->message(), idleMessage);

    f.model->chooseSource();
    f.panels.last()->chosen(f.file(QStringLiteral("chosen.tiff")));
    settle();
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_EQ(f.requests[0].url, f.file(QStringLiteral("chosen.tiff")));
    EXPECT_TRUE(f.model->isBusy());
}

TEST(OCRModel, CancelClosesAnOpenPanelWhoseLateAnswerChangesNothing)
{
    Fixture f;
    f.model->chooseSource();
    // Held in a local so that the panel can still be answered after cancel() has closed it.
    auto panel = f.panels.last();
    f.model->cancel();
    EXPECT_TRUE(panel->closed);
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_EQ(f.model->message(), cancelledMessage);
    // The user's choice can cross with the cancel. The answer belongs to an operation that has
    // ended, so it must start no recognition and leave the cancelled message in place.
    panel->chosen(f.file(QStringLiteral("late.png")));
    settle();
    EXPECT_TRUE(f.requests.isEmpty());
    EXPECT_EQ(f.model->message(), cancelledMessage);
}

// The recogniser loads while the user looks for the image; a panel given up
// leaves the model as it was, and the next choice reads as usual.
TEST(OCRModel, TheOpenPanelMakesTheRecogniserReadyWhileItIsShown)
{
    Fixture f;
    int announced = 0;
    // Connected before the panel opens, so the count holds the panel's own change and would also
    // show an extra one from the preparation.
    QObject::connect(f.model.get(), &OCRModel::changed, [&announced] { ++announced; });
    f.model->chooseSource();
    ASSERT_EQ(f.panels.shown.size(), 1);
    EXPECT_EQ(f.preparations, 1);
    // One change for the panel's step, the preparation adds none.
    EXPECT_EQ(announced, 1);

    f.panels.last()->chosen(std::nullopt);
    settle();
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_EQ(f.model->message(), idleMessage);
    EXPECT_EQ(f.model->error(), std::nullopt);
    EXPECT_FALSE(f.model->hasResult());
    EXPECT_TRUE(f.requests.isEmpty());

    f.model->chooseSource();
    // The preparation is asked for again with the second panel; giving up the first one does not
    // count as having made the recogniser ready for good.
    EXPECT_EQ(f.preparations, 2);
    f.panels.last()->chosen(f.file(QStringLiteral("chosen.png")));
    settle();
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_EQ(f.requests[0].url, f.file(QStringLiteral("chosen.png")));
    // A busy model shows no panel and asks for nothing.
    f.model->chooseSource();
    // Two is the total over the whole test, one panel for either choice made while idle. The call
    // made during the recognition adds to neither count.
    EXPECT_EQ(f.panels.shown.size(), 2);
    EXPECT_EQ(f.preparations, 2);
    f.requests[0].deliver(OCRResult{QStringLiteral("Harbour Lane"), 640, 480});
    settle();
    EXPECT_EQ(f.model->text(), QStringLiteral("Harbour Lane"));
}

// A drag of one local file over the window makes the recogniser ready;
// nothing shown changes, whatever the drag carries.
TEST(OCRModel, ADragOfOneLocalFileMakesTheRecogniserReady)
{
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool busy;
        int preparations;
    };
    // The last two values are whether a read is already running and how many preparations are
    // expected. The first and last cases carry the same address, so only the busy state explains
    // the difference between 1 and 0.
    const QList<Case> cases = {
        {"one local file", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/pictures/a.png")}); }, false, 1},
        {"text only", [](QMimeData& d) { d.setText(QStringLiteral("/pictures/a.png")); }, false, 0},
        {"two files", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/a.png"), QUrl::fromLocalFile("/b.png")}); },
         false, 0},
        {"a web address", [](QMimeData& d) { d.setUrls({QUrl("https://example.com/a.png")}); }, false, 0},
        {"one local file while a read runs", [](QMimeData& d) { d.setUrls({QUrl::fromLocalFile("/pictures/a.png")}); },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.busy)
            f.recognising();
        // Taken after the optional recognition has begun, because the message to be kept is the
        // idle one in most cases and the reading one in the busy case.
        const QString message = f.model->message();
        int announced = 0;
        // Connecting only now leaves out the changes made by starting the recognition, so the
        // expected count is 0 for a busy model too.
        QObject::connect(f.model.get(), &OCRModel::changed, [&announced] { ++announced; });
        QMimeData data;
        c.fill(data);
        f.model->anticipateDrop(data);
        settle();
        EXPECT_EQ(f.preparations, c.preparations);
        EXPECT_EQ(announced, 0);
        EXPECT_EQ(f.model->message(), message);
        EXPECT_EQ(f.model->error(), std::nullopt);
        EXPECT_EQ(f.model->isBusy(), c.busy);
    }
}

// Without a preparation (no recogniser to ready) the panel and a drag work
// as before.
TEST(OCRModel, ThePanelAndADragNeedNoPreparation)
{
    Fixture f;
    // This model has no operations at all but shares the fixture's panels, so its panel appears in
    // f.panels. It is declared after the fixture and therefore destroyed before the objects it
    // refers to.
    OCRModel model(f.permission, f.pasteboard, f.panels, OCRModel::Operations{});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/pictures/a.png")});
    model.anticipateDrop(data);
    model.chooseSource();
    ASSERT_EQ(f.panels.shown.size(), 1);
    EXPECT_EQ(model.message(), QString::fromUtf8("Choosing image\u2026"));
    f.panels.last()->chosen(std::nullopt);
    EXPECT_FALSE(model.isBusy());
    EXPECT_EQ(f.preparations, 0);
}

TEST(OCRModel, TheWindowsCaptureNeedsAccessUpFront)
{
    Fixture f;
    // The window's capture goes by the access already on record and fails before a request is
    // made. The shortcuts instead check access as part of the capture, as the refusal test for
    // them shows.
    f.permission.recordCaptureAccess(false);
    f.model->captureRegion();
    settle();
    EXPECT_EQ(f.model->error(), permissionSentence);
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_FALSE(f.model->isCapturing());
    EXPECT_TRUE(f.requests.isEmpty());
}

TEST(OCRModel, EachCaptureShowsItsOwnFirstMessageAndSource)
{
    struct Case {
        const char* name;
        std::function<void(OCRModel&)> start;
        QString message;
        QString source;
    };
    const QList<Case> cases = {
        {"the window's capture", [](OCRModel& m) { m.captureRegion(); },
         QStringLiteral("Select a screen region. Press Escape to cancel."), QStringLiteral("Screen region")},
        {"the area shortcut", [](OCRModel& m) { m.captureRegionFromShortcut(); },
         QStringLiteral("Select an area to copy its text. Escape cancels."), QStringLiteral("Screen region")},
        {"the display shortcut", [](OCRModel& m) { m.captureFullScreen(display()); },
         QString::fromUtf8("Capturing display text on this computer\u2026"), QStringLiteral("HDMI-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        int finished = 0;
        // Set before the capture starts, and counted rather than flagged, so that a second call
        // for the same capture would fail the test.
        f.model->setOnCaptureFinished([&] { ++finished; });
        c.start(*f.model);
        EXPECT_TRUE(f.model->isBusy());
        EXPECT_TRUE(f.model->isCapturing());
        EXPECT_EQ(f.model->message(), c.message);
        // The source is named before anything is recognised: a fixed name for both kinds of area,
        // the display's own name for a whole display.
        EXPECT_EQ(f.model->sourceName(), c.source);
        settle();
        ASSERT_EQ(f.requests.size(), 1);
        f.requests[0].deliver(OCRResult{QStringLiteral("On screen"), 1920, 1080});
        settle();
        EXPECT_EQ(f.model->text(), QStringLiteral("On screen"));
        EXPECT_FALSE(f.model->isCapturing());
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(f.permission.allowed());
    }
}

TEST(OCRModel, TheDisplayShortcutCapturesTheDisplayItWasGiven)
{
    Fixture f;
    f.model->captureFullScreen(display());
    settle();
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_EQ(f.requests[0].display, display());
}

TEST(OCRModel, AShortcutCaptureWithoutAccessFailsAndRecordsTheRefusal)
{
    struct Case {
        const char* name;
        // An outcome can hold an answer or an error. A plain "no" and a failed check must end the
        // same way, with the permission sentence and no request.
        OCROutcome<bool> access;
    };
    const QList<Case> cases = {
        {"access answered no", false},
        {"access check refused", OCRError::screenPermission},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.access = c.access;
        bool finished = false;
        f.model->setOnCaptureFinished([&] { finished = true; });
        f.model->captureRegionFromShortcut();
        settle();
        EXPECT_TRUE(f.requests.isEmpty());
        EXPECT_EQ(f.model->error(), permissionSentence);
        EXPECT_EQ(f.model->message(), QStringLiteral("Text extraction did not finish."));
        // The refusal is also written to the shared permission object, so its state and
        // explanation agree with the error the model shows.
        EXPECT_FALSE(f.permission.allowed());
        EXPECT_EQ(f.permission.detail(),
                  QStringLiteral("Screen Recording was declined. Enable PierLane in System Settings, then try again."));
        // The end of a capture is reported on failure too, so whoever waits for it is not left
        // waiting.
        EXPECT_TRUE(finished);
    }
}

TEST(OCRModel, PresentationModeRefusesShortcutsAndCancelsACaptureThatEndsDuringIt)
{
    Fixture f;
    f.presentation = true;
    // Refused shortcuts leave no trace: the model stays idle, keeps its invitation and asks for
    // nothing.
    f.model->captureFullScreen(display());
    f.model->captureRegionFromShortcut();
    settle();
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_TRUE(f.requests.isEmpty());
    EXPECT_EQ(f.model->message(), idleMessage);

    f.presentation = false;
    f.model->captureFullScreen(display());
    settle();
    ASSERT_EQ(f.requests.size(), 1);
    // Presentation mode begins after the request was made, so the check at the start has already
    // passed. The mode is looked at again when the result arrives, and the text is dropped as a
    // cancellation instead of being shown.
    f.presentation = true;
    f.requests[0].deliver(OCRResult{QStringLiteral("secret"), 10, 10});
    settle();
    EXPECT_EQ(f.model->message(), cancelledMessage);
    EXPECT_EQ(f.model->text(), QString());
    EXPECT_FALSE(f.model->hasResult());
}

TEST(OCRModel, CancellingACaptureEndsItAndSaysSo)
{
    Fixture f;
    bool finished = false;
    f.model->setOnCaptureFinished([&] { finished = true; });
    f.model->captureRegionFromShortcut();
    settle();
    ASSERT_EQ(f.requests.size(), 1);
    f.model->cancel();
    EXPECT_TRUE(f.requests[0].cancellation->isCancelled());
    // The end is reported from within cancel() itself, with no settle() between, even though the
    // recogniser has not answered.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(f.model->isCapturing());
    EXPECT_EQ(f.model->message(), cancelledMessage);
}

TEST(OCRModel, CopyReplacesTheClipboardInOneWrite)
{
    Fixture f;
    f.finishWith(QStringLiteral("Invoice 42"));
    f.model->copyText();
    ASSERT_EQ(f.pasteboard.items().size(), 1);
    EXPECT_EQ(f.pasteboard.items()[0].value(QStringLiteral("text/plain")), QByteArray("Invoice 42"));
    EXPECT_EQ(f.model->message(), QStringLiteral("Text copied."));
    EXPECT_EQ(f.model->error(), std::nullopt);
}

TEST(OCRModel, ARefusedClipboardWriteKeepsTheUsersContent)
{
    Fixture f;
    // Content is put there first so that the refused write has something to lose. A model that
    // cleared the clipboard before writing would leave it empty here.
    f.pasteboard.setContent({PasteboardItem{{QStringLiteral("text/plain"), QByteArray("what the user had")}}});
    f.pasteboard.setWritable(false);
    f.finishWith(QStringLiteral("Invoice 42"));
    f.model->copyText();
    ASSERT_EQ(f.pasteboard.items().size(), 1);
    EXPECT_EQ(f.pasteboard.items()[0].value(QStringLiteral("text/plain")), QByteArray("what the user had"));
    EXPECT_EQ(f.model->error(), QStringLiteral("The clipboard could not be updated. Try again."));
}

TEST(OCRModel, BlankTextIsNeitherCopiedNorSaved)
{
    Fixture f;
    // Spaces, a line break and a tab count as no text, though the string is not empty. Copying and
    // saving both have to refuse it on their own, since the test calls them directly.
    f.finishWith(QStringLiteral(" \n\t "));
    EXPECT_FALSE(f.model->canExport());
    f.model->copyText();
    f.model->saveText();
    EXPECT_TRUE(f.pasteboard.items().isEmpty());
    EXPECT_TRUE(f.panels.shown.isEmpty());
}

TEST(OCRModel, SavingWritesTheTextAsItWasWhenSaveWasChosen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Fixture f;
    // With the real writer the save ends in its own time, so this test waits for the model to
    // become idle instead of calling settle().
    f.realWriter = true;
    f.finishWith(QStringLiteral("first line\nsecond line"));
    f.model->saveText();
    auto panel = f.panels.last();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->title, QStringLiteral("Save recognized text"));
    EXPECT_EQ(panel->proposedName, QStringLiteral("recognized-text.txt"));
    EXPECT_EQ(f.model->message(), QString::fromUtf8("Choosing where to save\u2026"));
    EXPECT_TRUE(f.model->isBusy());

    // The edit falls between choosing Save and choosing the place. The file must hold the text
    // from the first moment, so saveText() has to keep its own copy rather than read the text
    // again when the panel answers.
    f.model->setText(QStringLiteral("edited while the panel was open"));
    const QString path = folder.filePath(QStringLiteral("recognized-text.txt"));
    panel->chosen(QUrl::fromLocalFile(path));
    // isBusy() is already true while the panel is open; isSaving() becomes true only once a
    // destination is chosen and the write starts.
    EXPECT_TRUE(f.model->isSaving());
    EXPECT_EQ(f.model->message(), QString::fromUtf8("Saving text\u2026"));
    ASSERT_TRUE(waitUntil([&] { return !f.model->isBusy(); }));
    EXPECT_EQ(f.model->message(), QStringLiteral("Text saved."));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("first line\nsecond line"));
    // Nothing but the saved file is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("recognized-text.txt")});
}

TEST(OCRModel, SavingNeverReplacesAnExistingFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("recognized-text.txt"));
    {
        // The inner block closes the file, so its content is on disk before the model tries to
        // write to the same path.
        QFile existing(path);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("kept");
    }
    Fixture f;
    f.realWriter = true;
    f.finishWith(QStringLiteral("new text"));
    f.model->saveText();
    f.panels.last()->chosen(QUrl::fromLocalFile(path));
    ASSERT_TRUE(waitUntil([&] { return !f.model->isBusy(); }));
    EXPECT_EQ(f.model->error(),
              QStringLiteral("The text could not be saved. Choose a writable destination and try again."));
    EXPECT_EQ(f.model->message(), QStringLiteral("Save did not finish."));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept"));
    // A failed save must also clean up after itself: the folder still holds just the file that was
    // there before.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("recognized-text.txt")});
}

TEST(OCRModel, TheSaveLimitAllowsExactlyTwoMebibytes)
{
    struct Case {
        const char* name;
        qsizetype bytes;
        bool panelShown;
    };
    // Two mebibytes are 2 × 1024 × 1024 = 2,097,152 bytes. The text is made of the letter x, one
    // byte each in UTF-8, so the number of characters equals the number of bytes.
    const QList<Case> cases = {
        {"at the limit", 2'097'152, true},
        {"one byte over", 2'097'153, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.finishWith(QString(c.bytes, QLatin1Char('x')));
        f.model->saveText();
        // The size is checked before a panel is opened, so the text that is one byte over gives
        // the error without asking the user for a place. With no panel shown, last() is empty.
        EXPECT_EQ(bool(f.panels.last()), c.panelShown);
        if (c.panelShown)
            EXPECT_EQ(f.model->error(), std::nullopt);
        else
            EXPECT_EQ(f.model->error(),
                      QStringLiteral("The recognized text exceeds the 2 MB safety limit. Try a smaller region."));
    }
}

TEST(OCRModel, ARunningWriteIsNeverCancelled)
{
    Fixture f;
    f.finishWith(QStringLiteral("keep me"));
    f.model->saveText();
    f.panels.last()->chosen(QUrl::fromLocalFile(QStringLiteral("/chosen/recognized-text.txt")));
    // Without the real writer the fixture holds on to the write's answer, which keeps the model in
    // the middle of saving for as long as the test needs.
    ASSERT_TRUE(f.pendingWrite);
    // Once the write has started, cancel() has no effect: the file may already be partly written,
    // and reporting a cancellation would hide how it ended.
    f.model->cancel();
    EXPECT_TRUE(f.model->isSaving());
    EXPECT_EQ(f.model->message(), QString::fromUtf8("Saving text\u2026"));

    // The write's own answer still ends the save after the ignored cancel. False stands for a
    // failed write, so the failure is shown and not the cancelled message.
    f.pendingWrite(false);
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_FALSE(f.model->isSaving());
    EXPECT_EQ(f.model->message(), QStringLiteral("Save did not finish."));
}

TEST(OCRModel, CancelWhileChoosingWhereToSaveWritesNothing)
{
    Fixture f;
    f.finishWith(QStringLiteral("keep me"));
    f.model->saveText();
    auto panel = f.panels.last();
    // No destination is chosen yet, so unlike a running write this step can still be cancelled.
    f.model->cancel();
    EXPECT_TRUE(panel->closed);
    EXPECT_FALSE(f.model->isBusy());
    EXPECT_EQ(f.model->message(), cancelledMessage);
    // The late answer names a valid destination, yet nothing may be written, because the save it
    // belonged to has ended.
    panel->chosen(QUrl::fromLocalFile(QStringLiteral("/chosen/recognized-text.txt")));
    EXPECT_TRUE(f.written.isEmpty());
    // The text and its result outlive the cancel.
    EXPECT_EQ(f.model->text(), QStringLiteral("keep me"));
    EXPECT_TRUE(f.model->hasResult());
}

TEST(OCRModel, AReviewIsAskedForOnlyAfterAResultWithoutError)
{
    const QString review =
        QStringLiteral("Your clipboard changed during recognition. Review the result and choose Copy.");
    Fixture f;
    // Nothing has been recognised yet, so there is no result to review and the call must leave the
    // invitation as it is.
    f.model->markShortcutReviewNeeded();
    EXPECT_EQ(f.model->message(), idleMessage);
    f.finishWith(QStringLiteral("text"));
    f.model->markShortcutReviewNeeded();
    EXPECT_EQ(f.model->message(), review);
}

TEST(OCRModel, AnUnchangedValueIsNotAnnounced)
{
    Fixture f;
    int announced = 0;
    QObject::connect(f.model.get(), &OCRModel::changed, [&] { ++announced; });
    f.model->setText(QStringLiteral("typed"));
    // The second call sets the same text again. Only a real change is announced, so the count
    // stays at 1 and listeners do no needless work.
    f.model->setText(QStringLiteral("typed"));
    EXPECT_EQ(announced, 1);
}

} // namespace
