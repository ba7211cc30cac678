/*
 * Checks the token usage face at two levels. Some tests call the widget's static functions with
 * hand-built summaries, sizes and a fixed time, so layout, figures, marks, labels and hit testing
 * are checked without a widget on screen. The others build a widget over a TokenUsageService and
 * follow its popover, its context menu and its repaints. Deferred deletes and service passes
 * arrive there through the Qt event loop, which these tests have to turn themselves. Sizes given
 * in braces are height first, width second, the reverse of resize().
 */
#include "widgets/TokenUsageWidget.h"

#include "agents/TokenUsageService.h"
#include "agents/TokenUsageTestClock.h"
#include "support/PaintCounter.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>

#include <memory>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The text must be an ISO date; anything else parses to an invalid QDateTime rather than failing
// here.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Handed to rows() as the current time, so the age of a reading does not depend on when the tests
// run.
const QDateTime now = at("2026-12-19T12:00:00Z");

// Without a total the counts stay unset, which is a different state from a total of 0: the first
// reads as "no figure". The input count is set to the same number so that the counts agree with
// each other.
TokenUsageAppSummary app(TokenUsageProvider provider, std::optional<qint64> total, bool withSource = true,
                         std::optional<QDateTime> usedAt = std::nullopt)
{
    TokenUsageAppSummary summary;
    summary.provider = provider;
    // A default source is enough, because what matters to the callers is whether a source is
    // present.
    if (withSource)
        summary.source = TokenUsageSource{};
    if (total) {
        TokenUsageCounts counts;
        counts.total = *total;
        counts.input = *total;
        summary.snapshot.counts = counts;
    }
    summary.snapshot.usageUpdatedAt = usedAt;
    return summary;
}

} // namespace

TEST(TokenUsageWidget, LayoutBySize)
{
    struct Case {
        double height;
        double width;
        bool compact;
        TokenUsageWidget::Layout layout;
    };
    // Both limits are inclusive and work separately: height 70 changes the two numbers from 2 and
    // 11 to 6 and 13, and width 170 turns on the last flag. The compact case is well past both
    // limits, yet gets the smallest layout, so compact wins over size.
    const Case cases[] = {
        {69.9, 169, false, {2, 11, false}},
        {69.9, 170, false, {2, 11, true}},
        {70, 169, false, {6, 13, false}},
        {70, 170, false, {6, 13, true}},
        {100, 300, true, {2, 11, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.width << " compact " << c.compact);
        EXPECT_EQ(TokenUsageWidget::layout({c.height, c.width}, c.compact), c.layout);
    }
}

TEST(TokenUsageWidget, FiguresOfTheRows)
{
    struct Case {
        std::optional<qint64> total;
        const char* figure;
    };
    // Figures keep at most one decimal and drop a trailing zero: 1049 is 1.049 thousand and reads
    // "1k", 12345 reads "12.3k". The unit is picked before rounding, so 999950 stays in thousands
    // and becomes "1000k" instead of "1m". Millions are the largest unit here, hence "2500m".
    const Case cases[] = {
        {std::nullopt, "\u2014"}, {999, "999"}, {1000, "1k"}, {1049, "1k"}, {12345, "12.3k"},
        {999950, "1000k"}, {1000000, "1m"}, {2500000000LL, "2500m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.figure);
        const auto rows =
            TokenUsageWidget::rows({app(TokenUsageProvider::codex, c.total)}, {true, true, false}, {80, 200}, false, now);
        // A fatal check, since the lines below index the first row and would read past the end of
        // an empty list.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].figure, QString::fromUtf8(c.figure));
        EXPECT_EQ(rows[0].marker, QStringLiteral("[>]"));
        EXPECT_EQ(rows[0].name, QStringLiteral("Codex"));
    }
}

TEST(TokenUsageWidget, BeforeTheFirstRefreshBothAgentsShowNoFigureAndNotCurrent)
{
    // Neither summary has a source or counts, yet both agents are listed in this mode. The face is
    // 120 wide, below the 170 limit for names, so the marker alone tells the two rows apart.
    const auto rows = TokenUsageWidget::rows({app(TokenUsageProvider::codex, std::nullopt, false),
                                              app(TokenUsageProvider::claude, std::nullopt, false)},
                                             {true, true, false}, {40, 120}, false, now);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].marker, QStringLiteral("[>]"));
    EXPECT_EQ(rows[1].marker, QStringLiteral("[*]"));
    for (const auto& row : rows) {
        EXPECT_EQ(row.figure, QStringLiteral("\u2014"));
        // The service counts as active here, so the "~" comes from having no reading, not from
        // being paused.
        EXPECT_EQ(row.mark, QStringLiteral("~"));
        EXPECT_TRUE(row.name.isEmpty());
    }
}

TEST(TokenUsageWidget, MarkFollowsActivityPartialAndAge)
{
    struct Case {
        const char* name;
        bool active;
        bool partial;
        const char* usedAt;
        const char* mark;
    };
    // Each later case changes one thing from the first, so a wrong mark points at its cause.
    // Measured from the fixed noon, 11:58 is two minutes old and still current, while 11:54 is six
    // minutes old and past the five-minute limit.
    const Case cases[] = {
        {"current and active", true, false, "2026-12-19T11:58:00Z", "t"},
        {"current but inactive", false, false, "2026-12-19T11:58:00Z", "~"},
        {"current but partial", true, true, "2026-12-19T11:58:00Z", "~"},
        {"older than five minutes", true, false, "2026-12-19T11:54:00Z", "~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenUsageAppSummary summary = app(TokenUsageProvider::claude, 10, true, at(c.usedAt));
        // One duplicate file is enough to make a summary count as partial.
        summary.duplicateFiles = c.partial ? 1 : 0;
        const auto rows = TokenUsageWidget::rows({summary}, {true, c.active, false}, {80, 200}, false, now);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].mark, QString::fromLatin1(c.mark));
        EXPECT_EQ(rows[0].name, QStringLiteral("Claude"));
    }
    // Inactive: the tooltip is the paused status.
    const auto paused = TokenUsageWidget::rows({app(TokenUsageProvider::codex, 10)}, {true, false, false}, {80, 200},
                                               false, now);
    EXPECT_EQ(paused[0].toolTip, QStringLiteral("Local reads resume when usage is visible."));
}

TEST(TokenUsageWidget, ManualModeListsOnlyTheChosenSource)
{
    // The second argument of displayedApps is the automatic mode: true keeps both agents, false
    // keeps those that have a source. Codex comes first but has none, so the manual list must skip
    // it and not just cut the list short.
    const std::vector<TokenUsageAppSummary> metrics = {app(TokenUsageProvider::codex, std::nullopt, false),
                                                       app(TokenUsageProvider::claude, 5, true)};
    const auto manual = TokenUsageWidget::displayedApps(metrics, false);
    ASSERT_EQ(manual.size(), 1u);
    EXPECT_EQ(manual[0].provider, TokenUsageProvider::claude);
    EXPECT_EQ(TokenUsageWidget::displayedApps(metrics, true).size(), 2u);
    // After a disconnect nothing is listed.
    EXPECT_TRUE(TokenUsageWidget::displayedApps({app(TokenUsageProvider::codex, std::nullopt, false),
                                                 app(TokenUsageProvider::claude, std::nullopt, false)},
                                                false)
                    .empty());
}

TEST(TokenUsageWidget, AccessibilityLabel)
{
    // The label spells out the full number, 1234, where a row would shorten it, and says "Claude
    // Code" where a row says "Claude". An unset count is read as "unavailable" and not as zero.
    EXPECT_EQ(TokenUsageWidget::accessibleLabel(
                  {app(TokenUsageProvider::codex, 1234), app(TokenUsageProvider::claude, std::nullopt)}),
              QStringLiteral("Codex, 1234 tokens; Claude Code, unavailable tokens"));
    EXPECT_EQ(TokenUsageWidget::accessibleLabel({}), QString());
}

TEST(TokenUsageWidget, PicturedFaceOpensNothingAndLiveFaceOpensThePane)
{
    TokenUsageService service;
    int opened = 0;
    // The callback counts how often the notch is asked for; showing the details must leave it
    // untouched.
    TokenUsageWidget face(&service, {80, 200}, false, nullptr, [&opened] { ++opened; });
    EXPECT_EQ(face.toolTip(),
              QStringLiteral("Tokens by app \u00b7 ~ means partial, paused or older usage. Click for details."));
    EXPECT_EQ(face.accessibleDescription(), QStringLiteral("Show automatically detected app usage"));
    WidgetEnvironment pictured;
    // A face that is not live is a picture of itself, so asking for details must create no popover
    // at all.
    pictured.widgetLive = false;
    face.setEnvironment(pictured);
    face.showDetails();
    EXPECT_EQ(face.popover(), nullptr);
    // A default environment counts as live.
    WidgetEnvironment live;
    face.setEnvironment(live);
    face.resize(200, 80);
    face.show();
    face.showDetails();
    ASSERT_NE(face.popover(), nullptr);
    EXPECT_TRUE(face.showingDetails());
    EXPECT_EQ(face.popover()->width(), 392);
    face.popover()->close();
    // Closing the popover leaves its deletion posted as an event. No event loop runs here, so the
    // deferred deletes are delivered by hand before the face is asked whether it still shows
    // details.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(face.showingDetails());
    EXPECT_EQ(opened, 0);
}

TEST(TokenUsageWidget, TooltipLineUnderThePointer)
{
    // Two 15-point lines 6 apart in a face 80 high: the block spans 22...58.
    const TokenUsageWidget::Layout look{6, 13, true};
    struct Case {
        double y;
        int row;
    };
    // With 15-point lines, the first covers 22 to 37 and the second 43 to 58. So 36.9 still hits
    // the first line, 40 falls in the gap and gives -1, and 43 is already the second. Points above
    // and below the block also give -1.
    const Case cases[] = {{10, -1}, {22, 0}, {36.9, 0}, {40, -1}, {43, 1}, {57.9, 1}, {60, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(TokenUsageWidget::rowAt(c.y, 80, 2, look, 15), c.row);
    }
    // The middle of the face hits nothing when there are no rows.
    EXPECT_EQ(TokenUsageWidget::rowAt(40, 80, 0, look, 15), -1);
}

TEST(TokenUsageWidget, ContextMenuOpensTheNotchOnlyWhenGivenTheAction)
{
    TokenUsageService service;
    int opened = 0;
    TokenUsageWidget withAction(&service, {80, 200}, false, nullptr, [&opened] { ++opened; });
    // The menu is made without a parent, so the caller owns it and the unique_ptr frees it.
    std::unique_ptr<QMenu> menu(withAction.makeMenu(nullptr));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Open Agents in notch"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(opened, 1);
    TokenUsageWidget withoutAction(&service, {80, 200}, false, nullptr, {});
    // An empty callback yields no menu at all, rather than an empty one that would open as a blank
    // box.
    EXPECT_EQ(withoutAction.makeMenu(nullptr), nullptr);
}

namespace {

// A single processEvents call returns once nothing is pending. Calling it again until the time is
// up also delivers timers and queued results that fall due in the meantime.
void turnEventLoop(int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

// Every pass raises and lowers the service's loading flag; a pass that finds
// nothing new leaves the face as it was drawn, while a change it shows (the
// look, the mode) repaints it.
TEST(TokenUsageWidget, APassThatFindsNothingNewLeavesTheFaceUnpainted)
{
    // Time moves for the service when the test advances this clock, so the test decides when a
    // poll is due.
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    TokenUsageService::Environment environment;
    environment.clock = clock;
    TokenUsageService service(environment);
    TokenUsageWidget face(&service, {80, 200}, false, nullptr, {});
    face.resize(200, 80);
    face.show();
    service.setActive(true);
    QElapsedTimer waited;
    waited.start();
    // The first pass must end before counting starts. The five-second limit turns a pass that
    // hangs into a failure instead of an endless loop.
    while (service.loading() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(service.loading());
    turnEventLoop(100);

    // Attached after the first pass and its repaints have been worked off, so the count starts
    // from a settled face.
    testsupport::PaintCounter painted;
    painted.watch(&face);
    int loadingChanges = 0;
    QObject::connect(&service, &TokenUsageService::loadingChanged, &face, [&loadingChanges] { ++loadingChanges; });
    for (int pass = 0; pass < 3; ++pass) {
        clock->advance(TokenUsageService::pollInterval);
        turnEventLoop(50);
    }
    // Three passes, each raising and lowering the flag, give six changes. This also proves that
    // the passes ran; without it, zero paints could just mean that nothing happened.
    EXPECT_EQ(loadingChanges, 6);
    EXPECT_EQ(painted.paints, 0);

    WidgetEnvironment dark;
    // Inverting the default makes this a real change whichever value the default has.
    dark.darkDockSurface = !WidgetEnvironment{}.darkDockSurface;
    face.setEnvironment(dark);
    turnEventLoop(50);
    EXPECT_GE(painted.paints, 1);
    // The counter keeps adding up, so the next repaint is measured against this value.
    const int afterLook = painted.paints;
    // Manual without a source: "Usage paused" in place of both agents.
    service.disconnect();
    turnEventLoop(50);
    EXPECT_GT(painted.paints, afterLook);
    EXPECT_TRUE(face.rows().empty());
}
