// The one-row permission guide: its hint for every phase and state, what fits
// at which width, its buttons (Connect / Waiting…, Later / Next / Done, close),
// a refused permission sent to the settings instead of asked again (and the
// failure said when the pane does not open), what screen readers hear, and
// the preview's run: its identity, its stages on an injected interval, and
// when it stands still.

#include "widgets/kit/SettingsPressStyle.h"
#include "permissions/DockGuideButtonStyle.h"
#include "permissions/DockGuideCompanion.h"
#include "onboarding/OnboardingTestSupport.h"
#include "permissions/PermissionGuidePreview.h"
#include "permissions/LinearPermissionGuide.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Guide = LinearPermissionGuide;
using P = OnboardingPermission;

// The fields are the access state, the flag for a request in progress, and an optional left empty
// in the four constants that spell it out. This one takes the type's defaults throughout.
const PermissionGuideConnection blank{};
const PermissionGuideConnection notConnected{AccessState::notRequested, false, std::nullopt};
const PermissionGuideConnection allowed{AccessState::allowed, false, std::nullopt};
// Keeps the state at notRequested and differs from notConnected only in the flag, so code that
// looks at the state alone cannot tell the two apart.
const PermissionGuideConnection requesting{AccessState::notRequested, true, std::nullopt};
const PermissionGuideConnection denied{AccessState::denied, false, std::nullopt};

void pressButton(QAbstractButton* button)
{
    // The click goes to the centre in the button's own coordinates and is delivered before the
    // call returns, so a caller can check the result on the next line without waiting.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Builds a guide on the base harness's store and appearance and records what it reports. As a
// member of the derived struct the guide is destroyed before those base members, which it was
// given to work with.
struct GuideHarness : OnboardingHarness {
    explicit GuideHarness(PermissionGuideConnections connections = {}, bool visible = true, bool reduceMotion = false,
                          int width = 900)
        : OnboardingHarness(reduceMotion)
    {
        // Created in the constructor's body, when the recording members below are already
        // initialised, so the callbacks may write to them from the start. The first callback notes
        // which permission was asked for, the second counts how often the guide finished.
        guide = std::make_unique<Guide>(
            store->permissionHandoff(), appearance, std::move(connections), visible,
            [this](P permission) { connected.append(permission); },
            [this] { ++finished; });
        // The default width of 900 lies above the last layout limit (701), so companion and
        // preview both have room unless a test makes the guide narrower.
        guide->resize(width, 64);
        // Connected after construction, so a phase set while the guide was being built is not in
        // the list; it holds later changes only.
        QObject::connect(guide.get(), &Guide::phaseChanged, [this](int phase) { phases.append(phase); });
    }

    // Walks forward with real clicks, as a user would. From the first step, microphone (index 3)
    // takes three presses. There is no way back: a permission behind the current step leaves the
    // guide on the last one.
    void stepTo(P permission)
    {
        // The index limit ends the loop on the last step, where another press would call the
        // finish callback instead of moving on.
        while (guide->permission() != permission && guide->index() < Guide::stepCount - 1)
            pressButton(guide->stepButton());
    }

    std::unique_ptr<Guide> guide;
    QList<P> connected;
    // Done on the last step and the close button both add to this count.
    int finished = 0;
    QList<int> phases;
};

} // namespace

// Calls the static hint function, so the rows need no guide and can pair any phase with any
// connection, even pairs a running preview would not reach.
TEST(LinearPermissionGuideTest, HintForEveryState)
{
    struct Case {
        P permission;
        PermissionGuideConnection connection;
        bool reduceMotion;
        // The preview's stage, 0 to 3. The rows for allowed and requesting show that those states
        // replace the stage's own text.
        int phase;
        QString hint;
    };
    // Denied in the weather row gets the ordinary text of stage 2: a refusal has no hint of its
    // own here. The difference shows only when Connect is pressed, which a later test covers.
    const std::vector<Case> cases{
        {P::microphone, allowed, true, 0, QStringLiteral("All set. Thanks for connecting me.")},
        {P::microphone, requesting, false, 2, QStringLiteral("Take your time with the system’s prompt.")},
        // With reduced motion, the one step that needs the user.
        {P::microphone, notConnected, true, 0,
         QStringLiteral("Connect a microphone and choose it as the input. Nothing else needs allowing.")},
        {P::screenRecording, blank, true, 3, QStringLiteral("Nothing to allow here.")},
        // Else what PierLane needs, where that is met, and what to do.
        {P::accessibility, notConnected, false, 0, QStringLiteral("Let’s see what I need here.")},
        {P::accessibility, notConnected, false, 1, QStringLiteral("It comes from the window manager.")},
        {P::microphone, notConnected, false, 1, QStringLiteral("It comes from the sound settings.")},
        {P::reminders, notConnected, false, 1, QStringLiteral("It comes from the calendar folder.")},
        {P::weatherLocation, denied, false, 2, QStringLiteral("Open Local weather in Permissions.")},
        {P::automation, blank, false, 3, QStringLiteral("Nothing to allow here.")},
        {P::notifications, blank, false, 3,
         QStringLiteral("Nothing to allow here. If none runs, start one, such as dunst.")},
        {P::reminders, blank, false, 3,
         QStringLiteral("Put your .ics calendar files there, or links to them. Nothing else needs allowing.")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.hint.toStdString());
        EXPECT_EQ(Guide::hint(test.permission, test.connection, test.reduceMotion, test.phase), test.hint);
    }
}

TEST(LinearPermissionGuideTest, WhatFitsAtEachWidth)
{
    struct Case {
        double width;
        bool narrow, companion, preview;
        int spacing, padding, hintSize;
    };
    // The rows stand in pairs on both sides of each limit: the preview appears from 521, the
    // narrow spacing ends at 600, and the companion joins at 701. Moving a limit by one pixel in
    // the layout breaks a row.
    const std::vector<Case> cases{
        {400, true, false, false, 8, 10, 10},  {520, true, false, false, 8, 10, 10},
        {521, true, false, true, 8, 10, 10},   {599, true, false, true, 8, 10, 10},
        {600, false, false, true, 14, 14, 11}, {700, false, false, true, 14, 14, 11},
        {701, false, true, true, 14, 14, 11},  {1200, false, true, true, 14, 14, 11},
    };
    GuideHarness h;
    // isVisible is true only when the parents are shown too, so without this every visibility
    // check below would read false.
    h.guide->show();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.width);
        const Guide::Layout fits = Guide::layoutFor(test.width);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(fits, (Guide::Layout{test.narrow, test.companion, test.preview, test.spacing, test.padding,
                                       test.hintSize}));
        // The same width now goes through the live widget, to check that it applies the computed
        // layout. The cast loses nothing, since the widths are whole numbers.
        h.guide->resize(int(test.width), 64);
        EXPECT_EQ(h.guide->companion()->isVisible(), test.companion);
        EXPECT_EQ(h.guide->previewButton()->isVisible(), test.preview);
        // Text, step button and close button have no column in the table because they stay at
        // every width.
        EXPECT_TRUE(h.guide->textColumn()->isVisible());
        EXPECT_TRUE(h.guide->stepButton()->isVisible());
        EXPECT_TRUE(h.guide->closeButton()->isVisible());
    }
}

// One guide is walked from the first step to the last, so each block starts where the one before
// it stopped. The table covers the first three steps; microphone and those after it have no entry.
TEST(LinearPermissionGuideTest, ButtonsFollowTheStep)
{
    GuideHarness h({{P::accessibility, notConnected}, {P::screenRecording, allowed}, {P::reminders, requesting}});
    Guide& guide = *h.guide;
    guide.show();
    // The status is the last label in the text column. The pointer is taken once and read again on
    // later steps, so the guide has to change this label's text and not replace the label.
    auto* status = guide.textColumn()->findChildren<QLabel*>().last();

    // Not connected: Connect and Later.
    EXPECT_TRUE(guide.connectButton()->isVisible());
    EXPECT_EQ(guide.connectButton()->text(), QStringLiteral("Connect"));
    EXPECT_TRUE(guide.connectButton()->isEnabled());
    EXPECT_TRUE(guide.connectButton()->style().prominent);
    EXPECT_EQ(guide.connectButton()->toolTip(),
              QStringLiteral("Connect Accessibility. ") + purpose(P::accessibility));
    EXPECT_EQ(guide.stepButton()->text(), QStringLiteral("Later"));
    EXPECT_FALSE(guide.stepButton()->style().prominent);
    EXPECT_EQ(status->text(), QStringLiteral("Optional · you can do this later"));
    EXPECT_FALSE(guide.companion()->connected());
    pressButton(guide.connectButton());
    EXPECT_EQ(h.connected, QList<P>{P::accessibility});

    // Connected: no Connect, Next, the happy companion.
    pressButton(guide.stepButton());
    EXPECT_EQ(guide.index(), 1);
    EXPECT_FALSE(guide.connectButton()->isVisible());
    EXPECT_EQ(guide.stepButton()->text(), QStringLiteral("Next"));
    EXPECT_EQ(status->text(), QStringLiteral("Connected"));
    // A granted state reads in the guides' rose accent.
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor::fromRgbF(1.0f, 0.57f, 0.61f));
    EXPECT_TRUE(guide.companion()->connected());
    EXPECT_EQ(guide.hint(), QStringLiteral("All set. Thanks for connecting me."));

    // Requesting: Waiting…, disabled.
    pressButton(guide.stepButton());
    EXPECT_EQ(guide.connectButton()->text(), QStringLiteral("Waiting…"));
    EXPECT_FALSE(guide.connectButton()->isEnabled());
    EXPECT_EQ(guide.hint(), QStringLiteral("Take your time with the system’s prompt."));

    // A permission missing from the table is never checked.
    pressButton(guide.stepButton());
    EXPECT_EQ(guide.permission(), P::microphone);
    EXPECT_EQ(guide.connectButton()->text(), QStringLiteral("Connect"));
    EXPECT_EQ(guide.stepButton()->text(), QStringLiteral("Later"));
    EXPECT_TRUE(guide.textColumn()->accessibleName().endsWith(QStringLiteral("Not checked")));

    // The connection turns allowed while shown.
    guide.setConnections({{P::microphone, allowed}});
    EXPECT_FALSE(guide.connectButton()->isVisible());
    EXPECT_EQ(guide.stepButton()->text(), QStringLiteral("Next"));
    EXPECT_EQ(guide.phase(), 3);

    // The last step reads Done even when not connected, and finishes.
    h.stepTo(P::weatherLocation);
    EXPECT_EQ(guide.index(), 6);
    EXPECT_EQ(guide.stepButton()->text(), QStringLiteral("Done"));
    EXPECT_EQ(h.finished, 0);
    pressButton(guide.stepButton());
    EXPECT_EQ(h.finished, 1);
    EXPECT_EQ(guide.index(), 6) << "no step past the last";

    // Close reports through the same callback as Done, hence 2. The harness only counts, so the
    // guide is still there to be read afterwards.
    pressButton(guide.closeButton());
    EXPECT_EQ(h.finished, 2);
    EXPECT_EQ(guide.closeButton()->accessibleName(), QStringLiteral("Finish setup for now"));
    EXPECT_EQ(guide.closeButton()->toolTip(), QStringLiteral("Finish setup for now"));
    EXPECT_EQ(guide.closeButton()->size(), QSize(22, 28));
}

TEST(LinearPermissionGuideTest, ARefusedPermissionOpensTheSettingsInstead)
{
    const QString failed = QStringLiteral("The settings could not open. Try again.");
    const QString needs = checkText(P::microphone);
    struct Case {
        AccessState refused;
        QSet<QString> installed;
        bool opens;
        // The targets the guide tried to open, whether or not they started: the row with a failing
        // program still expects its entry.
        std::vector<SettingsTarget> opened;
        QString hint; // on the microphone's step; empty: no failure shown
    };
    const SettingsTarget pavucontrol{SettingsTarget::Kind::desktopEntry, QStringLiteral("pavucontrol.desktop")};
    const std::vector<Case> cases = {
        {AccessState::denied, {QStringLiteral("pavucontrol.desktop")}, true, {pavucontrol}, {}},
        {AccessState::restricted, {QStringLiteral("pavucontrol.desktop")}, true, {pavucontrol}, {}},
        // The program is there but does not start: that is said.
        {AccessState::denied, {QStringLiteral("pavucontrol.desktop")}, false, {pavucontrol}, failed},
        // Nothing to open: the hint says what PierLane needs instead.
        {AccessState::denied, {}, true, {}, needs},
        {AccessState::restricted, {}, true, {}, needs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.refused).toStdString() + (c.installed.isEmpty() ? " without" : " with")
                     + " sound settings" + (c.opens ? "" : " that fail"));
        GuideHarness h({{P::microphone, {c.refused, false, std::nullopt}}});
        h.programs.setInstalled(c.installed);
        h.programs.setOpens(c.opens);
        Guide& guide = *h.guide;
        guide.show();
        h.stepTo(P::microphone);
        // Read on the microphone's step just before the press. No wait lies between this and the
        // check, so a change of hint comes from the press and not from the timed stages.
        const QString before = guide.hint();
        pressButton(guide.connectButton());
        EXPECT_TRUE(h.connected.isEmpty()) << "not asked again";
        EXPECT_EQ(h.openedTargets(), c.opened);
        // A failure is said on this step only.
        EXPECT_EQ(guide.hint(), c.hint.isEmpty() ? before : c.hint);
        pressButton(guide.stepButton());
        // Both texts are ruled out whichever row runs, so neither kind of failure may follow the
        // user to the next step.
        EXPECT_NE(guide.hint(), failed);
        EXPECT_NE(guide.hint(), needs);
    }
}

TEST(LinearPermissionGuideTest, WhatScreenReadersHear)
{
    GuideHarness h({{P::microphone, notConnected}});
    Guide& guide = *h.guide;
    h.stepTo(P::microphone);
    // The index 3 is spoken counting from one, "4 of 7", while the visible counter further down
    // shows the shorter "4/7".
    EXPECT_EQ(guide.textColumn()->accessibleName(), QStringLiteral("Microphone, 4 of 7. Not connected"));
    EXPECT_EQ(guide.textColumn()->accessibleDescription(),
              purpose(P::microphone)
                  + QStringLiteral(" PierLane records from a capture source on the sound server. Connect a microphone; "
                                   "the desktop’s sound settings choose the input. ")
                  + PermissionGuideStep::instruction(P::microphone, 1));
    EXPECT_EQ(guide.textColumn()->toolTip(), purpose(P::microphone) + QLatin1Char('\n')
                                                 + PermissionGuideStep::instruction(P::microphone, 1)
                                                 + QLatin1Char('\n') + returnInstruction(P::microphone));
    EXPECT_EQ(guide.previewButton()->accessibleName(), QStringLiteral("Replay steps for Microphone"));
    EXPECT_EQ(guide.previewButton()->toolTip(), QStringLiteral("Preview only. Nothing here changes access."));
    EXPECT_EQ(Guide::counter(3), QStringLiteral("4/7"));
    auto* counter = guide.textColumn()->findChildren<QLabel*>().at(1);
    EXPECT_EQ(counter->text(), QStringLiteral("4/7"));
}

TEST(LinearPermissionGuideTest, PreviewIdentity)
{
    // The two calls flip all three flags, and the 12 shows that the number is written out in full.
    EXPECT_EQ(Guide::animationIdentity(P::microphone, true, false, 0, false),
              QStringLiteral("microphone-true-false-0-false"));
    EXPECT_EQ(Guide::animationIdentity(P::weatherLocation, false, true, 12, true),
              QStringLiteral("weatherLocation-false-true-12-true"));
    GuideHarness h;
    h.stepTo(P::notifications);
    // A default harness is visible, without reduced motion, not replayed and not connected, which
    // gives true, false, 0, false after the permission's name.
    EXPECT_EQ(h.guide->animationIdentity(), QStringLiteral("notifications-true-false-0-false"));
}

TEST(LinearPermissionGuideTest, PreviewPlaysItsStagesWhileVisible)
{
    GuideHarness h;
    Guide& guide = *h.guide;
    // Set before the guide is shown, so the run plays at the short interval from its first stage.
    guide.setPhaseInterval(5);
    guide.show();
    EXPECT_EQ(guide.phase(), 0);
    // Waits for the end of the run as well as the last stage, so the recorded list is complete
    // when it is compared.
    ASSERT_TRUE(waitUntil([&] { return guide.phase() == 3 && !guide.isAnimating(); }));
    // No 0 at the front: the guide already stands at 0 and signals changes only. The replay below
    // starts from 3, so there the return to 0 is recorded as well.
    EXPECT_EQ(h.phases, (QList<int>{1, 2, 3}));
    EXPECT_EQ(guide.hint(), QStringLiteral("Nothing to allow here. If PierLane finds none, start a window manager "
                                           "that publishes the window list, such as Openbox."));
    // Waited for separately, because the preview may show a stage somewhat later than the guide
    // enters it.
    EXPECT_TRUE(waitUntil([&] { return guide.preview()->shownPhase() == 3; }));

    // A replay starts over from the first stage.
    h.phases.clear();
    pressButton(guide.previewButton());
    EXPECT_EQ(guide.replay(), 1);
    EXPECT_EQ(guide.phase(), 0);
    ASSERT_TRUE(waitUntil([&] { return guide.phase() == 3 && !guide.isAnimating(); }));
    EXPECT_EQ(h.phases, (QList<int>{0, 1, 2, 3}));

    // A new step starts over too.
    pressButton(guide.stepButton());
    EXPECT_EQ(guide.phase(), 0);
    EXPECT_EQ(guide.preview()->permission(), P::screenRecording);
    EXPECT_TRUE(waitUntil([&] { return guide.phase() == 3; }));

    // Leaving the screen stops the run.
    pressButton(guide.previewButton());
    // Follows the replay press with no wait between, so the run is still going when the guide is
    // hidden, and it must have stopped by the next line.
    guide.hide();
    EXPECT_FALSE(guide.isAnimating());
}

// Hidden, the guide rests on the first stage (0); with reduced motion or a connection it rests on
// the last (3), where the final hint can be read without playing.
TEST(LinearPermissionGuideTest, PreviewStandsStill)
{
    struct Case {
        const char* name;
        bool visible, reduceMotion;
        PermissionGuideConnection connection;
        int phase;
        QString hint;
    };
    const std::vector<Case> cases{
        {"not visible", false, false, notConnected, 0, QStringLiteral("Let’s see what I need here.")},
        {"reduce motion", true, true, notConnected, 3,
         QStringLiteral("Nothing to allow here. If PierLane finds none, start a window manager that publishes the "
                        "window list, such as Openbox.")},
        {"connected", true, false, allowed, 3, QStringLiteral("All set. Thanks for connecting me.")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        GuideHarness h({{P::accessibility, test.connection}}, test.visible, test.reduceMotion);
        Guide& guide = *h.guide;
        guide.setPhaseInterval(1);
        // Shows the widget even in the row marked not visible: the guide's own visible flag is
        // separate from the widget's and holds the run back by itself.
        guide.show();
        EXPECT_EQ(guide.phase(), test.phase);
        EXPECT_FALSE(guide.isAnimating());
        // Gives a timer started by mistake a chance to fire; with an interval of 1 the phase could
        // then move before the second check.
        QCoreApplication::processEvents();
        EXPECT_EQ(guide.phase(), test.phase);
        EXPECT_EQ(guide.hint(), test.hint);
        EXPECT_EQ(guide.preview()->shownPhase(), test.phase);
    }

    // Shown again: the run starts when the guide becomes visible.
    GuideHarness h({}, false);
    h.guide->setPhaseInterval(1);
    h.guide->show();
    EXPECT_FALSE(h.guide->isAnimating());
    h.guide->setGuideVisible(true);
    EXPECT_TRUE(h.guide->isAnimating());
    EXPECT_TRUE(waitUntil([&] { return h.guide->phase() == 3; }));
}

TEST(LinearPermissionGuideTest, UnderReduceMotionStepsMoveToTheLastStage)
{
    GuideHarness h({}, true, true);
    h.guide->show();
    pressButton(h.guide->stepButton());
    // Checked right after the press with no wait: the new step, screen recording, has to arrive at
    // its last stage directly.
    EXPECT_EQ(h.guide->phase(), 3);
    EXPECT_EQ(h.guide->hint(), QStringLiteral("Nothing to allow here."));
}

TEST(LinearPermissionGuideTest, LongHintsAreCutToTwoLines)
{
    QFont font;
    // A pixel size keeps the text's width independent of the screen's resolution, so the 200 pixel
    // limit stays comparable.
    font.setPixelSize(11);
    // About 320 characters. Two lines of 200 pixels would leave little more than one pixel for
    // each, so the text has to be cut.
    const QString longText = QStringLiteral("Search for the pane and enable PierLane ").repeated(8).trimmed();
    const QStringList lines = Guide::wrappedLines(longText, font, 200, 2);
    // An assertion that ends the test, because the next line reads the second entry.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("…")));
    const QFontMetricsF metrics(font);
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), 200.5);
    const QStringList shortLines = Guide::wrappedLines(QStringLiteral("Choose Microphone."), font, 200, 2);
    EXPECT_EQ(shortLines, QStringList{QStringLiteral("Choose Microphone.")});
    EXPECT_EQ(Guide::wrappedLines(longText, font, 200, 1).size(), 1);
}
