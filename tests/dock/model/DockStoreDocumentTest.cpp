// Loading, migrating and saving the configuration document.

#include "dock/model/DockStoreTestFixture.h"

#include "foundation/Json.h"
#include "platform/DataFolder.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The message of a document that could not be read, as the user sees it.
const QString documentLoadFailedText =
    QStringLiteral("Saved configuration could not be loaded. Defaults are shown; save a change to replace it.");

// Leaving preserveWidth empty differs from false in the document, yet the width step treats both
// as free to move; only true pins the width.
DockWidget documentWidget(WidgetKind kind, double width, std::optional<bool> preserveWidth = std::nullopt)
{
    DockWidget w = DockWidget::create(kind);
    w.width = width;
    w.preserveWidth = preserveWidth;
    return w;
}

// A configuration that every version step changes somewhere.
DockConfiguration oldStyleConfiguration()
{
    DockConfiguration c = DockConfiguration::standard();
    // The first width is a hair off 158, close enough for the width step to move it. The second is
    // marked as preserved and must come through every version as 90.
    c.widgets = {documentWidget(WidgetKind::cpu, 158.005), documentWidget(WidgetKind::memory, 90, true)};
    c.height = 80;
    c.padding = 10;
    c.spacing = 9;
    c.iconSize = 30;
    c.opacity = 0.6;
    c.material = DockMaterial::glass;
    c.appearance = DockAppearance::light;
    c.segmented = true;
    // Every glass field gets a value that differs from what the migration writes, so a reset field
    // can be told from an untouched one.
    DockGlassSettings glass;
    glass.clarity = GlassClarity::soft;
    glass.tint = 0.3;
    glass.edge = 0.1;
    glass.widgetBacking = 0.2;
    glass.shadow = false;
    glass.blurRadius = 5;
    glass.removeSystemWash = false;
    glass.whiteTint = 0.05;
    glass.lensIntensity = 0.9;
    c.glassSettings = glass;
    return c;
}

// A fresh id per call lets a test find its own profile again among those the store adds. No
// starter role is set.
SavedPreset documentUserProfile(const DockConfiguration& configuration, const QString& name = QStringLiteral("Mine"))
{
    SavedPreset preset;
    preset.id = QUuid::createUuid();
    preset.name = name;
    preset.configuration = configuration;
    return preset;
}

// A profile list that starter preparation leaves alone: Home, Default, Work.
QList<SavedPreset> starterProfiles(const DockConfiguration& live)
{
    SavedPreset home = documentUserProfile(live, QStringLiteral("Home"));
    home.starter = StarterProfile::home;
    // The Default profile differs from the other two in mirroring the native dock as well as in
    // its role.
    DockConfiguration standard = live;
    standard.mirrorNativeDock = true;
    SavedPreset defaultProfile = documentUserProfile(standard, QStringLiteral("Default"));
    defaultProfile.starter = StarterProfile::standard;
    SavedPreset work = documentUserProfile(live, QStringLiteral("Work"));
    work.starter = StarterProfile::work;
    return {home, defaultProfile, work};
}

// Builds the smallest document with the required keys. The content is written by the current
// toJson() whatever the version says, so an "old" document differs from a new one in its number
// alone. Optional keys such as the shelf are added by the tests that need them.
QJsonObject document(int version, const DockConfiguration& configuration, const QList<SavedPreset>& presets)
{
    QJsonArray list;
    for (const SavedPreset& preset : presets)
        list.append(preset.toJson());
    return QJsonObject{
        {QStringLiteral("version"), version},
        {QStringLiteral("configuration"), configuration.toJson()},
        {QStringLiteral("presets"), list},
    };
}

// Searches by id, because the store may hold starter profiles beside the ones a test wrote.
// Returns null when there is no match; the pointer leads into the store's list, so use it before
// the profiles change.
const SavedPreset* findPreset(const DockStore& store, const QUuid& id)
{
    for (const SavedPreset& preset : store.presets()) {
        if (preset.id == id)
            return &preset;
    }
    return nullptr;
}

QStringList unreadableCopies(const QString& folder)
{
    // Hidden files are included and the list is sorted by name, so that two listings taken at
    // different times can be compared directly. A dangling link is not matched by QDir::Files,
    // which is why the link test lists the folder itself.
    return QDir(folder).entryList({QStringLiteral("configuration.json.unreadable-*")}, QDir::Files | QDir::Hidden,
                                  QDir::Name);
}

// A file that cannot be opened gives the same empty result as an empty file. Comparing with
// non-empty bytes therefore also proves that the file exists.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(DockStoreFixture, FirstStartWithoutDocumentShowsDefaultsAndWritesNothing)
{
    auto store = makeStore();
    EXPECT_FALSE(store->message().has_value());
    EXPECT_FALSE(store->configuration().autoWidth);
    EXPECT_TRUE(store->dockVisible());
    ASSERT_TRUE(store->file().has_value());
    EXPECT_EQ(*store->file(), documentPath());
    // Waits 200 ms beyond the save delay, so a save wrongly scheduled by the mere start would have
    // run by now.
    spinFor(DockStore::saveDebounceMs + 200);
    EXPECT_FALSE(QFile::exists(documentPath()));

    // The first change creates the folder and the document.
    DockConfiguration changed = store->configuration();
    changed.spacing = changed.spacing + 2;
    // No explicit save() follows: the change itself has to schedule the write, which waitUntil
    // then lets happen.
    store->setConfiguration(changed);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(documentPath()); }));
    EXPECT_EQ(readDocumentObject().value(QStringLiteral("version")).toInt(), 11);
}

TEST_F(DockStoreFixture, DocumentLivesInTheDataFolderByDefault)
{
    const auto folder = DataFolder::applicationSupport();
    ASSERT_TRUE(folder.has_value());
    // Passing no path makes the store choose its own, which must be configuration.json directly
    // inside the data folder.
    DockStore store(false, std::nullopt, environment());
    ASSERT_TRUE(store.file().has_value());
    EXPECT_EQ(*store.file(), *folder + QStringLiteral("/configuration.json"));
    EXPECT_TRUE(QDir::isAbsolutePath(*store.file()));
}

TEST_F(DockStoreFixture, WithoutDataFolderNothingIsSaved)
{
    // An override holding no value stands for a system that offers no data folder, unlike
    // clearOverride(), which drops the override altogether.
    DataFolder::setOverride(std::nullopt);
    {
        // The inner block ends the store's life while the override still holds, so its destructor
        // sees the same missing folder as its constructor did.
        DockStore store(false, std::nullopt, environment());
        EXPECT_FALSE(store.file().has_value());
        QSignalSpy saved(&store, &DockStore::saved);
        store.save();
        // The signal comes from within save() and not from a later event, so it can be counted
        // right away. Its first argument tells whether the write worked.
        ASSERT_EQ(saved.count(), 1);
        EXPECT_FALSE(saved.at(0).at(0).toBool());
        EXPECT_EQ(store.message(), QStringLiteral("Could not save settings: no per-user data folder is available."));
        // A store without a path must not fall back to a bare file name, which would land in the
        // working directory.
        EXPECT_FALSE(QFile::exists(QStringLiteral("configuration.json")));
    }
    DataFolder::clearOverride();
}

TEST_F(DockStoreFixture, MigratesEveryVersion)
{
    // One row holds the look expected after loading the same old-style configuration under a given
    // version number. The last field says whether the cpu widget's width was moved to today's
    // default.
    struct Expected {
        int version;
        DockAppearance appearance;
        DockMaterial material;
        double opacity, height, padding, spacing, iconSize;
        bool segmented;
        GlassClarity clarity;
        double tint, edge, backing;
        bool shadow;
        double blurRadius;
        bool removeSystemWash;
        double whiteTint, lensIntensity;
        bool cpuAtCurrentDefault;
    };
    using A = DockAppearance;
    using M = DockMaterial;
    using G = GlassClarity;
    // Rows run from new to old, and a lower version gathers the changes of those above it. Version
    // 11 changes nothing and 10 moves the cpu width; 9 also resets blur, wash, white tint and
    // lens. From 6 down the material becomes mooryGlass, with tint 0 and no segments, from 4 down
    // the other glass fields fall back, and from 3 down the icon size is 34. Version 2 adds
    // height, padding and spacing, and version 1 appearance and opacity.
    const std::vector<Expected> table{
        {11, A::light, M::glass, 0.6, 80, 10, 9, 30, true, G::soft, 0.3, 0.1, 0.2, false, 5, false, 0.05, 0.9, false},
        {10, A::light, M::glass, 0.6, 80, 10, 9, 30, true, G::soft, 0.3, 0.1, 0.2, false, 5, false, 0.05, 0.9, true},
        {9, A::light, M::glass, 0.6, 80, 10, 9, 30, true, G::soft, 0.3, 0.1, 0.2, false, 0, true, 0, 0.5, true},
        {8, A::light, M::glass, 0.6, 80, 10, 9, 30, true, G::soft, 0.3, 0.1, 0.2, false, 0, true, 0, 0.5, true},
        // Glass (not moory glass) keeps its tint through step 7.
        {7, A::light, M::glass, 0.6, 80, 10, 9, 30, true, G::soft, 0.3, 0.1, 0.2, false, 0, true, 0, 0.5, true},
        {6, A::light, M::mooryGlass, 0.6, 80, 10, 9, 30, false, G::soft, 0, 0.1, 0.2, false, 0, true, 0, 0.5, true},
        {5, A::light, M::mooryGlass, 0.6, 80, 10, 9, 30, false, G::soft, 0, 0.1, 0.2, false, 0, true, 0, 0.5, true},
        {4, A::light, M::mooryGlass, 0.6, 80, 10, 9, 30, false, G::clear, 0, 0, 0.15, true, 0, true, 0, 0.5, true},
        {3, A::light, M::mooryGlass, 0.6, 80, 10, 9, 34, false, G::clear, 0, 0, 0.15, true, 0, true, 0, 0.5, true},
        {2, A::light, M::mooryGlass, 0.6, 64, 6, 4, 34, false, G::clear, 0, 0, 0.15, true, 0, true, 0, 0.5, true},
        {1, A::dark, M::mooryGlass, 1.0, 64, 6, 4, 34, false, G::clear, 0, 0, 0.15, true, 0, true, 0, 0.5, true},
    };

    // The profile's look is chosen to be changed by the steps if they touched it: a material other
    // than mooryGlass and a blur radius of 7, where the live configuration ends up with 0. Its cpu
    // width is the one thing that should move.
    DockConfiguration profileConfiguration = DockConfiguration::standard();
    profileConfiguration.material = DockMaterial::frosted;
    profileConfiguration.appearance = DockAppearance::light;
    DockGlassSettings profileGlass;
    profileGlass.blurRadius = 7;
    profileConfiguration.glassSettings = profileGlass;
    profileConfiguration.widgets = {documentWidget(WidgetKind::cpu, 158.005)};

    for (const Expected& e : table) {
        SCOPED_TRACE(e.version);
        const SavedPreset profile = documentUserProfile(profileConfiguration);
        writeDocument(document(e.version, oldStyleConfiguration(), {profile}));
        auto store = makeStore();
        // Stops this test at a failed load, because the store would then show defaults and each
        // later check would fail for a misleading reason.
        ASSERT_FALSE(store->message().has_value()) << store->message()->toStdString();

        const DockConfiguration& c = store->configuration();
        EXPECT_EQ(c.appearance, e.appearance);
        EXPECT_EQ(c.material, e.material);
        EXPECT_DOUBLE_EQ(c.opacity, e.opacity);
        EXPECT_DOUBLE_EQ(c.height, e.height);
        EXPECT_DOUBLE_EQ(c.padding, e.padding);
        EXPECT_DOUBLE_EQ(c.spacing, e.spacing);
        EXPECT_DOUBLE_EQ(c.iconSize, e.iconSize);
        EXPECT_EQ(c.segmented, e.segmented);
        // The optional has to be checked before the reference below is taken from it.
        ASSERT_TRUE(c.glassSettings.has_value());
        const DockGlassSettings& g = *c.glassSettings;
        EXPECT_EQ(g.clarity, e.clarity);
        EXPECT_DOUBLE_EQ(g.tint, e.tint);
        EXPECT_DOUBLE_EQ(g.edge, e.edge);
        EXPECT_DOUBLE_EQ(g.widgetBacking, e.backing);
        EXPECT_EQ(g.shadow, e.shadow);
        // Comparing with a filled optional tells a value of 0 from none at all. At version 9, for
        // instance, the blur radius must be written as 0 and not just cleared.
        EXPECT_EQ(g.blurRadius, std::optional<double>(e.blurRadius));
        EXPECT_EQ(g.removeSystemWash, std::optional<bool>(e.removeSystemWash));
        EXPECT_EQ(g.whiteTint, std::optional<double>(e.whiteTint));
        EXPECT_EQ(g.lensIntensity, std::optional<double>(e.lensIntensity));

        ASSERT_EQ(c.widgets.size(), 2);
        // The width step runs for versions up to 10, so only the version 11 row keeps 158.005.
        EXPECT_DOUBLE_EQ(c.widgets[0].width, e.cpuAtCurrentDefault ? defaultWidth(WidgetKind::cpu) : 158.005);
        EXPECT_DOUBLE_EQ(c.widgets[1].width, 90); // preserved

        // Profiles keep their own look and get only the width step.
        const SavedPreset* loaded = findPreset(*store, profile.id);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->configuration.material, DockMaterial::frosted);
        EXPECT_EQ(loaded->configuration.appearance, DockAppearance::light);
        ASSERT_TRUE(loaded->configuration.glassSettings.has_value());
        // A blur radius of 0 here would mean that the glass reset had been applied to profiles
        // too.
        EXPECT_EQ(loaded->configuration.glassSettings->blurRadius, std::optional<double>(7));
        EXPECT_DOUBLE_EQ(loaded->configuration.widgets[0].width,
                         e.cpuAtCurrentDefault ? defaultWidth(WidgetKind::cpu) : 158.005);
    }
}

TEST_F(DockStoreFixture, WidthStepMovesOnlyWidgetsAtTheFormerDefault)
{
    struct Case {
        int version;
        WidgetKind kind;
        double width;
        std::optional<bool> preserve;
        double expected;
    };
    // The cpu rows probe the tolerance around 158: 158.005 and 157.995 are close enough to move,
    // 158.02 is not. A preserved width stays, as does anything in a version 11 document, and a
    // clock 4 wider than its default counts as the user's own choice.
    const std::vector<Case> table{
        {10, WidgetKind::cpu, 158.005, std::nullopt, defaultWidth(WidgetKind::cpu)},
        {10, WidgetKind::cpu, 157.995, false, defaultWidth(WidgetKind::cpu)},
        {10, WidgetKind::cpu, 158.02, std::nullopt, 158.02},
        {10, WidgetKind::cpu, 158.005, true, 158.005},
        {11, WidgetKind::cpu, 158.005, std::nullopt, 158.005},
        {10, WidgetKind::github, 230, std::nullopt, defaultWidth(WidgetKind::github)},
        {10, WidgetKind::clock, defaultWidth(WidgetKind::clock) + 4, std::nullopt, defaultWidth(WidgetKind::clock) + 4},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(rawValue(c.kind).toStdString() + " " + std::to_string(c.version));
        DockConfiguration configuration = DockConfiguration::standard();
        configuration.widgets = {documentWidget(c.kind, c.width, c.preserve)};
        writeDocument(document(c.version, configuration, {}));
        auto store = makeStore();
        ASSERT_FALSE(store->message().has_value());
        // Guards the index on the next line, as an empty list would otherwise be read out of
        // bounds.
        ASSERT_EQ(store->configuration().widgets.size(), 1);
        EXPECT_DOUBLE_EQ(store->configuration().widgets[0].width, c.expected);
    }
}

TEST_F(DockStoreFixture, CurrentDocumentSurvivesLoadAndSave)
{
    // Starts from the configuration that the steps would alter, so that any step wrongly run on a
    // version 11 document shows up as a difference.
    DockConfiguration live = oldStyleConfiguration();
    live.height = 300; // normalised to 128 on load and on save
    QList<SavedPreset> presets = starterProfiles(live);
    // The profiles are written already normalised, so the lists read back can be compared with
    // them directly; only the live configuration goes in with a height out of range.
    for (SavedPreset& preset : presets)
        preset.configuration.normalize();
    const QUuid active = presets[0].id;
    const SharedDockPresentation shared(live);
    // A space and a letter outside ASCII make sure that percent encoding survives the way into the
    // document and back.
    const QList<QUrl> shelf{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/ü.pdf"))};

    QJsonObject doc = document(11, live, presets);
    doc.insert(QStringLiteral("activePresetID"), json::uuidText(active));
    doc.insert(QStringLiteral("sharedPresentation"), shared.toJson());
    doc.insert(QStringLiteral("shelf"), QJsonArray{shelf[0].toString(QUrl::FullyEncoded),
                                                   shelf[1].toString(QUrl::FullyEncoded)});
    doc.insert(QStringLiteral("shelfIndicatorDismissed"), true);
    // A key the store does not know must not make the load fail; the end of this test checks that
    // it is not carried over either.
    doc.insert(QStringLiteral("someFutureKey"), QStringLiteral("ignored"));
    writeDocument(doc);

    auto store = makeStore();
    ASSERT_FALSE(store->message().has_value());
    // The expected value comes from the same normalize() the store applies, so this compares whole
    // configurations. The separate height check pins one concrete result, 300 becoming 128.
    DockConfiguration normalized = live;
    normalized.normalize();
    presets[0].configuration = normalized; // the stash brings Home up to date
    EXPECT_EQ(store->configuration(), normalized);
    EXPECT_DOUBLE_EQ(store->configuration().height, 128);
    EXPECT_EQ(store->activePresetID(), std::optional<QUuid>(active));
    EXPECT_EQ(store->sharedPresentation(), std::optional<SharedDockPresentation>(shared));
    EXPECT_EQ(store->shelf(), shelf);
    EXPECT_TRUE(store->shelfIndicatorDismissed());

    QSignalSpy saved(store.get(), &DockStore::saved);
    store->save();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_TRUE(saved.at(0).at(0).toBool());

    const QJsonObject written = readDocumentObject();
    EXPECT_EQ(written.value(QStringLiteral("version")).toInt(), 11);
    // The file is decoded before it is compared, so the order of keys and the formatting of
    // numbers in the text do not matter.
    EXPECT_EQ(DockConfiguration::fromJson(written.value(QStringLiteral("configuration"))), normalized);
    QList<SavedPreset> writtenPresets;
    for (const QJsonValue& value : written.value(QStringLiteral("presets")).toArray())
        writtenPresets.append(SavedPreset::fromJson(value));
    EXPECT_EQ(writtenPresets, presets);
    EXPECT_EQ(written.value(QStringLiteral("activePresetID")).toString(), json::uuidText(active));
    EXPECT_EQ(SharedDockPresentation::fromJson(written.value(QStringLiteral("sharedPresentation"))), shared);
    const QJsonArray writtenShelf = written.value(QStringLiteral("shelf")).toArray();
    ASSERT_EQ(writtenShelf.size(), 2);
    // Compares URLs and not their text, which leaves the store free in how it encodes them.
    EXPECT_EQ(QUrl(writtenShelf[0].toString()), shelf[0]);
    EXPECT_EQ(QUrl(writtenShelf[1].toString()), shelf[1]);
    EXPECT_TRUE(written.value(QStringLiteral("shelfIndicatorDismissed")).toBool());
    EXPECT_FALSE(written.contains(QStringLiteral("someFutureKey")));
}

TEST_F(DockStoreFixture, SavingOmitsAbsentOptionalKeys)
{
    auto store = makeStore();
    // Clears any active profile the start may have chosen, so that there is nothing to write for
    // that key.
    store->setActivePresetID(std::nullopt);
    store->save();
    const QJsonObject written = readDocumentObject();
    EXPECT_FALSE(written.contains(QStringLiteral("activePresetID")));
    // Whether a fresh store has a shared look is left open here; the rule is that the key exists
    // exactly when there is a value.
    EXPECT_EQ(written.contains(QStringLiteral("sharedPresentation")), store->sharedPresentation().has_value());
    // Unlike the optional keys these are written in any case, so empty lists and a false flag
    // still appear with their proper types. A document without presets would not load again.
    EXPECT_TRUE(written.value(QStringLiteral("presets")).isArray());
    EXPECT_TRUE(written.value(QStringLiteral("shelf")).isArray());
    EXPECT_TRUE(written.value(QStringLiteral("shelfIndicatorDismissed")).isBool());
}

TEST_F(DockStoreFixture, ShelfKeepsTheFirstTwelveAcceptedFiles)
{
    // Three entries that the shelf refuses come first, to show that they use up none of the twelve
    // places. The file on localhost counts as local and is accepted.
    QJsonArray shelf{
        QStringLiteral("file://example.com/remote.txt"), // another host
        QStringLiteral("file:///tmp/folder/"),           // a folder
        QStringLiteral("https://example.com/page.txt"),  // not a file
        QStringLiteral("file://localhost/tmp/local.txt"),
    };
    QList<QUrl> expected{QUrl(QStringLiteral("file://localhost/tmp/local.txt"))};
    // Fifteen more files follow. With the localhost entry in first place, shelf-0 to shelf-10 fill
    // the remaining eleven places and shelf-11 to shelf-14 are dropped, so the earliest entries
    // win.
    for (int i = 0; i < 15; ++i) {
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/shelf-%1.txt").arg(i));
        shelf.append(url.toString(QUrl::FullyEncoded));
        if (expected.size() < 12)
            expected.append(url);
    }
    QJsonObject doc = document(11, DockConfiguration::standard(), {});
    doc.insert(QStringLiteral("shelf"), shelf);
    writeDocument(doc);

    auto store = makeStore();
    ASSERT_FALSE(store->message().has_value());
    EXPECT_EQ(store->shelf(), expected);
    // The document lacks this key, and a missing key reads as false.
    EXPECT_FALSE(store->shelfIndicatorDismissed());
}

TEST_F(DockStoreFixture, UnreadableDocumentsLeaveTheDefaults)
{
    // The height of 90, the profile, the shelf entry and the dismissed flag are markers. If any of
    // them shows up after a failed load, the document was applied in part.
    DockConfiguration marked = DockConfiguration::standard();
    marked.height = 90;
    const SavedPreset profile = documentUserProfile(marked);
    // Builds a new, complete document on each call, so that the two helpers below can break one
    // key without affecting the next case.
    const auto valid = [&] {
        QJsonObject doc = document(11, marked, {profile});
        doc.insert(QStringLiteral("shelf"), QJsonArray{QStringLiteral("file:///tmp/kept.txt")});
        doc.insert(QStringLiteral("shelfIndicatorDismissed"), true);
        return doc;
    };
    const auto without = [&](const QString& key) {
        QJsonObject doc = valid();
        doc.remove(key);
        return QJsonDocument(doc).toJson();
    };
    const auto with = [&](const QString& key, const QJsonValue& value) {
        QJsonObject doc = valid();
        doc.insert(key, value);
        return QJsonDocument(doc).toJson();
    };
    SharedDockPresentation shared(marked);
    // The shared look is optional as a whole, but once present it must be complete; a missing
    // white tint fails the entire document.
    QJsonObject sharedWithoutTint = shared.toJson();
    sharedWithoutTint.remove(QStringLiteral("whiteTint"));
    QJsonObject nameless = profile.toJson();
    nameless.remove(QStringLiteral("name"));
    QJsonObject badConfiguration = marked.toJson();
    badConfiguration.insert(QStringLiteral("height"), QStringLiteral("tall"));

    // Covers the layers a load passes through: text that does not parse, a wrong root, required
    // keys missing or null, and faulty parts inside. Versions 0 and 12 lie just outside the
    // accepted range of 1 to 11. A shelf of the wrong type is fatal, whereas a bad entry within a
    // proper shelf list costs just that entry.
    const std::vector<std::pair<const char*, QByteArray>> table{
        {"empty file", QByteArray()},
        {"invalid JSON", QByteArrayLiteral("{\"version\": 11, ")},
        {"not an object", QByteArrayLiteral("[1, 2]")},
        {"missing version", without(QStringLiteral("version"))},
        {"missing configuration", without(QStringLiteral("configuration"))},
        {"missing presets", without(QStringLiteral("presets"))},
        {"null presets", with(QStringLiteral("presets"), QJsonValue::Null)},
        {"version 0", with(QStringLiteral("version"), 0)},
        {"version 12", with(QStringLiteral("version"), 12)},
        {"version as text", with(QStringLiteral("version"), QStringLiteral("11"))},
        {"shared look without white tint", with(QStringLiteral("sharedPresentation"), sharedWithoutTint)},
        {"profile without name", with(QStringLiteral("presets"), QJsonArray{nameless})},
        {"malformed configuration", with(QStringLiteral("configuration"), badConfiguration)},
        {"shelf not an array", with(QStringLiteral("shelf"), QStringLiteral("file:///tmp/kept.txt"))},
    };
    for (const auto& [name, bytes] : table) {
        SCOPED_TRACE(name);
        writeDocument(bytes);
        {
            // The store lives in a block of its own, so it is gone before the document is removed
            // for the next case.
            auto store = makeStore();
            EXPECT_EQ(store->message(), documentLoadFailedText);
            EXPECT_DOUBLE_EQ(store->configuration().height, DockConfiguration::standard().height);
            EXPECT_FALSE(store->configuration().autoWidth);
            // Profiles are not salvaged either, even where the fault lies in another key.
            EXPECT_EQ(findPreset(*store, profile.id), nullptr);
            EXPECT_TRUE(store->shelf().isEmpty());
            EXPECT_FALSE(store->shelfIndicatorDismissed());
            // Runs the event loop for a moment so that work queued by the start could show its
            // effect on the file.
            spinFor(50);
            EXPECT_EQ(readDocument(), bytes); // untouched until a save
        }
        QFile::remove(documentPath());
    }
}

// A document that could not be loaded is moved aside by the first save, never
// overwritten or deleted.
TEST_F(DockStoreFixture, FailedLoadKeepsTheOldDocumentBesideTheNewOne)
{
    DockConfiguration configuration = DockConfiguration::standard();
    // Two different failures: a document that parses well but carries too high a version, and
    // bytes that are no valid JSON. Both must be kept as they are.
    const std::vector<std::pair<const char*, QByteArray>> table{
        {"version 12", QJsonDocument(document(12, configuration, {})).toJson(QJsonDocument::Compact)},
        {"corrupt", QByteArrayLiteral("{\"version\": 11, \"configuration\": {\x01\xff")},
    };
    // The copy's name ends in an eight-digit date and a six-digit time. The optional last number
    // serves when that name is already taken.
    const QRegularExpression copyName(QStringLiteral(R"(^configuration\.json\.unreadable-\d{8}-\d{6}(-\d+)?$)"));
    for (const auto& [name, bytes] : table) {
        SCOPED_TRACE(name);
        // Clears the copies left by the previous case, as the count below expects exactly one.
        QDir(documentFolder()).removeRecursively();
        writeDocument(bytes);
        auto store = makeStore();
        ASSERT_EQ(store->message(), documentLoadFailedText);

        QSignalSpy saved(store.get(), &DockStore::saved);
        store->save();
        ASSERT_EQ(saved.count(), 1);
        EXPECT_TRUE(saved.at(0).at(0).toBool());

        const QStringList copies = unreadableCopies(documentFolder());
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(copyName.match(copies[0]).hasMatch()) << copies[0].toStdString();
        EXPECT_EQ(fileBytes(documentFolder() + QLatin1Char('/') + copies[0]), bytes);
        EXPECT_EQ(readDocumentObject().value(QStringLiteral("version")).toInt(), 11);
        // A save that worked does not take back the notice about the failed load, so the user can
        // still learn why defaults are shown.
        EXPECT_EQ(store->message(), documentLoadFailedText);

        // Later saves replace the new document only.
        store->save();
        // Once the unreadable document is out of the way, the file in its place is the store's
        // own. Moving that aside again would leave a new copy after every save.
        EXPECT_EQ(unreadableCopies(documentFolder()), copies);
        EXPECT_EQ(fileBytes(documentFolder() + QLatin1Char('/') + copies[0]), bytes);
    }
}

TEST_F(DockStoreFixture, MovingAsideNeverReplacesAnEarlierCopy)
{
    // Take the names of this second and the next two, so the move has to
    // find a free name of its own.
    QDir().mkpath(documentFolder());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList taken;
    for (int s = 0; s < 3; ++s) {
        // The path has to follow the store's naming pattern exactly, in UTC, or the names would
        // not collide and the test would prove nothing.
        const QString path = documentPath() + QStringLiteral(".unreadable-")
                             + now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier copy");
        taken.append(path);
    }
    const QByteArray broken = QByteArrayLiteral("not json at all");
    writeDocument(broken);
    auto store = makeStore();
    store->save();

    for (const QString& path : taken)
        EXPECT_EQ(fileBytes(path), QByteArrayLiteral("earlier copy"));
    // Three earlier copies and the one just moved make four; fewer would mean that one had been
    // replaced.
    const QStringList copies = unreadableCopies(documentFolder());
    EXPECT_EQ(copies.size(), 4);
    // The name the store picked is not known here, so the moved document is recognised by its
    // bytes, which must turn up exactly once.
    int found = 0;
    for (const QString& copy : copies)
        found += fileBytes(documentFolder() + QLatin1Char('/') + copy) == broken ? 1 : 0;
    EXPECT_EQ(found, 1);
    EXPECT_EQ(readDocumentObject().value(QStringLiteral("version")).toInt(), 11);
}

TEST_F(DockStoreFixture, SaveFailureIsReportedAndRetried)
{
    // The document's folder is taken by a plain file.
    QDir().mkpath(folder.path());
    {
        // With a file at this path the folder cannot be created, so writing the document must
        // fail. The block closes the file, and so flushes its text, before the store starts.
        QFile blocker(documentFolder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("in the way");
    }
    auto store = makeStore();
    DockConfiguration changed = store->configuration();
    changed.spacing = 11;
    store->setConfiguration(changed);

    // The spy is set up after the change, and the event loop is not run from here on, so the
    // counts belong to the two explicit saves and not to the delayed one.
    QSignalSpy saved(store.get(), &DockStore::saved);
    store->save();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_FALSE(saved.at(0).at(0).toBool());
    ASSERT_TRUE(store->message().has_value());
    EXPECT_TRUE(store->message()->startsWith(DockStore::saveFailedPrefix));
    // The message must be longer than its fixed prefix, meaning that a reason follows it.
    EXPECT_GT(store->message()->size(), DockStore::saveFailedPrefix.size());
    // A failed save leaves the change in memory, which is what makes the later retry possible.
    EXPECT_DOUBLE_EQ(store->configuration().spacing, 11);
    // The store must not clear the obstacle away by itself, since the file is not its own.
    EXPECT_EQ(fileBytes(documentFolder()), QByteArrayLiteral("in the way"));

    QFile::remove(documentFolder());
    // The change is not set again: the second save alone has to write the value the first one
    // could not.
    store->save();
    ASSERT_EQ(saved.count(), 2);
    EXPECT_TRUE(saved.at(1).at(0).toBool());
    EXPECT_DOUBLE_EQ(DockConfiguration::fromJson(readDocumentObject().value(QStringLiteral("configuration"))).spacing,
                     11);
}

namespace {

// Collects the warnings written while it lives.
class DocumentWarnings {
public:
    // Installing a handler affects the whole process and returns the previous one, which is kept
    // for the destructor. Handler and messages are static, so have no more than one of these
    // objects alive at a time: a second would store this class's own handler as the previous one.
    DocumentWarnings() { s_previous = qInstallMessageHandler(&DocumentWarnings::handle); }
    ~DocumentWarnings()
    {
        // The old handler goes back first, so nothing more can be added when the list is cleared
        // for the next user.
        qInstallMessageHandler(s_previous);
        s_messages.clear();
    }
    // A copy would run the destructor a second time and wipe messages still in use.
    DocumentWarnings(const DocumentWarnings&) = delete;
    DocumentWarnings& operator=(const DocumentWarnings&) = delete;
    const QStringList& messages() const { return s_messages; }

private:
    // Qt takes a plain function pointer here, so this must be static and so must the list it
    // fills. Messages are not passed on to the previous handler, and types other than warnings are
    // dropped while the object lives.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg)
            s_messages.append(message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_messages;
};

// Returns the stored text itself instead of URLs, so that a test can also check the encoding. A
// missing shelf gives an empty list, as does one that is not an array.
QStringList shelfTexts(const QJsonObject& document)
{
    QStringList texts;
    for (const QJsonValue& value : document.value(QStringLiteral("shelf")).toArray())
        texts.append(value.toString());
    return texts;
}

} // namespace

// A shelf entry that is no URL costs that entry only, never the document.
TEST_F(DockStoreFixture, UndecodableShelfEntriesAreLeftOutAndTheRestLoads)
{
    DockConfiguration marked = DockConfiguration::standard();
    marked.height = 90;
    const SavedPreset profile = documentUserProfile(marked);
    QJsonObject doc = document(11, marked, {profile});
    doc.insert(QStringLiteral("shelf"),
               QJsonArray{
                   QStringLiteral(""),                 // what a drop of "file://///data" was saved as
                   3,                                   // not text
                   QJsonValue::Null,                    // not text
                   QJsonObject{},                       // not text
                   QStringLiteral("file:///tmp/kept.txt"),
                   QStringLiteral("http://[::1"),       // no URL
                   QStringLiteral("file://"),           // a URL naming no file: not on the shelf
                   QStringLiteral("file:///tmp/also%20kept.txt"),
               });
    doc.insert(QStringLiteral("shelfIndicatorDismissed"), true);
    writeDocument(doc);

    // Must exist before the store does, because the warning is written while the document loads.
    DocumentWarnings warnings;
    auto store = makeStore();
    EXPECT_FALSE(store->message().has_value());
    EXPECT_DOUBLE_EQ(store->configuration().height, 90);
    EXPECT_NE(findPreset(*store, profile.id), nullptr);
    EXPECT_TRUE(store->shelfIndicatorDismissed());
    EXPECT_EQ(store->shelf(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/kept.txt")),
                                           QUrl::fromLocalFile(QStringLiteral("/tmp/also kept.txt"))}));
    // The load notes what it left out.
    const QStringList notes = warnings.messages().filter(QStringLiteral("shelf"));
    ASSERT_EQ(notes.size(), 1) << notes.join(u'\n').toStdString();
    EXPECT_TRUE(notes[0].contains(QStringLiteral("5 file shelf entries"))) << notes[0].toStdString();
    EXPECT_TRUE(notes[0].contains(documentPath()));

    store->save();
    // The save drops the unusable entries for good and keeps the space as %20.
    EXPECT_EQ(shelfTexts(readDocumentObject()),
              (QStringList{QStringLiteral("file:///tmp/kept.txt"), QStringLiteral("file:///tmp/also%20kept.txt")}));
}

// A file URL that names no path, as a dropped "file://///data" becomes, is
// refused by the shelf, so the next start still reads the document.
TEST_F(DockStoreFixture, AFileURLNamingNoPathNeverReachesTheDocument)
{
    const QUrl kept = QUrl::fromLocalFile(QStringLiteral("/tmp/kept.txt"));
    {
        // This store ends with the block, so the second one below starts from the file alone.
        auto store = makeStore();
        ASSERT_TRUE(store->retainSharedFiles({kept}));
        // Set after the accepted call and checked after the refused ones, so a refused drop that
        // touched the flag would be noticed.
        store->setShelfIndicatorDismissed(true);
        // A refusal is reported by the return value and must leave the file accepted before it on
        // the shelf.
        EXPECT_FALSE(store->retainSharedFiles({QUrl::fromLocalFile(QStringLiteral("///data"))}));
        EXPECT_FALSE(store->retainSharedFiles({QUrl(QStringLiteral("file://"))}));
        EXPECT_EQ(store->shelf(), QList<QUrl>{kept});
        EXPECT_TRUE(store->shelfIndicatorDismissed());
        store->save();
    }
    EXPECT_EQ(shelfTexts(readDocumentObject()), QStringList{QStringLiteral("file:///tmp/kept.txt")});
    // Had an unusable entry reached the file, this start would be the one to meet it.
    auto store = makeStore();
    EXPECT_FALSE(store->message().has_value());
    EXPECT_EQ(store->shelf(), QList<QUrl>{kept});
}

// Oversized and deeply nested documents are refused before they are parsed
// and, like any unreadable document, kept aside by the first save.
TEST_F(DockStoreFixture, OversizedOrDeeplyNestedDocumentsAreKeptAside)
{
    DockConfiguration marked = DockConfiguration::standard();
    marked.height = 90;
    const QByteArray valid = QJsonDocument(document(11, marked, {})).toJson(QJsonDocument::Compact);
    // withExtra() cuts off the last byte to add a key, which works only if that byte is the
    // closing brace. Compact output has no line break after it.
    ASSERT_TRUE(valid.endsWith('}'));
    // The valid document with an unknown key (ignored when read) holding `value`.
    const auto withExtra = [&](const QByteArray& value) {
        return valid.chopped(1) + ",\"extra\":" + value + "}";
    };
    // Exactly `size` bytes: the unknown key holds a long string.
    const auto ofSize = [&](qsizetype size) {
        // Measures the document with an empty string first, then fills the rest. If that comes to
        // 1000 bytes and 1100 are wanted, 100 filler letters go in. The wanted size must not be
        // below the measured one.
        const qsizetype fixed = withExtra("\"\"").size();
        return withExtra('"' + QByteArray(size - fixed, 'p') + '"');
    };
    // The unknown key holds arrays nested so that the deepest is at `depth`
    // (the document's own object is at depth 1).
    const auto nestedTo = [&](int depth) {
        // The root object takes the first level, so depth 3 needs two arrays, written as [[]].
        return withExtra(QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']'));
    };
    // Four times the permitted depth, so counting these brackets as nesting would be sure to
    // refuse the document.
    const QByteArray manyBrackets(4 * DockStore::maximumDocumentDepth, '[');
    // The unknown key holds a list of `count` small objects.
    const auto smallObjects = [&](qsizetype count) {
        QByteArray list = "[";
        // One {"a":0} takes seven bytes and its comma an eighth; the 2 is for the outer brackets.
        list.reserve(count * 8 + 2);
        for (qsizetype i = 0; i < count; ++i)
            list += i ? ",{\"a\":0}" : "{\"a\":0}";
        return withExtra(list + "]");
    };

    struct Case {
        const char* name;
        QByteArray bytes;
        bool loads;
    };
    // The size and depth limits are tried at the last permitted value and one beyond it. The
    // bracket string begins with an escaped quote, so a scan that took this for the end of the
    // string would wrongly count what follows. An object with one value has to weigh about two
    // items: were the item limit 100, 51 such objects would come to 102 and be refused.
    const std::vector<Case> cases{
        {"at the size limit", ofSize(DockStore::maximumDocumentBytes), true},
        {"one byte over the size limit", ofSize(DockStore::maximumDocumentBytes + 1), false},
        {"63 MB, which once took gigabytes to load", ofSize(63'000'000), false},
        {"nested to the depth limit", nestedTo(DockStore::maximumDocumentDepth), true},
        {"nested one deeper", nestedTo(DockStore::maximumDocumentDepth + 1), false},
        {"nested far deeper", nestedTo(2000), false},
        {"brackets inside a string", withExtra("\"\\\"" + manyBrackets + "\""), true},
        {"small objects well within the item limit", smallObjects(DockStore::maximumDocumentItems / 20), true},
        {"small objects past the item limit", smallObjects(DockStore::maximumDocumentItems / 2 + 1), false},
    };
    // Checks the helper itself. The extra key with an empty string adds 11 bytes, so 100 leaves
    // room for 89 filler letters.
    ASSERT_EQ(ofSize(valid.size() + 100).size(), valid.size() + 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with no earlier copies, since a refused document is expected to leave
        // exactly one.
        QDir(documentFolder()).removeRecursively();
        writeDocument(c.bytes);
        auto store = makeStore();
        if (c.loads) {
            EXPECT_FALSE(store->message().has_value());
            // The height shows that the document was really applied; the absence of a message
            // alone would not.
            EXPECT_DOUBLE_EQ(store->configuration().height, 90);
            continue;
        }
        EXPECT_EQ(store->message(), documentLoadFailedText);
        EXPECT_DOUBLE_EQ(store->configuration().height, DockConfiguration::standard().height);
        store->save();
        const QStringList copies = unreadableCopies(documentFolder());
        ASSERT_EQ(copies.size(), 1);
        // The copy must match byte for byte even for the largest case, so refusing to parse must
        // not lead to a shortened copy.
        EXPECT_EQ(fileBytes(documentFolder() + QLatin1Char('/') + copies[0]), c.bytes);
        EXPECT_EQ(readDocumentObject().value(QStringLiteral("version")).toInt(), 11);
    }
}

// The limits leave a wide margin over what the dock writes: twenty profiles
// with every widget and shortcut slot taken, long paths and a full shelf.
TEST_F(DockStoreFixture, TheLargestDocumentsTheDockWritesAreFarBelowTheLimits)
{
    const QString longPath = QStringLiteral("/home/someone/") + QString(200, QLatin1Char('d'));
    DockConfiguration full = DockConfiguration::standard();
    full.widgets.clear();
    const std::vector<WidgetKind> kinds = availableWidgetKinds();
    for (int i = 0; i < DockStore::maximumWidgets; ++i) {
        // Cycles through the available kinds until all slots are taken, so kinds repeat when there
        // are fewer of them than slots.
        DockWidget widget = DockWidget::create(kinds[size_t(i) % kinds.size()]);
        // The optional fields are filled with long values on purpose, because an empty one would
        // make the document smaller than it can get.
        widget.photoAssetID = QUuid::createUuid();
        widget.photoName = QString(200, QLatin1Char('n'));
        widget.folderBookmark = (longPath + QStringLiteral("/folder")).toUtf8();
        widget.folderName = QString(200, QLatin1Char('f'));
        widget.preserveWidth = true;
        full.widgets.append(widget);
    }
    full.shortcuts.clear();
    for (int i = 0; i < DockStore::maximumShortcuts; ++i)
        full.shortcuts.append(AppShortcut::create(longPath + QStringLiteral("/app-%1.desktop").arg(i)));
    QList<SavedPreset> profiles;
    // All twenty profiles carry the full configuration, and the live one comes on top of them.
    for (int i = 0; i < 20; ++i)
        profiles.append(documentUserProfile(full, QStringLiteral("Profile %1").arg(i)));
    QList<QUrl> shelf;
    for (int i = 0; i < FileShelfPolicy::maximumItems; ++i)
        shelf.append(QUrl::fromLocalFile(longPath + QStringLiteral("/file-%1.txt").arg(i)));
    {
        // The block ends the writing store before the file is measured and read by another one.
        auto store = makeStore();
        store->setConfiguration(full);
        store->setPresets(profiles);
        store->setShelf(shelf);
        store->save();
    }
    const QByteArray bytes = readDocument();
    // Multiplying by 8 demands that the file stay under an eighth of the size limit. If a new
    // field makes this fail, the margin has shrunk, though the document may still load.
    EXPECT_LT(bytes.size() * 8, DockStore::maximumDocumentBytes) << bytes.size();
    // The same margin for structure: the scan has to pass with a quarter of the depth and an
    // eighth of the items that a load permits.
    EXPECT_TRUE(json::withinLimits(bytes, DockStore::maximumDocumentDepth / 4, DockStore::maximumDocumentItems / 8));

    auto store = makeStore();
    EXPECT_FALSE(store->message().has_value());
    // Looks the profiles up by id instead of comparing whole lists, as the store may hold starter
    // profiles as well.
    for (const SavedPreset& profile : std::as_const(profiles)) {
        const SavedPreset* loaded = findPreset(*store, profile.id);
        ASSERT_NE(loaded, nullptr);
        // Nothing may be cut off on the way, so a list filled up to its maximum has to count as
        // permitted.
        EXPECT_EQ(loaded->configuration.widgets.size(), DockStore::maximumWidgets);
        EXPECT_EQ(loaded->configuration.shortcuts.size(), DockStore::maximumShortcuts);
    }
    EXPECT_EQ(store->shelf(), shelf);
}

// Only a missing name means "no document": a symbolic link there is the
// user's, whether or not it leads anywhere.
TEST_F(DockStoreFixture, ALinkInPlaceOfTheDocumentIsAFailedLoadAndKeptAside)
{
    const QString target = folder.path() + QStringLiteral("/elsewhere.json");
    // The link's target is a valid document. That the load still fails shows that the link itself
    // is refused and not its content.
    const QByteArray elsewhere = QJsonDocument(document(11, DockConfiguration::standard(), {})).toJson();
    struct Case {
        const char* name;
        bool targetExists;
    };
    for (const Case c : {Case{"dangling", false}, Case{"to a document", true}}) {
        SCOPED_TRACE(c.name);
        // The target lies outside the document's folder and is removed separately, so the dangling
        // case really has nothing to lead to.
        QDir(documentFolder()).removeRecursively();
        QFile::remove(target);
        if (c.targetExists) {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(elsewhere);
        }
        ASSERT_TRUE(QDir().mkpath(documentFolder()));
        ASSERT_TRUE(QFile::link(target, documentPath()));

        auto store = makeStore();
        EXPECT_EQ(store->message(), documentLoadFailedText);
        spinFor(50);
        // Asks for the link itself, because a plain existence check follows it and would call a
        // dangling one missing.
        EXPECT_TRUE(QFileInfo(documentPath()).isSymLink()); // untouched until a save

        store->save();
        // The save must put a regular file here. Writing through the link would change a file
        // elsewhere that belongs to the user.
        EXPECT_FALSE(QFileInfo(documentPath()).isSymLink());
        EXPECT_EQ(readDocumentObject().value(QStringLiteral("version")).toInt(), 11);
        // A dangling link is no file to a plain listing; System lists it.
        const QStringList copies = QDir(documentFolder()).entryList({QStringLiteral("configuration.json.unreadable-*")},
                                                                    QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(copies.size(), 1);
        const QFileInfo aside(documentFolder() + QLatin1Char('/') + copies[0]);
        // It is the link that moves aside, still pointing to the same place, and not a copy of
        // what it leads to.
        EXPECT_TRUE(aside.isSymLink());
        EXPECT_EQ(aside.symLinkTarget(), target);
        // The target is neither created in the dangling case nor removed in the other.
        EXPECT_EQ(QFileInfo::exists(target), c.targetExists);
        if (c.targetExists) {
            EXPECT_EQ(fileBytes(target), elsewhere);
        }
    }
}

// Writers killed mid-write leave their temporary files in the data folder;
// the launch's store clears them there and nowhere else.
TEST_F(DockStoreFixture, TheLaunchStoreClearsStaleTemporaryFilesOfTheDataFolder)
{
    // Two folders with a file of the same stale name: one is made the data folder below, the other
    // shows that cleaning stays within it.
    const QString data = folder.path() + QStringLiteral("/Data");
    const QString other = folder.path() + QStringLiteral("/Other");
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(other));
    const auto touch = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
    };
    // Temporary files are hidden and named after the file being written, followed by ".pierlane-"
    // and six characters. The second one belongs to another file of the dock, so the cleaning must
    // not be tied to the document's name.
    const QString staleDocument = data + QStringLiteral("/.configuration.json.pierlane-a1B2c3");
    const QString staleDockFile = data + QStringLiteral("/.SystemDock.ini.pierlane-ZZ9xy0");
    const QString kept = data + QStringLiteral("/notes.txt");
    const QString otherStale = other + QStringLiteral("/.configuration.json.pierlane-a1B2c3");
    // The clipboard history's and the lyrics' folders are written the same
    // way; a folder of another name, or a link in place of one, is not.
    for (const char* sub : {"/ClipboardHistory", "/Lyrics", "/Calendars"})
        ASSERT_TRUE(QDir().mkpath(data + QLatin1String(sub)));
    const QString staleHistory = data + QStringLiteral("/ClipboardHistory/.history.plist.pierlane-Ab12Cd");
    const QString keptHistory = data + QStringLiteral("/ClipboardHistory/history.plist");
    const QString staleLyrics = data + QStringLiteral("/Lyrics/.0a1b2c.json.pierlane-Qr56St");
    // Its name fits the pattern, so it survives because of its folder alone.
    const QString keptElsewhere = data + QStringLiteral("/Calendars/.week.ics.pierlane-Uv78Wx");
    for (const QString& path : {staleDocument, staleDockFile, kept, otherStale, staleHistory, keptHistory, staleLyrics,
                                keptElsewhere})
        touch(path);

    // Clears the override in its destructor, so that a failed ASSERT, which returns from the test
    // at once, cannot leave it set for later tests. It is declared ahead of the stores and
    // therefore outlives them.
    struct DataFolderOverride {
        explicit DataFolderOverride(const QString& path) { DataFolder::setOverride(path); }
        ~DataFolderOverride() { DataFolder::clearOverride(); }
    } dataFolder(data);
    {
        // A preview store and a store with a document of its own leave the
        // folders alone.
        DockStore preview(true, std::nullopt, environment());
        // Given a path of its own, this store must not clean the folder around that path, although
        // a stale file lies right beside it.
        DockStore elsewhere(false, other + QStringLiteral("/configuration.json"), environment());
        // Checked before the launch store exists, as afterwards it could not be told which store
        // removed the file.
        EXPECT_TRUE(QFileInfo::exists(staleDocument));
        EXPECT_TRUE(QFileInfo::exists(otherStale));

        // The cleaning has to happen within the constructor, since the checks follow directly and
        // no event loop runs in between.
        DockStore launch(false, std::nullopt, environment());
        EXPECT_FALSE(QFileInfo::exists(staleDocument));
        EXPECT_FALSE(QFileInfo::exists(staleDockFile));
        EXPECT_TRUE(QFileInfo::exists(kept));
        EXPECT_TRUE(QFileInfo::exists(otherStale));
        EXPECT_FALSE(QFileInfo::exists(staleHistory));
        // The finished history file shares its folder with the stale one and has to stay.
        EXPECT_TRUE(QFileInfo::exists(keptHistory));
        EXPECT_FALSE(QFileInfo::exists(staleLyrics));
        EXPECT_TRUE(QFileInfo::exists(keptElsewhere));
        // The data folder holds no document, only leftovers, so this counts as a first start and
        // not as a failed load.
        EXPECT_FALSE(launch.message().has_value());
    }
}
