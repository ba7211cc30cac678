// The dock's settings pages as the window shows them: each one drawn (no
// page is an empty titled section) and none writing anything just by being
// opened, even over values outside its controls' ranges.
#include "settings/DockSettingsPages.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "settings/AppShortcutsSettings.h"
#include "settings/SettingsChoices.h"
#include "settings/SettingsPageContent.h"
#include "settings/SettingsSlider.h"
#include "settings/SettingsTestSupport.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/WidgetSettingsRow.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsToggle.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class DockSettingsPagesTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store = makeStore();
    SettingsPageRegistry pages;

    // A profile that was deleted after a window was opened for it.
    DockContentTarget gone = DockContentTarget::unsaved();

    void SetUp() override
    {
        registerDockSettingsPages(pages);
        const QUuid first = store->presets().front().id;
        store->savePreset(QStringLiteral("Gone"));
        gone = store->activeContentTarget();
        store->selectProfile(first);
        store->deletePreset(gone.presetID());
        // Values outside what the controls offer, which opening a page must
        // neither clamp nor rewrite.
        DockConfiguration odd = store->configuration();
        odd.height = 50;
        odd.padding = 14;
        odd.spacing = 2.5;
        odd.iconSize = 200;
        odd.runningAppLimit = 50;
        odd.pinnedAppLimit = -3;
        odd.appearance = DockAppearance::light;
        DockGlassSettings glass;
        glass.whiteTint = 0.2;
        glass.widgetBacking = 0.5;
        odd.glassSettings = glass;
        store->setConfiguration(odd);
        store->save();
    }
};

// How many of each control a page holds.
struct Controls {
    int sliders = 0;
    int toggles = 0;
    int choices = 0;
    int steppers = 0;
    int widgetRows = 0;

    friend bool operator==(const Controls&, const Controls&) = default;
};

std::ostream& operator<<(std::ostream& out, const Controls& c)
{
    return out << c.sliders << " sliders, " << c.toggles << " toggles, " << c.choices << " choices, " << c.steppers
               << " steppers, " << c.widgetRows << " widget rows";
}

struct PageCase {
    SettingsPage page;
    QStringList texts;    // some of what the page must show
    QStringList sections; // its titled sections, in order
    Controls controls;
};

const std::vector<PageCase>& pageCases()
{
    // The store's dock holds its four default widgets (clock, weather, daily
    // progress, now playing): one row each, with its two switches.
    static const std::vector<PageCase> cases{
        {SettingsPage::widgets,
         {"Order, resize, and simplify each widget.", "Add widget", "Apps & widgets", "App dock"},
         {},
         {0, 8, 1, 0, 4}},
        {SettingsPage::appearance,
         {"Dock theme", "Light · glass", "Light Mode", "Glass brightness", "Widget backing"},
         {"Dock theme", "Widget backing", "Light Mode"},
         {2, 1, 3, 0, 0}},
        {SettingsPage::shortcuts,
         {"Add apps…", "Icon size", "Show recent closed apps only below three open apps"},
         {},
         {1, 2, 0, 2, 0}},
        {SettingsPage::presets, {"Editing Default", "Simple", "Expanded", "Compact", "Save preset", "Customize"}, {}, {}},
        {SettingsPage::layout,
         {"Dock dimensions", "Dock height", "Inner padding", "Separate widget surfaces"},
         {"Dock dimensions"},
         {5, 2, 0, 0, 0}},
    };
    return cases;
}

Controls controlsOf(const QWidget& page)
{
    return {int(page.findChildren<SettingsSlider*>().size()), int(page.findChildren<SettingsToggle*>().size()),
            int(page.findChildren<SettingsChoices*>().size()), int(page.findChildren<SettingsStepper*>().size()),
            int(page.findChildren<WidgetSettingsRow*>().size())};
}

// Whether `widget`'s rectangle in `image` of `page` holds more than one colour.
bool isDrawn(const QImage& image, const QWidget& page, const QWidget& widget)
{
    const double ratio = image.devicePixelRatio();
    const QRect area(QPointF(QPointF(widget.mapTo(&page, QPoint(0, 0))) * ratio).toPoint(),
                     QSizeF(QSizeF(widget.size()) * ratio).toSize());
    const QImage part = image.copy(area);
    return !part.isNull() && distinctColours(part) > 1;
}

} // namespace

TEST_F(DockSettingsPagesTest, EveryPageIsDrawnAndOpeningItWritesNothing)
{
    const QByteArray settled = readDocument();
    ASSERT_FALSE(settled.isEmpty());
    const DockConfiguration live = store->configuration();
    const QList<SavedPreset> presetsBefore = store->presets();

    for (const std::optional<DockContentTarget>& target :
         {std::optional<DockContentTarget>(), std::optional(DockContentTarget::preset(presetsBefore.back().id)),
          std::optional(gone)}) {
        for (const PageCase& c : pageCases()) {
            SettingsPageContent content(*store, c.page, target, false, pages, nullptr, nullptr, withSessionServices(*store));
            const QImage image = renderAtNaturalSize(&content, 680);
            saveSnapshot(image, QStringLiteral("dock-page-%1.png").arg(rawValue(c.page)));
            const QStringList shown = shownTexts(&content);
            for (const QString& text : c.texts) {
                if (c.page == SettingsPage::presets && text.startsWith(QStringLiteral("Editing")))
                    continue; // the heading names whichever profile is active
                EXPECT_TRUE(shown.contains(text)) << rawValue(c.page).toStdString() << ": " << text.toStdString();
            }
            // Not just a titled section: the page's own sections and controls,
            // each one shown drawn.
            QStringList sections;
            for (const SettingsSection* section : content.findChildren<SettingsSection*>())
                sections.append(section->title());
            EXPECT_EQ(sections, c.sections) << rawValue(c.page).toStdString();
            EXPECT_EQ(controlsOf(content), c.controls) << rawValue(c.page).toStdString();
            for (const QWidget* control : content.findChildren<QWidget*>()) {
                // Those the page shows within its height (the rest lie below,
                // scrolled out of the picture).
                if (control->visibleRegion().isEmpty())
                    continue;
                if (dynamic_cast<const SettingsSlider*>(control) || dynamic_cast<const SettingsToggle*>(control)
                    || dynamic_cast<const SettingsChoices*>(control) || dynamic_cast<const SettingsStepper*>(control)
                    || dynamic_cast<const WidgetSettingsRow*>(control)) {
                    EXPECT_TRUE(isDrawn(image, content, *control))
                        << rawValue(c.page).toStdString() << ": a " << control->metaObject()->className();
                }
            }
            EXPECT_EQ(store->configuration(), live) << rawValue(c.page).toStdString();
            EXPECT_EQ(store->presets(), presetsBefore) << rawValue(c.page).toStdString();
        }
    }
    // Well past the store's quiet period nothing was saved either.
    QTest::qWait(600);
    EXPECT_EQ(readDocument(), settled);
    EXPECT_DOUBLE_EQ(store->configuration().padding, 14);
    EXPECT_DOUBLE_EQ(store->configuration().iconSize, 200);
    EXPECT_EQ(store->configuration().runningAppLimit, std::optional<int>(50));
    EXPECT_EQ(store->configuration().glassSettings->whiteTint, std::optional<double>(0.2));
    EXPECT_DOUBLE_EQ(store->configuration().glassSettings->widgetBacking, 0.5);
}
