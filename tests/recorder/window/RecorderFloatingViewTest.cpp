// What the floating recording panel shows in each phase of a take, what its
// buttons do, and how it widens under the pointer.

#include "recorder/window/FloatingFixture.h"

#include "recorder/capture/RecordingAVSettings.h"

#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCursor>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class FloatingView : public FloatingFixture {
protected:
    // Null comes back both when there is no view and when no button carries the name, so a test
    // that clicks the result shows the panel first, and many assert the pointer too.
    QAbstractButton* button(const char* name) const
    {
        return view() ? view()->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
    }
    QString line(const char* name) const
    {
        const QLabel* label = view() ? view()->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        // A lost label reads "<missing>" rather than an empty string, so a failed comparison tells
        // a label that is gone from one that is blank.
        return label ? label->text() : QStringLiteral("<missing>");
    }
    QString status() const { return line("recorder.floating.status"); }
    QString detail() const { return line("recorder.floating.detail"); }

    // The pointer comes over the strip's middle, or goes far off.
    void enter()
    {
        // The cursor really moves before the event is sent, because the view weighs the pointer's
        // position and not just the event. The height 36 is half of the panel's 72, and 100 lies
        // inside the collapsed width of 212.
        QCursor::setPos(view()->mapToGlobal(QPoint(100, 36)));
        QEnterEvent event(QPointF(100, 36), QPointF(100, 36), QPointF(100, 36));
        QApplication::sendEvent(view(), &event);
    }
    void leave()
    {
        // Moving the cursor away first is essential: a leave event sent while the cursor is still
        // over the strip does not narrow the panel.
        QCursor::setPos(QPoint(-1000, -1000));
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(view(), &event);
    }

    // Offers display 1 and window 42, then selects the given kind whether or not it is in that
    // list. With listed false the matching entry is taken out, which leaves a selection that
    // points at nothing on offer.
    void select(const RecordingSource::Kind& kind, bool listed = true, bool loading = false)
    {
        QList<RecordingSource> sources{{RecordingSource::Kind::display(1), QStringLiteral("Display 1 · 1440 × 900")},
                                       {RecordingSource::Kind::window(42), QStringLiteral("Notes — Shopping")}};
        if (!listed)
            sources.removeIf([&](const RecordingSource& source) { return source.kind == kind; });
        // The list and the loading flag go in first, so they already hold the case's values when
        // the selection changes.
        session->setSourcesForTesting(sources, loading);
        session->setSelectedSource(kind);
    }
};

TEST_F(FloatingView, ShowsEachPhaseOfATake)
{
    struct Case {
        const char* name;
        RecordingPhase phase;
        std::optional<int> countdown;
        double elapsed;
        QString status;
        QString detail;
        QString action;
        RecorderFloatingView::Mark mark;
    };
    using Mark = RecorderFloatingView::Mark;
    // Elapsed time below ten seconds shows one decimal, and from ten on minutes and seconds: 4.2
    // gives "4.2s", 10 gives "0:10" and 65 gives "1:05". The stopping row still has 65 seconds on
    // the clock, yet its text is about saving. Ready and failed look just like idle.
    const Case cases[] = {
        {"at rest", RecordingPhase::idle, std::nullopt, 0, "Recorder", "Ready to capture", "Record video", Mark::record},
        {"preparing", RecordingPhase::preparing, std::nullopt, 0, "Recorder", "Video only", "Cancel recording",
         Mark::cancel},
        {"countdown 3", RecordingPhase::countdown, 3, 0, "Starting in 3", "Video only", "Cancel recording",
         Mark::cancel},
        {"countdown 2", RecordingPhase::countdown, 2, 0, "Starting in 2", "Video only", "Cancel recording",
         Mark::cancel},
        {"countdown 1", RecordingPhase::countdown, 1, 0, "Starting in 1", "Video only", "Cancel recording",
         Mark::cancel},
        {"starting", RecordingPhase::starting, std::nullopt, 0, "Starting\u2026", "Video only", "Cancel recording",
         Mark::cancel},
        {"recording 4.2 s", RecordingPhase::recording, std::nullopt, 4.2, "4.2s", "Video only", "Stop and save",
         Mark::stop},
        {"recording 10 s", RecordingPhase::recording, std::nullopt, 10, "0:10", "Video only", "Stop and save",
         Mark::stop},
        {"recording 65 s", RecordingPhase::recording, std::nullopt, 65, "1:05", "Video only", "Stop and save",
         Mark::stop},
        {"stopping", RecordingPhase::stopping, std::nullopt, 65, "Saving\u2026", "Video only", "Cancel recording",
         Mark::cancel},
        {"ready", RecordingPhase::ready, std::nullopt, 0, "Recorder", "Ready to capture", "Record video",
         Mark::record},
        {"failed", RecordingPhase::failed, std::nullopt, 0, "Recorder", "Ready to capture", "Record video",
         Mark::record},
    };
    // The panel is opened once and lives through the whole table, so each later row also proves
    // that an open view follows the session.
    shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Phase, countdown and elapsed time are all set for each row. Otherwise the 1 of the last
        // countdown row or the 65 seconds of the stopping row would carry over into the rows after
        // it.
        session->setStateForTesting(c.phase);
        session->setCountdownForTesting(c.countdown);
        session->setElapsedSecondsForTesting(c.elapsed);
        ASSERT_NE(view(), nullptr);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(detail(), c.detail);
        QAbstractButton* main = button("recorder.floating.action");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->accessibleName(), c.action);
        // The tooltip and the accessible name carry the same words, so both have to change
        // together when the phase does.
        EXPECT_EQ(main->toolTip(), c.action);
        EXPECT_EQ(view()->mark(), c.mark);
    }
}

// The line comes from a static function of phase and settings, so no panel is needed. At rest,
// which covers idle, ready and failed, the settings are ignored. In the other phases tested,
// system audio is named before the microphone, and the webcam adds nothing because the line is
// about sound.
TEST(RecorderFloatingViewText, TheSecondLineNamesTheSoundTheTakeRecords)
{
    struct Case {
        const char* name;
        RecordingPhase phase;
        bool systemAudio, microphone, camera;
        const char* line;
    };
    const Case cases[] = {
        {"no sound", RecordingPhase::recording, false, false, false, "Video only"},
        {"only the webcam", RecordingPhase::recording, false, false, true, "Video only"},
        {"system audio", RecordingPhase::recording, true, false, false, "Video + system audio"},
        {"microphone", RecordingPhase::countdown, false, true, false, "Video + microphone"},
        {"both and the webcam", RecordingPhase::starting, true, true, true, "Video + system audio + microphone"},
        {"both, saving", RecordingPhase::stopping, true, true, false, "Video + system audio + microphone"},
        {"system audio, at rest", RecordingPhase::idle, true, false, false, "Ready to capture"},
        {"microphone, saved", RecordingPhase::ready, false, true, false, "Ready to capture"},
        {"failed", RecordingPhase::failed, true, true, true, "Ready to capture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh settings object for each row keeps one row's switches out of the next; fields
        // not set here keep their defaults.
        RecordingAVSettings take;
        take.systemAudio = c.systemAudio;
        take.microphone = c.microphone;
        take.camera = c.camera;
        EXPECT_EQ(RecorderFloatingView::detailLine(c.phase, take), QString::fromUtf8(c.line));
    }
}

// At rest the button would start a take, so it needs a chosen source and a source list that is not
// being refreshed. From preparing to recording it cancels or stops, which needs no source, so it
// stays enabled even with an empty list. While stopping it is off, even with a good source
// selected.
TEST_F(FloatingView, TheMainButtonIsEnabledOnlyWhenItsActionCanRun)
{
    struct Case {
        const char* name;
        RecordingPhase phase;
        bool selected;
        bool listed;
        bool loading;
        bool enabled;
    };
    const Case cases[] = {
        {"at rest with a listed source", RecordingPhase::idle, true, true, false, true},
        {"at rest with no source chosen", RecordingPhase::idle, false, true, false, false},
        {"at rest while sources are refreshed", RecordingPhase::idle, true, true, true, false},
        {"ready with a listed source", RecordingPhase::ready, true, true, false, true},
        {"failed with no source chosen", RecordingPhase::failed, false, true, false, false},
        {"preparing without a source", RecordingPhase::preparing, false, true, false, true},
        {"counting down", RecordingPhase::countdown, false, true, false, true},
        {"starting", RecordingPhase::starting, false, true, true, true},
        {"recording", RecordingPhase::recording, false, true, false, true},
        {"stopping", RecordingPhase::stopping, true, true, false, false},
    };
    shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the window an earlier row selected; without this, "failed with no source chosen"
        // would inherit window 42 from the ready row and find the button enabled.
        session->setSelectedSource(std::nullopt);
        if (c.selected)
            select(RecordingSource::Kind::window(42), c.listed, c.loading);
        else
            session->setSourcesForTesting({}, c.loading);
        session->setStateForTesting(c.phase);
        QAbstractButton* main = button("recorder.floating.action");
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->isEnabled(), c.enabled);
        // The title stays what the phase says, enabled or not.
        if (c.phase == RecordingPhase::idle) {
            // The idle rows include two where the button is disabled, so this shows that disabling
            // it does not change its name.
            EXPECT_EQ(main->accessibleName(), QStringLiteral("Record video"));
        }
    }
}

TEST_F(FloatingView, TheMainButtonIsDisabledWhileTheApplicationQuits)
{
    select(RecordingSource::Kind::window(42));
    session->setStateForTesting(RecordingPhase::recording);
    shown();
    QPointer<QAbstractButton> main = button("recorder.floating.action");
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isEnabled());
    // Set before shutdown() is called, so the button is read while the quit is still under way.
    // The phase is recording, which on its own leaves the button enabled, as the check above
    // shows; only the shutdown can turn it off.
    session->setShutdownHangsForTesting(true);
    session->shutdown({});
    EXPECT_FALSE(main->isEnabled());
}

// One button, fetched once, does three different things. What a click does depends on the phase at
// that moment, so the phase is set before each click.
TEST_F(FloatingView, TheMainButtonCancelsStopsOrStartsATake)
{
    select(RecordingSource::Kind::window(42));
    shown();
    QAbstractButton* main = button("recorder.floating.action");
    ASSERT_NE(main, nullptr);

    // A countdown is cancelled back to rest.
    session->setStateForTesting(RecordingPhase::countdown);
    // Cancelling takes effect within the click, so the phase can be read straight after it with no
    // wait.
    QTest::mouseClick(main, Qt::LeftButton);
    EXPECT_EQ(session->phase(), RecordingPhase::idle);

    // A recording take is finished and saved.
    session->setStateForTesting(RecordingPhase::recording);
    QTest::mouseClick(main, Qt::LeftButton);
    // Read directly after the click, this is the first step of the save: the phase turns to
    // stopping at once, and the saving itself comes after.
    EXPECT_EQ(session->phase(), RecordingPhase::stopping);

    // At rest, a take is started: the save panel asks where it goes.
    session->setStateForTesting(RecordingPhase::idle);
    // Qt drops clicks on a disabled button, so a button that is off would otherwise show up only
    // as a five-second timeout below.
    ASSERT_TRUE(main->isEnabled());
    QTest::mouseClick(main, Qt::LeftButton);
    // Unlike cancel and stop, a start does its work from the event loop before the save panel
    // appears, so the test has to wait for it.
    EXPECT_TRUE(waitUntil([&] { return savePanel.presented == 1; }, 5000));
}

TEST_F(FloatingView, TheRecordButtonWaitsWhileTheEditorIsBusy)
{
    select(RecordingSource::Kind::window(42));
    shown();
    QAbstractButton* main = button("recorder.floating.action");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isEnabled());
    model().load(addTake(QStringLiteral("take.mp4"), test::VideoEditTake().lasting(3)));
    ASSERT_TRUE(model().loading());
    // No events are processed between load() and this check, so the button has to react to the
    // model's change itself and not on a later refresh. The selected source is untouched, which
    // leaves the loading editor as the reason it is off.
    EXPECT_FALSE(main->isEnabled());
    EXPECT_EQ(main->accessibleName(), QStringLiteral("Record video"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(main->isEnabled());
}

// An empty answer means two things here. In the row with nothing unsaved no answer is queued,
// because no question is expected; in an edited row it stands for a question dismissed without a
// button, which must count as Cancel.
TEST_F(FloatingView, RecordAsksBeforeATakeWouldReplaceUnsavedEdits)
{
    struct Case {
        const char* name;
        bool edited;
        std::optional<int> answer; // the question's button: Save Project, Cancel, Discard Changes
        bool asked;
        bool started;
    };
    const Case cases[] = {
        {"nothing unsaved", false, std::nullopt, false, true},
        {"unsaved, cancelled", true, 1, true, false},
        {"unsaved, question dismissed", true, std::nullopt, true, false},
        {"unsaved, changes discarded", true, 2, true, true},
        // Saving in place first asks where the new project goes; cancelled
        // there, nothing is saved and no take starts.
        {"unsaved, saving cancelled", true, 0, true, false},
    };
    select(RecordingSource::Kind::window(42));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the project of the row before. After a cancelled question its volume change is
        // still unsaved and would make the next row start out edited.
        model().close();
        ASSERT_TRUE(loadTake(addTake(QStringLiteral("take.mp4"), test::VideoEditTake().lasting(4))));
        if (c.edited) {
            RecorderRenderOptions options = model().renderOptions();
            // One changed render option is enough to make the project unsaved; the assertion on
            // hasUnsavedChanges() below confirms that it took.
            options.sourceVolume = 0.5;
            model().setRenderOptions(options);
        }
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_EQ(model().hasUnsavedChanges(), c.edited);
        // Requests and panel openings add up over the whole table, so each row notes the counts
        // just before its click and judges only what came after. If three requests exist by now,
        // the first one this row can cause has index 3.
        const std::size_t requestsBefore = panels().requests().size();
        const int presentedBefore = savePanel.presented;
        // The answer is queued before the click that raises the question. The unedited row queues
        // none, so no unused answer can reach a later row.
        if (c.edited)
            panels().answerNextQuestion(c.answer);
        shown();
        QAbstractButton* main = button("recorder.floating.action");
        ASSERT_TRUE(main && main->isEnabled());
        QTest::mouseClick(main, Qt::LeftButton);
        // The question answers from the event loop.
        ASSERT_TRUE(waitUntilIdle());
        const auto& requests = panels().requests();
        // The size is compared first because the index is valid only if something was added. Only
        // the first new request is examined: choosing Save Project leads to a further request for
        // the project's location.
        const bool asked = requests.size() > requestsBefore
            && requests[requestsBefore].kind == test::ScriptedVideoEditPanels::Kind::question;
        EXPECT_EQ(asked, c.asked);
        if (asked) {
            const VideoEditPanels::Question& question = requests[requestsBefore].question;
            EXPECT_EQ(question.message, QStringLiteral("Save changes to this recording?"));
            // The order is part of the check, since the answers in the table are positions in this
            // list: 1 is Cancel and 2 is Discard Changes.
            EXPECT_EQ(question.buttons,
                      (QStringList{QStringLiteral("Save Project"), QStringLiteral("Cancel"),
                                   QStringLiteral("Discard Changes")}));
        }
        if (c.started) {
            // The take's checks run, then its save panel opens.
            EXPECT_TRUE(waitFor([&] { return savePanel.presented - presentedBefore == 1; }));
        } else {
            EXPECT_EQ(session->phase(), RecordingPhase::idle) << "no take's checks began";
            // Compared with the count from before the click, because earlier rows may already have
            // opened the save panel.
            EXPECT_EQ(savePanel.presented, presentedBefore);
        }
        // A started take waits in its save panel: cancel it for the next case.
        if (savePanel.pending)
            std::exchange(savePanel.pending, nullptr)(std::nullopt);
        // Cancelling the save panel ends the take only after a while. The next row loads another
        // take into the editor, so it must not begin before the session is at rest.
        ASSERT_TRUE(waitFor([&] { return session->phase() == RecordingPhase::idle; }));
        controller->hideControls();
    }
}

TEST_F(FloatingView, WideningNamesTheSelectedSource)
{
    struct Case {
        const char* name;
        RecordingSource::Kind kind;
        bool listed;
        QString expanded;
    };
    // In the last row display 42 is selected while the list holds window 42. A lookup by number
    // alone would show "Notes — Shopping"; the kind has to match too, so the title falls back to
    // "Recorder".
    const Case cases[] = {
        {"a listed window", RecordingSource::Kind::window(42), true, "Notes — Shopping"},
        {"a listed display", RecordingSource::Kind::display(1), true, "Display 1 · 1440 × 900"},
        {"a display no longer listed", RecordingSource::Kind::display(1), false, "Recorder"},
        // The same identifier as a listed window, but a display.
        {"a display with a window's number", RecordingSource::Kind::display(42), true, "Recorder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.kind, c.listed);
        shown();
        // The collapsed strip keeps its plain title even with a source selected, and the source's
        // name appears only once the strip is wide.
        EXPECT_EQ(status(), QStringLiteral("Recorder"));
        enter();
        EXPECT_EQ(status(), c.expanded);
        leave();
        EXPECT_EQ(status(), QStringLiteral("Recorder"));
        controller->hideControls();
    }
    // With no selection at all, the widened strip has no name to show and keeps the plain title.
    session->setSelectedSource(std::nullopt);
    shown();
    enter();
    EXPECT_EQ(status(), QStringLiteral("Recorder"));
}

TEST_F(FloatingView, HoverWidensThePanelAndShowsTheExtraButtons)
{
    RecorderFloatingPanel& panel = shown();
    // A fixed position makes the rectangles below exact, and 600 leaves room for the 128 points by
    // which the panel grows to the left.
    panel.move(600, 500);
    QWidget* column = view()->findChild<QWidget*>(QStringLiteral("recorder.floating.statusColumn"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->width(), 86);
    // The extra buttons exist from the start and are merely hidden, so they can be found by name
    // while the panel is collapsed.
    EXPECT_FALSE(button("recorder.floating.open")->isVisible());
    EXPECT_FALSE(button("recorder.floating.hide")->isVisible());

    enter();
    EXPECT_TRUE(controller->expanded());
    // The right edge stays put: 600 + 212 and 472 + 340 are both 812. The panel therefore grows
    // leftwards only, and its geometry is already right before any events are processed.
    EXPECT_EQ(panel.geometry(), QRect(472, 500, 340, 72));
    // Qt lays out children through posted events, so the column's new width of 138 can be read
    // only after the event loop has had a turn.
    QApplication::processEvents();
    EXPECT_TRUE(button("recorder.floating.open")->isVisible());
    EXPECT_TRUE(button("recorder.floating.hide")->isVisible());
    EXPECT_EQ(column->width(), 138);
    EXPECT_EQ(button("recorder.floating.open")->accessibleName(), QStringLiteral("Open Recorder"));
    EXPECT_EQ(button("recorder.floating.open")->toolTip(), QStringLiteral("Open Recorder"));
    EXPECT_EQ(button("recorder.floating.hide")->accessibleName(), QStringLiteral("Hide floating controls"));
    EXPECT_EQ(button("recorder.floating.hide")->toolTip(), QStringLiteral("Hide floating controls"));

    leave();
    EXPECT_FALSE(controller->expanded());
    // Back to exactly the first rectangle, so repeated visits do not make the panel drift.
    EXPECT_EQ(panel.geometry(), QRect(600, 500, 212, 72));
    QApplication::processEvents();
    EXPECT_FALSE(button("recorder.floating.open")->isVisible());
    EXPECT_EQ(column->width(), 86);
}

TEST_F(FloatingView, ALeaveWhileThePointerIsStillOverTheStripKeepsItWide)
{
    shown();
    enter();
    ASSERT_TRUE(controller->expanded());
    // The window system reports a leave when the panel moves under the
    // pointer; the pointer is still over the strip.
    QCursor::setPos(view()->mapToGlobal(QPoint(40, 36)));
    QEvent spurious(QEvent::Leave);
    QApplication::sendEvent(view(), &spurious);
    EXPECT_TRUE(controller->expanded());
    // The view must also go on counting the pointer as present, so that the true leave that
    // follows still narrows the strip.
    EXPECT_TRUE(view()->hovering());
    leave();
    EXPECT_FALSE(controller->expanded());
}

// The strip is wide while the pointer is over it or while it is pinned, and narrows only when
// neither holds. The three parts below switch the pin with the pointer there and with it gone, to
// show that neither condition overrides the other.
TEST_F(FloatingView, PinningKeepsTheExtraButtonsAfterThePointerLeaves)
{
    shown();
    QAbstractButton* pin = button("recorder.floating.pin");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->accessibleName(), QStringLiteral("Pin expanded controls"));
    EXPECT_EQ(pin->toolTip(), QStringLiteral("Keep additional controls visible"));

    // Pinned while hovering: stays wide after the pointer leaves.
    enter();
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_TRUE(view()->pinned());
    EXPECT_EQ(pin->accessibleName(), QStringLiteral("Unpin expanded controls"));
    leave();
    EXPECT_TRUE(controller->expanded());

    // Unpinned while hovering: wide until the pointer leaves.
    enter();
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(view()->pinned());
    EXPECT_TRUE(controller->expanded());
    leave();
    EXPECT_FALSE(controller->expanded());

    // Pinned without the pointer: widens; unpinned: narrows.
    QTest::mouseClick(pin, Qt::LeftButton);
    // QTest delivers the click straight to the button and the pointer stays away, so the pin alone
    // accounts for the width.
    EXPECT_TRUE(controller->expanded());
    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(controller->expanded());
}

TEST_F(FloatingView, AReshownPanelStartsUnpinnedAndCollapsed)
{
    shown();
    // Pinned without hovering, so a pin that outlived the hide would be enough to show the next
    // panel wide.
    QTest::mouseClick(button("recorder.floating.pin"), Qt::LeftButton);
    ASSERT_TRUE(controller->expanded());
    controller->hideControls();
    shown();
    EXPECT_FALSE(controller->expanded());
    EXPECT_FALSE(view()->pinned());
    // The button is looked up again rather than kept from before the hide, so the check holds
    // whether or not the panel was rebuilt.
    EXPECT_EQ(button("recorder.floating.pin")->accessibleName(), QStringLiteral("Pin expanded controls"));
    EXPECT_EQ(controller->panel()->width(), 212);
}

TEST_F(FloatingView, TheExtraButtonsHideThePanelOrOpenTheRecorder)
{
    shown();
    enter();
    // Gives the widened layout a turn of the event loop, so the extra buttons have their place and
    // are showing before one is clicked.
    QApplication::processEvents();
    QTest::mouseClick(button("recorder.floating.hide"), Qt::LeftButton);
    EXPECT_FALSE(panelShown());
    // Hiding must not open the Recorder; both buttons close the panel, and only this count tells
    // them apart.
    EXPECT_EQ(recorderOpened, 0);
    QApplication::processEvents();

    shown();
    enter();
    QApplication::processEvents();
    QTest::mouseClick(button("recorder.floating.open"), Qt::LeftButton);
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(recorderOpened, 1);
    // The request went with it.
    controller->update(RecordingPhase::countdown);
    EXPECT_FALSE(panelShown());
}

TEST_F(FloatingView, EscapeHidesThePanelWhileItHasTheKeyboard)
{
    RecorderFloatingPanel& panel = shown();
    panel.activateWindow();
    // The window system grants activation in its own time, so the test waits for it instead of
    // assuming it.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &panel; }, 3000));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // The key has to go to a widget inside this panel; sent anywhere else, it would prove nothing
    // about the panel's own handling of Escape.
    ASSERT_EQ(focused->window(), &panel);
    // Another key does nothing.
    QTest::keyClick(focused, Qt::Key_A);
    EXPECT_TRUE(panelShown());
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_FALSE(panelShown());
    controller->update(RecordingPhase::idle);
    EXPECT_FALSE(panelShown()) << "Escape withdrew the request";
}

TEST_F(FloatingView, TheExtraButtonsFadeUnlessReduceMotionIsOn)
{
    for (const bool reduce : {true, false}) {
        SCOPED_TRACE(reduce ? "Reduce Motion on" : "Reduce Motion off");
        // Set before the panel is shown, so the setting is in place for both the fade in and the
        // fade out.
        setReduceMotion(reduce);
        shown();
        QAbstractButton* open = button("recorder.floating.open");
        enter();
        ASSERT_TRUE(open->isVisible());
        // Asks the button for its effect on every call, since the effect may come and go with the
        // fade. A button with no effect counts as fully opaque.
        const auto opacity = [&] {
            const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(open->graphicsEffect());
            return effect ? effect->opacity() : 1.0;
        };
        if (reduce) {
            EXPECT_EQ(opacity(), 1.0);
        } else {
            // Read before the event loop runs again, when the fade has only just begun.
            EXPECT_LT(opacity(), 1.0) << "fading in over 0.18 seconds";
            EXPECT_TRUE(waitUntil([&] { return opacity() == 1.0; }, 3000));
        }
        leave();
        if (reduce) {
            EXPECT_FALSE(open->isVisible());
        } else {
            // The button stays visible while it fades and is hidden only at the end; hiding it at
            // once would cut the fade off.
            EXPECT_TRUE(open->isVisible()) << "fading out";
            EXPECT_TRUE(waitUntil([&] { return !open->isVisible(); }, 3000));
        }
        controller->hideControls();
        QApplication::processEvents();
    }
}

TEST_F(FloatingView, TheMainButtonIsBlueToRecordAndRedDuringATake)
{
    struct Case {
        RecordingPhase phase;
        QColor circle;
    };
    // Each colour part is the fraction times 255, rounded: 0.39 gives 99.45, so 99, and 0.94 gives
    // 239.7, so 240.
    const Case cases[] = {
        // sRGB 0.24, 0.39, 0.94 and 1.0, 0.48, 0.49.
        {RecordingPhase::idle, QColor(61, 99, 240)},
        {RecordingPhase::countdown, QColor(255, 122, 125)},
        {RecordingPhase::recording, QColor(255, 122, 125)},
    };
    // The idle row needs a source, because without one the button is disabled and the assertion in
    // the loop fails.
    select(RecordingSource::Kind::window(42));
    shown();
    for (const Case& c : cases) {
        session->setStateForTesting(c.phase);
        QAbstractButton* main = button("recorder.floating.action");
        ASSERT_TRUE(main->isEnabled());
        QImage image(main->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Empty render flags leave out the window background and child widgets, so what lands on
        // the white image is the button's own painting.
        main->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // Inside the circle, clear of the mark in its middle.
        const QColor probe = image.pixelColor(4, 18);
        // The point lies 14 pixels left of the centre at 18, 18. Three steps of tolerance per
        // channel allow for rounding.
        EXPECT_NEAR(probe.red(), c.circle.red(), 3) << int(c.phase);
        EXPECT_NEAR(probe.green(), c.circle.green(), 3) << int(c.phase);
        EXPECT_NEAR(probe.blue(), c.circle.blue(), 3) << int(c.phase);
        // The middle holds the dark mark.
        EXPECT_LT(image.pixelColor(18, 18).lightness(), 100) << int(c.phase);
    }
}

} // namespace

TEST(RecorderFloatingGrip, SixFaintDotsInTwoColumnsOfThree)
{
    RecorderFloatingGrip grip;
    EXPECT_EQ(grip.size(), QSize(14, 40));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&grip);
    ASSERT_NE(accessible, nullptr);
    // The grip is announced as a graphic with a name, not as a button.
    EXPECT_EQ(accessible->role(), QAccessible::Graphic);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Drag recording controls"));
    QImage image(grip.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    grip.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // The brightness a 1.5-point dot of white at 0.35 leaves on black, summed
    // over the four pixels around its centre: about 1.77 pixels of 89.
    const auto around = [&](int x, int y) {
        // White over black has equal channels, so red alone gives the brightness. The four pixels
        // are those that meet at the corner x, y, where a dot is centred.
        int sum = 0;
        for (int dy : {-1, 0})
            for (int dx : {-1, 0})
                sum += qRed(image.pixel(x + dx, y + dy));
        return sum;
    };
    // The grip's middle is 7, 20: dots 2 to either side, 4 above and below.
    for (const int x : {5, 9})
        for (const int y : {16, 20, 24}) {
            // A dot 1.5 wide covers π × 0.75², about 1.77 pixels, and white at 0.35 is about 89 of
            // 255, so the sum should be near 158. The limits leave about 50 on either side for
            // differences in edge smoothing.
            EXPECT_GT(around(x, y), 110) << x << "," << y;
            EXPECT_LT(around(x, y), 210) << x << "," << y;
        }
    // The dots reach from 4.25 to 5.75 and from 8.25 to 9.75 across, so pixel columns 6 and 7
    // between them stay fully black.
    EXPECT_EQ(around(7, 20), 0) << "between the columns";
    EXPECT_EQ(around(5, 28), 0) << "below the last dot";
    EXPECT_EQ(around(2, 20), 0) << "left of the left column";
}

TEST_F(FloatingView, TheStripIsADarkPillInsideATransparentMargin)
{
    RecorderFloatingPanel& panel = shown();
    ASSERT_NE(view(), nullptr);
    // What the panel's translucent window holds, as the screen gets it.
    const QImage image = panel.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The grab has to be one pixel to the point, since all the positions below are given in
    // points.
    ASSERT_EQ(image.size(), QSize(212, 72));
    const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    // The 4-point margin, and the corner the radius of 22 cuts away.
    EXPECT_EQ(at(2, 36).alpha(), 0);
    EXPECT_EQ(at(106, 1).alpha(), 0);
    // The strip's corner is at 4, 4, so its arc is centred on 26, 26. The middle of this pixel is
    // about 27.6 from there, beyond the radius of 22.
    EXPECT_EQ(at(6, 6).alpha(), 0);
    // White 0.12 at the strip's top to 0.065 at its bottom, opaque: 4 points
    // into the 64-point strip from either end, 0.1166 and 0.0684 of white.
    const QColor top = at(106, 8);
    const QColor bottom = at(106, 63);
    EXPECT_EQ(top.alpha(), 255);
    // 0.1166 of 255 is 29.7, hence 30.
    EXPECT_NEAR(top.red(), 30, 2);
    EXPECT_EQ(bottom.alpha(), 255);
    // 0.0684 of 255 is 17.4, hence 17. Both samples also have to be fully opaque, although the
    // window around the strip is translucent.
    EXPECT_NEAR(bottom.red(), 17, 2);
    // The hairline on the strip's edge is lighter than the surface inside it.
    EXPECT_GT(at(106, 4).red(), at(106, 6).red() + 8);
}
