// The dock follows its settings pages live: the Appearance page's dark theme
// darkens the dock, and dragging "Dock height" resizes the strip at every
// step while the document is saved once, after the store's quiet period.

#include "dock/model/ProfileTestSupport.h"
#include "dock/view/DockView.h"
#include "platform/SystemAppearance.h"
#include "settings/DockLayoutSettings.h"
#include "settings/GlassAppearanceSettings.h"
#include "settings/SettingsChoices.h"
#include "settings/SettingsSlider.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The mean lightness (0...255) of the dock drawn over a mid grey.
double meanLightness(DockView& view)
{
    // The image starts as plain grey because whatever the dock leaves see-through or undrawn keeps
    // that backdrop. Both readings then share one background, and a difference between them comes
    // from the dock alone.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            sum += (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3.0;
        }
    }
    return sum / (image.width() * image.height());
}

class DockSettingsPagesLiveTest : public ::testing::Test {
protected:
    MemorySystemAppearance appearance;
    StoreHarness harness;
    DockStore* store = nullptr;
    std::unique_ptr<DockView> view;

    // Builds a light dock 600 points wide and 64 high with two widgets. The configuration goes
    // into the store before the view is made, so the view starts from it, and the events are
    // processed so that the first layout has settled before a test body runs.
    void SetUp() override
    {
        appearance.set({.dark = false, .reduceMotion = true});
        harness.appearance = &appearance;
        store = &harness.make();
        store->setOnboardingVisible(false);
        DockConfiguration configuration = store->configuration();
        configuration.appearance = DockAppearance::light;
        configuration.widgets = {DockWidget::create(WidgetKind::clock), DockWidget::create(WidgetKind::cpu)};
        configuration.shortcuts = {};
        configuration.autoWidth = false;
        configuration.widthLimit = 600;
        configuration.height = 64;
        store->setConfiguration(configuration);
        view = std::make_unique<DockView>(*store, store->runningApps(), store->theme(), nullptr, 800,
                                          false);
        view->setDefaults(&harness.defaults);
        view->resize(view->sizeHint());
        view->show();
        QCoreApplication::processEvents();
    }
    // The view was built on the store, so it is destroyed here, ahead of the fixture's other
    // members.
    void TearDown() override { view.reset(); }
};

} // namespace

TEST_F(DockSettingsPagesLiveTest, TheDarkThemeDarkensTheDock)
{
    DockAppearanceSettings page(*store, store->appearance());
    // Measured before the click, as the baseline for the darkened dock.
    const double light = meanLightness(*view);
    QAbstractButton* dark = page.appearanceChoice()->segments().at(1);
    ASSERT_EQ(dark->text(), QStringLiteral("Dark · charcoal"));
    dark->click();
    EXPECT_EQ(store->configuration().appearance, DockAppearance::dark);
    QCoreApplication::processEvents();
    const double darkened = meanLightness(*view);
    RecordProperty("light", std::to_string(light));
    RecordProperty("dark", std::to_string(darkened));
    // The margin of 10 levels out of 255 keeps a rounding difference from passing as a darker
    // theme.
    EXPECT_LT(darkened, light - 10) << "light " << light << ", dark " << darkened;
}

TEST_F(DockSettingsPagesLiveTest, DraggingTheHeightResizesTheStripAndSavesOnce)
{
    // SetUp changed the configuration, which may still owe a save. Waiting out the quiet period
    // first keeps that save out of the count taken next.
    QTest::qWait(600);
    const int savesBefore = harness.saves;
    DockLayoutSettings page(*store);
    SettingsSlider* height = page.heightRow()->slider();
    height->setSliderDown(true);
    for (const int points : {70, 80, 90}) {
        // The slider counts from 44 points, so the heights 70, 80 and 90 are the positions 26, 36
        // and 46.
        height->setSliderPosition(points - 44);
        // No panel resizes the view here, so the test gives it the size it now asks for.
        view->resize(view->sizeHint());
        QTRY_COMPARE(view->stripHeight(), double(points));
    }
    height->setSliderDown(false);
    EXPECT_EQ(harness.saves, savesBefore) << "nothing saved during the drag";
    QTRY_COMPARE_WITH_TIMEOUT(harness.saves, savesBefore + 1, 2000);
    // A second quiet period passes, so that a late extra save would show in the final count.
    QTest::qWait(600);
    EXPECT_EQ(harness.saves, savesBefore + 1) << "saved once";
}
