/*
 * Tests the built-in profiles Home, Default and Work: how a DockStore creates or adopts them, how
 * a saved profile records which one it is, and how Default follows the system dock. Most tests set
 * up a StoreHarness first (stored document, file test, system dock layout) and then call make(),
 * because the profiles are already prepared when it returns. Later changes of the system dock
 * arrive through syncNativeDock. The live configuration and the stored copy of the active profile
 * must agree after each of these steps.
 */
#include "ProfileTestSupport.h"

#include "dock/model/PlatformApps.h"
#include "dock/model/SavedPreset.h"
#include "dock/model/StarterProfile.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

const QString browser = QStringLiteral("/usr/share/applications/firefox-esr.desktop");
const QString mail = QStringLiteral("/usr/share/applications/org.gnome.Evolution.desktop");

// The nullopt at the end marks the profile as the user's own, not a built-in one. Each call makes
// a new id, so two profiles with the same name can still be told apart.
SavedPreset starterUserProfile(const QString& name, const DockConfiguration& configuration = DockConfiguration::standard())
{
    return {QUuid::createUuid(), name, configuration, std::nullopt};
}

} // namespace

// MARK: The value

TEST(StarterProfile, RawValuesNamesAndOrder)
{
    // The raw value and the display name are separate strings: StarterProfile::standard is stored
    // as "standard" but shown as "Default". The rows also give the order that allCases must
    // return.
    const std::vector<std::tuple<StarterProfile, QString, QString>> table{
        {StarterProfile::standard, "standard", "Default"},
        {StarterProfile::home, "home", "Home"},
        {StarterProfile::work, "work", "Work"},
    };
    std::vector<StarterProfile> order;
    for (const auto& [kind, raw, name] : table) {
        EXPECT_EQ(rawValue(kind), raw);
        EXPECT_EQ(defaultName(kind), name);
        EXPECT_EQ(fromRawValue<StarterProfile>(raw), kind);
        order.push_back(kind);
    }
    EXPECT_EQ(allCases<StarterProfile>(), order);
    // Lookup is exact and case-sensitive, so the display name "Default" and the upper-case "HOME"
    // find no case.
    for (const char* other : {"Default", "Standard", "", "HOME"})
        EXPECT_FALSE(fromRawValue<StarterProfile>(QString::fromLatin1(other)).has_value()) << other;
}

TEST(SavedPreset, JsonRoundTripWithAndWithoutStarter)
{
    SavedPreset plain{QUuid::createUuid(), "Trips", DockConfiguration::compact(), std::nullopt};
    const QJsonObject plainJson = plain.toJson();
    // A user's own profile leaves the key out instead of writing null, although reading accepts
    // both forms.
    EXPECT_FALSE(plainJson.contains("starter"));
    EXPECT_EQ(plainJson.value("id").toString(), json::uuidText(plain.id));
    EXPECT_EQ(SavedPreset::fromJson(plainJson), plain);

    SavedPreset work = plain;
    work.starter = StarterProfile::work;
    const QJsonObject workJson = work.toJson();
    EXPECT_EQ(workJson.value("starter").toString(), "work");
    EXPECT_EQ(SavedPreset::fromJson(workJson), work);

    // An explicit null counts as no starter. That differs from an unknown name, which makes
    // decoding fail.
    QJsonObject nullStarter = plainJson;
    nullStarter.insert("starter", QJsonValue::Null);
    EXPECT_EQ(SavedPreset::fromJson(nullStarter), plain);
}

TEST(SavedPreset, RejectsAMissingOrMalformedKey)
{
    // This profile has a starter, so all four keys are present and each breakage below spoils
    // exactly one of them.
    const QJsonObject good = SavedPreset{QUuid::createUuid(), "A", DockConfiguration::standard(), StarterProfile::home}.toJson();
    // An unknown starter such as "office" is an error and does not fall back to a user profile. An
    // empty configuration object is refused too, not filled with defaults.
    const std::vector<std::pair<const char*, std::function<void(QJsonObject&)>>> breakages{
        {"no id", [](QJsonObject& o) { o.remove("id"); }},
        {"bad id", [](QJsonObject& o) { o.insert("id", "nope"); }},
        {"no name", [](QJsonObject& o) { o.remove("name"); }},
        {"numeric name", [](QJsonObject& o) { o.insert("name", 3); }},
        {"no configuration", [](QJsonObject& o) { o.remove("configuration"); }},
        {"broken configuration", [](QJsonObject& o) { o.insert("configuration", QJsonObject{}); }},
        {"unknown starter", [](QJsonObject& o) { o.insert("starter", "office"); }},
    };
    for (const auto& [name, breakIt] : breakages) {
        QJsonObject broken = good;
        breakIt(broken);
        EXPECT_THROW(SavedPreset::fromJson(broken), JsonDecodeError) << name;
    }
}

// MARK: Preparing the built-in profiles

TEST(StarterProfiles, FirstStartWithoutSystemDockPreferences)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    // The prepared order is Home, Default, Work, unlike allCases, which begins with Default. Other
    // tests rely on these positions when they index presets().
    ASSERT_EQ(store.presets().size(), 3);
    EXPECT_EQ(store.presets()[0].starter, StarterProfile::home);
    EXPECT_EQ(store.presets()[1].starter, StarterProfile::standard);
    EXPECT_EQ(store.presets()[2].starter, StarterProfile::work);
    EXPECT_EQ(store.presets()[0].name, "Home");
    EXPECT_EQ(store.presets()[1].name, "Default");
    EXPECT_EQ(store.presets()[2].name, "Work");

    // Home is what the dock already showed, and is active.
    EXPECT_EQ(store.activePresetID(), store.presets()[0].id);
    // The active profile's stored copy must equal the live configuration, otherwise selecting
    // another profile and coming back could change what the dock shows.
    EXPECT_EQ(store.presets()[0].configuration, store.configuration());
    EXPECT_FALSE(store.configuration().autoWidth);

    const DockConfiguration& defaults = store.presets()[1].configuration;
    // The file manager is pinned even though no system dock supplied any applications.
    EXPECT_EQ(shortcutPaths(defaults), QStringList{PlatformApps().finder()});
    EXPECT_TRUE(defaults.widgets.isEmpty());
    EXPECT_EQ(defaults.appLayout, DockAppLayout::apps);
    EXPECT_EQ(defaults.pinnedAppLimit, 32);
    EXPECT_EQ(defaults.runningAppLimit, 32);
    EXPECT_TRUE(defaults.autoWidth);
    // The flag is stored as an explicit true, so a later start finds a recorded choice and not an
    // absent one.
    EXPECT_EQ(defaults.mirrorNativeDock, true);
    // Without a snapshot the live icon size and height stay.
    EXPECT_EQ(defaults.iconSize, store.configuration().iconSize);
    EXPECT_EQ(defaults.height, store.configuration().height);

    // Preparing saves nothing by itself.
    EXPECT_FALSE(QFileInfo::exists(harness.documentPath()));
}

TEST(StarterProfiles, WorkHasWorkWidgetsAndTheAppsThatExist)
{
    StoreHarness harness;
    // Replaces the file system check and has to be set before make(), since the shortcuts of Work
    // are chosen there. Only two candidates pass, so the expected list has two entries.
    harness.fileExists = [](const QString& path) {
        return path == PlatformApps().finder() || path == PlatformApps().terminal();
    };
    DockStore& store = harness.make();
    const SavedPreset* work = harness.starter(StarterProfile::work);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->configuration.appLayout, DockAppLayout::widgets);
    EXPECT_EQ(widgetKinds(work->configuration),
              (QList<WidgetKind>{WidgetKind::focus, WidgetKind::calendar, WidgetKind::quickNote, WidgetKind::github}));
    QList<double> widths;
    for (const DockWidget& widget : work->configuration.widgets) {
        widths.append(widget.width);
        EXPECT_FALSE(widget.compact);
        EXPECT_EQ(widget.heightFraction, 1);
        EXPECT_FALSE(widget.folderName || widget.folderBookmark || widget.photoName || widget.photoAssetID
                     || widget.preserveWidth);
    }
    // The widths are in widget order: focus 124, calendar 180, quick note 190 and GitHub 200.
    EXPECT_EQ(widths, (QList<double>{124, 180, 190, 200}));
    EXPECT_EQ(shortcutPaths(work->configuration), (QStringList{PlatformApps().finder(), PlatformApps().terminal()}));
    // Everything else is the live configuration's.
    EXPECT_EQ(work->configuration.height, store.configuration().height);
    EXPECT_EQ(work->configuration.material, store.configuration().material);

    // Without an injected test, the file system decides, by exact path.
    StoreHarness real;
    real.fileExists = nullptr;
    real.make();
    QStringList present;
    // Repeats the expected selection with the real file system: candidates in this order, missing
    // files skipped, repeated paths dropped. The comparison therefore holds whichever of these
    // applications the machine has installed.
    for (const QString& path : {PlatformApps().finder(), PlatformApps().calendar(), PlatformApps().notes(),
                                PlatformApps().reminders(), PlatformApps().terminal()}) {
        if (QFileInfo::exists(path) && !present.contains(path))
            present.append(path);
    }
    EXPECT_EQ(shortcutPaths(real.starter(StarterProfile::work)->configuration), present);

    // With every candidate present, each application is pinned once.
    StoreHarness all;
    all.make();
    const QStringList pinned = shortcutPaths(all.starter(StarterProfile::work)->configuration);
    // Five candidates give four entries, because a path that is already pinned is not added again.
    EXPECT_EQ(pinned, (QStringList{PlatformApps().finder(), PlatformApps().calendar(), PlatformApps().notes(),
                                   PlatformApps().terminal()}));
}

TEST(StarterProfiles, DefaultFollowsTheSystemDockAtFirstStart)
{
    StoreHarness harness;
    // The layout must be in place before make(), which reads it while building Default.
    harness.systemDock.setLayout(dockLayout({browser, mail}, 48));
    DockStore& store = harness.make();
    const SavedPreset* defaults = harness.starter(StarterProfile::standard);
    ASSERT_NE(defaults, nullptr);
    // The layout names just the browser and the mail program; the file manager is put in front of
    // them.
    EXPECT_EQ(shortcutPaths(defaults->configuration), (QStringList{PlatformApps().finder(), browser, mail}));
    EXPECT_EQ(defaults->configuration.iconSize, 48);
    EXPECT_EQ(defaults->configuration.height, 66); // 48 + 6 + 2 × padding 6
    // The live dock (Home) is untouched by the mirror.
    EXPECT_NE(shortcutPaths(store.configuration()), shortcutPaths(defaults->configuration));

    // A system dock that lists the file manager itself gives no second entry.
    StoreHarness listed;
    listed.systemDock.setLayout(dockLayout({PlatformApps().finder(), browser}));
    listed.make();
    EXPECT_EQ(shortcutPaths(listed.starter(StarterProfile::standard)->configuration),
              (QStringList{PlatformApps().finder(), browser}));
}

TEST(StarterProfiles, TileSizesOutsideTheRangeLeaveTheSizeAlone)
{
    // 10 and 300 are numbers outside the accepted range. QVariant could convert true and "48" to
    // numbers, so these two check that the stored type is tested before the value is used.
    for (const QVariant& size : {QVariant(10), QVariant(300), QVariant(true), QVariant("48")}) {
        StoreHarness harness;
        harness.systemDock.setLayout(dockLayout({browser}, size));
        DockStore& store = harness.make();
        const DockConfiguration& defaults = harness.starter(StarterProfile::standard)->configuration;
        EXPECT_EQ(defaults.iconSize, store.configuration().iconSize) << size.toString().toStdString();
        EXPECT_EQ(defaults.height, store.configuration().height) << size.toString().toStdString();
        // A rejected size does not discard the rest of the layout: the browser is still mirrored.
        EXPECT_EQ(shortcutPaths(defaults), (QStringList{PlatformApps().finder(), browser}));
    }
}

TEST(StarterProfiles, APreviewStoreReadsNoSystemDock)
{
    StoreHarness harness;
    harness.systemDock.setLayout(dockLayout({browser}, 48));
    // The argument makes this a preview store. The layout set above lists the browser, so its
    // absence from Default shows that the layout was not read.
    harness.make(true);
    const SavedPreset* defaults = harness.starter(StarterProfile::standard);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(shortcutPaths(defaults->configuration), QStringList{PlatformApps().finder()});
}

TEST(StarterProfiles, AnActiveUserProfileBecomesHome)
{
    struct Case {
        QString name;
        QString expected;
    };
    // The adopted profile keeps a name such as "Trips", but "My dock" gives way to "Home".
    for (const Case& c : std::vector<Case>{{"Trips", "Trips"}, {"My dock", "Home"}, {"Home", "Home"}}) {
        StoreHarness harness;
        DockConfiguration live = DockConfiguration::compact();
        // The live dock and the stored copy are given different configurations, so the check
        // further down can show which one wins: the live one replaces the stored one.
        DockConfiguration stored = DockConfiguration::immersive();
        const SavedPreset trips = starterUserProfile(c.name, stored);
        harness.writeDocument(live, {trips}, trips.id);
        DockStore& store = harness.make();

        ASSERT_EQ(store.presets().size(), 3) << c.name.toStdString();
        const SavedPreset& home = store.presets()[0];
        // The profile is turned into Home in place. Its id stays the same, so the active id
        // remains valid, and the total is three: this one plus new Default and Work profiles.
        EXPECT_EQ(home.id, trips.id);
        EXPECT_EQ(home.starter, StarterProfile::home);
        EXPECT_EQ(home.name, c.expected);
        EXPECT_EQ(store.activePresetID(), trips.id);
        // Its stored copy becomes what the dock shows.
        EXPECT_EQ(home.configuration, store.configuration());
        EXPECT_EQ(store.presets()[1].starter, StarterProfile::standard);
        EXPECT_EQ(store.presets()[2].starter, StarterProfile::work);
    }
}

TEST(StarterProfiles, AUserProfileCalledWorkIsAdopted)
{
    StoreHarness harness;
    // Both names match "Work" without regard to case. The first in the list is adopted and the
    // second stays an ordinary user profile, so there is one Work profile at most.
    const SavedPreset upper = starterUserProfile("WORK");
    const SavedPreset second = starterUserProfile("work");
    // With no active profile there is nothing to turn into Home, so a new one is created in front.
    // One new Home, two stored profiles and one new Default make four.
    harness.writeDocument(DockConfiguration::standard(), {upper, second}, std::nullopt);
    DockStore& store = harness.make();
    // Home first (new), then the two user profiles, then Default; no new Work.
    ASSERT_EQ(store.presets().size(), 4);
    EXPECT_EQ(store.presets()[1].id, upper.id);
    EXPECT_EQ(store.presets()[1].starter, StarterProfile::work);
    // Adoption adds the starter mark and leaves the name, id and configuration alone.
    EXPECT_EQ(store.presets()[1].name, "WORK");
    EXPECT_EQ(store.presets()[1].configuration, upper.configuration);
    EXPECT_FALSE(store.presets()[2].starter.has_value());
    EXPECT_EQ(store.presets()[3].starter, StarterProfile::standard);
}

TEST(StarterProfiles, ABuiltInProfileNamedWorkIsNotAdopted)
{
    StoreHarness harness;
    // The name matches, but the profile already carries the Home mark. Adopting it by name would
    // take Home away, so a separate Work profile with its own id is expected.
    SavedPreset renamedHome = starterUserProfile("Work");
    renamedHome.starter = StarterProfile::home;
    harness.writeDocument(DockConfiguration::standard(), {renamedHome}, renamedHome.id);
    DockStore& store = harness.make();
    ASSERT_EQ(store.presets().size(), 3);
    EXPECT_EQ(store.presets()[0].starter, StarterProfile::home);
    EXPECT_EQ(store.presets()[2].starter, StarterProfile::work);
    EXPECT_NE(store.presets()[2].id, renamedHome.id);
}

TEST(StarterProfiles, AnotherActiveBuiltInProfileGetsANewHomeInFront)
{
    StoreHarness harness;
    // The active profile is already Work and cannot become Home as well. Its name "Office" also
    // shows that a built-in profile is recognised by its mark and not by its name.
    SavedPreset work = starterUserProfile("Office");
    work.starter = StarterProfile::work;
    harness.writeDocument(DockConfiguration::compact(), {work}, work.id);
    DockStore& store = harness.make();
    ASSERT_EQ(store.presets().size(), 3);
    EXPECT_EQ(store.presets()[0].starter, StarterProfile::home);
    EXPECT_EQ(store.presets()[0].name, "Home");
    // Activation moves from Work to the new Home, which receives the live configuration, so the
    // dock looks the same as before.
    EXPECT_EQ(store.activePresetID(), store.presets()[0].id);
    EXPECT_EQ(store.presets()[0].configuration, store.configuration());
    EXPECT_EQ(store.presets()[1].id, work.id);
    EXPECT_EQ(store.presets()[2].starter, StarterProfile::standard);
}

TEST(StarterProfiles, PreparingTwiceAddsNothing)
{
    StoreHarness harness;
    harness.systemDock.setLayout(dockLayout({browser}, 48));
    DockStore& store = harness.make();
    // Both are copies, not references into the store, so they still hold the earlier state after
    // the second call. The first preparation took place in make().
    const QList<SavedPreset> before = store.presets();
    const DockConfiguration live = store.configuration();
    store.prepareProfiles();
    EXPECT_EQ(store.presets(), before);
    EXPECT_EQ(store.configuration(), live);
}

TEST(StarterProfiles, MirroringFlagIsSwitchedOnOnlyWhenAbsent)
{
    struct Case {
        const char* name;
        std::optional<bool> stored;
        bool expectMirrored;
    };
    // An absent flag means no choice was recorded, so preparing turns it on and mirrors. A stored
    // false is the user's choice and is kept, along with the profile's own shortcuts.
    for (const Case& c : std::vector<Case>{{"absent", std::nullopt, true}, {"off", false, false}, {"on", true, true}}) {
        StoreHarness harness;
        DockConfiguration defaultsConfiguration = DockConfiguration::standard();
        defaultsConfiguration.mirrorNativeDock = c.stored;
        // The mail program is not in the system dock layout, so the final list shows whether
        // mirroring ran: file manager and browser if it did, mail alone if it did not.
        defaultsConfiguration.shortcuts = {AppShortcut::create(mail)};
        SavedPreset defaults{QUuid::createUuid(), "Mine", defaultsConfiguration, StarterProfile::standard};
        SavedPreset home{QUuid::createUuid(), "Home", DockConfiguration::standard(), StarterProfile::home};
        harness.writeDocument(home.configuration, {home, defaults}, home.id);
        harness.systemDock.setLayout(dockLayout({browser}));
        harness.make();

        const SavedPreset* prepared = harness.starter(StarterProfile::standard);
        ASSERT_NE(prepared, nullptr) << c.name;
        EXPECT_EQ(prepared->name, "Mine") << c.name;
        EXPECT_EQ(prepared->configuration.mirrorNativeDock, c.expectMirrored ? std::optional<bool>(true) : c.stored)
            << c.name;
        const QStringList expectedApps =
            c.expectMirrored ? QStringList{PlatformApps().finder(), browser} : QStringList{mail};
        EXPECT_EQ(shortcutPaths(prepared->configuration), expectedApps) << c.name;
    }
}

TEST(StarterProfiles, ActiveDefaultWithoutFlagIsSwitchedOnThroughTheLiveConfiguration)
{
    StoreHarness harness;
    DockConfiguration live = DockConfiguration::standard();
    // Default is the active profile here, so its effective configuration is the live one, not its
    // stored copy. The flag is cleared where preparing has to look for it.
    live.mirrorNativeDock.reset();
    SavedPreset home{QUuid::createUuid(), "Home", DockConfiguration::standard(), StarterProfile::home};
    SavedPreset defaults{QUuid::createUuid(), "Default", DockConfiguration::compact(), StarterProfile::standard};
    harness.writeDocument(live, {home, defaults}, defaults.id);
    DockStore& store = harness.make();
    ASSERT_EQ(store.activePresetID(), defaults.id);
    EXPECT_EQ(store.configuration().mirrorNativeDock, true);
    // Setting the flag on the stored copy alone would leave the two different; the live
    // configuration has to be changed and then copied into the profile.
    EXPECT_EQ(harness.preset(defaults.id)->configuration, store.configuration());
}

// MARK: Mirroring changes of the system dock

TEST(StarterProfiles, SystemDockChangeWhileHomeIsActiveUpdatesOnlyDefault)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const DockConfiguration live = store.configuration();
    // The id is copied before the sync to check that a shortcut whose path stays in the system
    // dock is reused. A new id would make the same application look like a different entry.
    const QUuid finderID = harness.starter(StarterProfile::standard)->configuration.shortcuts.first().id;

    NativeDockSnapshot snapshot;
    snapshot.appPaths = QStringList{PlatformApps().finder(), browser};
    snapshot.iconSize = 48;
    // The second argument asks for a save, and the result tells whether a profile changed. Home is
    // active, so the live configuration must not move.
    EXPECT_TRUE(store.syncNativeDock(snapshot, true));
    EXPECT_EQ(store.configuration(), live);
    const DockConfiguration& defaults = harness.starter(StarterProfile::standard)->configuration;
    EXPECT_EQ(shortcutPaths(defaults), (QStringList{PlatformApps().finder(), browser}));
    EXPECT_EQ(defaults.shortcuts.first().id, finderID);
    EXPECT_EQ(defaults.iconSize, 48);
    // Preparing saved nothing, so the count of 1 belongs to this sync alone.
    EXPECT_EQ(harness.saves, 1);

    // The same picture again changes and saves nothing.
    EXPECT_FALSE(store.syncNativeDock(snapshot, true));
    EXPECT_EQ(harness.saves, 1);
    // Without persist a change is not saved.
    snapshot.appPaths = QStringList{PlatformApps().finder()};
    // Dropping the browser is a real change, so the result is true, yet the save count stays at 1.
    EXPECT_TRUE(store.syncNativeDock(snapshot, false));
    EXPECT_EQ(harness.saves, 1);
}

TEST(StarterProfiles, SystemDockChangeRedrawsAnActiveDefaultWithoutTouchingTheSharedLook)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    // The id is kept instead of the pointer, because a pointer into the profile list may not
    // survive a change to that list. The profile is looked up again by id afterwards.
    const QUuid defaultsID = harness.starter(StarterProfile::standard)->id;
    store.selectProfile(defaultsID);
    ASSERT_TRUE(store.sharedPresentation().has_value());
    // Copied by value, since the sync below could otherwise alter the very object it is compared
    // with.
    const SharedDockPresentation shared = *store.sharedPresentation();

    NativeDockSnapshot snapshot;
    snapshot.appPaths = QStringList{PlatformApps().finder(), mail};
    // By the sum shown for size 48, and with the same padding of 6, size 100 would call for a
    // height of 100 + 6 + 12 = 118. The shared look must not pick that up from the system dock.
    snapshot.iconSize = 100;
    // Counted from here because the earlier steps may have saved; the sync itself must add exactly
    // one save.
    const int savesBefore = harness.saves;
    EXPECT_TRUE(store.syncNativeDock(snapshot, true));
    EXPECT_EQ(shortcutPaths(store.configuration()), (QStringList{PlatformApps().finder(), mail}));
    EXPECT_EQ(store.configuration().iconSize, 100);
    EXPECT_EQ(harness.preset(defaultsID)->configuration, store.configuration());
    EXPECT_EQ(*store.sharedPresentation(), shared);
    EXPECT_EQ(harness.saves, savesBefore + 1);
}

TEST(StarterProfiles, SyncKeepsTheIdentityOfAShortcutReachedThroughALink)
{
    QTemporaryDir apps;
    ASSERT_TRUE(apps.isValid());
    const QString real = apps.filePath("editor.desktop");
    // Creates an empty file, as the link can only be resolved to a target that exists. The
    // temporary QFile closes it at the end of the statement.
    QFile(real).open(QIODevice::WriteOnly);
    const QString link = apps.filePath("link.desktop");
    ASSERT_TRUE(QFile::link(real, link));

    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid defaultsID = harness.starter(StarterProfile::standard)->id;
    const AppShortcut viaLink = AppShortcut::create(link);
    // Default now holds a single shortcut, stored under the path of the link and not that of the
    // file behind it.
    store.updateContent(DockContentTarget::preset(defaultsID), [&](DockConfiguration& c) { c.shortcuts = {viaLink}; });

    NativeDockSnapshot snapshot;
    snapshot.appPaths = QStringList{PlatformApps().finder(), real};
    EXPECT_TRUE(store.syncNativeDock(snapshot, false));
    const QList<AppShortcut>& mirrored = harness.preset(defaultsID)->configuration.shortcuts;
    ASSERT_EQ(mirrored.size(), 2);
    EXPECT_EQ(mirrored[1].path, real);
    // The two paths differ as text but lead to the same file. The shortcut takes over the system
    // dock's path and keeps its id, so it remains the same entry.
    EXPECT_EQ(mirrored[1].id, viaLink.id);
    // The file manager was no longer among the shortcuts, so its entry must not borrow the id of
    // the one reached through the link.
    EXPECT_NE(mirrored[0].id, viaLink.id);
}

TEST(StarterProfiles, SyncFollowsTheMirroringFlagAbsentCountingAsOn)
{
    struct Case {
        const char* name;
        std::optional<bool> flag;
        bool mirrors;
    };
    for (const Case& c : std::vector<Case>{{"absent", std::nullopt, true}, {"on", true, true}, {"off", false, false}}) {
        StoreHarness harness;
        DockStore& store = harness.make();
        const QUuid defaultsID = harness.starter(StarterProfile::standard)->id;
        // The flag is set after make(), because preparing would already have switched an absent
        // one on. This way the sync itself meets the absent flag.
        store.updateContent(DockContentTarget::preset(defaultsID),
                            [&](DockConfiguration& conf) { conf.mirrorNativeDock = c.flag; });
        // A copy of the whole list, in the order Home, Default, Work; indexes 0 and 2 below depend
        // on that order.
        const QList<SavedPreset> before = store.presets();

        NativeDockSnapshot snapshot;
        snapshot.appPaths = QStringList{PlatformApps().finder(), mail};
        EXPECT_EQ(store.syncNativeDock(snapshot, true), c.mirrors) << c.name;
        const DockConfiguration& after = harness.preset(defaultsID)->configuration;
        // With the flag off the sync must leave all profiles as they were, and the remaining
        // checks apply to mirroring cases alone.
        if (!c.mirrors) {
            EXPECT_EQ(store.presets(), before) << c.name;
            continue;
        }
        EXPECT_EQ(shortcutPaths(after), (QStringList{PlatformApps().finder(), mail})) << c.name;
        // In the absent case the sync also records the flag as true, so the profile no longer
        // depends on how a missing flag is read.
        EXPECT_EQ(after.mirrorNativeDock, true) << c.name;
        // Home and Work are never touched.
        EXPECT_EQ(*harness.starter(StarterProfile::home), before[0]) << c.name;
        EXPECT_EQ(*harness.starter(StarterProfile::work), before[2]) << c.name;
    }
}
