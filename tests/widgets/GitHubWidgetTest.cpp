// The GitHub face and its heat map: grid sizes, colours, the sample
// calendar, the texts of each state and what a tap does.

#include "widgets/GitHubHeatmap.h"
#include "widgets/GitHubWidget.h"

#include "platform/memory/MemoryKeychain.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"
#include "widgets/personal/GitHubService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Builds `count` days with the same number of contributions. The dates are just distinct labels,
// not calendar dates, and a count of 0 gives an empty list.
QList<ContributionDay> gitHubFaceDays(int count, qint64 contributions = 1)
{
    QList<ContributionDay> days;
    for (int i = 0; i < count; ++i)
        days.append(ContributionDay{QStringLiteral("2026-day-") + QString::number(i), contributions});
    return days;
}

// The first three fields are the input; the rest is the grid expected from it.
struct HeatmapGridCase {
    qsizetype days;
    double width;
    double height;
    double cell;
    // How many columns fit the width, not how many are filled: 7 days on a 50 by 100 canvas fill
    // one column, yet 7 are counted.
    qint64 columns;
    // Index of the oldest day still drawn. Whole weeks are dropped: 371 days are 53 weeks, 17 fit,
    // so 36 weeks go and drawing starts at 36 * 7 = 252. A partial last week counts as a column,
    // so 22 days are 4 weeks.
    qsizetype firstDrawn;
    double top;
};

class HeatmapGridTest : public testing::TestWithParam<HeatmapGridCase> {};

TEST_P(HeatmapGridTest, cellsColumnsAndDroppedWeeks)
{
    const HeatmapGridCase& c = GetParam();
    const std::optional<GitHubHeatmap::Grid> grid = GitHubHeatmap::grid(c.days, QSizeF(c.width, c.height));
    // Has to stop the test here, since the checks below dereference the grid.
    ASSERT_TRUE(grid.has_value());
    EXPECT_DOUBLE_EQ(grid->cell, c.cell);
    // The pitch is the cell plus a gap of 2, the distance from one cell's edge to the next.
    EXPECT_DOUBLE_EQ(grid->pitch, c.cell + 2);
    EXPECT_EQ(grid->visibleColumns, c.columns);
    EXPECT_EQ(grid->firstDrawn, c.firstDrawn);
    EXPECT_DOUBLE_EQ(grid->top, c.top);
}

// Seven rows have six gaps of 2, so a height of 47 gives (47 - 12) / 7 = 5, which is also the
// largest cell; the smallest is 2. The last column needs no gap after it: 17 columns of 5 take 17
// * 5 + 16 * 2 = 117 of 120, and an eighteenth would need 124.
INSTANTIATE_TEST_SUITE_P(
    GitHubHeatmap, HeatmapGridTest,
    testing::Values(
        // 47 high: cells of 5 on a pitch of 7; 120 wide shows 17 weeks.
        HeatmapGridCase{371, 120, 47, 5, 17, 252, 0},
        // The sample calendar fits whole: 13 weeks, nothing dropped.
        HeatmapGridCase{91, 120, 47, 5, 17, 0, 0},
        // 40 high: cells of 4 (pitch 6), grid 40 high so no offset.
        HeatmapGridCase{14, 10, 40, 4, 2, 0, 0},
        // 26 and below: cells stay at 2 and the grid starts at the top.
        HeatmapGridCase{7, 50, 26, 2, 13, 0, 0}, HeatmapGridCase{7, 50, 10, 2, 13, 0, 0},
        // A taller canvas centres the 7 rows: (100 - 47) / 2.
        HeatmapGridCase{7, 50, 100, 5, 7, 0, 26.5},
        // No room at all still draws one column: the newest week.
        HeatmapGridCase{22, 0, 47, 5, 1, 21, 0}, HeatmapGridCase{0, 120, 47, 5, 17, 0, 0}));

TEST(GitHubHeatmap, unboundedWidthDrawsNothing)
{
    // 1e300 is finite, but the number of columns it would give does not fit a 64-bit integer. It
    // therefore has to be refused like infinity and NaN.
    const double widths[] = {std::numeric_limits<double>::infinity(), std::nan(""), 1e300};
    for (double width : widths) {
        EXPECT_FALSE(GitHubHeatmap::grid(10, QSizeF(width, 47)).has_value()) << width;
        EXPECT_TRUE(GitHubHeatmap::cells(gitHubFaceDays(10), QSizeF(width, 47)).isEmpty()) << width;
    }
}

TEST(GitHubHeatmap, fillOpacityFollowsTheCount)
{
    // Opacity is 0.28 plus 0.07 for each contribution, capped at 1: 5 gives 0.63, 10 gives 0.98,
    // and 11 would give 1.05 and is cut to 1.
    const struct {
        qint64 count;
        double opacity;
    } cases[] = {{1, 0.35}, {2, 0.42}, {5, 0.63}, {10, 0.98}, {11, 1}, {500, 1}};
    const QColor green = GitHubActivityStyle::green();
    for (const auto& c : cases) {
        const QColor fill = GitHubHeatmap::fill(c.count);
        // rgb() ignores the alpha, so this compares the hue alone; the opacity is checked
        // separately with room for rounding.
        EXPECT_EQ(fill.rgb(), green.rgb()) << c.count;
        EXPECT_NEAR(fill.alphaF(), c.opacity, 0.002) << c.count;
    }
    // A day without contributions is faint white instead of green or fully clear, so the grid
    // stays visible.
    const QColor empty = GitHubHeatmap::fill(0);
    EXPECT_EQ(empty.rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(empty.alphaF(), 0.09, 0.002);
    EXPECT_EQ(green, QColor(96, 211, 148));
}

TEST(GitHubHeatmap, dropsTheOldestWeeksAndStartsAtTheLeftEdge)
{
    // All days start at zero, so the two marked ones show exactly which days land in the first and
    // the last cell.
    QList<ContributionDay> days = gitHubFaceDays(371, 0);
    days[252].contributionCount = 3; // the first drawn day
    days[370].contributionCount = 11; // the last day
    const QList<GitHubHeatmap::Cell> cells = GitHubHeatmap::cells(days, QSizeF(120, 47));
    // 17 columns of 7 days.
    ASSERT_EQ(cells.size(), 119);
    EXPECT_EQ(cells.first().rect, QRectF(0, 0, 5, 5));
    // Three contributions: 0.28 + 3 * 0.07 = 0.49. Starting one day off would give the empty
    // cell's 0.09 instead.
    EXPECT_NEAR(cells.first().fill.alphaF(), 0.49, 0.002);
    // Day 118 of the drawn list: column 16, row 6.
    EXPECT_EQ(cells.last().rect, QRectF(16 * 7, 6 * 7, 5, 5));
    EXPECT_DOUBLE_EQ(cells.last().fill.alphaF(), 1.0);
    EXPECT_NEAR(cells[1].fill.alphaF(), 0.09, 0.002);
}

TEST(GitHubHeatmap, labelSumsEveryGivenDay)
{
    // 371 * 2 = 742, while the 119 days that fit the view below would add up to only 238. The
    // label must count the days that are not drawn as well.
    QList<ContributionDay> days = gitHubFaceDays(371, 2);
    EXPECT_EQ(GitHubHeatmap::accessibleLabel(days),
              QStringLiteral("Contribution calendar, 742 contributions in available history"));
    GitHubHeatmap view(days);
    view.resize(120, 47); // draws only 119 of them
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Contribution calendar, 742 contributions in available history"));
    // The accessible name has to follow new days, and an empty list reads as 0.
    view.setDays({});
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Contribution calendar, 0 contributions in available history"));
}

TEST(GitHubWidgetValues, sampleCalendar)
{
    const QList<ContributionDay> days = GitHubWidget::sampleDays();
    ASSERT_EQ(days.size(), 91);
    // Each value is (3 + 17 * i) % 11: day 1 gives 20 % 11 = 9 and day 2 gives 37 % 11 = 4. The
    // calendar is fixed, so it looks the same every time.
    const qint64 expected[] = {3, 9, 4, 10, 5, 0, 6, 1, 7, 2, 8, 3};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(days[i].contributionCount, expected[i]) << i;
    EXPECT_EQ(days[0].date, QStringLiteral("Sample 0"));
    EXPECT_EQ(days[90].date, QStringLiteral("Sample 90"));
    EXPECT_EQ(days[90].contributionCount, (3 + 17 * 90) % 11);
    const std::optional<GitHubHeatmap::Grid> grid = GitHubHeatmap::grid(days.size(), QSizeF(200, 47));
    ASSERT_TRUE(grid);
    // 200 wide has room for 28 columns, but 91 days fill only 13. The last one starts at 12 * 7 =
    // 84, since the grid is not pushed to the right edge.
    EXPECT_EQ(GitHubHeatmap::cells(days, QSizeF(200, 47)).last().rect.left(), 12 * 7); // 13 columns
}

TEST(GitHubWidgetValues, textColumnAndHeatmapSizes)
{
    // The column takes 0.42 of the width after padding, kept between 72 and 140. The padding is 16
    // at a height of 69 but 24 at 70: (200 - 16) * 0.42 = 77.28 and (224 - 24) * 0.42 = 84. The
    // first two cases hit the lower and upper limits.
    const struct {
        double width, height, column;
    } cases[] = {{60, 40, 72}, {400, 80, 140}, {216, 60, 84}, {224, 70, 84}, {200, 69, 77.28}};
    for (const auto& c : cases)
        EXPECT_NEAR(GitHubWidget::textColumnWidth(c.width, c.height), c.column, 1e-9) << c.width << "x" << c.height;
    // These heights lead to cells of 5 and 4 in the grid.
    EXPECT_DOUBLE_EQ(GitHubWidget::heatmapHeight(80), 47);
    EXPECT_DOUBLE_EQ(GitHubWidget::heatmapHeight(48), 40);
}

TEST(GitHubWidgetValues, profileAddress)
{
    EXPECT_EQ(GitHubWidget::profileAddress(QStringLiteral("octocat")),
              QUrl(QStringLiteral("https://github.com/octocat")));
    EXPECT_EQ(GitHubWidget::profileAddress(QStringLiteral("my-name")),
              QUrl(QStringLiteral("https://github.com/my-name")));
    // Apart from the empty login and the one with a space, these hold characters with a meaning in
    // a URL: they would start a query or fragment, break the percent encoding or climb the path.
    const QString invalid[] = {QString(), QStringLiteral("has space"), QStringLiteral("a?b=c"), QStringLiteral("a#b"),
                               QStringLiteral("%zz"), QStringLiteral("a/../b")};
    for (const QString& login : invalid)
        EXPECT_FALSE(GitHubWidget::profileAddress(login).has_value()) << login.toStdString();
}

// A face on a service of private parts; the account and calendar come from
// the defaults and the cache file the service reads at creation.
class GitHubWidgetFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Defaults and cache file are written first because the service reads them when it is created.
    // `own` replaces the fixture's defaults when a test needs several independent accounts.
    std::unique_ptr<GitHubService> makeService(const QString& login, const QList<ContributionDay>& days,
                                               qint64 total, UserDefaults* own = nullptr)
    {
        UserDefaults* store = own ? own : &defaults;
        // An empty login writes nothing and does not erase an earlier one, so services without an
        // account have to be made before those with one, or on their own defaults.
        if (!login.isEmpty())
            store->setValue(QStringLiteral("githubUsername"), login);
        const QString cache = dir.path() + QStringLiteral("/github-activity.json");
        // Without days no cache is written and `total` goes unused; a file from an earlier call
        // stays in place. The file object closes at the end of this block, so the data is on disk
        // before the service is created.
        if (!days.isEmpty()) {
            QFile file(cache);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(GitHubService::encodeSnapshot(login, days, total, QDateTime::currentDateTimeUtc().addSecs(-60)));
        }
        GitHubService::Environment env;
        env.defaults = store;
        env.keychain = &keychain;
        env.access = [] { return std::optional<KeychainAccess>(); };
        env.cacheFile = cache;
        return std::make_unique<GitHubService>(false, env);
    }

    // The face keeps using the service it is given, so tests declare the service first and it is
    // destroyed last. Taps are recorded in `connects` and `opened`.
    std::unique_ptr<GitHubWidget> makeFace(GitHubService* service, bool snapshot)
    {
        auto face = std::make_unique<GitHubWidget>(service, WidgetMetrics{60, 216}, [this] { ++connects; });
        WidgetEnvironment environment;
        environment.widgetSnapshot = snapshot;
        face->setEnvironment(environment);
        face->setOpenUrl([this](const QUrl& url) { opened.append(url); });
        // The real width of 200 differs from the 216 in the metrics, which lets the layout test
        // tell the two apart.
        face->resize(200, 60);
        face->show();
        return face;
    }

    QTemporaryDir dir{privateRoot() + QStringLiteral("/github-face-XXXXXX")};
    MemoryUserDefaults defaults;
    MemoryKeychain keychain;
    int connects = 0;
    QList<QUrl> opened;
};

TEST_F(GitHubWidgetFixture, statesOfTheFace)
{
    // The sample calendar appears only in a still picture without an account; with an account, a
    // still picture shows the real days. The case without days reads 0 although 12345 is passed,
    // because makeService then writes no cache.
    const struct {
        const char* name;
        QString login;
        int days;
        bool snapshot;
        QString title, caption, label, value, hint;
        bool heatmap;
        int drawnDays;
    } cases[] = {
        {"sample", QString(), 0, true, "GitHub", "Sample activity", "Connect GitHub account", "Not connected",
         "Opens connection settings", true, 91},
        {"live, no account", QString(), 0, false, "GitHub", "Connect account", "Connect GitHub account",
         "Not connected", "Opens connection settings", false, 0},
        {"account, no days", "octo", 0, false, "octo", "0 this year", "GitHub, octo", "0 contributions this year",
         "Opens your GitHub profile", false, 0},
        {"account with days", "octo", 30, false, "octo", "12345 this year", "GitHub, octo",
         "12345 contributions this year", "Opens your GitHub profile", true, 30},
        {"account in a still picture", "octo", 30, true, "octo", "12345 this year", "GitHub, octo",
         "12345 contributions this year", "Opens your GitHub profile", true, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New defaults for each case, since an empty login would otherwise leave the previous one
        // in force. Declared before the service that points to them.
        MemoryUserDefaults caseDefaults;
        // A case without days would otherwise pick up the calendar file of an earlier one.
        QFile::remove(dir.path() + QStringLiteral("/github-activity.json"));
        auto service = makeService(c.login, gitHubFaceDays(c.days), 12345, &caseDefaults);
        auto face = makeFace(service.get(), c.snapshot);
        EXPECT_EQ(face->titleText(), c.title);
        EXPECT_EQ(face->captionText(), c.caption);
        EXPECT_EQ(face->accessibleName(), c.label);
        EXPECT_EQ(face->accessibleDescription(), c.value);
        EXPECT_EQ(face->whatsThis(), c.hint);
        EXPECT_EQ(face->toolTip(), service->status());
        EXPECT_EQ(face->showsHeatmap(), c.heatmap);
        EXPECT_EQ(face->heatmap()->days().size(), c.drawnDays);
        // The symbol and the heat map share the same place: exactly one of them is there in every
        // case.
        EXPECT_EQ(face->symbolRect().isEmpty(), c.heatmap);
    }
}

TEST_F(GitHubWidgetFixture, heatmapTakesTheRestOfTheRow)
{
    auto service = makeService(QStringLiteral("octo"), gitHubFaceDays(20), 5);
    auto face = makeFace(service.get(), false);
    // Column: min(max((216 - 16) * 0.42, 72), 140) = 84; then 10 apart.
    EXPECT_DOUBLE_EQ(face->textColumnRect().width(), 84);
    // The column's 84 plus the gap of 10.
    EXPECT_EQ(face->heatmap()->geometry().left(), 94);
    // QRect::right() is the last pixel inside, hence the + 1. The heat map ends at the face's real
    // width of 200, while the text column is worked out from the metrics' 216.
    EXPECT_EQ(face->heatmap()->geometry().right() + 1, 200);
    EXPECT_EQ(face->heatmap()->height(), 47);
}

TEST_F(GitHubWidgetFixture, tapOpensTheProfileOrAsksToConnect)
{
    auto none = makeService(QString(), {}, 0);
    auto face = makeFace(none.get(), false);
    face->click();
    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(opened.isEmpty());

    // Without a connect action a tap does nothing.
    GitHubWidget silent(none.get(), WidgetMetrics{60, 216}, {});
    // Calls activate() directly with an empty connect action; the point is that the empty function
    // is not invoked.
    silent.activate();

    auto account = makeService(QStringLiteral("octocat"), {}, 0);
    auto accountFace = makeFace(account.get(), false);
    accountFace->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://github.com/octocat"))});
    // Still 1 from the first tap: neither the silent face nor the face with an account asked to
    // connect.
    EXPECT_EQ(connects, 1);
}

TEST_F(GitHubWidgetFixture, loginThatIsNoAddressDoesNothing)
{
    // There is a login, so the face does not ask to connect, but no profile address can be made
    // from it, so nothing is opened either.
    auto service = makeService(QStringLiteral("not a login"), {}, 0);
    auto face = makeFace(service.get(), false);
    face->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(connects, 0);
}

TEST_F(GitHubWidgetFixture, followsTheServiceWhenItDisconnects)
{
    auto service = makeService(QStringLiteral("octo"), gitHubFaceDays(14), 9);
    auto face = makeFace(service.get(), false);
    // Makes sure the heat map was there to begin with, or its absence after the disconnect would
    // mean nothing.
    ASSERT_TRUE(face->showsHeatmap());
    service->disconnect();
    // No events are processed in between, so the face must have updated by the time disconnect()
    // returns.
    EXPECT_FALSE(face->showsHeatmap());
    EXPECT_EQ(face->titleText(), QStringLiteral("GitHub"));
    EXPECT_EQ(face->accessibleName(), QStringLiteral("Connect GitHub account"));
    EXPECT_EQ(face->toolTip(), service->status());
}

} // namespace
