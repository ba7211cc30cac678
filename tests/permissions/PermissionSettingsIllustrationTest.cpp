/*
 * Drives one settings illustration in a real window and checks the guided run it plays: steps 0 to
 * 2, a pointer, a switch that turns on, and a replay button. The tests act through four inputs,
 * which are showing or hiding the window, the guide's own visible flag, the reduce-motion setting
 * and replay, and then read the state back. A run starts synchronously but advances in the event
 * loop, so start states are checked at once and end states are waited for. Revision counters
 * decide whether a run is still due, which is why an interrupted run does not start again by
 * itself.
 */
#include "PermissionViewTestSupport.h"
#include "support/TestEnvironment.h"

#include "permissions/PermissionSettingsIllustration.h"
#include "platform/SystemAppearance.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;
using I = PermissionSettingsIllustration;

namespace {

// One illustration in a shown window, over its own appearance, recording
// every step it writes and every switch of `playing`.
struct Stage {
    // Declared before `window`, so it is destroyed after it. The view reacts to later changes made
    // here, as setReduceMotion() relies on.
    MemorySystemAppearance appearance;
    QWidget window;
    I* view = nullptr;
    // Holds changes only. A first run gives {1, 2}, since the view is already at step 0 when the
    // run begins.
    std::vector<int> steps;
    std::vector<bool> playing;

    // At `timeScale` 0 a run ends as soon as the event loop turns, though playing() is still true
    // right after show(). Tests that interrupt a run pass 1, so that its end comes from the
    // interruption and not from its timers.
    Stage(OnboardingPermission permission, bool visible, bool reduceMotion = false, double timeScale = 0)
    {
        // Set before the view is built, so the view starts out under this setting instead of
        // seeing it change.
        setReduceMotion(reduceMotion);
        view = new I(appearance, permission, visible, &window);
        view->setTimeScale(timeScale);
        view->setGeometry(0, 0, 360, 200);
        QObject::connect(view, &I::stepChanged, [this](int step) { steps.push_back(step); });
        QObject::connect(view, &I::playingChanged, [this](bool on) { playing.push_back(on); });
        window.resize(360, 200);
    }
    ~Stage()
    {
        // Gone before the window hides it, so nothing reports into the
        // records as they are torn down.
        delete view;
    }
    void setReduceMotion(bool on)
    {
        // Copies the current settings and writes the whole set back, so only reduce motion
        // changes.
        AppearanceSettings settings = appearance.settings();
        settings.reduceMotion = on;
        appearance.set(settings);
    }
    // Needs both conditions: "not playing" is also true before a run starts. A view under reduced
    // motion rests at step 1, so this would not come true there.
    bool finished() { return waitUntil([&] { return !view->playing() && view->step() == 2; }); }
};

} // namespace

TEST(PermissionSettingsIllustration, AVisibleGuidePlaysOneRunThroughTheSteps)
{
    Stage stage(OnboardingPermission::accessibility, true);
    EXPECT_FALSE(stage.view->switchOn()) << "fresh: switch off";
    EXPECT_FALSE(stage.view->pointerShown());
    stage.window.show();

    // The run starts at once: step 0, pointer at its start, switch off.
    EXPECT_TRUE(stage.view->playing());
    EXPECT_TRUE(stage.view->pointerShown());
    EXPECT_EQ(stage.view->step(), 0);
    EXPECT_FALSE(stage.view->switchOn());
    EXPECT_EQ(stage.view->pointerPosition(), QPointF(I::pointerStartX, I::pointerStartY));
    EXPECT_FALSE(stage.view->replayButton()->isEnabled()) << "no replay during a run";
    // The run is marked as played when it starts, not when it ends. That is what makes a cancelled
    // run count as played.
    EXPECT_EQ(stage.view->playedRevision(), stage.view->revision());

    ASSERT_TRUE(stage.finished());
    EXPECT_EQ(stage.steps, (std::vector<int>{1, 2}));
    EXPECT_EQ(stage.playing, (std::vector<bool>{true, false}));
    EXPECT_TRUE(stage.view->switchOn());
    // The pointer keeps its last place after it is hidden, so it is at the switch and not shown at
    // the same time.
    EXPECT_TRUE(stage.view->pointerAtSwitch());
    EXPECT_FALSE(stage.view->clicking());
    EXPECT_FALSE(stage.view->pointerShown());
    EXPECT_TRUE(stage.view->replayButton()->isEnabled());
}

// A scale of 0.2 spreads the run out enough for polling to catch the short state between the two
// step signals.
TEST(PermissionSettingsIllustration, StepsAndSwitchChangeInTheRunsOrder)
{
    // Watched as it goes: step 1 comes before the switch turns on, and step
    // 2 last.
    Stage stage(OnboardingPermission::microphone, true, false, 0.2);
    std::vector<std::string> events;
    QObject::connect(stage.view, &I::stepChanged, [&](int step) { events.push_back("step " + std::to_string(step)); });
    stage.window.show();
    bool switchOnBeforeStep2 = false;
    // The steps arrive by signal, but the switch is only polled, so the condition doubles as the
    // observer. With "step 1" recorded the size is 1 and the first poll that sees the switch on
    // adds its entry. The size is then 2, so later polls add nothing until "step 2" arrives.
    ASSERT_TRUE(waitUntil([&] {
        if (stage.view->switchOn() && stage.view->step() == 1)
            switchOnBeforeStep2 = true;
        if (stage.view->step() == 1 && stage.view->switchOn() && events.size() == 1)
            events.push_back("switch on");
        return !stage.view->playing();
    }));
    EXPECT_EQ(events, (std::vector<std::string>{"step 1", "switch on", "step 2"}));
    EXPECT_TRUE(switchOnBeforeStep2);
}

TEST(PermissionSettingsIllustration, AHiddenGuideWaitsAndPlaysWhenShown)
{
    // The guide's flag is separate from the widget's visibility: the window is shown here, yet no
    // run starts.
    Stage stage(OnboardingPermission::reminders, false);
    stage.window.show();
    EXPECT_FALSE(stage.view->playing());
    EXPECT_FALSE(stage.view->switchOn());
    // No run has started for the current revision, so one is still due when the guide becomes
    // visible.
    EXPECT_EQ(stage.view->playedRevision(), 0);
    EXPECT_FALSE(stage.view->replayButton()->isEnabled()) << "no replay for a hidden guide";
    EXPECT_TRUE(stage.steps.empty());

    stage.view->setGuideVisible(true);
    EXPECT_TRUE(stage.view->playing());
    ASSERT_TRUE(stage.finished());
}

TEST(PermissionSettingsIllustration, HidingTheGuideMidRunFinishesAtOnceAndDoesNotReplay)
{
    Stage stage(OnboardingPermission::screenRecording, true, false, 1);
    stage.window.show();
    ASSERT_TRUE(stage.view->playing());
    // No event loop turns between this call and the checks, so the view must jump to its end state
    // inside the call.
    stage.view->setGuideVisible(false);
    // The finished picture, at once.
    EXPECT_FALSE(stage.view->playing());
    EXPECT_FALSE(stage.view->pointerShown());
    EXPECT_TRUE(stage.view->switchOn());
    EXPECT_EQ(stage.view->step(), 2);

    stage.view->setGuideVisible(true);
    EXPECT_FALSE(stage.view->playing()) << "a cancelled run counts as played";
    EXPECT_EQ(stage.view->step(), 2);
    // One start and one end: showing the guide again added no entry.
    EXPECT_EQ(stage.playing, (std::vector<bool>{true, false}));
}

TEST(PermissionSettingsIllustration, ClosingTheViewMidRunEndsItFinished)
{
    Stage stage(OnboardingPermission::automation, true, false, 1);
    stage.window.show();
    ASSERT_TRUE(stage.view->playing());
    // The guide's flag stays true here; the view ends its run because its window was hidden.
    // Showing the window again finds the revision already played.
    stage.window.hide();
    EXPECT_FALSE(stage.view->playing());
    EXPECT_EQ(stage.view->step(), 2);
    stage.window.show();
    EXPECT_FALSE(stage.view->playing());
}

TEST(PermissionSettingsIllustration, ReplayPlaysAgainFromTheStart)
{
    Stage stage(OnboardingPermission::weatherLocation, true);
    stage.window.show();
    ASSERT_TRUE(stage.finished());
    // Read after the first run, so the checks below count from it and not from a fixed number.
    const int revision = stage.view->revision();
    stage.steps.clear();

    // click() does nothing on a disabled button, so the first run has to be finished before this.
    stage.view->replayButton()->click();
    EXPECT_EQ(stage.view->revision(), revision + 1);
    EXPECT_TRUE(stage.view->playing());
    // Going from step 2 back to 0 is a change, so this run records {0, 1, 2} where a first run
    // records {1, 2}.
    EXPECT_EQ(stage.view->step(), 0);
    EXPECT_FALSE(stage.view->switchOn());
    EXPECT_FALSE(stage.view->pointerAtSwitch());
    EXPECT_FALSE(stage.view->replayButton()->isEnabled());
    // Pressed again mid-run: nothing restarts.
    stage.view->replay();
    EXPECT_EQ(stage.view->revision(), revision + 1);
    ASSERT_TRUE(stage.finished());
    EXPECT_EQ(stage.steps, (std::vector<int>{0, 1, 2}));
}

TEST(PermissionSettingsIllustration, ReduceMotionShowsTheStaticPicture)
{
    // Each flag serves more than one check. For {true, false, true, 1} there is no run and no
    // pointer, the static label replaces the replay button, the step is 1 and the switch is
    // already on.
    struct Case {
        bool reduceMotion;
        bool playsOnShow;
        bool staticLabel;
        int stepAfterShow;
    };
    for (const Case& c : std::vector<Case>{{false, true, false, 0}, {true, false, true, 1}}) {
        SCOPED_TRACE(c.reduceMotion);
        Stage stage(OnboardingPermission::notifications, true, c.reduceMotion, 1);
        stage.window.show();
        EXPECT_EQ(stage.view->playing(), c.playsOnShow);
        EXPECT_EQ(stage.view->pointerShown(), c.playsOnShow);
        EXPECT_EQ(shown(stage.view->staticLabel()), c.staticLabel);
        EXPECT_EQ(shown(stage.view->replayButton()), !c.staticLabel);
        EXPECT_EQ(stage.view->step(), c.stepAfterShow);
        EXPECT_EQ(stage.view->switchOn(), c.reduceMotion);
    }
}

TEST(PermissionSettingsIllustration, ReduceMotionMidRunStopsItAndSetsStepOneEachRestart)
{
    Stage stage(OnboardingPermission::accessibility, true, false, 1);
    stage.window.show();
    ASSERT_TRUE(stage.view->playing());
    // Reduced motion ends the run at step 1 with the switch on, unlike hiding the guide, which
    // ends it at step 2.
    stage.setReduceMotion(true);
    EXPECT_FALSE(stage.view->playing());
    EXPECT_FALSE(stage.view->pointerShown());
    EXPECT_TRUE(stage.view->switchOn());
    EXPECT_EQ(stage.view->step(), 1);
    EXPECT_EQ(stage.view->staticLabel()->text(), "Static guide");

    // Hidden and shown again: the task restarts and writes step 1 again.
    stage.view->setGuideVisible(false);
    stage.steps.clear();
    stage.view->setGuideVisible(true);
    EXPECT_EQ(stage.view->step(), 1);
    EXPECT_FALSE(stage.view->playing());

    // Turning it off again does not replay until asked.
    stage.setReduceMotion(false);
    EXPECT_FALSE(stage.view->playing());
    stage.view->replay();
    EXPECT_TRUE(stage.view->playing());
}

TEST(PermissionSettingsIllustration, TextsAndPointerTargetPerPermission)
{
    // Only automation has a second row. Its switch sits there, so its pointer target is 33 lower:
    // 116 instead of 83.
    struct Case {
        OnboardingPermission permission;
        const char* sidebar;
        const char* breadcrumb;
        const char* pane;
        std::optional<const char*> secondRow;
        int indent;
        double pointerY;
    };
    const std::vector<Case> cases{
        {OnboardingPermission::accessibility, "Window manager", "Window manager ›", "Window list", {}, 0, 83},
        {OnboardingPermission::screenRecording, "Display", "Display ›", "Screen capture", {}, 0, 83},
        {OnboardingPermission::reminders, "Calendar folder", "Calendar folder ›", "Reminders", {}, 0, 83},
        {OnboardingPermission::microphone, "Sound", "Sound › Input", "Microphone", {}, 0, 83},
        {OnboardingPermission::notifications, "Notifications", "Notification service ›", "Notifications", {}, 0, 83},
        {OnboardingPermission::automation, "Browser", "Browser › Media controls", "Browser music", "Your browser", 34,
         116},
        {OnboardingPermission::weatherLocation, "Permissions", "Permissions › Local weather", "Latitude and longitude",
         {}, 0, 83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.permission).toStdString());
        const I::SceneTexts texts = I::texts(c.permission);
        EXPECT_EQ(texts.sidebarItem, QString::fromUtf8(c.sidebar));
        EXPECT_EQ(texts.breadcrumb, QString::fromUtf8(c.breadcrumb));
        EXPECT_EQ(texts.paneTitle, QString::fromUtf8(c.pane));
        // Presence is compared first, and the text is read only for a case that expects a second
        // row.
        EXPECT_EQ(texts.secondRow.has_value(), c.secondRow.has_value());
        if (c.secondRow) {
            EXPECT_EQ(*texts.secondRow, QString::fromUtf8(*c.secondRow));
        }
        EXPECT_EQ(texts.secondRowIndent, c.indent);

        MemorySystemAppearance appearance;
        // Neither shown nor given a parent: the switch's place is worked out from the width passed
        // in. At 566 its centre is at x = 538, measured from the right edge.
        I view(appearance, c.permission, true, nullptr);
        // At the guide's ideal width the title fits on one line.
        EXPECT_EQ(view.switchCentre(566), QPointF(566 - 28, c.pointerY));
        // Steps count from 0, so index 1 is the second instruction, the one a static guide rests
        // on.
        EXPECT_EQ(view.scene()->accessibleName(),
                  "Settings illustration. " + checkText(c.permission) + " "
                      + PermissionGuideStep::instruction(c.permission, 1));
        // The drawing names no macOS pane.
        for (const QString& text : {texts.sidebarItem, texts.breadcrumb, texts.paneTitle,
                                    texts.secondRow.value_or(QString()), view.scene()->accessibleName()}) {
            for (const char* word : {"System Settings →", "Privacy & Security", "x-apple", "Safari", "Keychain"})
                EXPECT_FALSE(text.contains(QString::fromUtf8(word))) << text.toStdString();
        }
    }
}

TEST(PermissionSettingsIllustration, DrawsAScene)
{
    Stage stage(OnboardingPermission::automation, true, false, 1);
    stage.window.show();
    QTemporaryDir folder;
    const QImage image = grabToPng(stage.view, folder, QStringLiteral("illustration.png"));
    ASSERT_FALSE(image.isNull());
    // Compares image pixels with widget units, which agree at a device pixel ratio of 1.
    EXPECT_EQ(image.height(), stage.view->height());
    // A lower bound instead of an exact picture, so small changes to the drawing still pass.
    EXPECT_GT(colourCount(image), 12);
}
