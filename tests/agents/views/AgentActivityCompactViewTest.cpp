/*
 * Checks the compact activity view on two levels: its static functions against tables of cases,
 * and whole views built over the service of a TestActivity. In the view tests a published snapshot
 * brings both the sessions and the moment they are judged at, so the pulse is steered by choosing
 * that moment instead of waiting for the clock. Chips, labels and the primary are then read back
 * from the view, and clicks land in a Picks. The service and the Picks are declared before the
 * view, because the view holds a pointer to one and a callback into the other.
 */
#include "agents/views/AgentActivityCompactView.h"

#include "agents/views/AgentBotAvatarView.h"
#include "agents/views/AgentViewTestService.h"
#include "platform/memory/MemoryPowerSources.h"
#include "platform/memory/MemoryThermalSensors.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/WidgetStyle.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::agentViewTest;

namespace {

// An even three-second step: 1,797,000,000 / 3 = 599,000,000.
const QDateTime evenStep = QDateTime::fromSecsSinceEpoch(1797000000, Qt::UTC);
// Three seconds on, the quotient is 599,000,001, which is odd, so a session that pulses at
// evenStep rests at scale 1.0 here.
const QDateTime oddStep = evenStep.addSecs(3);

QStringList chipIDs(const AgentActivityCompactView& view)
{
    // The ids keep the order of the chips, so comparing the list checks the order as well as which
    // sessions got a chip.
    QStringList ids;
    for (AgentActivityCompactChip* chip : view.chips())
        ids << chip->session().id;
    return ids;
}

struct Picks {
    QStringList ids;
    std::function<void(const QString&)> action()
    {
        // The lambda captures this object's address, so a Picks must stay where it is and outlive
        // the view that was handed the function.
        return [this](const QString& id) { ids << id; };
    }
};

} // namespace

TEST(AgentActivityCompactView, MotionIsAllowedOnlyWhenNothingAsksForStillness)
{
    struct Case {
        const char* name;
        bool visible, active, quiet, reduce, lowPower;
        ThermalState thermal;
        bool allowed;
    };
    // Each row after the first differs from "all clear" in a single input, so a failing row points
    // at the one condition that was misjudged. Heat has two rows that forbid motion, as the limit
    // lies between fair and serious.
    const Case cases[] = {
        {"all clear", true, true, false, false, false, ThermalState::nominal, true},
        {"fair is still fine", true, true, false, false, false, ThermalState::fair, true},
        {"hidden", false, true, false, false, false, ThermalState::nominal, false},
        {"service off", true, false, false, false, false, ThermalState::nominal, false},
        {"host animating", true, true, true, false, false, ThermalState::nominal, false},
        {"reduce motion", true, true, false, true, false, ThermalState::nominal, false},
        {"low power", true, true, false, false, true, ThermalState::nominal, false},
        {"serious heat", true, true, false, false, false, ThermalState::serious, false},
        {"critical heat", true, true, false, false, false, ThermalState::critical, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentActivityCompactView::motionAllowed(c.visible, c.active, c.quiet, c.reduce, c.lowPower,
                                                          c.thermal),
                  c.allowed);
    }
}

TEST(AgentActivityCompactView, OnlyTheRunningPrimaryPulsesOnEvenThreeSecondSteps)
{
    struct Case {
        const char* name;
        double seconds; // since 1970
        bool isPrimary;
        AgentActivityStatus status;
        bool motion;
        double scale;
    };
    // The step is the whole number of three-second spans since 1970, and an even one grows the
    // chip: 12.5 / 3 and 14.9 / 3 both cut to 4, giving 1.04, while 9.0 / 3 is 3 and 15.0 / 3 is
    // 5, giving 1.0. At 15.0 s exactly, the next step has already begun.
    const Case cases[] = {
        {"12.5 s, quotient 4", 12.5, true, AgentActivityStatus::running, true, 1.04},
        {"14.9 s, quotient 4", 14.9, true, AgentActivityStatus::running, true, 1.04},
        {"9.0 s, quotient 3", 9.0, true, AgentActivityStatus::running, true, 1.0},
        {"15.0 s, quotient 5", 15.0, true, AgentActivityStatus::running, true, 1.0},
        {"not the primary", 12.5, false, AgentActivityStatus::running, true, 1.0},
        {"waiting primary", 12.5, true, AgentActivityStatus::waiting, true, 1.0},
        {"motion not allowed", 12.5, true, AgentActivityStatus::running, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built from milliseconds because the half second in 12.5 would be lost in a time made
        // from whole seconds.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(qint64(c.seconds * 1000), Qt::UTC);
        const AgentActivitySession chip = session("chip", c.status, now.addSecs(-1));
        const AgentActivitySession other = session("other", AgentActivityStatus::running, now.addSecs(-1));
        // For "not the primary" the chip itself still runs and its step is even; only the pointer
        // to another session as primary keeps it at 1.0.
        EXPECT_DOUBLE_EQ(AgentActivityCompactView::scale(chip, c.isPrimary ? &chip : &other, c.motion, now), c.scale);
    }
}

TEST(AgentActivityCompactView, DescriptionTitleAndSecondLineFollowThePrimary)
{
    const QDateTime now = evenStep;
    struct Case {
        const char* name;
        AgentActivityStatus status;
        int lastEventSecondsAgo;
        std::optional<int> waitingSecondsAgo;
        qsizetype active;
        const char* description;
        const char* title;
        const char* detail; // empty: no second line
    };
    // Two ages are at work. The time since the last event decides between the present wording and
    // the "Last" one: 20 s gives "Waiting", 600 s gives "Last waiting". The time since the wait
    // began gives the duration: 125 s is 2m 5s, 900 s is 15m 0s. The second line shows that
    // duration if there is one, else the number of agents when more than one is active, so 42 s of
    // waiting wins over five agents.
    const Case cases[] = {
        {"waiting main session", AgentActivityStatus::waiting, 20, 125, 1,
         "web · 4f2a9c, Waiting for me, waiting 2m 5s", "Waiting", "2m 5s"},
        {"old wait", AgentActivityStatus::waiting, 600, 900, 1,
         "web · 4f2a9c, Last observed: Waiting for me, waiting 15m 0s", "Last waiting", "15m 0s"},
        {"one running", AgentActivityStatus::running, 5, std::nullopt, 1, "web · 4f2a9c, Running", "Working", ""},
        {"running among five", AgentActivityStatus::running, 5, std::nullopt, 5, "web · 4f2a9c, Running", "Working",
         "5 agents"},
        {"wait before count", AgentActivityStatus::waiting, 5, 42, 5, "web · 4f2a9c, Waiting for me, waiting 42s",
         "Waiting", "42s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivitySession s = session("a", c.status, now.addSecs(-c.lastEventSecondsAgo));
        s.projectName = QStringLiteral("web");
        // Eight characters, of which the description shows the first six: 4f2a9c.
        s.sessionID = QStringLiteral("4f2a9c01");
        if (c.waitingSecondsAgo)
            s.waitingSince = now.addSecs(-*c.waitingSecondsAgo);
        EXPECT_EQ(AgentActivityCompactView::description(s, now), QString::fromUtf8(c.description));
        EXPECT_EQ(AgentActivityCompactView::title(s, now), QString::fromUtf8(c.title));
        const std::optional<QString> detail = AgentActivityCompactView::detail(s, c.active, now);
        // An empty text in the table starts with the terminating zero, which is false here. Those
        // rows demand an absent detail, so an empty string in its place would fail.
        if (*c.detail)
            EXPECT_EQ(detail, std::optional<QString>(QString::fromUtf8(c.detail)));
        else
            EXPECT_FALSE(detail.has_value());
    }
}

TEST(AgentActivityCompactView, FiveActiveSessionsShowThreeChipsAndTheRestAsACount)
{
    TestActivity activity;
    std::vector<AgentActivitySession> sessions;
    // Session i had its last event i + 1 seconds before the reading, so s0 is the newest and the
    // sessions are published newest first.
    for (int i = 0; i < 5; ++i) {
        const QByteArray id = QByteArray("s") + QByteArray::number(i);
        sessions.push_back(session(id.constData(), AgentActivityStatus::running, evenStep.addSecs(-1 - i)));
    }
    // One finished session: not active, so neither a chip nor counted.
    sessions.push_back(session("done", AgentActivityStatus::finished, evenStep.addSecs(-1)));
    activity.publish(sessions, evenStep);
    Picks picks;
    AgentActivityCompactView view(activity.service.get(), 180, true, false, picks.action());
    EXPECT_EQ(chipIDs(view), (QStringList{"s0", "s1", "s2"}));
    EXPECT_FALSE(view.overflowLabel()->isHidden());
    // Five active sessions less three chips leaves two. Counting the finished one as well would
    // give +3 here and "6 agents" below.
    EXPECT_EQ(view.overflowLabel()->text(), QStringLiteral("+2"));
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Working"));
    EXPECT_EQ(view.detailLabel()->text(), QStringLiteral("5 agents"));
    EXPECT_EQ(view.chips()[0]->toolTip(), QStringLiteral("Agent · sess-s, Running"));
    EXPECT_EQ(view.chips()[0]->accessibleName(), QStringLiteral("Open Agent · sess-s, Running"));

    // The second chip is clicked because its session isn't the first one, so a callback that
    // reported a fixed session would be noticed.
    view.chips()[1]->click();
    EXPECT_EQ(picks.ids, QStringList{"s1"});
}

TEST(AgentActivityCompactView, TheStatusSpeaksForTheFirstMainSession)
{
    TestActivity activity;
    // The sub-agent comes first and is also the newer one, so neither its place nor its age may
    // make it the primary ahead of a main session.
    activity.publish({subAgent("sub", AgentActivityStatus::running, evenStep.addSecs(-1)),
                      session("main", AgentActivityStatus::running, evenStep.addSecs(-2))},
                     evenStep);
    Picks picks;
    AgentActivityCompactView view(activity.service.get(), 180, true, false, picks.action());
    EXPECT_EQ(chipIDs(view), (QStringList{"sub", "main"}));
    EXPECT_EQ(view.primaryID(), std::optional<QString>(QStringLiteral("main")));
    // The status button opens the primary, which is the second chip here and not the first.
    view.statusButton()->click();
    EXPECT_EQ(picks.ids, QStringList{"main"});
    // Only the main session's chip pulses; the running sub-agent stays still.
    EXPECT_DOUBLE_EQ(view.chips()[0]->targetScale(), 1.0);
    EXPECT_DOUBLE_EQ(view.chips()[1]->targetScale(), 1.04);
}

TEST(AgentActivityCompactView, WithOnlySubAgentsTheFirstIsThePrimary)
{
    TestActivity activity;
    // The first sub-agent waits and the second runs, so the title "Waiting" shows which of the two
    // the status was taken from.
    activity.publish({subAgent("one", AgentActivityStatus::waiting, evenStep.addSecs(-1)),
                      subAgent("two", AgentActivityStatus::running, evenStep.addSecs(-2))},
                     evenStep);
    Picks picks;
    AgentActivityCompactView view(activity.service.get(), 180, true, false, picks.action());
    EXPECT_EQ(view.primaryID(), std::optional<QString>(QStringLiteral("one")));
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Waiting"));
    // Drawn in orange, in the role the label really paints with.
    EXPECT_EQ(view.titleLabel()->palette().color(view.titleLabel()->foregroundRole()), WidgetStyle::orange());
}

TEST(AgentActivityCompactView, ThePulseAlternatesWithEachPollAndStopsWhenAskedForStillness)
{
    struct Case {
        const char* name;
        bool visible;
        bool quiet;
        bool reduce;
        bool lowPower;
        ThermalState thermal;
        double evenScale;
    };
    // One row may move and each other row has one reason for stillness. Those rows expect 1.0 at
    // even steps too, which leaves their chip at the same scale through the whole test.
    const Case cases[] = {
        {"free to move", true, false, false, false, ThermalState::nominal, 1.04},
        {"host animating", true, true, false, false, ThermalState::nominal, 1.0},
        {"reduce motion", true, false, true, false, ThermalState::nominal, 1.0},
        {"low power", true, false, false, true, ThermalState::nominal, 1.0},
        {"serious heat", true, false, false, false, ThermalState::serious, 1.0},
        {"hidden", false, false, false, false, ThermalState::nominal, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestActivity activity;
        // The view gets pointers to these two sources, so they are declared before it and outlive
        // it. Both are set before it is built, which makes the first scale read below already
        // depend on them.
        MemoryPowerSources power;
        power.setLowPowerMode(c.lowPower);
        MemoryThermalSensors thermal;
        thermal.setState(c.thermal);
        activity.publish({session("a", AgentActivityStatus::running, evenStep.addSecs(-1))}, evenStep);
        Picks picks;
        AgentActivityCompactView view(activity.service.get(), 180, c.visible, c.quiet, picks.action(), &power,
                                      &thermal);
        // The constructor takes no argument for reduced motion, so it is set here, ahead of the
        // first reading of the scale.
        view.setReduceMotion(c.reduce);
        ASSERT_EQ(view.chips().size(), 1u);
        EXPECT_DOUBLE_EQ(view.chips()[0]->targetScale(), c.evenScale);
        activity.publish({session("a", AgentActivityStatus::running, oddStep.addSecs(-1))}, oddStep);
        // The target is where the pulse is heading and can be read at once. In the row that may
        // move, the chip has just been sent from 1.04 back to 1.0, so its animation is still under
        // way at the next check.
        EXPECT_DOUBLE_EQ(view.chips()[0]->targetScale(), 1.0);
        // Only a pulse that may move is animated.
        EXPECT_EQ(view.chips()[0]->isPulseAnimating(), c.evenScale != 1.0);
        // oddStep plus three seconds has the quotient 599,000,002, even again, so a chip that may
        // move must grow a second time. The session's event moves along to stay one second old.
        activity.publish({session("a", AgentActivityStatus::running, oddStep.addSecs(2))}, oddStep.addSecs(3));
        EXPECT_DOUBLE_EQ(view.chips()[0]->targetScale(), c.evenScale);
    }
}

TEST(AgentActivityCompactView, HiddenContentTakesNoClicksLoadsNoAvatarsAndLeavesAccessibility)
{
    TestActivity activity;
    activity.publish({session("a", AgentActivityStatus::running, evenStep.addSecs(-1))}, evenStep);
    Picks picks;
    AgentActivityCompactView view(activity.service.get(), 180, false, false, picks.action());
    // Hiding the content doesn't drop the chips: they are still built, only without avatars, which
    // is what the checks below rely on.
    ASSERT_EQ(view.chips().size(), 1u);
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(isHiddenFromAccessibility(&view));
    EXPECT_FALSE(view.chips()[0]->avatar()->isAvatarVisible());
    EXPECT_FALSE(view.isMotionAllowed());

    // The same view is switched, not rebuilt, so clicks, accessibility, avatars and motion all
    // have to follow the change on chips that already exist.
    view.setContentVisible(true);
    EXPECT_FALSE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(isHiddenFromAccessibility(&view));
    EXPECT_TRUE(view.chips()[0]->avatar()->isAvatarVisible());
    EXPECT_TRUE(view.isMotionAllowed());

    // An inactive service: still shown, but no avatars are asked for.
    activity.service->setActive(false);
    EXPECT_FALSE(view.chips()[0]->avatar()->isAvatarVisible());
}

TEST(AgentActivityCompactView, TheGapIsTheCutoutAndFourPoints)
{
    TestActivity activity;
    activity.publish({session("a", AgentActivityStatus::running, evenStep.addSecs(-1))}, evenStep);
    Picks picks;
    AgentActivityCompactView view(activity.service.get(), 0, true, false, picks.action());
    for (const auto& [cutout, gap] : {std::pair{0.0, 4}, std::pair{180.0, 184}, std::pair{200.0, 204}}) {
        SCOPED_TRACE(cutout);
        view.setCutoutWidth(cutout);
        // With the minimum and the maximum equal, a layout can neither squeeze nor stretch the
        // gap: a cutout of 180 gives exactly 184. At a cutout of 0 the four points remain.
        EXPECT_EQ(view.gap()->minimumWidth(), gap);
        EXPECT_EQ(view.gap()->maximumWidth(), gap);
    }
}

TEST(AgentActivityCompactView, WithoutActiveSessionsBothSidesAreEmpty)
{
    TestActivity activity;
    // The service does know a session here, but a finished one isn't active, so the view must look
    // just as it would with none.
    activity.publish({session("done", AgentActivityStatus::finished, evenStep.addSecs(-1))}, evenStep);
    Picks picks;
    AgentActivityCompactView view(activity.service.get(), 180, true, false, picks.action());
    EXPECT_TRUE(view.chips().empty());
    EXPECT_TRUE(view.overflowLabel()->isHidden());
    EXPECT_TRUE(view.statusButton()->isHidden());
    EXPECT_FALSE(view.primaryID().has_value());
}

TEST(AgentActivityCompactView, TheChipIsDrawnAtEitherScaleOfItsPulse)
{
    struct Case {
        const char* name;
        QDateTime at;
        double scale;
    };
    const Case cases[] = {{"grown", evenStep, 1.04}, {"at rest", oddStep, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestActivity activity;
        activity.publish({session("a", AgentActivityStatus::running, c.at.addSecs(-1))}, c.at);
        Picks picks;
        // Declared after the service and the Picks, so it is destroyed first and takes the view,
        // its grandchild, along while both still exist.
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        // A black ground makes whatever the chip paints stand out, so counting bright pixels is
        // enough and no reference image is needed.
        palette.setColor(QPalette::Window, Qt::black);
        host.setPalette(palette);
        // Inside a fading parent, as the notch reveals its side content.
        auto* fading = new QWidget(&host);
        fading->setGeometry(0, 0, 240, 32);
        auto* fade = new QGraphicsOpacityEffect(fading);
        // Just under 1.0 on purpose: at full opacity the effect paints its source straight
        // through, and the chip would not be drawn by way of the effect's pixmap.
        fade->setOpacity(0.99);
        fading->setGraphicsEffect(fade);
        auto* view = new AgentActivityCompactView(activity.service.get(), 40, true, false, picks.action(), nullptr,
                                                  nullptr, fading);
        view->setGeometry(0, 0, 240, 32);
        host.resize(240, 32);
        host.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(view->chips().size(), 1u);
        AgentActivityCompactChip* chip = view->chips()[0];
        // Let the pulse reach its scale.
        QElapsedTimer timer;
        timer.start();
        // The animation only advances while events are processed, so the loop has to run them. The
        // limit of two seconds keeps a stuck animation from hanging the test; the scale check
        // after it then fails instead.
        while (chip->isPulseAnimating() && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // This is the scale the chip has now, unlike targetScale(), which would already hold
        // before the animation ended.
        EXPECT_DOUBLE_EQ(chip->scale(), c.scale);
        const QImage image = host.grab().toImage();
        // The chips' half, left of the gap: nothing else is drawn there.
        const QRect area(0, 0, 100, 32);
        // Counts pixels brighter than grey 40 of 255. The right and bottom of a QRect are the last
        // pixels inside it, 99 and 31 here, so both loops include them and cover 3200 pixels.
        int lit = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                lit += qGray(image.pixel(x, y)) > 40;
        }
        // The robot's face and the dot, lit on black.
        EXPECT_GT(lit, 100);
    }
}
