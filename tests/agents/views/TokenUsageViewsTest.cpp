/*
 * Checks the views that present one app's token usage: the row with its shortened total, the
 * details text, the hourly sparkline and the provider icon. Summaries are put together by hand and
 * given straight to a view's constructor, with no service in between, and the outcome is read back
 * through accessors and static geometry functions. The row and details tests share a fixture that
 * fixes the default locale, because they compare formatted figures.
 */
#include "agents/views/TokenUsageAppDetails.h"
#include "agents/views/TokenUsageAppRow.h"
#include "agents/views/TokenUsageProviderIcon.h"
#include "agents/views/TokenUsageSparkline.h"

#include "agents/TokenUsageTestValues.h"

#include <QLabel>
#include <QLayout>
#include <QPen>
#include <QLocale>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::tokenUsageTest;

namespace {

// Passing nullopt stands for an app without figures, which the views must tell apart from counts
// of zero. The rest of the summary keeps its defaults until a test fills it in.
TokenUsageAppSummary summary(TokenUsageProvider provider, std::optional<TokenUsageCounts> counts)
{
    TokenUsageAppSummary app;
    app.provider = provider;
    app.snapshot.counts = counts;
    return app;
}

// The total is taken as given and not added up from input and output, so a test can pick the three
// figures independently. Reasoning output stays absent, which the details test reads back as "Not
// reported".
TokenUsageCounts counts(qint64 total, qint64 input = 0, qint64 output = 0)
{
    TokenUsageCounts c;
    c.total = total;
    c.input = input;
    c.output = output;
    return c;
}

// The last member is false here and true in the partial state below; the attention test compares
// the status colours that result from the two.
const NotchCompanionUsage::State recent{QStringLiteral("Recent usage"),
                                        QStringLiteral("Usage event received within the last 5 minutes."), false};
const NotchCompanionUsage::State partial{QStringLiteral("Partial coverage"), QStringLiteral("Some."), true};

// The default locale is shared by the whole process and decides how digits are grouped, so it is
// set for each test and put back afterwards. Otherwise "1,234,567" would depend on the machine,
// and the change would leak into later tests.
class EnglishLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(m_before); }
    // A default-constructed QLocale takes the current default. The member is initialised with the
    // fixture, before SetUp() runs, so it holds the locale from before the change.
    QLocale m_before;
};

using TokenUsageAppRowTest = EnglishLocale;
using TokenUsageAppDetailsTest = EnglishLocale;

} // namespace

TEST_F(TokenUsageAppRowTest, TotalsSignsAndLabels)
{
    struct Case {
        const char* name;
        TokenUsageProvider provider;
        std::optional<TokenUsageCounts> counts;
        bool selected;
        const char* total;
        const char* sign;
        const char* label;
    };
    // The unit is picked from the raw count, before rounding: 999999 is below a million, so it is
    // 999.999 thousand and reads "1000k", not "1m". 1049999 is 1.049999 million and reads "1m".
    // The accessible name keeps the exact count, without grouping.
    const Case cases[] = {
        {"no counts", TokenUsageProvider::codex, std::nullopt, false, "\u2014", "+",
         "Codex, unavailable tokens, Recent usage"},
        {"999", TokenUsageProvider::claude, counts(999), true, "999", "-", "Claude Code, 999 tokens, Recent usage"},
        {"1,000", TokenUsageProvider::codex, counts(1000), false, "1k", "+", "Codex, 1000 tokens, Recent usage"},
        {"1,049,999", TokenUsageProvider::codex, counts(1049999), false, "1m", "+",
         "Codex, 1049999 tokens, Recent usage"},
        {"999,999", TokenUsageProvider::claude, counts(999999), false, "1000k", "+",
         "Claude Code, 999999 tokens, Recent usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TokenUsageAppSummary app = summary(c.provider, c.counts);
        TokenUsageAppRow row(app, recent, c.selected, false);
        // The dash for missing counts lies outside Latin-1, so the total is decoded as UTF-8,
        // unlike the sign and the label.
        EXPECT_EQ(row.totalLabel()->text(), QString::fromUtf8(c.total));
        EXPECT_EQ(row.signLabel()->text(), QString::fromLatin1(c.sign));
        EXPECT_EQ(row.accessibleName(), QString::fromLatin1(c.label));
        EXPECT_EQ(row.toolTip(), recent.detail);
        EXPECT_EQ(row.stateLabel()->text(), QStringLiteral("Recent usage"));
    }
}

TEST_F(TokenUsageAppRowTest, DensityAndSelectionSetTheLook)
{
    struct Case {
        bool selected;
        bool compact;
        double icon;
        int padding;
        int nameSize;
        int totalSize;
        double tint;
    };
    // The two settings are independent: density decides the icon, padding and font sizes, while
    // selection decides the tint and the sign. The four rows cover each combination.
    const Case cases[] = {
        {true, true, 22, 4, 11, 14, 0.04},
        {false, true, 22, 4, 11, 14, 0.0},
        {true, false, 28, 8, 12, 17, 0.04},
        {false, false, 28, 8, 12, 17, 0.0},
    };
    const TokenUsageAppSummary app = summary(TokenUsageProvider::codex, counts(5));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " compact " << c.compact);
        TokenUsageAppRow row(app, recent, c.selected, c.compact);
        EXPECT_EQ(row.icon()->iconSize(), c.icon);
        EXPECT_EQ(row.verticalPadding(), c.padding);
        EXPECT_EQ(row.layout()->contentsMargins(), QMargins(8, c.padding, 8, c.padding));
        EXPECT_EQ(row.nameLabel()->font().pixelSize(), c.nameSize);
        EXPECT_EQ(row.totalLabel()->font().pixelSize(), c.totalSize);
        // QColor stores its channels as integers, so 0.04 need not come back exactly. Even at
        // eight bits, 10/255 or about 0.0392 would be within the tolerance.
        EXPECT_NEAR(row.background().alphaF(), c.tint, 0.002);
        EXPECT_EQ(row.signLabel()->text(), c.selected ? QStringLiteral("-") : QStringLiteral("+"));
    }
}

TEST_F(TokenUsageAppRowTest, AttentionTurnsTheStatusOrange)
{
    const TokenUsageAppSummary app = summary(TokenUsageProvider::codex, counts(5));
    // Both rows get the same app and the same flags, so a difference in colour can come from the
    // state alone.
    TokenUsageAppRow calm(app, recent, false, false);
    TokenUsageAppRow alert(app, partial, false, false);
    EXPECT_NE(calm.stateLabel()->palette().color(QPalette::WindowText),
              alert.stateLabel()->palette().color(QPalette::WindowText));
    // Orange: red strongest, blue weakest.
    const QColor orange = alert.stateLabel()->palette().color(QPalette::WindowText);
    EXPECT_GT(orange.red(), orange.green());
    EXPECT_GT(orange.green(), orange.blue());
}

TEST_F(TokenUsageAppDetailsTest, WithoutCountsStartsAtTheRecordedCost)
{
    const TokenUsageAppSummary app = summary(TokenUsageProvider::codex, std::nullopt);
    TokenUsageAppDetails details(app, recent, utc("2026-12-19T12:00:00Z"));
    const QStringList texts = details.texts();
    // Guards the two indexed reads below. With no counts the cost moves to the very top, since the
    // figures are left out altogether and not shown as blanks.
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Recorded cost"));
    EXPECT_EQ(texts[1], QStringLiteral("Unavailable"));
    EXPECT_FALSE(texts.contains(QStringLiteral("reported tokens")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Input")));
    EXPECT_EQ(details.sparkline(), nullptr);
}

TEST_F(TokenUsageAppDetailsTest, FiguresAndCacheShare)
{
    struct Case {
        const char* name;
        qint64 input;
        std::optional<qint64> cached;
        const char* share; // nullptr: no "Cache share"
    };
    // A share appears when the input is above zero and the cached part lies between zero and the
    // input, both ends included for the cached part's upper limit. 23 of 50 is 0.46 and reads
    // "46%"; 101 of 100 gives no share at all, not one capped at 100%.
    const Case cases[] = {
        {"no cached input", 100, none, nullptr},
        {"no input", 0, 0, nullptr},
        {"negative cache", 100, -1, nullptr},
        {"more cached than read", 100, 101, nullptr},
        {"all cached", 100, 100, "100%"},
        {"part cached", 50, 23, "46%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same fixed total and output are used in each case. The total is written out with
        // grouping, while the output of 1049999 is shortened to "1m".
        TokenUsageCounts figures = counts(1234567, c.input, 1049999);
        figures.cachedInput = c.cached;
        figures.cacheWrite = 0;
        const TokenUsageAppSummary app = summary(TokenUsageProvider::claude, figures);
        TokenUsageAppDetails details(app, recent, utc("2026-12-19T12:00:00Z"));
        const QStringList texts = details.texts();
        ASSERT_GE(texts.size(), 6);
        EXPECT_EQ(texts[0], QStringLiteral("1,234,567"));
        EXPECT_EQ(texts[1], QStringLiteral("reported tokens"));
        // From here on a label comes before its value, the reverse of the total above. The input
        // value at index 3 varies with the case and is not compared.
        EXPECT_EQ(texts[2], QStringLiteral("Input"));
        EXPECT_EQ(texts[4], QStringLiteral("Output"));
        EXPECT_EQ(texts[5], QStringLiteral("1m"));
        const qsizetype at = texts.indexOf(QStringLiteral("Cache share"));
        if (c.share) {
            // Index 6 puts the share directly after the output pair at 4 and 5. It is asserted
            // because the next line reads the value at index 7.
            ASSERT_EQ(at, 6);
            EXPECT_EQ(texts[7], QString::fromLatin1(c.share));
        } else {
            EXPECT_EQ(at, -1);
        }
        // Zero reads 0, an absent figure "Not reported".
        const qsizetype write = texts.indexOf(QStringLiteral("Cache write"));
        // indexOf() gives -1 for a missing label, and the line below would then read the first
        // text instead of failing clearly.
        ASSERT_GE(write, 0);
        EXPECT_EQ(texts[write + 1], QStringLiteral("0"));
        const qsizetype reasoning = texts.indexOf(QStringLiteral("Reasoning output"));
        ASSERT_GE(reasoning, 0);
        EXPECT_EQ(texts[reasoning + 1], QStringLiteral("Not reported"));
        EXPECT_TRUE(texts.contains(
            QStringLiteral("Input includes cache reads. Reasoning is part of output when reported.")));
    }
}

TEST_F(TokenUsageAppDetailsTest, CostTrendTimesAndCoverage)
{
    // One summary is filled in step by step, and a new details view is built after each step, so
    // each view shows what the latest addition brings.
    TokenUsageAppSummary app = summary(TokenUsageProvider::codex, counts(10, 5, 5));
    // A recorded cost of zero is a real figure and reads "$0 USD"; the "Unavailable" seen earlier
    // is for a cost that was never recorded.
    app.snapshot.recordedCostUSD = TokenUsageDecimal::fromJsonNumber("0");
    TokenUsageAppDetails bare(app, recent, utc("2026-12-19T12:00:00Z"));
    EXPECT_EQ(bare.costLabel()->text(), QStringLiteral("$0 USD"));
    EXPECT_EQ(bare.costLabel()->toolTip(),
              QStringLiteral("Only USD totals explicitly recorded in the selected usage logs; never estimated from tokens."));
    EXPECT_EQ(bare.sparkline(), nullptr);
    // No session count: no coverage sentence, even with files.
    app.fileCount = 3;
    TokenUsageAppDetails noCount(app, recent, utc("2026-12-19T12:00:00Z"));
    for (const QString& text : noCount.texts())
        EXPECT_FALSE(text.startsWith(QStringLiteral("Recent local sessions only")));

    app.snapshot.sessionCount = 2;
    // The two points lie two hours and one hour before the time given to the view, so both fall
    // within its 24 hours. They are what makes the sparkline appear.
    app.snapshot.hourly = {{utc("2026-12-19T10:00:00Z"), 40}, {utc("2026-12-19T11:00:00Z"), 60}};
    TokenUsageAppDetails full(app, recent, utc("2026-12-19T12:00:00Z"));
    const QStringList texts = full.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Recorded changes \u00b7 last 24 hours")));
    ASSERT_NE(full.sparkline(), nullptr);
    EXPECT_EQ(full.sparkline()->height(), 34);
    EXPECT_TRUE(texts.contains(QStringLiteral("Recent local sessions only; not account-wide usage.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Recent usage")));
    EXPECT_TRUE(texts.contains(recent.detail));
}

TEST(TokenUsageSparkline, PointsAreSpacedByPlaceAndScaledToThePeak)
{
    struct Case {
        const char* name;
        std::vector<qint64> tokens;
        std::vector<QPointF> expected; // in a 100 x 34 rectangle
    };
    // The spacing is the width divided by the number of gaps, so three points lie at 0, 50 and
    // 100. Vertically 2 is kept free at both edges, leaving 30 of the 34: with a peak of 30, a
    // count of 15 lies at 2 + 30 * (1 - 15/30) = 17. The peak counts as at least one, so zeros sit
    // at 32 without a division by zero.
    const Case cases[] = {
        {"none", {}, {}},
        {"one point", {50}, {QPointF(0, 2)}},
        {"all zero", {0, 0, 0}, {QPointF(0, 32), QPointF(50, 32), QPointF(100, 32)}},
        {"peak on top", {0, 15, 30}, {QPointF(0, 32), QPointF(50, 17), QPointF(100, 2)}},
        {"below one scales by one", {0, 0}, {QPointF(0, 32), QPointF(100, 32)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TokenUsageTrendPoint> points;
        QDateTime at = utc("2026-12-19T00:00:00Z");
        for (qint64 tokens : c.tokens) {
            points.push_back({at, tokens});
            at = at.addSecs(7 * 3600); // gaps in time do not widen the spacing
        }
        const QPainterPath path = TokenUsageSparkline::path(points, QSizeF(100, 34));
        // A path has one element per point here: the starting move and then a line to each further
        // point. No points must give an empty path, and the check keeps the indexed reads below in
        // range.
        ASSERT_EQ(path.elementCount(), int(c.expected.size()));
        for (int i = 0; i < path.elementCount(); ++i) {
            EXPECT_NEAR(path.elementAt(i).x, c.expected[size_t(i)].x(), 1e-9);
            EXPECT_NEAR(path.elementAt(i).y, c.expected[size_t(i)].y(), 1e-9);
        }
    }
    const QPen pen = TokenUsageSparkline::pen(Qt::gray);
    // 1.5 can be held exactly in binary, so a plain comparison is enough.
    EXPECT_EQ(pen.widthF(), 1.5);
    EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
    // An empty list will do, as the name and the tooltip do not depend on the points.
    TokenUsageSparkline view({});
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Recorded hourly token changes in the last 24 hours"));
    EXPECT_EQ(view.toolTip(), QStringLiteral(
                                  "Observed token deltas in recent logs, by hour. Missing hours are not account-wide zeros."));
}

TEST(TokenUsageProviderIcon, ArtworkFitsTheSquareAndTheGlyphStandsIn)
{
    // No picture is passed, so the icon falls back to the glyph. Its size is 0.8 of the square: 28
    // * 0.8 = 22.4.
    TokenUsageProviderIcon glyph(TokenUsageProvider::codex, 28);
    EXPECT_FALSE(glyph.usesArtwork());
    EXPECT_EQ(glyph.size(), QSize(28, 28));
    EXPECT_DOUBLE_EQ(TokenUsageProviderIcon::glyphSize(28), 22.4);
    QImage wide(40, 20, QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, so it is filled before use.
    wide.fill(Qt::red);
    TokenUsageProviderIcon picture(TokenUsageProvider::claude, 22, wide);
    EXPECT_TRUE(picture.usesArtwork());
    // The longer side is scaled to 22 and the shorter one centred. For 40 x 20 the factor is 0.55,
    // so the height is 11 and (22 - 11) / 2 = 5.5 is left above. The 10 x 20 picture is enlarged
    // by 1.1 and centred across instead.
    EXPECT_EQ(TokenUsageProviderIcon::artworkRect(QSizeF(40, 20), 22), QRectF(0, 5.5, 22, 11));
    EXPECT_EQ(TokenUsageProviderIcon::artworkRect(QSizeF(10, 20), 22), QRectF(5.5, 0, 11, 22));
}
