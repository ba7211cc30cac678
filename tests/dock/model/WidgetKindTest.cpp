/*
 * Pins down the table behind WidgetKind: the order of its cases, their raw values, titles, symbols
 * and widths, and their JSON form. Most tests walk allCases and check a rule for each kind, while
 * a few compare chosen rows with literal values. Adding, moving or retiring a kind therefore means
 * updating the counts and lists here as well.
 */
#include "dock/model/WidgetKind.h"

#include "foundation/Json.h"

#include <QMap>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace pierlane;

TEST(WidgetKindTest, AllCasesFollowDeclarationOrderAndRoundTripTheirRawValue)
{
    const auto& all = allCases<WidgetKind>();
    // An ASSERT, because the checks below are written for this exact number of kinds.
    ASSERT_EQ(all.size(), 107u);
    QSet<QString> raws;
    QSet<QString> titles;
    for (size_t i = 0; i < all.size(); ++i) {
        const WidgetKind kind = all[i];
        // Each enumerator's numeric value must equal its position in the list, so a case added to
        // one but not to the other at the same place fails here.
        EXPECT_EQ(static_cast<size_t>(kind), i);
        EXPECT_EQ(fromRawValue<WidgetKind>(rawValue(kind)), kind) << rawValue(kind).toStdString();
        EXPECT_EQ(id(kind), rawValue(kind));
        raws.insert(rawValue(kind));
        titles.insert(title(kind));
    }
    // Sets drop duplicates, so a size equal to the number of kinds proves that no two share a raw
    // value. The same holds for the titles.
    EXPECT_EQ(raws.size(), 107);
    EXPECT_EQ(titles.size(), 107) << "titles are all distinct";
    EXPECT_EQ(rawValue(WidgetKind::appearanceToggle), "appearanceToggle");
    EXPECT_EQ(rawValue(WidgetKind::pdfWorkbench), "pdfWorkbench");
}

TEST(WidgetKindTest, RawValueMatchesExactlyAndNothingElse)
{
    // Matching respects case and trims nothing, so a capital letter, a space on either side, an
    // extra digit or an empty string gives no kind instead of a near match.
    const std::vector<QString> rejected{"Clock", " clock", "clock ", "", "CLOCK", "apps2", "Calendar", "pdfworkbench"};
    for (const QString& raw : rejected)
        EXPECT_FALSE(fromRawValue<WidgetKind>(raw).has_value()) << raw.toStdString();
    EXPECT_EQ(fromRawValue<WidgetKind>("clock"), WidgetKind::clock);
    EXPECT_EQ(fromRawValue<WidgetKind>("teleprompter"), WidgetKind::teleprompter);
}

TEST(WidgetKindTest, AvailableDropsTheRetiredKindsAndKeepsOrder)
{
    const std::vector<WidgetKind> available = availableWidgetKinds();
    // The 107 kinds less the three retired ones. Stopping here on a wrong size also keeps the
    // iterator arithmetic below within the vector.
    ASSERT_EQ(available.size(), 104u);
    const std::vector<WidgetKind> head(available.begin(), available.begin() + 4);
    EXPECT_EQ(head, (std::vector<WidgetKind>{WidgetKind::clock, WidgetKind::weather, WidgetKind::activity, WidgetKind::music}));
    const std::vector<WidgetKind> tail(available.end() - 5, available.end());
    EXPECT_EQ(tail, (std::vector<WidgetKind>{WidgetKind::screenRecorder, WidgetKind::ocr, WidgetKind::localUtilities,
                                             WidgetKind::pdfWorkbench, WidgetKind::teleprompter}));
    for (WidgetKind retired : {WidgetKind::apps, WidgetKind::revenue, WidgetKind::visitors})
        EXPECT_EQ(std::count(available.begin(), available.end(), retired), 0);

    // Rebuilt from the full list by leaving out the three kinds, so comparing the vectors checks
    // the order in the middle too, not just at both ends.
    std::vector<WidgetKind> expected;
    for (WidgetKind kind : allCases<WidgetKind>()) {
        if (kind != WidgetKind::apps && kind != WidgetKind::revenue && kind != WidgetKind::visitors)
            expected.push_back(kind);
    }
    EXPECT_EQ(available, expected);
}

TEST(WidgetKindTest, TableRowsCarryTitleSymbolAndWidths)
{
    struct Row {
        WidgetKind kind;
        const char* title;
        const char* symbol;
        double defaultWidth, lower, upper;
    };
    // Widths are listed as default, lower and upper. The default may equal the lower bound, as
    // with activity at 60 and controls at 200.
    const std::vector<Row> rows{
        {WidgetKind::clock, "Clock & date", "clock", 90, 80, 180},
        {WidgetKind::apps, "App shortcuts", "square.grid.2x2", 152, 76, 480},
        {WidgetKind::activity, "Daily progress", "chart.pie", 60, 60, 180},
        {WidgetKind::music, "Now playing", "music.note", 200, 170, 500},
        {WidgetKind::controls, "System controls", "switch.2", 200, 200, 440},
        {WidgetKind::github, "GitHub activity", "chevron.left.forwardslash.chevron.right", 200, 150, 400},
        {WidgetKind::weekNumber, "Week", "calendar", 120, 110, 180},
        {WidgetKind::nightShift, "Night Shift", "sunset", 148, 130, 220},
        {WidgetKind::teleprompter, "Teleprompter", "text.alignleft", 188, 160, 280},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(rawValue(row.kind).toStdString());
        EXPECT_EQ(title(row.kind), row.title);
        EXPECT_EQ(symbol(row.kind), row.symbol);
        EXPECT_EQ(defaultWidth(row.kind), row.defaultWidth);
        EXPECT_EQ(bounds(row.kind), (WidthBounds{row.lower, row.upper}));
    }
}

// Both bounds are inclusive. Kinds are also grouped by their three widths, so a width changed by
// accident shifts a count even if it still lies within its bounds.
TEST(WidgetKindTest, EveryDefaultWidthLiesInItsBoundsAndWidthClassesAddUp)
{
    QMap<std::tuple<double, double, double>, int> classes;
    for (WidgetKind kind : allCases<WidgetKind>()) {
        const WidthBounds range = bounds(kind);
        EXPECT_LE(range.lower, defaultWidth(kind)) << rawValue(kind).toStdString();
        EXPECT_LE(defaultWidth(kind), range.upper) << rawValue(kind).toStdString();
        // The key order is lower, upper, default, unlike the rows of the table test, which start
        // with the default.
        ++classes[{range.lower, range.upper, defaultWidth(kind)}];
    }
    // These four classes cover 22 + 17 + 13 + 5 = 57 kinds; the widths of the others are checked
    // against their bounds but not counted.
    EXPECT_EQ((classes[{130, 220, 148}]), 22);
    EXPECT_EQ((classes[{140, 240, 160}]), 17);
    EXPECT_EQ((classes[{120, 200, 140}]), 13);
    EXPECT_EQ((classes[{160, 280, 188}]), 5);
}

TEST(WidgetKindTest, DeskToolsAreExactlyTheLastFive)
{
    const auto& all = allCases<WidgetKind>();
    // With 107 kinds the boundary is index 102, and the comparison fails both for a desk tool
    // before it and for another kind after it. A new kind appended at the end must therefore be a
    // desk tool, and the count of five must grow with it.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(isDeskTool(all[i]), i >= all.size() - 5) << rawValue(all[i]).toStdString();
}

TEST(WidgetKindTest, SevenSymbolsAreSharedByExactlyTwoKinds)
{
    QMap<QString, QSet<WidgetKind>> bySymbol;
    for (WidgetKind kind : allCases<WidgetKind>())
        bySymbol[symbol(kind)].insert(kind);
    QMap<QString, QSet<WidgetKind>> shared;
    for (auto it = bySymbol.cbegin(); it != bySymbol.cend(); ++it) {
        // Any symbol used more than once is kept, so a third kind on a listed symbol or a newly
        // shared symbol makes the maps differ.
        if (it.value().size() > 1)
            shared.insert(it.key(), it.value());
    }
    const QMap<QString, QSet<WidgetKind>> expected{
        {"calendar", {WidgetKind::calendar, WidgetKind::weekNumber}},
        {"cpu", {WidgetKind::cpu, WidgetKind::processCount}},
        {"internaldrive", {WidgetKind::storage, WidgetKind::emptyCaches}},
        {"doc.text.magnifyingglass", {WidgetKind::fileSearch, WidgetKind::finderPath}},
        {"arrow.down.to.line", {WidgetKind::downloads, WidgetKind::emptyDownloads}},
        {"textformat.abc", {WidgetKind::urlDecode, WidgetKind::sentenceCase}},
        {"text.alignleft", {WidgetKind::wrapClip, WidgetKind::teleprompter}},
    };
    EXPECT_EQ(shared, expected);
}

TEST(WidgetKindTest, JsonIsTheRawValueStringAndDecodingIsStrict)
{
    // The three retired kinds are included because they must still encode and decode, although
    // availableWidgetKinds leaves them out.
    for (WidgetKind kind : {WidgetKind::clock, WidgetKind::apps, WidgetKind::revenue, WidgetKind::visitors}) {
        const QJsonValue encoded = toJson(kind);
        ASSERT_TRUE(encoded.isString());
        EXPECT_EQ(encoded.toString(), rawValue(kind));
        EXPECT_EQ(widgetKindFromJson(encoded), kind);
    }
    const std::vector<QJsonValue> bad{QJsonValue("Clock"), QJsonValue(3), QJsonValue(QJsonValue::Null),
                                      QJsonValue(QJsonArray{"clock"}), QJsonValue(true)};
    // Decoding throws for an unknown string as well as for a number, null, array or boolean, and
    // does not fall back to a default kind.
    for (const QJsonValue& value : bad)
        EXPECT_THROW(widgetKindFromJson(value), JsonDecodeError);
}

TEST(WidgetKindTest, HashesIntoSets)
{
    // Clock is listed twice on purpose: equal kinds must hash alike and collapse into one entry,
    // leaving two.
    QSet<WidgetKind> kinds{WidgetKind::clock, WidgetKind::music, WidgetKind::clock};
    EXPECT_EQ(kinds.size(), 2);
    EXPECT_TRUE(kinds.contains(WidgetKind::music));
    EXPECT_FALSE(kinds.contains(WidgetKind::weather));
}
