/*
 * Checks the dock configuration as a value: its presets, the repair of out-of-range data by
 * normalize, the figures derived from it, and its JSON form. Decoding and normalizing are separate
 * steps. fromJson checks presence and type and throws JsonDecodeError, but lets odd values
 * through, and normalize then brings them into range. The derived figures are tested on
 * configurations that were not normalized, so they apply bounds of their own. Most JSON tests
 * start from everyFieldSet, which fills the optional fields, and then change one key at a time.
 * Identifiers are created afresh on each build, which decides what can be compared with what.
 */
#include "dock/model/DockConfiguration.h"
#include "dock/model/PlatformApps.h"

#include "foundation/Json.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

// NaN compares unequal even to itself, so a NaN left in a result would fail any EXPECT_EQ on it.
// The cases below therefore always expect a finite number.
constexpr double configurationNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double configurationInf = std::numeric_limits<double>::infinity();

DockWidget configurationWidget(WidgetKind kind, double width, bool compact = false)
{
    DockWidget w = DockWidget::create(kind);
    w.width = width;
    w.compact = compact;
    return w;
}

// Holds the parts of a widget that a preset fixes. Whole widgets cannot be compared with a table,
// because each one carries a fresh identifier.
struct KindWidth {
    WidgetKind kind;
    double width;
    bool compact;
    friend bool operator==(const KindWidth&, const KindWidth&) = default;
};

std::vector<KindWidth> kindWidthsOf(const DockConfiguration& configuration)
{
    std::vector<KindWidth> result;
    for (const DockWidget& w : configuration.widgets)
        result.push_back({w.kind, w.width, w.compact});
    return result;
}

// A configuration in which every field, optional ones included, holds a
// value other than its default.
DockConfiguration everyFieldSet()
{
    // Two calls never return equal configurations, since the widget, shortcut and photo
    // identifiers are new each time. A test that needs equality has to copy one result instead of
    // calling this twice.
    DockConfiguration c;
    DockWidget photo = configurationWidget(WidgetKind::photo, 150.5, true);
    photo.heightFraction = 0.8;
    photo.photoAssetID = QUuid::createUuid();
    // Quotes and a non-ASCII letter make the text round trip go through JSON escaping and UTF-8.
    photo.photoName = QStringLiteral("Beach \"2024\" é");
    photo.preserveWidth = true;
    DockWidget folder = configurationWidget(WidgetKind::folder, 130);
    // The explicit length of 13 is required: the data starts with a zero byte, so a length taken
    // from the terminator would be 0.
    folder.folderBookmark = QByteArray("\x00\x01\xfe\xff bookmark", 13);
    folder.folderName = QStringLiteral("Projects");
    // A present false differs from an absent value. The same goes for the running limit of 0 and
    // showRecentApps below; code that tests the value instead of its presence would lose them.
    folder.preserveWidth = false;
    c.widgets = {photo, folder, configurationWidget(WidgetKind::revenue, 200)};
    c.height = 80.25;
    c.spacing = 7;
    c.padding = 9;
    c.radius = 30;
    c.opacity = 0.5;
    c.material = DockMaterial::frosted;
    DockGlassSettings glass;
    glass.clarity = GlassClarity::soft;
    glass.whiteTint = 0.03;
    c.glassSettings = glass;
    c.appearance = DockAppearance::system;
    c.iconStyle = DockIconStyle::monochrome;
    c.segmented = false;
    c.autoWidth = false;
    c.widthLimit = 1500;
    c.iconSize = 48;
    c.appLayout = DockAppLayout::apps;
    c.pinnedAppLimit = 12;
    c.runningAppLimit = 0;
    c.showRecentApps = false;
    c.mirrorNativeDock = true;
    c.shortcuts = {AppShortcut::create("/usr/share/applications/a.desktop"), AppShortcut::create("/opt/b.desktop")};
    return c;
}

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

// MARK: enumerations

TEST(DockConfigurationTest, EnumerationsRoundTripTheirCaseNames)
{
    // The names must be listed in the order of allCases, because both are walked by the same
    // index. The ASSERT returns from this lambda only, so a size mismatch in one enumeration still
    // lets the next be checked. Upper-casing each name shows that lookup is case-sensitive.
    auto check = [](const auto& cases, const QStringList& names) {
        using E = std::decay_t<decltype(cases[0])>;
        ASSERT_EQ(cases.size(), static_cast<size_t>(names.size()));
        for (size_t i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(rawValue(cases[i]), names[static_cast<qsizetype>(i)]);
            EXPECT_EQ(fromRawValue<E>(names[static_cast<qsizetype>(i)]), cases[i]);
            EXPECT_FALSE(fromRawValue<E>(names[static_cast<qsizetype>(i)].toUpper()).has_value());
        }
    };
    check(allCases<DockMaterial>(), {"mooryGlass", "desktopGlass", "glass", "frosted", "solid"});
    check(allCases<DockAppearance>(), {"system", "light", "dark"});
    check(allCases<DockIconStyle>(), {"native", "monochrome"});
    check(allCases<DockAppLayout>(), {"widgets", "apps"});
}

// MARK: presets and defaults

TEST(DockConfigurationTest, DefaultShortcutsAreTheFourPlatformAppsWithFreshIds)
{
    const QList<AppShortcut> shortcuts = DockConfiguration::defaultShortcuts();
    QStringList paths;
    QSet<QUuid> ids;
    for (const AppShortcut& s : shortcuts) {
        paths << s.path;
        ids.insert(s.id);
        EXPECT_FALSE(s.id.isNull());
    }
    EXPECT_EQ(paths, (QStringList{PlatformApps().finder(), PlatformApps().safari(), PlatformApps().notes(), PlatformApps().terminal()}));
    // Counting distinct identifiers proves that no two shortcuts share one.
    EXPECT_EQ(ids.size(), 4);
    for (const QString& path : paths)
        EXPECT_TRUE(path.startsWith('/') && path.endsWith(".desktop")) << path.toStdString();
}

TEST(DockConfigurationTest, PresetsHoldTheirWidgetsAndGeometry)
{
    // The expected widgets are those of a freshly built preset, before normalize. That is why
    // immersive and compact still list an apps widget here.
    struct Preset {
        const char* name;
        DockConfiguration configuration;
        double height, spacing, padding, radius, widthLimit;
        bool segmented;
        std::vector<KindWidth> widgets;
    };
    const std::vector<Preset> presets{
        {"standard", DockConfiguration::standard(), 64, 4, 6, 22, 1100, true,
         {{WidgetKind::clock, 90, false}, {WidgetKind::weather, 100, false}, {WidgetKind::activity, 60, false},
          {WidgetKind::music, 200, false}}},
        {"immersive", DockConfiguration::immersive(), 72, 3, 6, 22, 1400, false,
         {{WidgetKind::clock, 90, true}, {WidgetKind::weather, 100, true}, {WidgetKind::activity, 60, true},
          {WidgetKind::music, 170, false}, {WidgetKind::focus, 124, false}, {WidgetKind::calendar, 180, false},
          {WidgetKind::apps, 152, false}, {WidgetKind::files, 72, true}}},
        {"compact", DockConfiguration::compact(), 50, 2, 5, 18, 1100, false,
         {{WidgetKind::clock, 80, true}, {WidgetKind::focus, 96, true}, {WidgetKind::apps, 152, false},
          {WidgetKind::music, 170, true}}},
    };
    for (const Preset& p : presets) {
        SCOPED_TRACE(p.name);
        const DockConfiguration& c = p.configuration;
        EXPECT_EQ(c.height, p.height);
        EXPECT_EQ(c.spacing, p.spacing);
        EXPECT_EQ(c.padding, p.padding);
        EXPECT_EQ(c.radius, p.radius);
        EXPECT_EQ(c.widthLimit, p.widthLimit);
        EXPECT_EQ(c.segmented, p.segmented);
        EXPECT_EQ(c.opacity, 1.0);
        EXPECT_EQ(c.material, DockMaterial::mooryGlass);
        EXPECT_EQ(c.appearance, DockAppearance::dark);
        EXPECT_EQ(c.iconStyle, DockIconStyle::native);
        EXPECT_TRUE(c.autoWidth);
        EXPECT_EQ(c.iconSize, 34);
        // In this expression an optional counts as true when it holds anything, even false or 0,
        // so the check demands that all six are absent.
        EXPECT_FALSE(c.glassSettings || c.appLayout || c.pinnedAppLimit || c.runningAppLimit || c.showRecentApps
                     || c.mirrorNativeDock);
        EXPECT_EQ(kindWidthsOf(c), p.widgets);
        QSet<QUuid> ids;
        for (const DockWidget& w : c.widgets) {
            ids.insert(w.id);
            EXPECT_EQ(w.heightFraction, 1.0);
            EXPECT_FALSE(w.photoAssetID || w.photoName || w.folderBookmark || w.folderName || w.preserveWidth);
        }
        EXPECT_EQ(ids.size(), c.widgets.size());
        // An ASSERT, because front() on the next line must not run on an empty list.
        ASSERT_EQ(c.shortcuts.size(), 4);
        EXPECT_EQ(c.shortcuts.front().path, PlatformApps().finder());
    }
}

TEST(DockConfigurationTest, PresetsAreBuiltAnewWithFreshIdentifiers)
{
    const DockConfiguration a = DockConfiguration::standard();
    const DockConfiguration b = DockConfiguration::standard();
    EXPECT_NE(a, b);
    DockConfiguration sameIds = b;
    // With the identifiers copied over, the two configurations must be equal, which shows that
    // identifiers are all that differs between two builds. The loops index a with the sizes of b,
    // so they rely on both having the same number of entries.
    for (qsizetype i = 0; i < sameIds.widgets.size(); ++i)
        sameIds.widgets[i].id = a.widgets[i].id;
    for (qsizetype i = 0; i < sameIds.shortcuts.size(); ++i)
        sameIds.shortcuts[i].id = a.shortcuts[i].id;
    EXPECT_EQ(sameIds, a);
}

TEST(DockConfigurationTest, NormalizingAPresetDropsItsAppsWidget)
{
    // The loop variable is a copy, as elements of an initializer list are const and normalize
    // changes its object.
    for (DockConfiguration c : {DockConfiguration::immersive(), DockConfiguration::compact()}) {
        const qsizetype before = c.widgets.size();
        c.normalize();
        EXPECT_EQ(c.widgets.size(), before - 1);
        for (const DockWidget& w : c.widgets)
            EXPECT_NE(w.kind, WidgetKind::apps);
    }
}

TEST(DockConfigurationTest, NewWidgetTakesTheKindsDefaultWidth)
{
    const DockWidget w = DockWidget::create(WidgetKind::reminders);
    EXPECT_EQ(w.width, 250);
    EXPECT_FALSE(w.compact);
    EXPECT_EQ(w.heightFraction, 1.0);
    EXPECT_FALSE(w.id.isNull());
    EXPECT_NE(w.id, DockWidget::create(WidgetKind::reminders).id);
}

// MARK: normalize

TEST(DockConfigurationTest, NormalizeDropsRetiredKindsThenKeepsTheFirst24)
{
    DockConfiguration c;
    std::vector<WidgetKind> expectedKinds;
    const auto& all = allCases<WidgetKind>();
    // Builds 30 widgets, of which positions 0, 10 and 29 are retired kinds. expectedKinds collects
    // the first 24 others, positions 1 to 25 without 10. The table of kinds must have at least 50
    // entries for the index 20 + i.
    for (int i = 0; i < 30; ++i) {
        WidgetKind kind = all[static_cast<size_t>(20 + i)];
        if (i == 0 || i == 10 || i == 29)
            kind = WidgetKind::apps;
        else if (expectedKinds.size() < 24)
            expectedKinds.push_back(kind);
        c.widgets.append(DockWidget::create(kind));
    }
    c.widgets[5].kind = WidgetKind::revenue; // not in the expected list either
    // Position 5 is the fifth entry collected, index 4, because position 0 was skipped. Removing
    // it makes room for position 26. Filtering has to come before the cap: cutting to 24 first and
    // then dropping positions 0, 5 and 10 would leave only 21 widgets.
    expectedKinds.erase(expectedKinds.begin() + 4);
    expectedKinds.push_back(all[static_cast<size_t>(20 + 26)]);
    c.normalize();
    std::vector<WidgetKind> kinds;
    for (const DockWidget& w : c.widgets)
        kinds.push_back(w.kind);
    EXPECT_EQ(kinds, expectedKinds);
}

TEST(DockConfigurationTest, NormalizeMakesIdentifiersUnique)
{
    DockConfiguration c;
    c.widgets = {configurationWidget(WidgetKind::clock, 90), configurationWidget(WidgetKind::weather, 100), configurationWidget(WidgetKind::music, 200),
                 configurationWidget(WidgetKind::focus, 124)};
    const QUuid first = c.widgets[0].id;
    const QUuid last = c.widgets[3].id;
    c.widgets[1].id = first;
    c.widgets[2].id = first;
    c.normalize();
    // The first holder of an identifier keeps it and each later one gets its own new one. A widget
    // that was already unique is left alone, so references to it stay valid.
    EXPECT_EQ(c.widgets[0].id, first);
    EXPECT_NE(c.widgets[1].id, first);
    EXPECT_NE(c.widgets[2].id, first);
    EXPECT_NE(c.widgets[1].id, c.widgets[2].id);
    EXPECT_EQ(c.widgets[3].id, last);
}

TEST(DockConfigurationTest, NormalizeClampsWidgetWidthAndHeightFraction)
{
    // Width bounds depend on the kind (80 to 180 for the clock), while the height fraction runs
    // from 0.65 to 1 for all kinds tested. A value that is not finite goes to the lower bound,
    // even positive infinity: an infinite music width becomes 170, not the maximum.
    struct Case {
        WidgetKind kind;
        double width, fraction, expectedWidth, expectedFraction;
    };
    const std::vector<Case> cases{
        {WidgetKind::clock, 1000, 0.2, 180, 0.65},
        {WidgetKind::clock, configurationNaN, 1.5, 80, 1},
        {WidgetKind::clock, -configurationInf, configurationNaN, 80, 0.65},
        {WidgetKind::music, configurationInf, 0.8, 170, 0.8},
        {WidgetKind::music, 300, configurationInf, 300, 0.65},
        {WidgetKind::activity, 10, 0.65, 60, 0.65},
    };
    for (const Case& test : cases) {
        DockConfiguration c;
        DockWidget w = configurationWidget(test.kind, test.width);
        w.heightFraction = test.fraction;
        c.widgets = {w};
        c.normalize();
        EXPECT_EQ(c.widgets[0].width, test.expectedWidth) << test.width;
        EXPECT_EQ(c.widgets[0].heightFraction, test.expectedFraction) << test.fraction;
    }
}

TEST(DockConfigurationTest, NormalizeBringsGeometryIntoRange)
{
    // The order of the repairs matters. The icon is limited first, since mirroring raises the
    // height cap to the icon plus 38: an icon of 300 becomes 256 and the height 294, not 338.
    // Padding comes after the height, because its upper bound is half the height less 18, within 4
    // to 16. Height 64 gives 32 - 18 = 14, and a NaN height becomes 44 and so allows only 4.
    struct Case {
        const char* name;
        double height, padding, iconSize;
        std::optional<bool> mirror;
        double expectedHeight, expectedPadding, expectedIcon;
    };
    const std::vector<Case> cases{
        {"tall", 200, 6, 34, std::nullopt, 128, 6, 34},
        {"mirror raises the cap", 200, 6, 120, true, 158, 6, 120},
        {"mirror icon capped at 256", 400, 6, 300, true, 294, 6, 256},
        {"icon capped at 128 without mirror", 64, 6, 300, false, 64, 6, 128},
        {"padding 16 at height 44", 44, 16, 34, std::nullopt, 44, 4, 34},
        {"padding 16 at height 64", 64, 16, 34, std::nullopt, 64, 14, 34},
        {"padding NaN", 64, configurationNaN, 34, std::nullopt, 64, 4, 34},
        {"padding 2", 80, 2, 34, std::nullopt, 80, 4, 34},
        {"padding 30 at height 100", 100, 30, 34, std::nullopt, 100, 16, 34},
        {"height NaN", configurationNaN, 6, 34, std::nullopt, 44, 4, 34},
        {"height 10", 10, 6, 34, std::nullopt, 44, 4, 34},
        {"icon NaN", 64, 6, configurationNaN, std::nullopt, 64, 6, 16},
        {"icon 5", 64, 6, 5, std::nullopt, 64, 6, 16},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        DockConfiguration c;
        c.height = test.height;
        c.padding = test.padding;
        c.iconSize = test.iconSize;
        c.mirrorNativeDock = test.mirror;
        c.normalize();
        EXPECT_EQ(c.height, test.expectedHeight);
        EXPECT_EQ(c.padding, test.expectedPadding);
        EXPECT_EQ(c.iconSize, test.expectedIcon);
    }
}

TEST(DockConfigurationTest, NormalizeClampsTheOtherNumbers)
{
    // The ranges are 0 to 20 for spacing, 8 to 32 for radius, 0 to 1 for opacity and 280 to 2400
    // for the width limit. Large finite values stop at the top, but infinity falls to the bottom
    // like NaN: a width limit of 5000 gives 2400, an infinite one 280.
    struct Case {
        double spacing, radius, opacity, widthLimit;
        double expectedSpacing, expectedRadius, expectedOpacity, expectedWidthLimit;
    };
    const std::vector<Case> cases{
        {configurationNaN, configurationNaN, configurationNaN, configurationNaN, 0, 8, 0, 280},
        {-5, 2, -1, 100, 0, 8, 0, 280},
        {50, 90, 3, 5000, 20, 32, 1, 2400},
        {configurationInf, configurationInf, configurationInf, configurationInf, 0, 8, 0, 280},
        {5, 20, 0.4, 900, 5, 20, 0.4, 900},
    };
    for (const Case& test : cases) {
        DockConfiguration c;
        c.spacing = test.spacing;
        c.radius = test.radius;
        c.opacity = test.opacity;
        c.widthLimit = test.widthLimit;
        c.normalize();
        EXPECT_EQ(c.spacing, test.expectedSpacing);
        EXPECT_EQ(c.radius, test.expectedRadius);
        EXPECT_EQ(c.opacity, test.expectedOpacity);
        EXPECT_EQ(c.widthLimit, test.expectedWidthLimit);
    }
}

TEST(DockConfigurationTest, NormalizeNormalisesGlassAndLeavesOtherFieldsAlone)
{
    DockConfiguration c = everyFieldSet();
    c.glassSettings->tint = 1;
    c.pinnedAppLimit = 99;
    c.runningAppLimit = -4;
    c.normalize();
    EXPECT_EQ(c.glassSettings->tint, 0.35);
    // The application limits pass through normalize untouched, as they are bounded where they are
    // used; maximumPinnedApps, for one, turns 99 into 32 when not mirroring.
    EXPECT_EQ(c.pinnedAppLimit, 99);
    EXPECT_EQ(c.runningAppLimit, -4);
    // The reference has other identifiers, and normalize drops the revenue widget at index 2, so
    // fields are compared one by one. The photo and folder widgets keep indexes 0 and 1.
    const DockConfiguration reference = everyFieldSet();
    EXPECT_EQ(c.material, reference.material);
    EXPECT_EQ(c.appLayout, reference.appLayout);
    EXPECT_EQ(c.showRecentApps, reference.showRecentApps);
    EXPECT_EQ(c.shortcuts.size(), reference.shortcuts.size());
    EXPECT_EQ(c.widgets[0].photoName, reference.widgets[0].photoName);
    EXPECT_EQ(c.widgets[1].folderBookmark, reference.widgets[1].folderBookmark);

    DockConfiguration none = DockConfiguration::standard();
    none.normalize();
    // Normalizing must not create glass settings where there were none, or the key would start to
    // appear in the JSON.
    EXPECT_FALSE(none.glassSettings.has_value());
}

TEST(DockConfigurationTest, NormalizeIsIdempotent)
{
    DockConfiguration c = everyFieldSet();
    c.height = configurationNaN;
    c.padding = 40;
    c.iconSize = 500;
    // Copied before the append, so that the list is not given a reference to one of its own
    // elements while it grows.
    const DockWidget duplicate = c.widgets[0];
    c.widgets.append(duplicate); // the same identifier twice
    c.widgets.append(configurationWidget(WidgetKind::clock, configurationNaN));
    c.normalize();
    const DockConfiguration once = c;
    c.normalize();
    // Equality holds only if the first pass settled everything. The duplicate gets a new
    // identifier once and must keep it in the second pass, the padding must already fit the
    // repaired height of 44, and no NaN may remain, since it would make the two sides unequal.
    EXPECT_EQ(c, once);
}

// MARK: derived values

TEST(DockConfigurationTest, MaximumPinnedApps)
{
    // Mirroring wins over everything and returns the number of shortcuts, even 40 against a limit
    // of 3. Next comes an explicit limit, held within 0 to 32, and it overrides the layout.
    // Without one, the apps layout gives 32 and the others give 5.
    struct Case {
        const char* name;
        std::optional<bool> mirror;
        std::optional<int> limit;
        std::optional<DockAppLayout> layout;
        int shortcuts;
        int expected;
    };
    const std::vector<Case> cases{
        {"mirroring counts the shortcuts", true, 3, std::nullopt, 40, 40},
        {"negative limit", std::nullopt, -3, std::nullopt, 4, 0},
        {"limit above 32", false, 50, std::nullopt, 4, 32},
        {"limit in range", false, 7, DockAppLayout::apps, 4, 7},
        {"apps layout", std::nullopt, std::nullopt, DockAppLayout::apps, 4, 32},
        {"widgets layout", std::nullopt, std::nullopt, DockAppLayout::widgets, 4, 5},
        {"no layout", std::nullopt, std::nullopt, std::nullopt, 4, 5},
    };
    for (const Case& test : cases) {
        DockConfiguration c;
        c.mirrorNativeDock = test.mirror;
        c.pinnedAppLimit = test.limit;
        c.appLayout = test.layout;
        c.shortcuts.clear();
        for (int i = 0; i < test.shortcuts; ++i)
            c.shortcuts.append(AppShortcut::create(QStringLiteral("/a%1.desktop").arg(i)));
        EXPECT_EQ(c.maximumPinnedApps(), test.expected) << test.name;
    }
}

TEST(DockConfigurationTest, RailIconSizeAndSlotWidth)
{
    // The icon lies between 16 and the smaller of 256 and the height less 10, with heights below
    // 44 or NaN taken as 44. The slot is the icon plus 10 but at least 34. Height 80 caps an icon
    // of 100 at 70 and gives a slot of 80; an icon of 20 would need 30 and still gets 34.
    struct Case {
        double iconSize, height, expectedIcon, expectedSlot;
    };
    const std::vector<Case> cases{
        {48, 44, 34, 44},
        {20, 64, 20, 34},
        {24, 64, 24, 34},
        {16, 64, 16, 34},
        {34, 64, 34, 44},
        {300, 400, 256, 266},
        {48, configurationNaN, 34, 44},
        {20, configurationNaN, 20, 34},
        {48, 30, 34, 44},
        {configurationNaN, 64, 16, 34},
        {100, 80, 70, 80},
    };
    for (const Case& test : cases) {
        DockConfiguration c;
        c.iconSize = test.iconSize;
        c.height = test.height;
        EXPECT_EQ(c.railIconSize(), test.expectedIcon) << test.iconSize << " " << test.height;
        EXPECT_EQ(c.appSlotWidth(), test.expectedSlot) << test.iconSize << " " << test.height;
    }
}

TEST(DockConfigurationTest, FittedRailIconSize)
{
    // The available width less the padding on both sides is split between the icons, and 10 comes
    // off each share: (400 - 12) / 10 - 10 = 28.8. The result stays between 16 and the rail icon
    // size, so 50 points for ten icons give 16 rather than -6.2. A count of 0 or less, or a width
    // that is not finite, returns the rail icon size.
    struct Case {
        double height, padding, iconSize, available;
        int count;
        double expected;
    };
    const std::vector<Case> cases{
        {64, 6, 34, 400, 10, 28.8},
        {64, 6, 34, 400, 0, 34},
        {64, 6, 34, 400, -2, 34},
        {64, 6, 34, 50, 10, 16},
        {64, 6, 34, configurationInf, 10, 34},
        {64, 6, 34, configurationNaN, 10, 34},
        {64, 6, 34, 10000, 2, 34},
        {64, configurationNaN, 34, 400, 10, 29.2},   // padding not finite: 4
        {64, 2, 34, 400, 10, 29.2},     // padding below 4: 4
        {44, 16, 34, 400, 10, 29.2},    // half height caps the padding at 4
        {100, 30, 90, 400, 10, 26.8},   // padding limited to 16
    };
    for (const Case& test : cases) {
        DockConfiguration c;
        c.height = test.height;
        c.padding = test.padding;
        c.iconSize = test.iconSize;
        // Compared with a tolerance because the divisions give values such as 28.8, which a double
        // cannot hold exactly.
        EXPECT_NEAR(c.fittedRailIconSize(test.available, test.count), test.expected, 1e-9)
            << test.height << " " << test.padding << " " << test.available << " " << test.count;
    }
}

// MARK: JSON

TEST(DockConfigurationTest, EveryFieldRoundTrips)
{
    const DockConfiguration original = everyFieldSet();
    const QJsonObject json = original.toJson();
    // 14 required keys and 6 optional ones. A new field changes this count, which is a reminder to
    // fill it in everyFieldSet as well.
    EXPECT_EQ(json.size(), 20);
    EXPECT_EQ(DockConfiguration::fromJson(json), original);

    // Also through the text form, as the document is stored.
    const QJsonObject reparsed = json::parseObject(QJsonDocument(json).toJson());
    EXPECT_EQ(DockConfiguration::fromJson(reparsed), original);
}

TEST(DockConfigurationTest, EncodingUsesTheStoredForms)
{
    const DockConfiguration c = everyFieldSet();
    const QJsonObject json = c.toJson();
    const QJsonObject photo = json.value("widgets").toArray().at(0).toObject();
    EXPECT_EQ(photo.value("id").toString(), c.widgets[0].id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(photo.value("photoAssetID").toString(), c.widgets[0].photoAssetID->toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(photo.value("kind").toString(), "photo");
    // The fallback is the opposite of the expected value, so a missing key fails the check. The -1
    // for runningAppLimit below does the same, where a plain toInt would return 0 for an absent
    // key.
    EXPECT_EQ(photo.value("preserveWidth").toBool(false), true);
    const QJsonObject folder = json.value("widgets").toArray().at(1).toObject();
    EXPECT_EQ(folder.value("folderBookmark").toString(), QString::fromLatin1(c.widgets[1].folderBookmark->toBase64()));
    EXPECT_FALSE(folder.contains("photoAssetID"));
    EXPECT_EQ(json.value("material").toString(), "frosted");
    EXPECT_EQ(json.value("appearance").toString(), "system");
    EXPECT_EQ(json.value("iconStyle").toString(), "monochrome");
    EXPECT_EQ(json.value("appLayout").toString(), "apps");
    EXPECT_EQ(json.value("runningAppLimit").toInt(-1), 0);
    EXPECT_EQ(json.value("glassSettings").toObject().value("clarity").toString(), "soft");
    // Comparing the whole object also shows that a shortcut writes no keys besides these two.
    EXPECT_EQ(json.value("shortcuts").toArray().at(1).toObject(),
              (QJsonObject{{"id", json::uuidText(c.shortcuts[1].id)}, {"path", "/opt/b.desktop"}}));
}

TEST(DockConfigurationTest, AbsentOptionalsAreNotWrittenAndNullReadsAsAbsent)
{
    const DockConfiguration standard = DockConfiguration::standard();
    const QJsonObject json = standard.toJson();
    for (const char* key : {"glassSettings", "appLayout", "pinnedAppLimit", "runningAppLimit", "showRecentApps", "mirrorNativeDock"})
        EXPECT_FALSE(json.contains(key)) << key;
    // The 20 keys of a full configuration less the six optional ones above.
    EXPECT_EQ(json.size(), 14);
    const QJsonObject firstWidget = json.value("widgets").toArray().at(0).toObject();
    // The required widget keys: id, kind, width, compact and heightFraction.
    EXPECT_EQ(firstWidget.size(), 5);
    EXPECT_EQ(DockConfiguration::fromJson(json), standard);

    QJsonObject nulls = everyFieldSet().toJson();
    for (const char* key : {"glassSettings", "appLayout", "pinnedAppLimit", "runningAppLimit", "showRecentApps", "mirrorNativeDock"})
        nulls.insert(key, QJsonValue::Null);
    // Qt's JSON containers return copies, so an edited widget has to be put back into the array
    // and the array back into the object. Without both steps the nulls would never reach the
    // decoder. Later tests repeat this pattern.
    QJsonArray widgets = nulls.value("widgets").toArray();
    QJsonObject photo = widgets.at(0).toObject();
    for (const char* key : {"photoAssetID", "photoName", "folderBookmark", "folderName", "preserveWidth"})
        photo.insert(key, QJsonValue::Null);
    widgets.replace(0, photo);
    nulls.insert("widgets", widgets);
    // An unknown key must not make decoding fail.
    nulls.insert("somethingElse", "ignored");

    const DockConfiguration decoded = DockConfiguration::fromJson(nulls);
    EXPECT_FALSE(decoded.glassSettings || decoded.appLayout || decoded.pinnedAppLimit || decoded.runningAppLimit
                 || decoded.showRecentApps || decoded.mirrorNativeDock);
    const DockWidget& w = decoded.widgets[0];
    EXPECT_FALSE(w.photoAssetID || w.photoName || w.folderBookmark || w.folderName || w.preserveWidth);
    EXPECT_EQ(w.width, 150.5);
}

TEST(DockConfigurationTest, DecodingTakesValuesUnchanged)
{
    // None of these values would survive normalize: the height is beyond its cap, the width is
    // below the clock's minimum, the apps kind is retired and an identifier occurs twice. Decoding
    // must return them as stored, so callers that need valid data have to normalize afterwards.
    QJsonObject json = DockConfiguration::standard().toJson();
    json.insert("height", 5000);
    json.insert("pinnedAppLimit", -7);
    QJsonArray widgets = json.value("widgets").toArray();
    QJsonObject first = widgets.at(0).toObject();
    first.insert("width", 2);
    first.insert("kind", "apps");
    widgets.replace(0, first);
    widgets.append(widgets.at(1)); // duplicate identifier
    json.insert("widgets", widgets);
    const DockConfiguration decoded = DockConfiguration::fromJson(json);
    EXPECT_EQ(decoded.height, 5000);
    EXPECT_EQ(decoded.pinnedAppLimit, -7);
    EXPECT_EQ(decoded.widgets.size(), 5);
    EXPECT_EQ(decoded.widgets[0].kind, WidgetKind::apps);
    EXPECT_EQ(decoded.widgets[0].width, 2);
    EXPECT_EQ(decoded.widgets[4].id, decoded.widgets[1].id);
}

TEST(DockConfigurationTest, MissingRequiredKeysFail)
{
    // Each pass starts from a complete document and takes away one key, so a failure can be traced
    // to that key. A required key set to null must fail like a missing one, unlike the optional
    // keys, where null reads as absent.
    const QJsonObject valid = everyFieldSet().toJson();
    for (const char* key : {"widgets", "height", "spacing", "padding", "radius", "opacity", "material", "appearance",
                            "iconStyle", "segmented", "autoWidth", "widthLimit", "iconSize", "shortcuts"}) {
        QJsonObject missing = valid;
        missing.remove(key);
        EXPECT_THROW(DockConfiguration::fromJson(missing), JsonDecodeError) << key;
        QJsonObject null = valid;
        null.insert(key, QJsonValue::Null);
        EXPECT_THROW(DockConfiguration::fromJson(null), JsonDecodeError) << key;
        // decode reports the same failure as an empty optional instead of an exception.
        EXPECT_FALSE(DockConfiguration::decode(missing).has_value()) << key;
    }
    for (const char* key : {"id", "kind", "width", "compact", "heightFraction"}) {
        QJsonObject json = valid;
        QJsonArray widgets = json.value("widgets").toArray();
        QJsonObject w = widgets.at(1).toObject();
        w.remove(key);
        widgets.replace(1, w);
        json.insert("widgets", widgets);
        EXPECT_THROW(DockConfiguration::fromJson(json), JsonDecodeError) << "widget " << key;
    }
    for (const char* key : {"id", "path"}) {
        QJsonObject json = valid;
        QJsonArray shortcuts = json.value("shortcuts").toArray();
        QJsonObject s = shortcuts.at(0).toObject();
        s.remove(key);
        shortcuts.replace(0, s);
        json.insert("shortcuts", shortcuts);
        EXPECT_THROW(DockConfiguration::fromJson(json), JsonDecodeError) << "shortcut " << key;
    }
    // The control: the untouched document decodes, so the failures above come from the removed
    // keys.
    EXPECT_TRUE(DockConfiguration::decode(valid).has_value());
}

TEST(DockConfigurationTest, WrongTypesAndUnknownStringsFail)
{
    const QJsonObject valid = everyFieldSet().toJson();
    struct Case {
        const char* key;
        QJsonValue value;
    };
    // No value is converted: 1 is not a boolean, "64" is not a number and 2.5 is not an integer.
    // Enumeration names must match in case. An optional key with a value of the wrong type is an
    // error too, not an absent field.
    const std::vector<Case> topLevel{
        {"height", "64"}, {"spacing", true}, {"segmented", 1}, {"autoWidth", "true"}, {"widgets", QJsonObject{}},
        {"shortcuts", "x"}, {"material", "Frosted"}, {"material", "liquid"}, {"appearance", 1}, {"iconStyle", "color"},
        {"appLayout", "Widgets"}, {"pinnedAppLimit", 2.5}, {"pinnedAppLimit", "3"}, {"runningAppLimit", true},
        {"showRecentApps", 0}, {"mirrorNativeDock", "yes"}, {"glassSettings", QJsonObject{{"clarity", "frosted"}}},
        {"glassSettings", "clear"},
    };
    for (const Case& c : topLevel) {
        QJsonObject json = valid;
        json.insert(c.key, c.value);
        EXPECT_THROW(DockConfiguration::fromJson(json), JsonDecodeError) << c.key << " " << compact(json).toStdString();
    }
    const std::vector<Case> widgetFields{
        {"kind", "Clock"}, {"kind", " clock"}, {"kind", 0}, {"id", "not-a-uuid"}, {"id", 5}, {"width", "90"},
        {"compact", "false"}, {"heightFraction", QJsonArray{}}, {"photoAssetID", "123"}, {"photoName", 4},
        {"folderBookmark", "***"}, {"folderName", false}, {"preserveWidth", "true"},
    };
    for (const Case& c : widgetFields) {
        QJsonObject json = valid;
        QJsonArray widgets = json.value("widgets").toArray();
        // This is the folder widget, which has no photo fields of its own. Inserting a bad one
        // still has to fail, so optional fields are checked whatever the kind of the widget.
        QJsonObject w = widgets.at(1).toObject();
        w.insert(c.key, c.value);
        widgets.replace(1, w);
        json.insert("widgets", widgets);
        EXPECT_THROW(DockConfiguration::fromJson(json), JsonDecodeError) << "widget " << c.key;
    }
    QJsonObject badShortcut = valid;
    badShortcut.insert("shortcuts", QJsonArray{QJsonObject{{"id", json::uuidText(QUuid::createUuid())}, {"path", 3}}});
    EXPECT_THROW(DockConfiguration::fromJson(badShortcut), JsonDecodeError);
    // The root must be an object; an empty array is not read as an empty configuration.
    EXPECT_THROW(DockConfiguration::fromJson(QJsonValue(QJsonArray{})), JsonDecodeError);
}

TEST(DockConfigurationTest, DecodeErrorNamesTheFailingWidget)
{
    QJsonObject json = DockConfiguration::standard().toJson();
    QJsonArray widgets = json.value("widgets").toArray();
    QJsonObject w = widgets.at(2).toObject();
    w.insert("kind", "Clock");
    widgets.replace(2, w);
    json.insert("widgets", widgets);
    try {
        DockConfiguration::fromJson(json);
        // Reached only if nothing was thrown. The message has to name both the position in the
        // list and the rejected text, so that a bad entry can be found in a stored document.
        FAIL() << "decoding should fail";
    } catch (const JsonDecodeError& error) {
        EXPECT_TRUE(error.message().contains("widgets[2]")) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains("Clock")) << error.message().toStdString();
    }
}

TEST(DockConfigurationTest, EqualityComparesEveryField)
{
    const DockConfiguration base = everyFieldSet();
    // The changes reach through optionals without a check, which works because everyFieldSet fills
    // glassSettings and the bookmark of widget 1. They cover plain values, cleared optionals,
    // nested settings and list elements. The swap changes only the order, so order counts in the
    // comparison.
    std::vector<std::function<void(DockConfiguration&)>> changes{
        [](DockConfiguration& c) { c.height += 1; },
        [](DockConfiguration& c) { c.glassSettings.reset(); },
        [](DockConfiguration& c) { c.glassSettings->lensIntensity = 0.1; },
        [](DockConfiguration& c) { c.showRecentApps.reset(); },
        [](DockConfiguration& c) { c.widgets[1].folderBookmark->append('x'); },
        [](DockConfiguration& c) { c.widgets[0].preserveWidth = false; },
        [](DockConfiguration& c) { c.shortcuts[0].path += "x"; },
        [](DockConfiguration& c) { std::swap(c.shortcuts[0], c.shortcuts[1]); },
        [](DockConfiguration& c) { c.runningAppLimit = 1; },
        [](DockConfiguration& c) { c.iconStyle = DockIconStyle::native; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // A new copy for each change, so that one difference cannot hide another that the
        // comparison misses.
        DockConfiguration changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "change " << i;
    }
    EXPECT_EQ(DockConfiguration(base), base);
}
