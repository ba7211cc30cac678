/*
 * Checks how DockStore keeps a list of named profiles in step with the one live configuration,
 * through saving, renaming, duplicating, selecting and deleting, and then the shared look, the
 * smart order and the system dock preview. Unless a document is written first, a harness's store
 * starts with three built-in profiles and Home active. setConfiguration edits the live
 * configuration, and several tests pin down which later step carries such an edit into the stored
 * profile. Tests hold on to identifiers and look the profile up again after a change. The harness
 * counts saves from make() on, and tests zero the count to isolate one step.
 */
#include "ProfileTestSupport.h"

#include "dock/model/StarterProfile.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A name of `count` user-perceived characters, each two code points long.
QString accentedName(int count)
{
    QString name;
    // Each round adds a plain e and a combining accent, so three rounds give a string of size 6
    // that reads as three characters. size() is therefore no measure of the length meant here.
    for (int i = 0; i < count; ++i)
        name += QStringLiteral("e\u0301");
    return name;
}

} // namespace

TEST(Profiles, CurrentProfileName)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    EXPECT_EQ(store.currentProfileName(), "Home");
    // An active identifier that no profile has gives the same fallback name as having none.
    store.setActivePresetID(QUuid::createUuid());
    EXPECT_EQ(store.currentProfileName(), "My dock");
    store.setActivePresetID(std::nullopt);
    EXPECT_EQ(store.currentProfileName(), "My dock");
    store.setActivePresetID(harness.starter(StarterProfile::work)->id);
    EXPECT_EQ(store.currentProfileName(), "Work");
    // The active identifier still points at Work here, but the name is looked up in the list, so
    // emptying the list brings the fallback back.
    store.setPresets({});
    EXPECT_EQ(store.currentProfileName(), "My dock");
}

// The rule in order: strip white space at both ends, refuse what is then empty, and cut the rest
// to 60 user-perceived characters. Inner spaces are left alone.
TEST(Profiles, SavePresetAppliesTheNameRule)
{
    struct Case {
        const char* label;
        QString given;
        std::optional<QString> stored;
    };
    const QString seventy(70, QLatin1Char('x'));
    // The accented case tells the ways of counting apart: 61 characters are 122 code units, and
    // the stored name keeps 120 of them. A limit of 60 code units would leave just 30 characters.
    const std::vector<Case> cases{
        {"trimmed", "  Trips\n", QStringLiteral("Trips")},
        {"inner spaces kept", "\tMy  trips ", QStringLiteral("My  trips")},
        {"spaces only", "   ", std::nullopt},
        {"newlines only", "\n\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"seventy characters", seventy, seventy.left(60)},
        {"sixty characters of two code points", accentedName(61), accentedName(60)},
    };
    for (const Case& c : cases) {
        // A new store per case, since an accepted name adds a profile and makes it active, which
        // would upset the next case's starting point.
        StoreHarness harness;
        DockStore& store = harness.make();
        const QList<SavedPreset> before = store.presets();
        const DockConfiguration live = store.configuration();
        store.savePreset(c.given);
        EXPECT_EQ(store.configuration(), live) << c.label;
        // A refused name is dropped silently: no profile, no save and no message.
        if (!c.stored) {
            EXPECT_EQ(store.presets(), before) << c.label;
            EXPECT_EQ(harness.saves, 0) << c.label;
            EXPECT_FALSE(store.message().has_value()) << c.label;
            continue;
        }
        // Fatal on failure, because last() below would otherwise be some older profile.
        ASSERT_EQ(store.presets().size(), before.size() + 1) << c.label;
        const SavedPreset& added = store.presets().last();
        EXPECT_EQ(added.name, *c.stored) << c.label;
        EXPECT_FALSE(added.starter.has_value()) << c.label;
        EXPECT_EQ(added.configuration, live) << c.label;
        // Saving under a new name also switches to the new profile, while the live configuration
        // stays as it was.
        EXPECT_EQ(store.activePresetID(), added.id) << c.label;
        EXPECT_EQ(harness.saves, 1) << c.label;
    }
}

TEST(Profiles, SavePresetStashesTheProfileBeingLeft)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    // Taken before savePreset, which moves the active identifier on to the new profile.
    const QUuid home = *store.activePresetID();
    DockConfiguration edited = store.configuration();
    edited.spacing = 9;
    store.setConfiguration(edited);
    store.savePreset("Edited");
    // The edit was made to the live configuration alone. Leaving Home has to write the 9 back to
    // it as well as into the new profile, or the edit would be lost to Home.
    EXPECT_EQ(harness.preset(home)->configuration.spacing, 9);
    EXPECT_EQ(store.presets().last().configuration.spacing, 9);
}

TEST(Profiles, RenameProfile)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid work = harness.starter(StarterProfile::work)->id;

    struct Case {
        QString given;
        QString expected;
        int saves;
    };
    const QString seventy(70, QLatin1Char('y'));
    // The cases share one store and run in order: the blank name expects the "Office" left by the
    // first case and no save, and the long one is cut from 70 to 60.
    const std::vector<Case> cases{
        {" Office \n", "Office", 1},
        {"   ", "Office", 0},
        {seventy, seventy.left(60), 1},
    };
    for (const Case& c : cases) {
        harness.saves = 0;
        store.renameProfile(work, c.given);
        EXPECT_EQ(harness.preset(work)->name, c.expected) << c.given.toStdString();
        // The kind survives a rename. It is what harness.starter searches by, so a renamed Work is
        // still found as Work.
        EXPECT_EQ(harness.preset(work)->starter, StarterProfile::work);
        EXPECT_EQ(harness.saves, c.saves) << c.given.toStdString();
    }

    const QList<SavedPreset> before = store.presets();
    harness.saves = 0;
    // An unknown identifier is ignored without a save, whereas deletePreset saves even then.
    store.renameProfile(QUuid::createUuid(), "Nobody");
    EXPECT_EQ(store.presets(), before);
    EXPECT_EQ(harness.saves, 0);
}

TEST(Profiles, DuplicateProfileNamesAndKinds)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid active = *store.activePresetID();
    const QUuid work = harness.starter(StarterProfile::work)->id;

    store.duplicateProfile(work);
    // Held by value, since the duplicates made below add to the list it came from.
    const SavedPreset first = store.presets().last();
    EXPECT_EQ(first.name, "Work copy");
    EXPECT_FALSE(first.starter.has_value());
    EXPECT_NE(first.id, work);
    EXPECT_EQ(first.configuration, harness.preset(work)->configuration);
    // Duplicating stays on the current profile, unlike savePreset, which moves to the new one.
    EXPECT_EQ(store.activePresetID(), active);
    EXPECT_EQ(harness.saves, 1);

    // Names need not be unique: a second copy gets the same name and no number, and the identifier
    // alone tells the two apart. A copy of a copy gains a second suffix.
    store.duplicateProfile(work);
    EXPECT_EQ(store.presets().last().name, "Work copy");
    EXPECT_NE(store.presets().last().id, first.id);
    store.duplicateProfile(first.id);
    EXPECT_EQ(store.presets().last().name, "Work copy copy");
    // Three built-in profiles and three copies.
    EXPECT_EQ(store.presets().size(), 6);

    // The copy has no kind, so it can be removed.
    store.deletePreset(first.id);
    EXPECT_EQ(harness.preset(first.id), nullptr);

    // No trimming or limit on the copy's name.
    store.renameProfile(work, QString(60, QLatin1Char('w')));
    store.duplicateProfile(work);
    // 60 characters and the five of " copy" make 65, so the limit that savePreset and
    // renameProfile apply is not applied here.
    EXPECT_EQ(store.presets().last().name.size(), 65);

    const qsizetype count = store.presets().size();
    store.duplicateProfile(QUuid::createUuid());
    EXPECT_EQ(store.presets().size(), count);
}

// The battery widget exists in the live configuration alone when the copy is asked for. The store
// has to bring Home's stored configuration up to date first, or the copy would miss it.
TEST(Profiles, DuplicatingTheActiveProfileCopiesUnsavedEdits)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid home = *store.activePresetID();
    DockConfiguration edited = store.configuration();
    edited.widgets.append(DockWidget::create(WidgetKind::battery));
    store.setConfiguration(edited);

    store.duplicateProfile(home);
    EXPECT_EQ(store.presets().last().configuration, edited);
    EXPECT_EQ(harness.preset(home)->configuration, edited);
    EXPECT_EQ(store.activePresetID(), home);
}

TEST(Profiles, SelectingTheActiveProfileChangesNothing)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    // Music mode serves as a marker: switching to another profile turns it off, so finding it
    // still on shows that no switch took place.
    store.setMusicMode(true);
    const DockConfiguration live = store.configuration();
    store.selectProfile(*store.activePresetID());
    EXPECT_EQ(harness.saves, 0);
    EXPECT_TRUE(store.musicMode());
    EXPECT_EQ(store.configuration(), live);

    // An identifier without a profile is treated like the active one: nothing is saved or shown
    // anew.
    store.selectProfile(QUuid::createUuid());
    EXPECT_EQ(harness.saves, 0);
    EXPECT_EQ(store.configuration(), live);
}

TEST(Profiles, SelectingAnotherProfileShowsItNormalisedAndKeepsTheLeftEdits)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid home = *store.activePresetID();
    const QUuid work = harness.starter(StarterProfile::work)->id;

    // Give Work a stored value out of range; selecting it shows it normalised.
    store.updateContent(DockContentTarget::preset(work), [](DockConfiguration& c) { c.spacing = 99; });
    // The radius is changed in the live configuration, so that leaving Home has something to keep.
    DockConfiguration edited = store.configuration();
    edited.radius = 30;
    store.setConfiguration(edited);
    store.setMusicMode(true);
    // Zeroed after the preparations, so that the single save expected below belongs to the
    // selection.
    harness.saves = 0;

    store.selectProfile(work);
    EXPECT_FALSE(store.musicMode());
    EXPECT_EQ(store.activePresetID(), work);
    // The expected value is Work's stored configuration put through normalize(). The spacing shows
    // the effect in numbers: 99 was given and 20 comes out.
    DockConfiguration expected = harness.preset(work)->configuration;
    expected.normalize();
    EXPECT_EQ(store.configuration(), expected);
    EXPECT_EQ(store.configuration().spacing, 20);
    // The live edit was stored in Home on the way out, before Work's configuration took its place.
    EXPECT_EQ(harness.preset(home)->configuration.radius, 30);
    EXPECT_EQ(harness.saves, 1);
    EXPECT_EQ(store.currentProfileName(), "Work");
}

// Two heights are kept apart: Work's own 50 and the shared 70 that is put on screen. Selecting
// Work may change neither of them.
TEST(Profiles, SelectingKeepsTheSharedLook)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid work = harness.starter(StarterProfile::work)->id;
    store.updateContent(DockContentTarget::preset(work), [](DockConfiguration& c) { c.height = 50; });

    DockConfiguration taller = store.configuration();
    taller.height = 70;
    store.setConfiguration(taller);
    // Editing the live configuration through setConfiguration also updates the shared look, which
    // is where the 70 comes from.
    ASSERT_EQ(store.sharedPresentation()->height, 70);

    store.selectProfile(work);
    EXPECT_EQ(store.configuration().height, 50);
    EXPECT_EQ(store.sharedPresentation()->height, 70);
    // presentedConfiguration lays the shared look over the configuration it is given, so 50 goes
    // in and 70 comes out. Work's stored height must not pick up that result.
    EXPECT_EQ(store.presentedConfiguration(store.configuration()).height, 70);
    EXPECT_EQ(harness.preset(work)->configuration.height, 50);
}

TEST(Profiles, DeletePreset)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    // savePreset makes Trips the active profile, so the deletion below is that of the profile in
    // use.
    store.savePreset("Trips");
    const QUuid trips = *store.activePresetID();
    const DockConfiguration live = store.configuration();
    harness.saves = 0;

    store.deletePreset(trips);
    EXPECT_EQ(harness.preset(trips), nullptr);
    // No other profile is chosen in its place. The live configuration stays on show without a
    // profile, hence the fallback name.
    EXPECT_FALSE(store.activePresetID().has_value());
    EXPECT_EQ(store.configuration(), live);
    EXPECT_EQ(store.currentProfileName(), "My dock");
    EXPECT_EQ(harness.saves, 1);

    // An unknown identifier removes nothing and still saves.
    const QList<SavedPreset> before = store.presets();
    store.deletePreset(QUuid::createUuid());
    EXPECT_EQ(store.presets(), before);
    EXPECT_EQ(harness.saves, 2);
}

TEST(Profiles, BuiltInProfilesCannotBeDeleted)
{
    // Runs through the enum's cases, so a kind added there is tested as well; a new store must
    // then hold a profile of that kind, or the lookup below has nothing to dereference.
    for (StarterProfile kind : allCases<StarterProfile>()) {
        StoreHarness harness;
        DockStore& store = harness.make();
        const QList<SavedPreset> before = store.presets();
        const std::optional<QUuid> active = store.activePresetID();
        store.deletePreset(harness.starter(kind)->id);
        // Covers Home while it is active too: the refusal may not clear the active identifier on
        // its way.
        EXPECT_EQ(store.presets(), before) << rawValue(kind).toStdString();
        EXPECT_EQ(store.activePresetID(), active);
        EXPECT_EQ(store.message(), QStringLiteral("Default, Home and Work can be customized or renamed, but not removed."));
        EXPECT_EQ(harness.saves, 0);
    }
}

TEST(Profiles, PrimaryProfilesInKindOrder)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QList<SavedPreset> primary = store.primaryProfiles();
    // Fatal on failure, because the lines below index the list.
    ASSERT_EQ(primary.size(), 3);
    EXPECT_EQ(primary[0].starter, StarterProfile::standard);
    EXPECT_EQ(primary[1].starter, StarterProfile::home);
    EXPECT_EQ(primary[2].starter, StarterProfile::work);

    // Missing kinds are left out; a second profile of a kind is not listed.
    QList<SavedPreset> presets = store.presets();
    presets.removeIf([](const SavedPreset& p) { return p.starter == StarterProfile::standard; });
    // A copy under a new identifier shares its kind with the profile it was taken from, giving the
    // list two of one kind.
    SavedPreset extraWork = presets.last();
    extraWork.id = QUuid::createUuid();
    presets.append(extraWork);
    store.setPresets(presets);
    const QList<SavedPreset> partial = store.primaryProfiles();
    ASSERT_EQ(partial.size(), 2);
    EXPECT_EQ(partial[0].starter, StarterProfile::home);
    // harness.starter answers the first profile of a kind in list order, so the earlier of the two
    // has to be the one listed.
    EXPECT_EQ(partial[1].id, harness.starter(StarterProfile::work)->id);
    EXPECT_NE(partial[1].id, extraWork.id);

    store.setPresets({});
    EXPECT_TRUE(store.primaryProfiles().isEmpty());
}

// MARK: Shared look preparation

TEST(Profiles, SharedLookIsPreparedFromHomeUnlessHomeIsActive)
{
    // Home active (a first start): from the live configuration.
    {
        StoreHarness harness;
        DockStore& store = harness.make();
        // With Home active its stored configuration may lag behind, so the live one is the source.
        EXPECT_EQ(store.sharedPresentation(), SharedDockPresentation(store.configuration()));
    }
    // Home not active: from Home's stored configuration.
    {
        StoreHarness harness;
        DockConfiguration homeConfiguration = DockConfiguration::standard();
        homeConfiguration.height = 80;
        homeConfiguration.widthLimit = 700;
        SavedPreset home{QUuid::createUuid(), "Home", homeConfiguration, StarterProfile::home};
        SavedPreset work{QUuid::createUuid(), "Work", DockConfiguration::compact(), StarterProfile::work};
        // Written before make(), since the store reads its document while it is built. Work is
        // active and the live configuration is the compact one, so the 80 and the 700 set on Home
        // show which source was used.
        harness.writeDocument(DockConfiguration::compact(), {home, work}, work.id);
        DockStore& store = harness.make();
        ASSERT_TRUE(store.sharedPresentation().has_value());
        EXPECT_EQ(store.sharedPresentation()->height, 80);
        EXPECT_EQ(store.sharedPresentation()->width, 700);
    }
    // A prepared look is kept when preparing again.
    {
        StoreHarness harness;
        DockStore& store = harness.make();
        const SharedDockPresentation prepared = *store.sharedPresentation();
        // With the list emptied there is no Home left to prepare from, so a second preparation
        // that did not keep the existing look would show.
        store.setPresets({});
        store.prepareSharedPresentation();
        EXPECT_EQ(store.sharedPresentation(), prepared);
    }
}

// MARK: Smart order and the Default profile

TEST(Profiles, IsDefaultProfile)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    // The store starts on Home, so "default" here means the profile of the standard kind and not
    // the one active at first.
    EXPECT_FALSE(store.isDefaultProfile());
    store.selectProfile(harness.starter(StarterProfile::standard)->id);
    EXPECT_TRUE(store.isDefaultProfile());
    store.setActivePresetID(std::nullopt);
    EXPECT_FALSE(store.isDefaultProfile());
}

TEST(Profiles, SmartOrderStaysOff)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    // Both signals feed one counter, so a change announced by either of them fails the test.
    int published = 0;
    QObject::connect(&store, &DockStore::defaultAppOrderChanged, [&] { ++published; });
    QObject::connect(&store, &DockStore::defaultSmartOrderChanged, [&] { ++published; });
    store.refreshDefaultAppOrder(DefaultAppUsageProjection::Boundary::launch);
    store.refreshDefaultAppOrder(DefaultAppUsageProjection::Boundary::previewShown);
    EXPECT_EQ(published, 0);
    EXPECT_FALSE(store.defaultSmartOrder());
    EXPECT_EQ(store.defaultAppOrder(), DefaultAppUsageProjection{});
    // The stored setting is read as well, since a refresh could switch it on there without
    // announcing it.
    EXPECT_EQ(harness.defaults.boolValue("defaultDockSmartOrder"), false);
}

// MARK: System dock preview

TEST(Profiles, NativeDockPreviewShowsDefaultAndFollowsItsEdits)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid defaults = harness.starter(StarterProfile::standard)->id;

    // Nothing shown: a refresh does nothing.
    store.refreshNativeDockPreview();
    EXPECT_FALSE(store.nativeDockPreview().has_value());

    // Home is the active profile at this point, so the preview has to be taken from the stored
    // Default and not from the live configuration.
    store.previewNativeDock(true);
    ASSERT_TRUE(store.nativeDockPreview().has_value());
    EXPECT_EQ(store.nativeDockPreview(), store.defaultPreviewConfiguration());
    EXPECT_EQ(store.nativeDockPreview()->shortcuts, harness.preset(defaults)->configuration.shortcuts);

    // An edit of Default shows up in the preview on screen.
    store.updateContent(DockContentTarget::preset(defaults), [](DockConfiguration& c) { c.spacing = 9; });
    EXPECT_EQ(store.nativeDockPreview()->spacing, 9);

    store.previewNativeDock(false);
    EXPECT_FALSE(store.nativeDockPreview().has_value());

    // With Default active, the preview is the live configuration.
    store.selectProfile(defaults);
    // The 11 is set on the live configuration, which is what the preview has to show while Default
    // is active.
    DockConfiguration live = store.configuration();
    live.spacing = 11;
    store.setConfiguration(live);
    store.previewNativeDock(true);
    EXPECT_EQ(store.nativeDockPreview()->spacing, 11);
    // An edit of the active Default reaches the preview on screen at once.
    store.addWidget(WidgetKind::clock);
    EXPECT_EQ(store.nativeDockPreview()->widgets, store.configuration().widgets);
    // Default held no widgets before, so the one counted is the clock just added.
    EXPECT_EQ(store.nativeDockPreview()->widgets.size(), 1);
}
