/*
 * Runs the window controller over a model whose recognitions wait for an answer, and checks what
 * each capture leaves behind: the clipboard, the posted notifications, the window and the model's
 * message. A capture starts either from a shortcut, which is meant to finish without a window, or
 * from the window's own action, which hides the window and brings it back. The usual order is to
 * start, settle so that the request arrives, then answer with a text, an error or a cancel. Tests
 * change the surroundings through the fixture's members, which the controller reads through
 * callbacks.
 */
#include "tools/ocr/views/OCRWindowController.h"

#include "tools/ocr/OCRModelFixture.h"

#include "platform/memory/MemorySessionState.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::ocrtest;

namespace {

// Written out in full here, so that a posting under a different name makes the comparisons below
// fail.
const QString copiedName = QStringLiteral("PierLane.ocrScreenTextCopied");
const QString feedbackName = QStringLiteral("PierLane.ocrFeedback");

// One notification as the controller posted it. The signal's middle argument is not kept.
struct Posted {
    QString name;
    QVariantMap userInfo;
};

// Adds to the model's fixture the surroundings a controller needs, each of them a plain member
// that a test can change or read.
struct ControllerFixture : Fixture {
    MemorySessionState session;
    // Resetting this stands for a pointer that is over no display.
    std::optional<OCRDisplayTarget> pointerDisplay = display();
    bool notchOn = true;
    // Empty until the controller makes its window, because only then is the content built and the
    // action handed over.
    std::function<void()> captureAction;
    QList<Posted> posted;
    // Whether the window was on screen when each capture looked.
    QList<bool> windowShownAtCapture;
    // Declared last and so destroyed first, while the session, the callbacks' members and the
    // base's model are still there.
    std::unique_ptr<OCRWindowController> controller;

    ControllerFixture()
    {
        // Connected before the controller exists, so nothing it posts can be missed. The list
        // keeps the order of posting.
        QObject::connect(&notifications, &AppNotifications::posted,
                         [this](const QString& name, const QVariant&, const QVariantMap& userInfo) {
                             posted.append({name, userInfo});
                         });
        OCRWindowController::Environment environment;
        environment.pasteboard = &pasteboard;
        environment.notifications = &notifications;
        environment.session = &session;
        // This callback and the next two read the member when they are called, not when they are
        // set up. A test can therefore change presentation, pointerDisplay or notchOn after the
        // controller has been built.
        environment.presentationMode = [this] { return presentation; };
        environment.displayUnderPointer = [this] { return pointerDisplay; };
        environment.notchShowsFeedback = [this] { return notchOn; };
        // A plain label takes the place of the real content, so these tests do not depend on the
        // view. The capture action is kept so that a test can start the window's own capture
        // without a button.
        environment.makeContent = [this](OCRModel&, std::function<void()> capture) {
            captureAction = std::move(capture);
            return new QLabel(QStringLiteral("content"));
        };
        controller = std::make_unique<OCRWindowController>(*model, std::move(environment));
    }

    // Null until the controller first needs a window, which is how the tests tell "never made"
    // from "made but hidden".
    QWidget* window() const { return controller->window(); }
    // Also false when there is no window yet.
    bool windowShown() const { return window() && window()->isVisible(); }

    // Answers the capture now waiting.
    void answer(OCROutcome<OCRResult> outcome)
    {
        // A failure here leaves only this function, not the test that called it; the test goes on
        // to its own checks.
        ASSERT_FALSE(requests.isEmpty());
        // Has to come before the answer is delivered, as the result may bring the window back at
        // once.
        windowShownAtCapture.append(windowShown());
        requests.last().deliver(std::move(outcome));
        settle();
    }

    QStringList postedNames() const
    {
        QStringList names;
        for (const Posted& p : posted)
            names.append(p.name);
        return names;
    }
};

// Both shortcuts must behave alike: the text goes to the clipboard, one notification says so, and
// no window is made at any point.
TEST(OCRWindowController, AShortcutCaptureCopiesItsTextWithoutEverMakingTheWindow)
{
    struct Case {
        const char* name;
        std::function<void(OCRWindowController&)> start;
    };
    const QList<Case> cases = {
        {"the display under the pointer", [](OCRWindowController& c) { c.captureFullScreen(); }},
        {"a dragged area", [](OCRWindowController& c) { c.captureSelectedArea(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        c.start(*f.controller);
        // Lets the capture get as far as its request, since answer() needs one waiting.
        settle();
        EXPECT_TRUE(f.model->isCapturing());
        f.answer(OCRResult{QStringLiteral("Meeting at 10:30"), 1920, 1080});
        ASSERT_EQ(f.pasteboard.items().size(), 1);
        EXPECT_EQ(f.pasteboard.items()[0].value(QStringLiteral("text/plain")), QByteArray("Meeting at 10:30"));
        // Compares the whole list, so a second or an extra notification fails too.
        EXPECT_EQ(f.postedNames(), QStringList{copiedName});
        EXPECT_EQ(f.window(), nullptr);
        // The clipboard count held for this capture must be cleared at the end, so that it cannot
        // be taken for the next one's.
        EXPECT_EQ(f.controller->shortcutClipboardChange(), std::nullopt);
    }
}

// The result must not overwrite something the user copied while the capture ran. It stays in the
// model, and the window opens to offer it.
TEST(OCRWindowController, AClipboardChangedDuringTheCaptureIsLeftAloneAndTheWindowAsksForAReview)
{
    ControllerFixture f;
    f.controller->captureFullScreen();
    settle();
    // Comes after the capture has started and before its answer; at any other moment it would not
    // count as a change during the capture.
    f.pasteboard.setContent({PasteboardItem{{QStringLiteral("text/plain"), QByteArray("copied meanwhile")}}});
    f.answer(OCRResult{QStringLiteral("Meeting at 10:30"), 1920, 1080});
    EXPECT_EQ(f.pasteboard.items()[0].value(QStringLiteral("text/plain")), QByteArray("copied meanwhile"));
    EXPECT_TRUE(f.postedNames().isEmpty());
    EXPECT_TRUE(f.windowShown());
    EXPECT_EQ(f.model->message(),
              QStringLiteral("Your clipboard changed during recognition. Review the result and choose Copy."));
    EXPECT_EQ(f.model->text(), QStringLiteral("Meeting at 10:30"));
}

// White space counts as no text here: neither case may replace what is on the clipboard, and the
// only sign is a short notice in the notch.
TEST(OCRWindowController, AShortcutCaptureWithoutTextFlashesTheNotchAndTouchesNothing)
{
    struct Case {
        const char* name;
        QString text;
    };
    const QList<Case> cases = {{"nothing read", QString()}, {"only white space", QStringLiteral(" \n ")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        f.pasteboard.setContent({PasteboardItem{{QStringLiteral("text/plain"), QByteArray("the user's")}}});
        // The count is compared and not the content, because writing the same bytes again would
        // leave the content looking untouched.
        const qint64 before = f.pasteboard.changeCount();
        f.controller->captureFullScreen();
        settle();
        f.answer(OCRResult{c.text, 1920, 1080});
        // Stops here when nothing was posted, as the lines below read the first entry.
        ASSERT_EQ(f.posted.size(), 1);
        EXPECT_EQ(f.posted[0].name, feedbackName);
        EXPECT_EQ(f.posted[0].userInfo.value(QStringLiteral("title")).toString(), QStringLiteral("No text"));
        EXPECT_EQ(f.posted[0].userInfo.value(QStringLiteral("symbol")).toString(), QStringLiteral("text.viewfinder"));
        EXPECT_EQ(f.pasteboard.changeCount(), before);
        EXPECT_EQ(f.window(), nullptr);
    }
}

// With the notch off there is nowhere to flash the notice, so the window has to carry the message
// or the user would see no outcome at all.
TEST(OCRWindowController, WithTheNotchOffAShortcutCaptureWithoutTextSaysSoInTheWindow)
{
    struct Case {
        const char* name;
        std::function<void(OCRWindowController&)> start;
    };
    const QList<Case> cases = {
        {"the display under the pointer", [](OCRWindowController& c) { c.captureFullScreen(); }},
        {"a dragged area", [](OCRWindowController& c) { c.captureSelectedArea(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        // Takes effect although the controller already exists, since it asks again through its
        // callback.
        f.notchOn = false;
        const qint64 before = f.pasteboard.changeCount();
        c.start(*f.controller);
        settle();
        f.answer(OCRResult{QString(), 1920, 1080});
        EXPECT_TRUE(f.windowShown()) << "no notch is there to flash \"No text\"";
        EXPECT_EQ(f.model->message(), QStringLiteral("No text found. Try a clearer image or a tighter crop."));
        EXPECT_TRUE(f.posted.isEmpty());
        EXPECT_EQ(f.pasteboard.changeCount(), before);
    }
}

// An error needs the window, whether it comes from the capture or from the copy after a good
// recognition.
TEST(OCRWindowController, AFailedShortcutShowsTheWindowWithItsError)
{
    struct Case {
        const char* name;
        std::function<void(ControllerFixture&)> fail;
        QString error;
    };
    const QList<Case> cases = {
        {"the clipboard refused the text",
         [](ControllerFixture& f) {
             // Done only once the capture is waiting, so that the recognition succeeds and the
             // copy alone fails.
             f.pasteboard.setWritable(false);
             f.answer(OCRResult{QStringLiteral("Meeting"), 10, 10});
         },
         QStringLiteral("The clipboard could not be updated. Try again.")},
        {"the capture failed", [](ControllerFixture& f) { f.answer(OCRError::captureTimedOut); },
         QStringLiteral("Screen capture timed out. Try capturing again.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        f.controller->captureSelectedArea();
        settle();
        c.fail(f);
        EXPECT_TRUE(f.windowShown());
        EXPECT_EQ(f.model->error(), c.error);
        // Other notifications are allowed, but the copy must not be announced when no text reached
        // the clipboard.
        EXPECT_FALSE(f.postedNames().contains(copiedName));
    }
}

// Cancelling is the user's own choice and not an error, so it opens no window, posts nothing and
// leaves the clipboard as it was.
TEST(OCRWindowController, ACancelledShortcutLeavesNoTrace)
{
    ControllerFixture f;
    const qint64 before = f.pasteboard.changeCount();
    f.controller->captureSelectedArea();
    settle();
    // Escape in the selector.
    f.answer(OCRCancelled{});
    EXPECT_EQ(f.window(), nullptr);
    EXPECT_EQ(f.pasteboard.changeCount(), before);
    EXPECT_TRUE(f.posted.isEmpty());
}

// A shortcut that may not run must be dropped before it asks for anything, and must leave no
// clipboard count behind for a later capture to pick up.
TEST(OCRWindowController, AShortcutDoesNothingWithoutADisplayWhileBusyOrInPresentationMode)
{
    struct Case {
        const char* name;
        // Runs after the controller is built and before the shortcut, and puts one obstacle in its
        // way.
        std::function<void(ControllerFixture&)> arrange;
        std::function<void(OCRWindowController&)> start;
    };
    const QList<Case> cases = {
        {"no display under the pointer", [](ControllerFixture& f) { f.pointerDisplay.reset(); },
         [](OCRWindowController& c) { c.captureFullScreen(); }},
        {"presentation mode, display", [](ControllerFixture& f) { f.presentation = true; },
         [](OCRWindowController& c) { c.captureFullScreen(); }},
        {"presentation mode, area", [](ControllerFixture& f) { f.presentation = true; },
         [](OCRWindowController& c) { c.captureSelectedArea(); }},
        {"a file being read", [](ControllerFixture& f) { f.recognising(); },
         [](OCRWindowController& c) { c.captureSelectedArea(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        c.arrange(f);
        // Counted after arranging, because the row with a file being read already has a request of
        // its own.
        const qsizetype requestsBefore = f.requests.size();
        c.start(*f.controller);
        settle();
        // Holds for the busy row as well: reading a file makes the model busy but is not a
        // capture.
        EXPECT_FALSE(f.model->isCapturing());
        EXPECT_EQ(f.requests.size(), requestsBefore);
        EXPECT_EQ(f.controller->shortcutClipboardChange(), std::nullopt);
        EXPECT_EQ(f.window(), nullptr);
    }
}

// Closing only hides the window. Showing it again must bring back the same one, which the pointer
// comparison proves.
TEST(OCRWindowController, ShowMakesOneDarkWindowAndKeepsItWhenClosed)
{
    ControllerFixture f;
    f.controller->show();
    QWidget* window = f.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Extract Text"));
    EXPECT_EQ(window->size(), QSize(800, 560));
    // The smallest width, 540, is less than the 800 it opens with, so the user can make the window
    // narrower.
    EXPECT_EQ(window->minimumSize(), QSize(540, 440));
    EXPECT_LT(window->palette().color(QPalette::Window).lightness(), 30);
    window->close();
    f.controller->show();
    EXPECT_EQ(f.window(), window);
    EXPECT_TRUE(window->isVisible());
}

// Not even a hidden window may be made, hence the check for null and not for visibility.
TEST(OCRWindowController, ShowInPresentationModeDoesNothing)
{
    ControllerFixture f;
    f.presentation = true;
    f.controller->show();
    EXPECT_EQ(f.window(), nullptr);
}

// Opening the window takes over from a shortcut capture still under way, whose text must then no
// longer reach the clipboard.
TEST(OCRWindowController, ShowDuringAShortcutCaptureCancelsIt)
{
    ControllerFixture f;
    f.controller->captureFullScreen();
    settle();
    ASSERT_EQ(f.requests.size(), 1);
    f.controller->show();
    EXPECT_TRUE(f.requests[0].cancellation->isCancelled());
    EXPECT_TRUE(f.windowShown());
    EXPECT_EQ(f.model->message(), cancelledMessage);
    // The recogniser may still answer after it has been cancelled. Such a late result has to be
    // dropped, or it would be copied behind the user's back.
    f.requests[0].deliver(OCRResult{QStringLiteral("late"), 10, 10});
    settle();
    EXPECT_TRUE(f.pasteboard.items().isEmpty());
}

// Unlike a shortcut, this capture starts from an open window, which must come back however the
// capture ends and must not copy or announce anything.
TEST(OCRWindowController, TheWindowsOwnCaptureHidesItAndBringsItBackWithTheResult)
{
    struct Case {
        const char* name;
        OCROutcome<OCRResult> outcome;
        QString message;
    };
    const QList<Case> cases = {
        {"a result", OCRResult{QStringLiteral("Region text"), 300, 200}, QStringLiteral("Text is ready to review and edit.")},
        {"Escape in the selector", OCRCancelled{}, cancelledMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        f.controller->show();
        // show() has just built the content and so handed over the action; calling it while empty
        // would throw.
        ASSERT_TRUE(f.captureAction);
        f.captureAction();
        // Checked before settling: the window has to be gone by the time the action returns, or it
        // could appear in its own capture.
        EXPECT_FALSE(f.windowShown());
        // Remembers that the window was up, so that the end of the capture knows to show it again.
        EXPECT_TRUE(f.controller->restoreAfterCapture());
        settle();
        f.answer(c.outcome);
        // Exactly one entry, and it is false: the window was still hidden just before the answer
        // arrived.
        EXPECT_EQ(f.windowShownAtCapture, QList<bool>{false});
        EXPECT_TRUE(f.windowShown());
        EXPECT_EQ(f.model->message(), c.message);
        EXPECT_TRUE(f.pasteboard.items().isEmpty()) << "the window's capture never copies by itself";
        EXPECT_TRUE(f.posted.isEmpty());
    }
}

// Without access no capture begins, so the window must stay up to show the error and must not be
// marked for a later return.
TEST(OCRWindowController, TheWindowsCaptureWithoutAccessKeepsTheWindowUp)
{
    ControllerFixture f;
    f.preflight = false;
    // Access already proven is taken back as well as the quick check being set to no. The ASSERT
    // below makes sure that the two together really mean "not allowed".
    f.permission.recordCaptureAccess(false);
    f.controller->show();
    ASSERT_FALSE(f.permission.allowed());
    f.captureAction();
    EXPECT_TRUE(f.windowShown());
    EXPECT_FALSE(f.controller->restoreAfterCapture());
    EXPECT_EQ(f.model->error(),
              QStringLiteral("Screen Recording access is required. Verify access or open System Settings."));
}

// In each case the session ends the capture, not the user. The window was hidden for the capture
// and has to stay hidden, whereas Escape in the selector brings it back.
TEST(OCRWindowController, ALockSleepOrLostSeatCancelsACaptureAndKeepsTheWindowHidden)
{
    struct Case {
        const char* name;
        std::function<void(MemorySessionState&)> happen;
    };
    const QList<Case> cases = {
        {"the screen locks", [](MemorySessionState& s) { s.set({false, false, true, true}); }},
        {"the machine goes to sleep", [](MemorySessionState& s) { s.announceSleep(true); }},
        {"the displays sleep", [](MemorySessionState& s) { s.set({false, true, true, false}); }},
        {"another session takes the seat", [](MemorySessionState& s) { s.set({false, false, false, false}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture f;
        f.controller->show();
        f.captureAction();
        settle();
        // The capture must really be waiting, or there would be nothing to cancel and no first
        // request to look at.
        ASSERT_EQ(f.requests.size(), 1);
        c.happen(f.session);
        settle();
        EXPECT_TRUE(f.requests[0].cancellation->isCancelled());
        EXPECT_FALSE(f.model->isCapturing());
        EXPECT_EQ(f.model->message(), cancelledMessage);
        EXPECT_FALSE(f.windowShown()) << "a cancel of the session's leaves the window hidden";
        // The wish to come back is dropped too, so that nothing later opens the window on account
        // of this capture.
        EXPECT_FALSE(f.controller->restoreAfterCapture());
    }
}

// A capture that began before presentation mode must not finish during it, neither with a window
// nor with a copy.
TEST(OCRWindowController, PresentationModeTurningOnCancelsAShortcutCapture)
{
    ControllerFixture f;
    f.controller->captureFullScreen();
    settle();
    ASSERT_EQ(f.requests.size(), 1);
    f.presentation = true;
    // Changing the member alone tells the controller nothing; this call is what makes it act on
    // the capture under way.
    f.controller->presentationModeChanged(true);
    settle();
    EXPECT_TRUE(f.requests[0].cancellation->isCancelled());
    EXPECT_FALSE(f.model->isCapturing());
    EXPECT_EQ(f.window(), nullptr);
    EXPECT_TRUE(f.pasteboard.items().isEmpty());
}

// A recognition is of no use without its window and is cancelled, but a write that has begun must
// run to its end so that the user's file is finished.
TEST(OCRWindowController, ClosingTheWindowStopsARecognitionButNotAWrite)
{
    ControllerFixture f;
    f.controller->show();
    Request& reading = f.recognising();
    f.window()->close();
    EXPECT_TRUE(reading.cancellation->isCancelled());
    EXPECT_FALSE(f.model->isBusy());

    // Goes on with the same model, which the cancelled reading must have left idle and ready for
    // new work.
    f.controller->show();
    f.finishWith(QStringLiteral("to keep"));
    f.model->saveText();
    // Choosing a destination starts the write, which then waits in pendingWrite. The window is
    // closed at that point, not while the panel is still open.
    f.panels.last()->chosen(QUrl::fromLocalFile(QStringLiteral("/chosen/recognized-text.txt")));
    ASSERT_TRUE(f.model->isSaving());
    f.window()->close();
    EXPECT_TRUE(f.model->isSaving());
    // The write finishes with the window closed, and the model still records its success.
    f.pendingWrite(true);
    EXPECT_EQ(f.model->message(), QStringLiteral("Text saved."));
}

} // namespace
