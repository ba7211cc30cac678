/*
 * Feeds sessions into a test activity service, builds the music-mode status chip on it, then reads
 * the chip's labels, avatar and glyph. Most tests publish before they construct the chip, so they
 * check what the chip takes from the service's current snapshot at construction. Later changes
 * come through the service's active flag, the chip's size or its palette, and the chip must follow
 * them without being rebuilt. Sessions are dated relative to one fixed instant that is also
 * published as the check time, except in the test that leaves the check time out.
 */
#include "agents/views/AgentActivityMusicStatus.h"

#include "agents/views/AgentBotAvatarView.h"
#include "agents/views/AgentViewTestService.h"
#include "agents/views/TokenUsageViewStyle.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pierlane;
using namespace pierlane::agentViewTest;

namespace {

// Durations are measured against this instant, not the real clock, so texts such as "2m 5s" can be
// compared exactly.
const QDateTime musicNow = at("2026-12-19T12:00:00Z");

} // namespace

TEST(AgentActivityMusicStatus, ShowsTheFirstMainSessionOrElseTheFirstListed)
{
    // Each row publishes its sessions in list order, because that order decides the result: a main
    // session wins over sub-agents listed before it, and with sub-agents alone the first one is
    // shown.
    struct Case {
        const char* name;
        std::vector<AgentActivitySession> sessions;
        const char* shown; // empty: the "Agents" note
        const char* title;
        const char* detail;
    };
    // The two times differ on purpose. The helper gets 5 seconds ago while waitingSince is 125
    // seconds ago, so the expected "2m 5s" (2 × 60 + 5) can come only from waitingSince.
    AgentActivitySession waiting = session("wait", AgentActivityStatus::waiting, musicNow.addSecs(-5));
    waiting.waitingSince = musicNow.addSecs(-125);
    const Case cases[] = {
        {"nothing listed", {}, "", "Agents", "No live activity"},
        {"only finished sessions", {session("done", AgentActivityStatus::finished, musicNow.addSecs(-5))}, "", "Agents",
         "No live activity"},
        {"one running", {session("run", AgentActivityStatus::running, musicNow.addSecs(-5))}, "run", "Running",
         "1 active agent"},
        {"sub-agents before the main session",
         {subAgent("sub1", AgentActivityStatus::running, musicNow.addSecs(-1)),
          subAgent("sub2", AgentActivityStatus::running, musicNow.addSecs(-2)),
          session("main", AgentActivityStatus::running, musicNow.addSecs(-3))},
         "main", "Running", "3 active agents"},
        {"only sub-agents",
         {subAgent("sub1", AgentActivityStatus::running, musicNow.addSecs(-1)),
          subAgent("sub2", AgentActivityStatus::running, musicNow.addSecs(-2))},
         "sub1", "Running", "2 active agents"},
        {"a wait before the count", {waiting, session("run", AgentActivityStatus::running, musicNow.addSecs(-1))}, "wait",
         "Waiting for me", "2m 5s"},
    };
    for (const Case& c : cases) {
        // Names the row in any failure message, since all rows share the same expectations.
        SCOPED_TRACE(c.name);
        TestActivity activity;
        activity.publish(c.sessions, musicNow);
        AgentActivityMusicStatus chip(activity.service.get(), {});
        EXPECT_EQ(chip.titleLabel()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(chip.detailLabel()->text(), QString::fromUtf8(c.detail));
        // Tests the first character of the C string, so "" takes the branch for the note. There
        // the avatar must be hidden and the glyph visible; with a session it is the other way
        // round.
        if (*c.shown) {
            // Stops the test here if nothing is shown, because the next line dereferences the
            // optional session.
            ASSERT_TRUE(chip.shownSession());
            EXPECT_EQ(chip.shownSession()->id, QString::fromLatin1(c.shown));
            EXPECT_FALSE(chip.avatar()->isHidden());
            EXPECT_TRUE(chip.glyph()->isHidden());
            EXPECT_EQ(chip.avatar()->session().id, QString::fromLatin1(c.shown));
        } else {
            EXPECT_FALSE(chip.shownSession());
            EXPECT_TRUE(chip.avatar()->isHidden());
            EXPECT_FALSE(chip.glyph()->isHidden());
            EXPECT_EQ(chip.glyph()->symbol(), QStringLiteral("person.2"));
        }
        // Both texts are joined for assistive technology, for example "Running, 1 active agent".
        EXPECT_EQ(chip.accessibleName(),
                  QString::fromUtf8(c.title) + QStringLiteral(", ") + QString::fromUtf8(c.detail));
    }
}

TEST(AgentActivityMusicStatus, AFailedReadSaysTheLogsAreUnavailable)
{
    TestActivity activity;
    activity.publish({session("run", AgentActivityStatus::running, musicNow.addSecs(-1))}, musicNow);
    // The failure follows a good snapshot that had a running session. That order matters: it shows
    // that the earlier "1 active agent" does not linger once a read fails.
    activity.publish(AgentActivitySnapshotResult(AgentActivityPollFailure::read(AgentActivityReadError::unavailable)));
    AgentActivityMusicStatus chip(activity.service.get(), {});
    // The unread session is no longer active, so the note shows.
    EXPECT_EQ(chip.titleLabel()->text(), QStringLiteral("Agents"));
    EXPECT_EQ(chip.detailLabel()->text(), QStringLiteral("Logs unavailable"));
    // The failure text keeps the same secondary colour as the style computes from the chip's own
    // palette.
    EXPECT_EQ(chip.detailLabel()->palette().color(chip.detailLabel()->foregroundRole()),
              TokenUsageViewStyle::secondary(chip.palette()));
}

TEST(AgentActivityMusicStatus, WithoutACheckTimeItJudgesAtTheCurrentTime)
{
    TestActivity activity;
    // This test has to use the real clock. With no check time in the snapshot the chip compares
    // against the current time, and the fixed instant would give an arbitrary wait.
    const QDateTime current = QDateTime::currentDateTimeUtc();
    AgentActivitySession recent = session("recent", AgentActivityStatus::waiting, current.addSecs(-2));
    recent.waitingSince = current.addSecs(-30);
    AgentActivitySnapshot snapshot;
    snapshot.sessions = {recent};
    activity.publish(AgentActivitySnapshotResult(snapshot));
    // Guards the premise: if publishing filled in a check time, the rest would pass without
    // exercising the fallback.
    ASSERT_FALSE(activity.service->snapshot().checkedAt.has_value());
    AgentActivityMusicStatus chip(activity.service.get(), {});
    EXPECT_EQ(chip.titleLabel()->text(), QStringLiteral("Waiting for me"));
    // Thirty seconds, give or take the moments the test took.
    EXPECT_TRUE(chip.detailLabel()->text().endsWith(QLatin1Char('s'))) << chip.detailLabel()->text().toStdString();
    // With no "m" the wait is still under a minute, which leaves the test about 30 seconds of
    // slack on a slow machine.
    EXPECT_FALSE(chip.detailLabel()->text().contains(QLatin1Char('m')));
}

TEST(AgentActivityMusicStatus, AClickOpensAndTheAvatarLoadsOnlyWhileTheServiceRuns)
{
    TestActivity activity;
    activity.publish({session("run", AgentActivityStatus::running, musicNow.addSecs(-1))}, musicNow);
    int opened = 0;
    // The callback captures the counter by reference, so the counter is declared before the chip
    // and outlives it.
    AgentActivityMusicStatus chip(activity.service.get(), [&] { ++opened; });
    EXPECT_EQ(chip.objectName(), QStringLiteral("dock-music-agents"));
    EXPECT_EQ(chip.toolTip(), QStringLiteral("Open agent activity and usage analytics"));
    // This is the flag that allows the avatar to load, separate from the widget's own isHidden().
    EXPECT_TRUE(chip.avatar()->isAvatarVisible());
    chip.click();
    EXPECT_EQ(opened, 1);
    // The chip reacts to the service within this call; no events are processed before the next
    // check.
    activity.service->setActive(false);
    EXPECT_FALSE(chip.avatar()->isAvatarVisible());
}

TEST(AgentActivityMusicStatus, TextsGetTheirWholeWidthWhenTheChipHasRoom)
{
    TestActivity activity;
    AgentActivitySession waiting = session("wait", AgentActivityStatus::waiting, musicNow.addSecs(-5));
    waiting.waitingSince = musicNow.addSecs(-65);
    activity.publish({waiting}, musicNow);
    // The width the dock gives the chip in music mode.
    AgentActivityMusicStatus chip(activity.service.get(), {});
    chip.resize(136, 32);
    chip.show();
    // Label geometry is settled only after the layout has run, so pending events are handled
    // before any width is read, and again after the resize below.
    QCoreApplication::processEvents();
    for (QLabel* label : {chip.titleLabel(), chip.detailLabel()}) {
        SCOPED_TRACE(label->text().toStdString());
        // A label narrower than its text's advance would cut it off. The texts here are "Waiting
        // for me" and "1m 5s".
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    // In a taller chip the two lines stay 2 points apart, centred.
    chip.resize(136, 56);
    QCoreApplication::processEvents();
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. With a title ending
    // at row 26 and a detail starting at row 29, the gap is 29 - 26 - 1 = 2.
    EXPECT_EQ(chip.detailLabel()->geometry().top() - chip.titleLabel()->geometry().bottom() - 1, 2);
    const int above = chip.titleLabel()->geometry().top();
    // The last row of a 56-point chip is 55, so this counts the free rows under the detail line.
    // The two margins may differ by 1 when the leftover height is odd.
    const int below = 56 - 1 - chip.detailLabel()->geometry().bottom();
    EXPECT_LE(std::abs(above - below), 1);
}

TEST(AgentActivityMusicStatus, ANewPaletteRecoloursTheQuietLine)
{
    TestActivity activity;
    activity.publish({session("run", AgentActivityStatus::running, musicNow.addSecs(-1))}, musicNow);
    AgentActivityMusicStatus chip(activity.service.get(), {});
    // Starts from the chip's own palette and whitens both text roles, so the result does not
    // depend on which of the two the colour is derived from.
    QPalette palette = chip.palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    // setPalette delivers its change event synchronously, so the label can be checked straight
    // away. The expected alpha is 0.6 × 255 = 153.
    chip.setPalette(palette);
    // White at 60 %.
    EXPECT_EQ(chip.detailLabel()->palette().color(chip.detailLabel()->foregroundRole()), QColor(255, 255, 255, 153));
}
