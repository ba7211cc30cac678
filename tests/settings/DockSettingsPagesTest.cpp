// The dock's settings pages as the window shows them: each one drawn (no
// page is an empty titled section) and none writing anything just by being
// opened, even over values outside its controls' ranges.
#include "settings/DockSettingsPages.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "settings/SettingsPageContent.h"
#include "settings/SettingsTestSupport.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/SettingsSection.h"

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

struct PageCase {
    SettingsPage page;
    QStringList texts; // some of what the page must show
};

const std::vector<PageCase>& pageCases()
{
    static const std::vector<PageCase> cases{
        {SettingsPage::widgets, {"Order, resize, and simplify each widget.", "Add widget", "Apps & widgets", "App dock"}},
        {SettingsPage::appearance, {"Dock theme", "Light · glass", "Light Mode", "Glass brightness", "Widget backing"}},
        {SettingsPage::shortcuts, {"Add apps…", "Icon size", "Show recent closed apps only below three open apps"}},
        {SettingsPage::presets, {"Editing Default", "Simple", "Expanded", "Compact", "Save preset", "Customize"}},
        {SettingsPage::layout, {"Dock dimensions", "Dock height", "Inner padding", "Separate widget surfaces"}},
    };
    return cases;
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
            SettingsPageContent content(*store, c.page, target, false, pages);
            const QImage image = renderAtNaturalSize(&content, 680);
            saveSnapshot(image, QStringLiteral("dock-page-%1.png").arg(rawValue(c.page)));
            const QStringList shown = shownTexts(&content);
            for (const QString& text : c.texts) {
                if (c.page == SettingsPage::presets && text.startsWith(QStringLiteral("Editing")))
                    continue; // the heading names whichever profile is active
                EXPECT_TRUE(shown.contains(text)) << rawValue(c.page).toStdString() << ": " << text.toStdString();
            }
            // Not just a titled section: many controls, many colours.
            EXPECT_GT(content.findChildren<QWidget*>().size(), 8) << rawValue(c.page).toStdString();
            EXPECT_GT(distinctColours(image), 8) << rawValue(c.page).toStdString();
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
