// The status lines' small spinner: it turns while shown, stops when hidden,
// stands still under Reduce Motion, and draws its spokes in the text colour.

#include "widgets/kit/ActivitySpinner.h"

#include "platform/SystemAppearance.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(ActivitySpinner, TurnsWhileShownAndStandsStillUnderReduceMotion)
{
    MemorySystemAppearance appearance;
    ActivitySpinner spinner(appearance);
    EXPECT_FALSE(spinner.isTurning());
    spinner.show();
    EXPECT_TRUE(spinner.isTurning());
    const int start = spinner.phase();
    ASSERT_TRUE(QTest::qWaitFor([&] { return spinner.phase() != start; }, 2000));

    spinner.hide();
    EXPECT_FALSE(spinner.isTurning());
    spinner.show();
    appearance.set(AppearanceSettings{false, true, false, false});
    EXPECT_FALSE(spinner.isTurning());
    const int still = spinner.phase();
    QTest::qWait(3 * ActivitySpinner::stepMilliseconds);
    EXPECT_EQ(spinner.phase(), still);
    appearance.set(AppearanceSettings{});
    EXPECT_TRUE(spinner.isTurning());
}

TEST(ActivitySpinner, DrawsItsSpokesInTheTextColour)
{
    MemorySystemAppearance appearance;
    ActivitySpinner spinner(appearance);
    QPalette palette = spinner.palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    spinner.setPalette(palette);
    spinner.resize(32, 32);
    QImage image(spinner.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The leading spoke points up from the centre in full red; the centre
    // itself stays empty.
    const QColor top = image.pixelColor(16, 5);
    EXPECT_GT(top.red(), 200);
    EXPECT_LT(top.green(), 40);
    EXPECT_EQ(image.pixelColor(16, 16).alpha(), 0);
}
