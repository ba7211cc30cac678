/*
 * Checks the reading of the system dock's preferences into a snapshot, and the applying of that
 * snapshot to a dock configuration. The helpers build preference maps of the nested shape the
 * reader expects, with tiles that point at real files in a temporary folder. A snapshot has two
 * independent optional parts, the app paths and the icon size, and an absent part leaves its side
 * of the configuration alone. The last test runs both steps in a row.
 */
#include "dock/apps/NativeDockSnapshot.h"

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
        // The reader resolves symbolic links, so the expected paths must start from a resolved
        // root too. Otherwise a temporary folder that is itself reached through a link would make
        // the path comparisons fail.
        root = QDir(dir.path()).canonicalPath();
        for (const char* name : {"a.desktop", "Upper.DESKTOP", "My App.desktop", "notes.txt"}) {
            QFile file(root + QLatin1Char('/') + QLatin1String(name));
            if (file.open(QIODevice::WriteOnly))
                file.write("[Desktop Entry]\n");
        }
        // The first argument is the target and the second the new link: link.desktop points to
        // a.desktop.
        QFile::link(path("a.desktop"), path("link.desktop"));
    }

    QString path(const QString& name) const { return root + QLatin1Char('/') + name; }
    // Full encoding turns the space of "My App.desktop" into %20, so the reader has to decode the
    // path to find the file.
    QString url(const QString& name) const { return QUrl::fromLocalFile(path(name)).toString(QUrl::FullyEncoded); }

    // Owns the folder and deletes it with its files on destruction, so a DockFiles object must
    // live as long as its paths are used.
    QTemporaryDir dir;
    QString root;
};

// Both parameters are variants so that a case can pass values of the wrong type, such as the
// number 42 for the URL.
QVariantMap tile(const QVariant& urlText, const QVariant& type = QStringLiteral("file-tile"))
{
    QVariantMap entry{
        {QStringLiteral("tile-data"),
         QVariantMap{{QStringLiteral("file-data"), QVariantMap{{QStringLiteral("_CFURLString"), urlText}}}}},
    };
    // An invalid variant leaves the key out altogether, which is not the same case as a tile type
    // with an unexpected value.
    if (type.isValid())
        entry.insert(QStringLiteral("tile-type"), type);
    return entry;
}

QVariantMap layout(const QVariantList& tiles)
{
    return QVariantMap{{QStringLiteral("persistent-apps"), tiles}};
}

// The file manager heads the list of every layout that can be read, even an empty one, so the
// expected lists get it here.
QStringList withFinder(const QStringList& paths)
{
    return QStringList{PlatformApps::finder()} + paths;
}

} // namespace

TEST(NativeDockSnapshot, ReadsTheAppsOfTheLayout)
{
    DockFiles files;
    ASSERT_TRUE(files.dir.isValid());

    struct Case {
        const char* name;
        QVariantMap preferences;
        std::optional<QStringList> appPaths;
    };
    // Here the file data is plain text where a dictionary belongs, so there is no URL to look up.
    const QVariantMap urlOnlyTile{
        {QStringLiteral("tile-data"), QVariantMap{{QStringLiteral("file-data"), QStringLiteral("nope")}}}};
    // Two kinds of bad input are kept apart. When the list is missing, is no array or holds an
    // element that is no dictionary, the whole result is absent, even if another tile is good. A
    // dictionary that merely describes no usable app is skipped and the rest still counts. For
    // example, the broken tiles case has three bad dictionaries before a.desktop and still yields
    // the file manager and a.desktop.
    const std::vector<Case> cases{
        {"no persistent-apps", {}, std::nullopt},
        {"persistent-apps not an array",
         {{QStringLiteral("persistent-apps"), QVariantMap{{QStringLiteral("x"), 1}}}}, std::nullopt},
        {"an element that is no dictionary", layout({tile(files.url("a.desktop")), QStringLiteral("x")}),
         std::nullopt},
        {"empty list starts with the file manager", layout({}), withFinder({})},
        {"file tile", layout({tile(files.url("a.desktop"))}), withFinder({files.path("a.desktop")})},
        {"tile type absent", layout({tile(files.url("a.desktop"), QVariant())}),
         withFinder({files.path("a.desktop")})},
        {"other tile types are skipped",
         layout({tile(files.url("a.desktop"), QStringLiteral("directory-tile")),
                 tile(files.url("Upper.DESKTOP"), QStringLiteral("spacer-tile")), tile(files.url("a.desktop"), 5)}),
         withFinder({})},
        {"extension in any letter case, other extensions skipped",
         layout({tile(files.url("notes.txt")), tile(files.url("Upper.DESKTOP"))}),
         withFinder({files.path("Upper.DESKTOP")})},
        {"percent-encoded path", layout({tile(files.url("My App.desktop"))}),
         withFinder({files.path("My App.desktop")})},
        {"remote hosts and other schemes are skipped",
         layout({tile(QStringLiteral("file://example.com") + files.path("a.desktop")),
                 tile(QStringLiteral("https://example.com/a.desktop")), tile(QStringLiteral("a.desktop"))}),
         withFinder({})},
        {"localhost is local", layout({tile(QStringLiteral("file://localhost") + files.path("a.desktop"))}),
         withFinder({files.path("a.desktop")})},
        {"symbolic link resolved, then dropped as a repeat",
         layout({tile(files.url("link.desktop")), tile(files.url("a.desktop"))}),
         withFinder({files.path("a.desktop")})},
        {"missing file is cleaned, not resolved",
         layout({tile(QStringLiteral("file:///no/such/dir/../app.desktop"))}),
         withFinder({QStringLiteral("/no/such/app.desktop")})},
        {"the file manager is not listed twice",
         layout({tile(QUrl::fromLocalFile(PlatformApps::finder()).toString())}), withFinder({})},
        {"broken tiles are skipped",
         layout({urlOnlyTile, tile(42), QVariantMap{{QStringLiteral("tile-type"), QStringLiteral("file-tile")}},
                 tile(files.url("a.desktop"))}),
         withFinder({files.path("a.desktop")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NativeDockSnapshot::fromPreferences(c.preferences).appPaths, c.appPaths);
    }
}

TEST(NativeDockSnapshot, TakesOnlyAPlausibleTileSize)
{
    struct Case {
        const char* name;
        QVariant value;
        std::optional<double> iconSize;
    };
    // The accepted range is 16 to 256 with both ends included, and nothing is rounded or clamped
    // into it: 15.9 and 257 give no size. The type matters as well, since the text "48" would be
    // in range if it were converted.
    const std::vector<Case> cases{
        {"integer", 48, 48.0},
        {"fraction", 48.5, 48.5},
        {"lower bound", 16, 16.0},
        {"upper bound", 256.0, 256.0},
        {"below range", 15.9, std::nullopt},
        {"above range", 257, std::nullopt},
        {"Boolean", true, std::nullopt},
        {"text", QStringLiteral("48"), std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {"infinite", std::numeric_limits<double>::infinity(), std::nullopt},
        {"absent", QVariant(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap preferences;
        // The absent case has to leave the key out, not store an invalid value under it.
        if (c.value.isValid())
            preferences.insert(QStringLiteral("tilesize"), c.value);
        const NativeDockSnapshot snapshot = NativeDockSnapshot::fromPreferences(preferences);
        EXPECT_EQ(snapshot.iconSize, c.iconSize);
        // No app list was given, so the paths stay absent whatever the tile size was. One part of
        // the snapshot never depends on the other here.
        EXPECT_FALSE(snapshot.appPaths.has_value());
    }
}

TEST(NativeDockSnapshot, ApplyingAnIconSizeSetsTheHeightFromThePadding)
{
    struct Case {
        double iconSize;
        double padding;
        double height;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The height is the icon size plus 6 plus twice the padding, with the padding held between 4
    // and 16. So 100 with padding 10 gives 126, and 48 with padding 20 gives 48 + 6 + 32 = 86.
    // Infinity counts as the smallest padding, not the largest. Icon 16 with padding 4 comes to 30
    // and is raised to 44.
    const std::vector<Case> cases{
        {48, 6, 48 + 6 + 12},   // twice the padding
        {48, 4, 48 + 6 + 8},    // smallest padding that counts
        {48, 20, 48 + 6 + 32},  // padding counts up to 16
        {48, 3.9, 48 + 6 + 8},  // too small: 8
        {48, nan, 48 + 6 + 8},
        {48, infinity, 48 + 6 + 8},
        {16, 4, 44},            // never below 44
        {100, 10, 100 + 6 + 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "icon " << c.iconSize << " padding " << c.padding);
        DockConfiguration configuration = DockConfiguration::standard();
        configuration.padding = c.padding;
        // A set value that must come through unchanged, as applying a size may touch only the icon
        // size and the height.
        configuration.spacing = 9;
        const DockConfiguration result = NativeDockSnapshot{std::nullopt, c.iconSize}.applying(configuration);
        EXPECT_EQ(result.iconSize, c.iconSize);
        EXPECT_EQ(result.height, c.height);
        EXPECT_EQ(result.spacing, 9);
        // With no app paths in the snapshot, the existing shortcuts have to survive.
        EXPECT_EQ(result.shortcuts, configuration.shortcuts);
        EXPECT_EQ(result.widgets, configuration.widgets);
    }
}

TEST(NativeDockSnapshot, ApplyingAppPathsKeepsTheIdOfTheSameFile)
{
    DockFiles files;
    ASSERT_TRUE(files.dir.isValid());
    DockConfiguration configuration = DockConfiguration::standard();
    const AppShortcut viaLink = AppShortcut::create(files.path("link.desktop"));
    const AppShortcut other = AppShortcut::create(QStringLiteral("/elsewhere/other.desktop"));
    const AppShortcut duplicate = AppShortcut::create(files.path("a.desktop"));
    // The first and third shortcuts both lead to a.desktop once the link is resolved. The middle
    // one matches nothing in the snapshot and has to disappear from the result.
    configuration.shortcuts = {viaLink, other, duplicate};

    const NativeDockSnapshot snapshot{QStringList{files.path("My App.desktop"), files.path("a.desktop")}, std::nullopt};
    const DockConfiguration result = snapshot.applying(configuration);

    ASSERT_EQ(result.shortcuts.size(), 2);
    EXPECT_EQ(result.shortcuts[0].path, files.path("My App.desktop"));
    // An app that had no shortcut before gets a fresh id, neither null nor borrowed from one of
    // the old shortcuts.
    EXPECT_FALSE(result.shortcuts[0].id.isNull());
    for (const AppShortcut& old : configuration.shortcuts)
        EXPECT_NE(result.shortcuts[0].id, old.id);
    // The first shortcut naming the same file after resolving links wins.
    EXPECT_EQ(result.shortcuts[1].path, files.path("a.desktop"));
    // The id comes from the old shortcut, but the path checked above is the snapshot's own, not
    // that of the link.
    EXPECT_EQ(result.shortcuts[1].id, viaLink.id);
    EXPECT_EQ(result.iconSize, configuration.iconSize);
    EXPECT_EQ(result.height, configuration.height);

    // An empty list and an absent one differ: the empty list clears the shortcuts, while a
    // snapshot with neither part returns the configuration as it was.
    EXPECT_TRUE((NativeDockSnapshot{QStringList{}, std::nullopt}.applying(configuration).shortcuts.isEmpty()));
    EXPECT_EQ(NativeDockSnapshot{}.applying(configuration), configuration);
}

TEST(NativeDockSnapshot, ReadAndAppliedTogether)
{
    DockFiles files;
    ASSERT_TRUE(files.dir.isValid());
    QVariantMap preferences = layout({tile(files.url("a.desktop"))});
    preferences.insert(QStringLiteral("tilesize"), 64);
    const NativeDockSnapshot snapshot = NativeDockSnapshot::fromPreferences(preferences);
    // The tile size was stored as the integer 64 and compares equal to the floating point 64.0 in
    // the snapshot.
    EXPECT_EQ(snapshot, (NativeDockSnapshot{withFinder({files.path("a.desktop")}), 64.0}));

    DockConfiguration configuration = DockConfiguration::standard();
    configuration.padding = 6;
    const DockConfiguration result = snapshot.applying(configuration);
    ASSERT_EQ(result.shortcuts.size(), 2);
    EXPECT_EQ(result.shortcuts[0].path, PlatformApps::finder());
    // Padding 6 counts twice: 64 + 6 + 12 = 82.
    EXPECT_EQ(result.height, 64 + 6 + 12);
}
