/*
 * Checks how a map of preferences is read into an optional list of application paths and an
 * optional icon size, and how those two are then laid over a dock configuration. The tile maps are
 * built around real files, because two paths that lead to one entry through a link can be matched
 * only if the entry exists on disk. The two optionals work apart from each other: one that is not
 * set leaves its part of the configuration unchanged.
 */
#include "dock/model/NativeDockSnapshot.h"

#include "dock/model/PlatformApps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

namespace {

// A folder of real desktop entries, one symbolic link to an entry and one
// file of another type.
class DockFiles {
public:
    DockFiles()
    {
        // Resolved once here, so that link.desktop is the sole link in the paths under test. A
        // temporary folder that itself lies behind a link would otherwise add a second one.
        root = QDir(dir.path()).canonicalPath();
        for (const char* name : {"a.desktop", "Upper.DESKTOP", "My App.desktop", "notes.txt"}) {
            QFile file(root + QLatin1Char('/') + QLatin1String(name));
            if (file.open(QIODevice::WriteOnly))
                file.write("[Desktop Entry]\n");
        }
        QFile::link(path("a.desktop"), path("link.desktop"));
    }

    QString path(const QString& name) const { return root + QLatin1Char('/') + name; }
    // The full encoding writes the space of "My App.desktop" as %20, so a reader that used the
    // text without decoding it would give a path that differs from path().
    QString url(const QString& name) const { return QUrl::fromLocalFile(path(name)).toString(QUrl::FullyEncoded); }

    QTemporaryDir dir;
    QString root;
};

// Nests the URL text the way the decoder looks for it. Both arguments are variants so that a case
// can pass something that is not text, such as 42 or 5. An invalid type leaves the tile-type key
// out, which is a different case from a key whose value has the wrong type.
QVariantMap tile(const QVariant& urlText, const QVariant& type = QStringLiteral("file-tile"))
{
    QVariantMap entry{
        {QStringLiteral("tile-data"),
         QVariantMap{{QStringLiteral("file-data"), QVariantMap{{QStringLiteral("_CFURLString"), urlText}}}}},
    };
    if (type.isValid())
        entry.insert(QStringLiteral("tile-type"), type);
    return entry;
}

QVariantMap layout(const QVariantList& tiles)
{
    return QVariantMap{{QStringLiteral("persistent-apps"), tiles}};
}

// A decoded list starts with the file manager, so withFinder({}) is a list of one path, not an
// empty one.
QStringList withFinder(const QStringList& paths)
{
    return QStringList{PlatformApps().finder()} + paths;
}

} // namespace

TEST(NativeDockSnapshot, ReadsThePinnedAppsOfThePreferences)
{
    DockFiles files;
    ASSERT_TRUE(files.dir.isValid());

    struct Case {
        const char* name;
        QVariantMap preferences;
        // No value means that the preferences hold no usable list, and applying() then keeps the
        // shortcuts. A list with the file manager alone is a value, and applying it replaces them.
        std::optional<QStringList> appPaths;
    };
    const QVariantMap noFileData{
        {QStringLiteral("tile-data"), QVariantMap{{QStringLiteral("file-data"), QStringLiteral("nope")}}}};
    const QVariantMap noTileData{{QStringLiteral("tile-type"), QStringLiteral("file-tile")}};
    // Damage counts on two levels. An element that is not a map makes the whole result unset,
    // while a map with a missing or mistyped field loses just that tile. Duplicates are found by
    // the resolved file but stored as first written: link.desktop followed by a.desktop gives
    // link.desktop alone. An entry need not exist to be kept, as /no/such/dir/../app.desktop
    // shows.
    const std::vector<Case> cases{
        {"no persistent-apps", {}, std::nullopt},
        {"persistent-apps not an array",
         {{QStringLiteral("persistent-apps"), QVariantMap{{QStringLiteral("x"), 1}}}}, std::nullopt},
        {"one element that is no dictionary spoils the list",
         layout({tile(files.url("a.desktop")), QStringLiteral("x")}), std::nullopt},
        {"an empty list holds the file manager alone", layout({}), withFinder({})},
        {"file tile", layout({tile(files.url("a.desktop"))}), withFinder({files.path("a.desktop")})},
        {"a tile without a kind is used", layout({tile(files.url("a.desktop"), QVariant())}),
         withFinder({files.path("a.desktop")})},
        {"a kind that is not text is ignored", layout({tile(files.url("a.desktop"), 5)}),
         withFinder({files.path("a.desktop")})},
        {"other kinds of tile are dropped",
         layout({tile(files.url("a.desktop"), QStringLiteral("directory-tile")),
                 tile(files.url("Upper.DESKTOP"), QStringLiteral("spacer-tile"))}),
         withFinder({})},
        {"the extension in any letter case, other extensions dropped",
         layout({tile(files.url("notes.txt")), tile(files.url("Upper.DESKTOP"))}),
         withFinder({files.path("Upper.DESKTOP")})},
        {"a percent-encoded URL is decoded", layout({tile(files.url("My App.desktop"))}),
         withFinder({files.path("My App.desktop")})},
        {"an absolute path is taken as a path", layout({tile(files.path("My App.desktop"))}),
         withFinder({files.path("My App.desktop")})},
        {"other hosts and schemes, and relative text, are dropped",
         layout({tile(QStringLiteral("file://example.com") + files.path("a.desktop")),
                 tile(QStringLiteral("https://example.com/a.desktop")), tile(QStringLiteral("a.desktop"))}),
         withFinder({})},
        {"localhost is local", layout({tile(QStringLiteral("file://localhost") + files.path("a.desktop"))}),
         withFinder({files.path("a.desktop")})},
        {"an application reached again through a link is dropped",
         layout({tile(files.url("a.desktop")), tile(files.url("link.desktop"))}),
         withFinder({files.path("a.desktop")})},
        {"the link comes first: its path is kept as written",
         layout({tile(files.url("link.desktop")), tile(files.url("a.desktop"))}),
         withFinder({files.path("link.desktop")})},
        {"dots are cleaned, links of a missing path untouched",
         layout({tile(QStringLiteral("file:///no/such/dir/../app.desktop"))}),
         withFinder({QStringLiteral("/no/such/app.desktop")})},
        {"a trailing separator is dropped", layout({tile(files.url("a.desktop") + QLatin1Char('/'))}),
         withFinder({files.path("a.desktop")})},
        {"the file manager is not listed twice",
         layout({tile(QUrl::fromLocalFile(PlatformApps().finder()).toString()), tile(PlatformApps().finder())}),
         withFinder({})},
        {"broken tiles are skipped",
         layout({noFileData, noTileData, tile(42), tile(files.url("a.desktop"))}),
         withFinder({files.path("a.desktop")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NativeDockSnapshot snapshot = NativeDockSnapshot::fromPreferences(c.preferences);
        EXPECT_EQ(snapshot.appPaths, c.appPaths);
        EXPECT_FALSE(snapshot.iconSize.has_value());
    }
}

TEST(NativeDockSnapshot, DecodesTilesDirectly)
{
    DockFiles files;
    ASSERT_TRUE(files.dir.isValid());
    // Takes the tile list without the map around it and returns a plain list, so there is no unset
    // result to tell apart. The second Upper.DESKTOP is dropped and the first keeps its place.
    const QStringList paths = NativeDockSnapshot::decodePaths(
        {tile(files.url("Upper.DESKTOP")), tile(files.url("a.desktop")), tile(files.url("Upper.DESKTOP"))});
    EXPECT_EQ(paths, withFinder({files.path("Upper.DESKTOP"), files.path("a.desktop")}));
    EXPECT_EQ(NativeDockSnapshot::decodePaths({}), withFinder({}));
}

TEST(NativeDockSnapshot, TakesOnlyAPlausibleTileSize)
{
    struct Case {
        const char* name;
        QVariant value;
        std::optional<double> iconSize;
    };
    const std::vector<Case> cases{
        {"integer", 48, 48.0},
        {"fraction", 48.5, 48.5},
        {"lower bound", 16, 16.0},
        {"upper bound", 256.0, 256.0},
        {"below range", 15.9, std::nullopt},
        {"above range", 256.5, std::nullopt},
        {"Boolean", true, std::nullopt},
        {"text", QStringLiteral("48"), std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {"infinite", std::numeric_limits<double>::infinity(), std::nullopt},
        {"absent", QVariant(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap preferences;
        if (c.value.isValid())
            preferences.insert(QStringLiteral("tilesize"), c.value);
        const NativeDockSnapshot snapshot = NativeDockSnapshot::fromPreferences(preferences);
        EXPECT_EQ(snapshot.iconSize, c.iconSize);
        EXPECT_FALSE(snapshot.appPaths.has_value());
    }
}

TEST(NativeDockSnapshot, ApplyingAnIconSizeSetsTheHeightFromThePadding)
{
    struct Case {
        double iconSize;
        double padding;
        double iconAfter;
        double heightAfter;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const double before = -1; // the configuration's own values stay
    // The height is the icon size plus twice the padding plus 6, with the padding first held
    // between 4 and 16 and the sum raised to at least 44. Padding 6 gives 48 + 12 + 6 = 66, and
    // padding 30 gives 48 + 32 + 6 = 86. An icon of 16 would come to 30 and is raised to 44.
    // Infinity is not cut to the upper limit of 16.
    const std::vector<Case> cases{
        {48, 6, 48, 66},
        {48, 2, 48, 62},   // padding counts as at least 4
        {48, 30, 48, 86},  // and at most 16
        {16, 4, 16, 44},   // never below 44
        {48, nan, 48, 62}, // a padding that is not finite counts as 4
        {48, infinity, 48, 62},
        {256, 16, 256, 294},
        {15, 6, before, before}, // out of range: nothing changes
        {257, 6, before, before},
        {nan, 6, before, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "icon " << c.iconSize << " padding " << c.padding);
        DockConfiguration configuration = DockConfiguration::standard();
        configuration.padding = c.padding;
        configuration.spacing = 9;
        // The seeds 30 and 70 appear in no expected result above, so an unchanged value cannot be
        // mistaken for a computed one.
        configuration.iconSize = 30;
        configuration.height = 70;
        // The snapshot is built by hand, without fromPreferences(), so applying() has to refuse a
        // size that is NaN or out of range by itself.
        const DockConfiguration result = NativeDockSnapshot{std::nullopt, c.iconSize}.applying(configuration);
        EXPECT_EQ(result.iconSize, c.iconAfter == before ? 30 : c.iconAfter);
        EXPECT_EQ(result.height, c.heightAfter == before ? 70 : c.heightAfter);
        EXPECT_EQ(result.spacing, 9);
        EXPECT_EQ(result.shortcuts, configuration.shortcuts);
        EXPECT_EQ(result.widgets, configuration.widgets);
    }
}

TEST(NativeDockSnapshot, ApplyingAppPathsKeepsTheIdOfTheSameApplication)
{
    DockFiles files;
    ASSERT_TRUE(files.dir.isValid());
    DockConfiguration configuration = DockConfiguration::standard();
    const AppShortcut viaLink = AppShortcut::create(files.path("link.desktop"));
    const AppShortcut gone = AppShortcut::create(QStringLiteral("/elsewhere/other.desktop"));
    const AppShortcut duplicate = AppShortcut::create(files.path("a.desktop"));
    const AppShortcut trailing = AppShortcut::create(files.path("Upper.DESKTOP") + QLatin1Char('/'));
    // viaLink and duplicate lead to the same file, gone is not in the snapshot, and trailing
    // differs from its path there by a slash. The result must follow the order of the snapshot,
    // not this one.
    configuration.shortcuts = {viaLink, gone, duplicate, trailing};

    const NativeDockSnapshot snapshot{
        QStringList{files.path("My App.desktop"), files.path("a.desktop"), files.path("Upper.DESKTOP")},
        std::nullopt};
    const DockConfiguration result = snapshot.applying(configuration);

    ASSERT_EQ(result.shortcuts.size(), 3);
    // A new application gets a fresh id.
    EXPECT_EQ(result.shortcuts[0].path, files.path("My App.desktop"));
    EXPECT_FALSE(result.shortcuts[0].id.isNull());
    for (const AppShortcut& old : configuration.shortcuts)
        EXPECT_NE(result.shortcuts[0].id, old.id);
    // The first shortcut of the same application (here through a link) wins;
    // the path becomes the snapshot's string.
    EXPECT_EQ(result.shortcuts[1], (AppShortcut{viaLink.id, files.path("a.desktop")}));
    // The slash at the end does not stop the match: the id is kept and the path is stored without
    // it.
    EXPECT_EQ(result.shortcuts[2], (AppShortcut{trailing.id, files.path("Upper.DESKTOP")}));
    EXPECT_EQ(result.iconSize, configuration.iconSize);
    EXPECT_EQ(result.height, configuration.height);
    EXPECT_EQ(result.widgets, configuration.widgets);

    // No count limit is applied and an empty list empties the shortcuts.
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many.append(QStringLiteral("/apps/app%1.desktop").arg(i));
    EXPECT_EQ((NativeDockSnapshot{many, std::nullopt}.applying(configuration).shortcuts.size()), 40);
    EXPECT_TRUE((NativeDockSnapshot{QStringList{}, std::nullopt}.applying(configuration).shortcuts.isEmpty()));
    EXPECT_EQ(NativeDockSnapshot{}.applying(configuration), configuration);
}

TEST(NativeDockSnapshot, ReadAndAppliedTogether)
{
    DockFiles files;
    ASSERT_TRUE(files.dir.isValid());
    QVariantMap preferences = layout({tile(files.url("a.desktop"))});
    preferences.insert(QStringLiteral("tilesize"), 64);
    preferences.insert(QStringLiteral("autohide"), true); // other keys are ignored
    const NativeDockSnapshot snapshot = NativeDockSnapshot::fromPreferences(preferences);
    EXPECT_EQ(snapshot, (NativeDockSnapshot{withFinder({files.path("a.desktop")}), 64.0}));

    DockConfiguration configuration = DockConfiguration::standard();
    configuration.padding = 6;
    const DockConfiguration result = snapshot.applying(configuration);
    ASSERT_EQ(result.shortcuts.size(), 2);
    EXPECT_EQ(result.shortcuts[0].path, PlatformApps().finder());
    // The same formula as in the height cases, with 12 for twice the padding of 6: 64 + 12 + 6 =
    // 82.
    EXPECT_EQ(result.height, 64 + 6 + 12);
}
