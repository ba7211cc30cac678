/*
 * Drives the recorder window's controller through a test harness and checks window size,
 * visibility, title, header row and floating panel against the recording phase. Most tests walk a
 * table of cases and build a new harness for each, so no window or session state carries over. The
 * harness offers the session, a floating panel that logs its calls as strings such as "show",
 * "hide" and "update:ready", and a canned answer for questions. Tests clear that log just before
 * the step they measure, since showing the window writes to it too. Tests that start a take end it
 * or shut the session down, and wait, before the harness goes away.
 */
#include "RecorderWindowHarness.h"

#include "recorder/window/RecorderCaptureToolbar.h"
#include "recorder/window/RecorderHeaderActions.h"
#include "recorder/window/RecorderView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace pierlane {
namespace {

using testsupport::RecorderWindowHarness;
using testsupport::waitUntil;

TEST(RecorderWindowLayout, TheEditorLayoutFitsTheScreensInsetVisibleFrame)
{
    // The expected sizes follow from a 48-point reduction on each axis, after the frame margins
    // come off. A 948 x 678 area with a 30-point title bar gives 948 - 48 = 900 by 678 - 30 - 48 =
    // 600. The result is capped at 1120 x 720 on each axis separately, so 848 x 2000 gives 800 x
    // 720. The minimum is 640 x 480 but shrinks with the content: with 500 x 400 left, both are
    // 500 x 400.
    struct Case {
        const char* name;
        // Empty when there is no screen to measure; the layout then falls back to the full 1120 x
        // 720.
        std::optional<QRect> visible;
        QMargins frame;
        QSize minimum;
        QSize content;
    };
    const Case cases[] = {
        {"no screen", std::nullopt, {}, {640, 480}, {1120, 720}},
        {"a large screen", QRect(0, 0, 1920, 1080), {}, {640, 480}, {1120, 720}},
        {"900 x 600 left inside the inset", QRect(0, 0, 948, 648), {}, {640, 480}, {900, 600}},
        {"500 x 400 left inside the inset", QRect(100, 50, 548, 448), {}, {500, 400}, {500, 400}},
        {"a title bar takes its height", QRect(0, 0, 948, 678), QMargins(0, 30, 0, 0), {640, 480}, {900, 600}},
        {"only the width is short", QRect(0, 0, 848, 2000), {}, {640, 480}, {800, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto layout = RecorderWindowController::editorLayout(c.visible, c.frame);
        EXPECT_EQ(layout.minimum, c.minimum);
        EXPECT_EQ(layout.content, c.content);
    }
}

TEST(RecorderWindowController, TheWindowStartsSmallHiddenAndTitledRecorder)
{
    RecorderWindowHarness h;
    EXPECT_FALSE(h.window().isVisible());
    // At least its first size; taller when the capture controls need it.
    EXPECT_GE(h.window().width(), 380);
    EXPECT_GE(h.window().height(), 344);
    // The minimum is below the opening size, so the window can still be made smaller than it
    // starts.
    EXPECT_EQ(h.window().minimumSize(), QSize(360, 300));
    EXPECT_EQ(h.window().windowTitle(), QStringLiteral("Recorder"));
    EXPECT_FALSE(h.controller->didExpandForEditing());

    // Drops whatever was logged while the controller was built, because the exact comparison below
    // must see only what show() causes.
    h.floating->calls.clear();
    h.controller->show();
    EXPECT_TRUE(h.window().isVisible());
    // The floating panel goes whenever the window comes back.
    EXPECT_EQ(h.floating->calls, QStringList{QStringLiteral("hide")});
    // Nothing open and no take: the header row is hidden.
    EXPECT_FALSE(h.controller->toolbar()->isVisible());
}

TEST(RecorderWindowController, TheWindowOpensShowingTheCaptureControlsWholeWithinTheScreen)
{
    struct Case {
        const char* name;
        QRect screen;
        // When false, only the screen bounds are checked, since the controls may have to scroll
        // there.
        bool whole; // the controls fit without scrolling
    };
    const Case cases[] = {
        {"1440 x 900", QRect(0, 0, 1440, 900), true},
        {"1920 x 1080 beside another screen", QRect(1440, 0, 1920, 1080), true},
        {"a short screen", QRect(0, 0, 800, 380), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passing false leaves building the controller to makeController(), so the screen can be
        // set first and the opening size is worked out from it.
        RecorderWindowHarness h(false);
        h.screen = c.screen;
        h.makeController();
        h.controller->show();
        // Qt delivers layout work as posted events, so they are run before scroll bar and viewport
        // geometry is read.
        QCoreApplication::processEvents();
        ASSERT_EQ(h.controller->rootView()->face(), RecorderView::Face::capture);
        QScrollArea* face = h.controller->rootView()->captureFace();
        ASSERT_TRUE(face->isVisible());
        if (c.whole) {
            EXPECT_FALSE(face->verticalScrollBar()->isVisible());
            EXPECT_GE(face->viewport()->height(), face->widget()->height());
        }
        EXPECT_LE(h.window().width(), c.screen.width());
        EXPECT_LE(h.window().height(), c.screen.height());
    }
}

TEST(RecorderWindowController, ATakeWhoseOverlaysAreHiddenFloatsAndTheWindowComesBackWhenItIsSaved)
{
    struct Case {
        bool hideNotch;
        // The opposite of hideNotch: the window leaves the screen when overlays are kept out of
        // the take, and stays when they are part of it. The floating panel is shown once in both
        // cases.
        bool windowDuringTake;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.hideNotch ? "overlays hidden from the take" : "overlays in the take");
        RecorderWindowHarness h;
        h.controller->show();
        h.floating->calls.clear();
        ASSERT_TRUE(h.startTake(c.hideNotch));
        EXPECT_TRUE(h.controller->floatedTake());
        EXPECT_EQ(h.window().isVisible(), c.windowDuringTake);
        EXPECT_EQ(h.floating->count(QStringLiteral("show")), 1);
        EXPECT_TRUE(h.floating->calls.contains(QStringLiteral("update:countdown")));
        EXPECT_TRUE(h.floating->calls.contains(QStringLiteral("update:recording")));
        // During the take the header row shows, with the narrow header.
        EXPECT_TRUE(h.controller->toolbar()->isVisibleTo(&h.window()));
        EXPECT_EQ(h.window().windowTitle(), QStringLiteral("Recorder"));

        h.floating->calls.clear();
        ASSERT_TRUE(h.finishTake());
        EXPECT_FALSE(h.controller->floatedTake());
        EXPECT_TRUE(h.window().isVisible());
        // The log was cleared before finishing, so the first entry proves the panel hears about
        // stopping before it hears that the take is ready.
        EXPECT_EQ(h.floating->calls.first(), QStringLiteral("update:stopping"));
        EXPECT_TRUE(h.floating->calls.contains(QStringLiteral("update:ready")));
        // A lower bound: the panel must be hidden by the end, but hiding it more than once is
        // fine.
        EXPECT_GE(h.floating->count(QStringLiteral("hide")), 1);
    }
}

TEST(RecorderWindowController, ATakeEndingWhileTheApplicationQuitsDoesNotBringTheWindowBack)
{
    RecorderWindowHarness h;
    ASSERT_TRUE(h.startTake(true));
    EXPECT_FALSE(h.window().isVisible());
    bool answered = false;
    // The callback writes to a local by reference, so the test waits for it before checking the
    // window. Unlike an ordinary finish, which brings the hidden window back, this ending must
    // leave it hidden.
    h.session->shutdown([&](bool) { answered = true; });
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_FALSE(h.window().isVisible());
    EXPECT_GE(h.floating->count(QStringLiteral("hide")), 1);
}

TEST(RecorderWindowController, FloatingControlsAreHandedOverOnlyWhenTheyStayOutOfTheTake)
{
    // The window gives way only when the panel is shown and a source is selected. Without a source
    // the panel appears beside the window, and while preparing the request does nothing, even with
    // a source.
    struct Case {
        RecordingPhase phase;
        bool selected;
        bool shown;        // the controls were asked for
        bool windowStays;  // the window is still on screen
    };
    const Case cases[] = {
        {RecordingPhase::idle, true, true, false},
        {RecordingPhase::idle, false, true, true},
        {RecordingPhase::preparing, true, false, true},
        {RecordingPhase::ready, true, true, false},
        {RecordingPhase::failed, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.phase).toStdString() + (c.selected ? " with a source" : " without a source"));
        RecorderWindowHarness h;
        h.controller->show();
        if (c.selected)
            h.session->setSelectedSource(RecordingSource::Kind::display(1));
        // Sets the phase directly, so no take has to run to reach ready or failed.
        h.session->setStateForTesting(c.phase);
        h.floating->calls.clear();
        h.controller->showFloatingControls();
        EXPECT_EQ(h.floating->count(QStringLiteral("show")), c.shown ? 1 : 0);
        EXPECT_EQ(h.window().isVisible(), c.windowStays);
    }
}

TEST(RecorderWindowController, DuringARecordingTheFloatingControlsComeOnlyWhenTheTakeLeavesThemOut)
{
    for (const bool hideNotch : {true, false}) {
        SCOPED_TRACE(hideNotch);
        RecorderWindowHarness h;
        h.session->setSelectedSource(RecordingSource::Kind::display(1));
        ASSERT_TRUE(h.startTake(hideNotch));
        // A take with hidden overlays has already put the window away. Showing it again gives both
        // cases the same start, and clearing the log afterwards removes the hide that show()
        // causes.
        h.controller->show();
        h.floating->calls.clear();
        h.controller->showFloatingControls();
        EXPECT_EQ(h.floating->count(QStringLiteral("show")), hideNotch ? 1 : 0);
        EXPECT_EQ(h.window().isVisible(), !hideNotch);
        ASSERT_TRUE(h.finishTake());
    }
}

TEST(RecorderWindowController, ClosingDuringATakeAsksAndOnlyHidingClosesTheWindow)
{
    struct Case {
        const char* name;
        // An index into the question's buttons, 0 to 2 in the order checked below; empty means the
        // question was dismissed, which has the same outcome as keeping the window open.
        std::optional<int> answer;
        bool visibleAfter;
        RecordingPhase phaseAfter;
    };
    const Case cases[] = {
        {"Keep window open", 0, true, RecordingPhase::recording},
        {"Stop and save", 1, true, RecordingPhase::stopping},
        {"Hide window", 2, false, RecordingPhase::recording},
        {"dismissed", std::nullopt, true, RecordingPhase::recording},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderWindowHarness h;
        ASSERT_TRUE(h.startTake(false));
        h.controller->show();
        h.answer = c.answer;
        h.window().close();
        // An assertion rather than an expectation, because the lines below read the first question
        // and need one to exist.
        ASSERT_EQ(h.questions.size(), 1);
        EXPECT_EQ(h.questions.first().message, QStringLiteral("Recording continues when this window is hidden"));
        EXPECT_EQ(h.questions.first().informativeText,
                  QStringLiteral("Reopen Recorder to stop, or stop and save now. Closing the dock or this window "
                                 "does not discard a take."));
        EXPECT_EQ(h.questions.first().buttons, (QStringList{QStringLiteral("Keep window open"),
                                                            QStringLiteral("Stop and save"),
                                                            QStringLiteral("Hide window")}));
        EXPECT_EQ(h.window().isVisible(), c.visibleAfter);
        // Read straight after close(), before the session has had time to finish, so "Stop and
        // save" is seen as stopping rather than ready.
        EXPECT_EQ(h.session->phase(), c.phaseAfter);
        if (h.session->phase() != RecordingPhase::ready)
            h.session->stop();
        // Three of the answers leave the take running, so it is stopped here and waited for until
        // the session is no longer busy.
        ASSERT_TRUE(waitUntil([&] { return !RecordingSession::isBusy(h.session->phase()); }));
    }
}

TEST(RecorderWindowController, ClosingAtRestAsksNothingAndHidesTheWindow)
{
    for (const RecordingPhase phase : {RecordingPhase::idle, RecordingPhase::ready, RecordingPhase::failed}) {
        SCOPED_TRACE(rawValue(phase).toStdString());
        RecorderWindowHarness h;
        h.controller->show();
        h.session->setStateForTesting(phase);
        h.window().close();
        EXPECT_TRUE(h.questions.isEmpty());
        EXPECT_FALSE(h.window().isVisible());
        EXPECT_FALSE(h.controller->editor().source().has_value());
        // Shown again, the same window comes back.
        h.controller->show();
        EXPECT_TRUE(h.window().isVisible());
    }
}

TEST(RecorderWindowController, TheHeaderRowFollowsThePhase)
{
    // One harness serves all phases, so the row must also switch correctly from one phase to the
    // next, including back to hidden after stopping.
    RecorderWindowHarness h;
    h.controller->show();
    RecorderCaptureToolbar& toolbar = *h.controller->toolbar();
    struct Case {
        RecordingPhase phase;
        bool visible;
    };
    const Case cases[] = {
        {RecordingPhase::idle, false},     {RecordingPhase::preparing, true}, {RecordingPhase::countdown, true},
        {RecordingPhase::starting, true},  {RecordingPhase::recording, true}, {RecordingPhase::stopping, true},
        {RecordingPhase::ready, false},    {RecordingPhase::failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.phase).toStdString());
        h.session->setStateForTesting(c.phase);
        // isVisibleTo asks whether the row would show if the window did, so the result does not
        // depend on the window being on screen.
        EXPECT_EQ(toolbar.isVisibleTo(&h.window()), c.visible);
        EXPECT_EQ(h.window().windowTitle(), QStringLiteral("Recorder"));
        ASSERT_NE(toolbar.actions(), nullptr);
        // The actions are 148 wide in the narrow header of a busy phase and 236 otherwise, even
        // while the row itself is hidden.
        EXPECT_EQ(toolbar.actions()->width(), c.visible ? 148 : 236);
    }
}

// Only the last extension goes, so "take.final.mp4" becomes "take.final". From countdown to
// stopping the title is "Recorder" even with a file open, and it is the same when there is no
// file.
TEST(RecorderCaptureToolbar, TheTitleIsTheFileNameWithoutItsLastExtensionOutsideATake)
{
    struct Case {
        std::optional<QUrl> source;
        RecordingPhase phase;
        const char* title;
    };
    const QUrl demo = QUrl::fromLocalFile(QStringLiteral("/takes/demo.mp4"));
    const QUrl final = QUrl::fromLocalFile(QStringLiteral("/takes/take.final.mp4"));
    const Case cases[] = {
        {std::nullopt, RecordingPhase::idle, "Recorder"},
        {demo, RecordingPhase::idle, "demo"},
        {final, RecordingPhase::ready, "take.final"},
        {final, RecordingPhase::failed, "take.final"},
        {demo, RecordingPhase::countdown, "Recorder"},
        {demo, RecordingPhase::recording, "Recorder"},
        {demo, RecordingPhase::stopping, "Recorder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(RecorderCaptureToolbar::title(c.source, c.phase), QString::fromUtf8(c.title));
    }
}

} // namespace
} // namespace pierlane
