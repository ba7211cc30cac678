// The "Size & spacing" page: the padding bound, values outside a slider's
// range shown and kept, writes only from the user's moves, and a drag that
// resizes the live dock at every step while the document is saved once.
#include "settings/DockLayoutSettings.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "settings/SettingsSlider.h"
#include "widgets/kit/SettingsToggle.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Gives each test its own store and one way to change it. The page is built inside the tests,
// because several of them have to prepare the configuration before it opens.
class DockLayoutSettingsTest : public DockStoreFixture {
protected:
    // A default member initializer runs after the base class is constructed, so makeStore() can
    // already use the fixture, and the store exists before the test body starts.
    std::unique_ptr<DockStore> store = makeStore();

    // Copies the configuration, changes the copy and sets it as a whole, so fields changed
    // together reach the store in one step. A height and a padding that belong together are never
    // seen half applied.
    void edit(const std::function<void(DockConfiguration&)>& change)
    {
        DockConfiguration configuration = store->configuration();
        change(configuration);
        store->setConfiguration(configuration);
    }
};

// Moves the slider by `steps` single steps as the keyboard does.
void step(QSlider* slider, int steps)
{
    // Triggers the slider's own step action, so the value passes through the path a user's move
    // takes. The sign of steps picks the direction and zero does nothing.
    for (int i = 0; i < std::abs(steps); ++i)
        slider->triggerAction(steps > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
}

} // namespace

// Height 50 gives (50 - 36) / 2 = 7. 128 would give 46 and is held at 16, 20 would give -8 and is
// raised to 4, and 45 gives 4.5, which shows that the bound is not rounded.
TEST(DockLayoutSettingsPaddingTest, TheBoundIsHalfTheHeightOver36Within4To16)
{
    const std::pair<double, double> cases[] = {{44, 4}, {50, 7}, {64, 14}, {68, 16}, {128, 16}, {20, 4}, {45, 4.5}};
    for (const auto& [height, bound] : cases)
        EXPECT_DOUBLE_EQ(DockLayoutSettings::paddingBound(height), bound) << "height " << height;
}

TEST_F(DockLayoutSettingsTest, ShowsTheStandardDimensions)
{
    // Set explicitly so that the numbers below do not depend on what the fixture's store starts
    // with.
    store->setConfiguration(DockConfiguration::standard());
    DockLayoutSettings page(*store);
    EXPECT_EQ(page.heightRow()->valueLabel()->text(), QStringLiteral("64 pt"));
    EXPECT_EQ(page.spacingRow()->valueLabel()->text(), QStringLiteral("4 pt"));
    EXPECT_EQ(page.paddingRow()->valueLabel()->text(), QStringLiteral("6 pt"));
    EXPECT_EQ(page.radiusRow()->valueLabel()->text(), QStringLiteral("22 pt"));
    // The width is still shown while automatic width is on.
    EXPECT_EQ(page.widthRow()->valueLabel()->text(), QStringLiteral("1100 pt"));
    EXPECT_TRUE(page.autoWidthToggle()->isChecked());
    EXPECT_TRUE(page.segmentedToggle()->isChecked());
    EXPECT_EQ(page.widthNote()->text(), DockLayoutSettings::autoWidthNote);
}

TEST_F(DockLayoutSettingsTest, APaddingAboveTheBoundIsShownAndKeptUntilTheUserMovesIt)
{
    edit([](DockConfiguration& c) {
        c.height = 50;
        c.padding = 14;
        c.spacing = 2.5; // below the spacing slider's range as well
    });
    const DockConfiguration before = store->configuration();
    DockLayoutSettings page(*store);
    EXPECT_EQ(store->configuration(), before) << "opening the page writes nothing";
    EXPECT_EQ(page.paddingRow()->valueLabel()->text(), QStringLiteral("14 pt"));
    // The slider's range ends at (50 - 36) / 2 = 7 while the label reads 14, so the label must
    // come from the stored value and not from the slider's position.
    EXPECT_DOUBLE_EQ(page.paddingRow()->slider()->upper(), 7);

    // A change of another field redraws the page; the padding stays.
    edit([](DockConfiguration& c) { c.radius = 20; });
    // Writing the slider's clamped position back during a redraw would turn 14 into 7 here, and
    // the spacing would be lost in the same way.
    EXPECT_DOUBLE_EQ(store->configuration().padding, 14);
    EXPECT_DOUBLE_EQ(store->configuration().spacing, 2.5);

    // The first move by the user is what brings the padding into range. Any value from 4 to 7 is
    // accepted, not one exact result.
    step(page.paddingRow()->slider(), -1);
    EXPECT_GE(store->configuration().padding, 4);
    EXPECT_LE(store->configuration().padding, 7);
}

TEST_F(DockLayoutSettingsTest, TheHeightMovesThePaddingBoundAndWithHeight44ThereIsOneValue)
{
    edit([](DockConfiguration& c) {
        c.height = 64;
        c.padding = 4;
    });
    DockLayoutSettings page(*store);
    EXPECT_DOUBLE_EQ(page.paddingRow()->slider()->upper(), 14);
    // Four steps of one point take the height from 64 to 68, and the bound follows from (64 - 36)
    // / 2 = 14 to (68 - 36) / 2 = 16.
    step(page.heightRow()->slider(), 4);
    EXPECT_DOUBLE_EQ(store->configuration().height, 68);
    EXPECT_DOUBLE_EQ(page.paddingRow()->slider()->upper(), 16);
    edit([](DockConfiguration& c) { c.height = 44; });
    // At height 44 the bound is 4, which is also the lowest padding, so the slider's two ends
    // meet.
    EXPECT_EQ(page.paddingRow()->slider()->minimum(), page.paddingRow()->slider()->maximum());
}

TEST_F(DockLayoutSettingsTest, AValueThatIsNotWholeShowsItsTruncatedPart)
{
    // The part after the point is dropped towards zero: 44.9 gives 44 where rounding would give
    // 45, and -3.7 gives -3 where rounding down would give -4.
    const std::pair<double, const char*> cases[] = {{44.9, "44 pt"}, {64, "64 pt"}, {-3.7, "-3 pt"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(wholePoints(value), QString::fromLatin1(text));
    edit([](DockConfiguration& c) { c.height = 44.9; });
    DockLayoutSettings page(*store);
    EXPECT_EQ(page.heightRow()->valueLabel()->text(), QStringLiteral("44 pt"));
}

TEST_F(DockLayoutSettingsTest, SwitchesWriteAndSwapTheWidthNote)
{
    store->setConfiguration(DockConfiguration::standard());
    DockLayoutSettings page(*store);
    // The standard configuration has both switches on, so one click turns each of them off.
    page.autoWidthToggle()->click();
    EXPECT_FALSE(store->configuration().autoWidth);
    EXPECT_EQ(page.widthNote()->text(), DockLayoutSettings::fixedWidthNote);
    page.segmentedToggle()->click();
    EXPECT_FALSE(store->configuration().segmented);
}

TEST_F(DockLayoutSettingsTest, DraggingTheHeightResizesTheLiveDockAndSavesOnceAfterTheQuietPeriod)
{
    edit([](DockConfiguration& c) { c.height = 64; });
    // Writes the document now, so that there is a baseline to compare with and the edit above is
    // not counted as the drag's save.
    store->save();
    const QByteArray saved = readDocument();
    ASSERT_FALSE(saved.isEmpty());

    DockLayoutSettings page(*store);
    SettingsSlider* height = page.heightRow()->slider();
    QList<double> live;
    QObject::connect(store.get(), &DockStore::configurationChanged,
                     [&] { live.append(store->configuration().height); });
    // Marks the handle as held, so the position changes below count as a drag that ends with
    // setSliderDown(false).
    height->setSliderDown(true);
    // Positions count whole points from the lowest height of 44, so 21 means 65. The height of 64
    // is position 20, which makes the first move a real change already.
    for (int position = 21; position <= 30; ++position)
        height->setSliderPosition(position); // 65 ... 74 points
    height->setSliderDown(false);
    EXPECT_EQ(live, (QList<double>{65, 66, 67, 68, 69, 70, 71, 72, 73, 74})) << "every step reaches the dock";
    EXPECT_EQ(readDocument(), saved) << "nothing is saved during the drag";

    // Watch the document until well past the quiet period: it changes once.
    QList<QByteArray> versions{saved};
    QElapsedTimer clock;
    clock.start();
    // qWait keeps the event loop running, which a delayed save needs in order to happen; a plain
    // sleep would hold it up.
    while (clock.elapsed() < 1200) {
        QTest::qWait(20);
        const QByteArray now = readDocument();
        if (now != versions.last())
            versions.append(now);
    }
    // A version is added only when the content differs from the last one, so two entries mean the
    // baseline and a single save.
    ASSERT_EQ(versions.size(), 2);
    EXPECT_DOUBLE_EQ(
        QJsonDocument::fromJson(versions.last()).object().value(QStringLiteral("configuration"))[QStringLiteral("height")].toDouble(),
        74);
}
