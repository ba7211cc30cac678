// The Appearance page: the theme choice over the live dock, the light and
// dark glass sections, the white backing's display and defaults, the surface
// choice over the five stored materials, the glass reset and the Reduce
// Transparency note.
#include "settings/GlassAppearanceSettings.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/SystemAppearance.h"
#include "settings/SettingsChoices.h"
#include "settings/SettingsSlider.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsToggle.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Gives each test a live store whose system theme can be changed by hand. Pages are built by the
// tests themselves, after the configuration they need is in place.
class GlassAppearanceSettingsTest : public DockStoreFixture {
protected:
    // The store's environment points at this object, so it must be declared before the store and
    // thereby outlive it.
    MemorySystemAppearance system;
    std::unique_ptr<DockStore> store;

    void SetUp() override
    {
        // Percent texts are compared literally, so the locale is fixed; one with a decimal comma
        // would turn "4.5%" into "4,5%".
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        system.set({.dark = false, .reduceMotion = true});
        DockStore::Environment env = environment();
        env.appearance = &system;
        store = std::make_unique<DockStore>(false, documentPath(), env);
    }

    // Changes a copy of the current configuration and writes it back whole, so fields the change
    // does not touch keep their values.
    void edit(const std::function<void(DockConfiguration&)>& change)
    {
        DockConfiguration configuration = store->configuration();
        change(configuration);
        store->setConfiguration(configuration);
    }

    // Replaces the glass settings as well as the theme: called without a second argument it clears
    // them. A test that must keep a stored backing across a theme change uses edit() instead.
    void setTheme(DockAppearance appearance, std::optional<DockGlassSettings> glass = std::nullopt)
    {
        edit([&](DockConfiguration& c) {
            c.appearance = appearance;
            c.glassSettings = glass;
        });
    }
};

} // namespace

TEST(GlassAppearanceRulesTest, TheDockThemeAndTheShownBacking)
{
    // An explicit light or dark choice wins over the system's flag, which counts only for the
    // system choice.
    EXPECT_TRUE(GlassAppearanceSettings::darkTheme(DockAppearance::dark, false));
    EXPECT_TRUE(GlassAppearanceSettings::darkTheme(DockAppearance::system, true));
    EXPECT_FALSE(GlassAppearanceSettings::darkTheme(DockAppearance::system, false));
    EXPECT_FALSE(GlassAppearanceSettings::darkTheme(DockAppearance::light, true));

    // Only the flag is set here; the backing keeps its default of 0.15. The flag is what makes the
    // light theme show 15% instead of its own 4%.
    DockGlassSettings custom15;
    custom15.widgetBackingCustomized = true;
    DockGlassSettings above;
    above.widgetBacking = 0.5;
    DockGlassSettings notANumber;
    notANumber.widgetBacking = std::nan("");
    struct Case {
        const char* name;
        std::optional<DockGlassSettings> glass;
        bool dark;
        double shown;
    };
    // The value 0.5 has no customised flag, yet light shows it capped at 0.3 and not as 0.04, so
    // the light default does not replace every unflagged value. NaN needs its own case because its
    // comparisons are all false, and a plain clamp would let it through.
    const Case cases[] = {
        {"no glass settings, light", std::nullopt, false, 0.04},
        {"no glass settings, dark", std::nullopt, true, 0.15},
        {"a customised 15 % stays 15 % in the light theme", custom15, false, 0.15},
        {"above the range shows its end", above, false, 0.3},
        {"not a number shows 0", notANumber, true, 0},
    };
    for (const Case& c : cases) {
        DockConfiguration configuration = DockConfiguration::standard();
        configuration.glassSettings = c.glass;
        EXPECT_DOUBLE_EQ(GlassAppearanceSettings::displayedBacking(configuration, c.dark), c.shown) << c.name;
    }
    // This test runs without the fixture, so it has to fix the locale itself before comparing
    // percent texts.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(GlassAppearanceSettings::backingLabel(0.04), QStringLiteral("4%"));
    // Half percents keep their decimal while whole ones show none, so a single slider step is
    // visible in the label.
    EXPECT_EQ(GlassAppearanceSettings::backingLabel(0.045), QStringLiteral("4.5%"));
    EXPECT_EQ(GlassAppearanceSettings::backingLabel(0.3), QStringLiteral("30%"));
}

TEST_F(GlassAppearanceSettingsTest, TheAppearanceChoiceWritesTheLiveDockOnly)
{
    setTheme(DockAppearance::light);
    store->savePreset(QStringLiteral("Home"));
    // The preset just saved is taken to be the last in the list; its id is compared after the
    // theme has changed.
    const QUuid home = store->presets().back().id;
    DockAppearanceSettings page(*store, store->appearance());
    QList<QString> labels;
    for (QAbstractButton* segment : page.appearanceChoice()->segments())
        labels.append(segment->text());
    EXPECT_EQ(labels, (QList<QString>{QStringLiteral("Light · glass"), QStringLiteral("Dark · charcoal"),
                                      QStringLiteral("System")}));
    page.appearanceChoice()->segments().at(1)->click();
    EXPECT_EQ(store->configuration().appearance, DockAppearance::dark);
    // Changing the theme leaves Home as the active preset; the dock does not detach from it.
    EXPECT_EQ(*store->activePresetID(), home);
}

TEST_F(GlassAppearanceSettingsTest, TheThemeChoosesTheSection)
{
    setTheme(DockAppearance::light);
    GlassAppearanceSettings page(*store, *store->theme(), store->appearance());
    EXPECT_EQ(page.themeSection()->title(), QStringLiteral("Light Mode"));
    EXPECT_EQ(page.backingBadge()->text(), QStringLiteral("4%"));
    EXPECT_EQ(page.backingCaption()->text(), QStringLiteral("Default · 4% in Light Mode, 15% in Dark Mode."));
    EXPECT_FALSE(page.useDefaultButton()->isEnabled());

    // The open page follows the store, and the accessors are asked again after every change. In
    // the dark theme surfaceChoice() returns null, so a caller has to know the theme before using
    // it.
    setTheme(DockAppearance::dark);
    EXPECT_EQ(page.themeSection()->title(), QStringLiteral("Dark Mode · charcoal"));
    EXPECT_EQ(page.surfaceChoice(), nullptr);
    EXPECT_EQ(page.backingBadge()->text(), QStringLiteral("15%"));

    // "System" follows the system's own theme as it changes.
    setTheme(DockAppearance::system);
    EXPECT_EQ(page.themeSection()->title(), QStringLiteral("Light Mode"));
    // set() takes the whole state, so reduceMotion is repeated here; left out, it would fall back
    // to its default.
    system.set({.dark = true, .reduceMotion = true});
    EXPECT_EQ(page.themeSection()->title(), QStringLiteral("Dark Mode · charcoal"));
}

TEST_F(GlassAppearanceSettingsTest, MovingTheBackingCustomisesItForBothThemesUntilUseDefault)
{
    setTheme(DockAppearance::light);
    GlassAppearanceSettings page(*store, *store->theme(), store->appearance());
    // The step starts from the 4% on show, not from the stored default of 15%: 0.04 plus one step
    // of 0.005 is 0.045, where the stored value would have led to 0.155. The glass settings were
    // empty until now, so the move has to create them.
    page.backingSlider()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_TRUE(store->configuration().glassSettings);
    EXPECT_EQ(store->configuration().glassSettings->widgetBackingCustomized, std::optional<bool>(true));
    const double stored = store->configuration().glassSettings->widgetBacking;
    EXPECT_NEAR(stored, 0.045, 1e-9) << "one step up from the shown 4 %";
    EXPECT_EQ(page.backingCaption()->text(), QStringLiteral("Applies to Light and Dark Mode."));
    EXPECT_EQ(page.backingBadge()->text(), QStringLiteral("4.5%"));
    // Goes through edit() because setTheme() would clear the backing that was just customised.
    edit([](DockConfiguration& c) { c.appearance = DockAppearance::dark; });
    EXPECT_EQ(page.backingBadge()->text(), QStringLiteral("4.5%"));

    ASSERT_TRUE(page.useDefaultButton()->isEnabled());
    page.useDefaultButton()->click();
    // The default is stored as 0.15 for both themes. With the flag gone, the light theme shows
    // that same number as 4% again, which the next edit checks.
    EXPECT_DOUBLE_EQ(store->configuration().glassSettings->widgetBacking, 0.15);
    EXPECT_FALSE(store->configuration().glassSettings->widgetBackingCustomized);
    edit([](DockConfiguration& c) { c.appearance = DockAppearance::light; });
    EXPECT_EQ(page.backingBadge()->text(), QStringLiteral("4%"));
    EXPECT_FALSE(page.useDefaultButton()->isEnabled());
}

TEST_F(GlassAppearanceSettingsTest, TheSurfaceChoiceShowsTheStoredMaterialAndWritesOnlyAChange)
{
    struct Case {
        DockMaterial stored;
        int shownIndex;
        int tapped;
        DockMaterial after;
        const char* description;
    };
    // The choice shows two segments for more materials than that. Tapping the segment already
    // shown writes nothing, so mooryGlass, shown at 0, survives a tap on 0 and does not become
    // glass. Tapping the other one writes glass for 0 or frosted for 1, as when solid, also shown
    // at 0, becomes frosted.
    const Case cases[] = {
        {DockMaterial::desktopGlass, 1, 1, DockMaterial::desktopGlass, "Soft Frost · a softly blurred native material"},
        {DockMaterial::desktopGlass, 1, 0, DockMaterial::glass, "Soft Frost · a softly blurred native material"},
        {DockMaterial::mooryGlass, 0, 0, DockMaterial::mooryGlass,
         "Liquid Glass uses native frost on this version of the system"},
        {DockMaterial::solid, 0, 1, DockMaterial::frosted, "Liquid Glass uses native frost on this version of the system"},
    };
    for (const Case& c : cases) {
        edit([&](DockConfiguration& configuration) {
            configuration.appearance = DockAppearance::light;
            configuration.material = c.stored;
        });
        // Built anew for each case, after the material is stored, so every case also checks what
        // the page shows on opening.
        GlassAppearanceSettings page(*store, *store->theme(), store->appearance());
        EXPECT_EQ(page.surfaceChoice()->selectedIndex(), std::optional<int>(c.shownIndex)) << int(c.stored);
        // The description follows the stored material, not the shown choice.
        QString description;
        // The label is found by its wording. Any label in this section with a middle dot matches
        // and the last match wins, so a new text with a dot in it can break this search.
        for (QLabel* label : page.themeSection()->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("·")) || label->text().startsWith(QStringLiteral("Liquid")))
                description = label->text();
        EXPECT_EQ(description, QString::fromUtf8(c.description)) << int(c.stored);
        page.surfaceChoice()->segments().at(c.tapped)->click();
        EXPECT_EQ(store->configuration().material, c.after) << int(c.stored);
    }
}

TEST_F(GlassAppearanceSettingsTest, ResetGlassKeepsTheUsersBacking)
{
    // Every field gets a value that differs from what the reset should leave, so a field the reset
    // missed would show up below.
    DockGlassSettings glass;
    glass.clarity = GlassClarity::soft;
    glass.widgetBacking = 0.2;
    glass.widgetBackingCustomized = true;
    glass.shadow = false;
    glass.whiteTint = 0.05;
    setTheme(DockAppearance::light, glass);
    GlassAppearanceSettings page(*store, *store->theme(), store->appearance());
    page.resetButton()->click();
    const DockGlassSettings after = *store->configuration().glassSettings;
    EXPECT_EQ(after.clarity, GlassClarity::clear);
    EXPECT_DOUBLE_EQ(after.lightTint(), 0);
    EXPECT_TRUE(after.shadow);
    // The backing and its flag belong to the user's own choice, so they pass through the reset
    // together. Losing the flag alone could make the value count as a default.
    EXPECT_DOUBLE_EQ(after.widgetBacking, 0.2);
    EXPECT_EQ(after.widgetBackingCustomized, std::optional<bool>(true));
    // The page was open during the reset, so these three checks show that its controls follow the
    // store and are not only right on opening.
    EXPECT_EQ(page.brightnessRow()->valueLabel()->text(), QStringLiteral("0%"));
    EXPECT_TRUE(page.shadowToggle()->isChecked());
    EXPECT_EQ(page.clarityChoice()->selectedIndex(), std::optional<int>(0));
}

TEST_F(GlassAppearanceSettingsTest, ABrightnessAboveTheRangeShowsItsEndAndIsKeptUntilMoved)
{
    DockGlassSettings glass;
    glass.whiteTint = 0.2;
    setTheme(DockAppearance::light, glass);
    GlassAppearanceSettings page(*store, *store->theme(), store->appearance());
    // The stored 0.2 lies beyond the slider's end of 0.08, so the row reads 8%. Fitting the value
    // to the slider must not count as a move, or opening the page would overwrite the user's
    // number.
    EXPECT_EQ(page.brightnessRow()->valueLabel()->text(), QStringLiteral("8%"));
    EXPECT_EQ(store->configuration().glassSettings->whiteTint, std::optional<double>(0.2)) << "opening writes nothing";
    page.brightnessRow()->slider()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    const double stored = *store->configuration().glassSettings->whiteTint;
    // Only the range is checked: once moved, the value comes from the slider, so the old 0.2
    // cannot remain.
    EXPECT_GE(stored, 0);
    EXPECT_LE(stored, 0.08);
}

TEST_F(GlassAppearanceSettingsTest, TheReduceTransparencyNoteShowsInTheLightThemeOnly)
{
    system.set({.dark = false, .reduceMotion = true, .reduceTransparency = true});
    setTheme(DockAppearance::light);
    GlassAppearanceSettings page(*store, *store->theme(), store->appearance());
    ASSERT_NE(page.transparencyWarning(), nullptr);
    // The page itself is never shown, so isVisible() would be false throughout. isVisibleTo() asks
    // whether the note would appear if the page did.
    EXPECT_TRUE(page.transparencyWarning()->isVisibleTo(&page));
    EXPECT_TRUE(page.shadowToggle()->isEnabled());
    system.set({.dark = false, .reduceMotion = true, .reduceTransparency = false});
    EXPECT_FALSE(page.transparencyWarning()->isVisibleTo(&page));
    system.set({.dark = false, .reduceMotion = true, .reduceTransparency = true});
    setTheme(DockAppearance::dark);
    // In the light theme the note exists and is merely hidden when not needed; in the dark theme
    // there is none, and the accessor returns null.
    EXPECT_EQ(page.transparencyWarning(), nullptr);
    // Searches all the texts too, since a null accessor alone would not rule out the note
    // appearing in some other label.
    for (QLabel* label : page.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("Reduce Transparency")));
}
