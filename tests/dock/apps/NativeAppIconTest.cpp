/*
 * Checks a widget that draws an application's icon fitted and centred in its area, in colour or
 * grey, with one app's icon placed slightly lower. The geometry is tested as a pure function on a
 * table; the drawing is tested by rendering the widget into a transparent image and reading
 * pixels. A generated entry with a solid colour makes the expected pixels known.
 */
#include "dock/apps/NativeAppIcon.h"
#include "support/TestEnvironment.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QUuid>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// A .desktop entry whose icon is a solid square of `colour`, in the private
// data folder.
QString appWithIcon(const QColor& colour)
{
    const QString folder = pierlane::testsupport::privateRoot() + QStringLiteral("/icon-apps");
    QDir().mkpath(folder);
    // A new name for each call keeps one entry from overwriting another in the shared folder.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(colour);
    const QString iconPath = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(picture.save(iconPath));
    const QString entryPath = folder + QLatin1Char('/') + name + QStringLiteral(".desktop");
    QFile entry(entryPath);
    EXPECT_TRUE(entry.open(QIODevice::WriteOnly));
    // The icon is given by its full path, so no icon theme takes part. The text is flushed when
    // the file object closes at the end of the function.
    entry.write("[Desktop Entry]\nType=Application\nName=Sample\nExec=true\nIcon=" + iconPath.toUtf8() + "\n");
    return entryPath;
}

QImage render(NativeAppIcon& icon, QSize size)
{
    icon.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Without the window background flag, pixels the icon does not cover stay transparent, which
    // the alpha checks rely on.
    icon.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The threshold of 128 skips faint, smoothed edge pixels. An image with nothing opaque gives -1.
int firstOpaqueRow(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                return y;
    return -1;
}

} // namespace

TEST(NativeAppIcon, ImageRectFitsCentresAndLowersNotes)
{
    struct Case {
        QSizeF image;
        QSizeF available;
        QString path;
        QRectF rect;
    };
    const QString notes = QStringLiteral("/Applications/Notes.app");
    // The smaller ratio sets the scale: 200 x 100 in 50 x 50 scales by 0.25 to 50 x 25, with (50 -
    // 25) / 2 = 12.5 above it. Small images are enlarged, 16 to 48. The two Notes paths add a
    // fortieth of the available height: 50 / 40 = 1.25, and in the tall area 20 + 80 / 40 = 22. A
    // trailing slash or other letter case does not match, and an area without width gives an empty
    // rectangle.
    const std::vector<Case> cases = {
        {{100, 100}, {50, 50}, QStringLiteral("/usr/share/applications/a.desktop"), {0, 0, 50, 50}},
        {{100, 100}, {50, 50}, notes, {0, 1.25, 50, 50}},
        {{100, 100}, {50, 50}, QStringLiteral("/System/Applications/Notes.app"), {0, 1.25, 50, 50}},
        {{100, 100}, {50, 50}, QStringLiteral("/Applications/Notes.app/"), {0, 0, 50, 50}},
        {{100, 100}, {50, 50}, QStringLiteral("/Applications/notes.app"), {0, 0, 50, 50}},
        {{200, 100}, {50, 50}, QString(), {0, 12.5, 50, 25}},
        {{64, 64}, {40, 80}, QString(), {0, 20, 40, 40}},
        {{64, 64}, {40, 80}, notes, {0, 22, 40, 40}},
        {{16, 16}, {48, 48}, QString(), {0, 0, 48, 48}},
        {{16, 16}, {0, 48}, QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeAppIcon::imageRect(c.image, c.available, c.path), c.rect) << c.path.toStdString();
}

TEST(NativeAppIcon, DrawsTheAppIconInColourOrGrey)
{
    const QColor red(220, 30, 40);
    const QString path = appWithIcon(red);
    NativeAppIcon colour(path, false);
    const QImage coloured = render(colour, QSize(60, 40));
    EXPECT_EQ(coloured.pixelColor(30, 20), red);
    // Fitted with its aspect kept: the 40 x 40 square leaves the sides empty.
    EXPECT_EQ(qAlpha(coloured.pixel(4, 20)), 0);
    EXPECT_EQ(qAlpha(coloured.pixel(55, 20)), 0);

    NativeAppIcon grey(path, true);
    const QColor middle = render(grey, QSize(60, 40)).pixelColor(30, 20);
    EXPECT_EQ(middle.red(), middle.green());
    EXPECT_EQ(middle.green(), middle.blue());
    // qGray weighs the channels as (11 r + 16 g + 5 b) / 32, here 3100 / 32, cut to 96.
    EXPECT_EQ(middle.red(), qGray(red.rgb()));
    EXPECT_EQ(middle.alpha(), 255);

    // The same widget must return to colour at its next drawing, so the grey version may not
    // replace the original for good.
    grey.setMonochrome(false);
    EXPECT_EQ(render(grey, QSize(60, 40)).pixelColor(30, 20), red);
}

TEST(NativeAppIcon, NotesIsDrawnAFortiethOfTheHeightLower)
{
    // Neither path exists, so both draw the same generic icon.
    NativeAppIcon notes(QStringLiteral("/Applications/Notes.app"));
    NativeAppIcon other(QStringLiteral("/Applications/Other.app"));
    const int top = firstOpaqueRow(render(other, QSize(200, 400)));
    // Guards the next check: with nothing drawn, the -1 would make the offset meaningless.
    ASSERT_GE(top, 0);
    // 400 / 40 = 10 rows.
    EXPECT_EQ(firstOpaqueRow(render(notes, QSize(200, 400))), top + 10);
}

TEST(NativeAppIcon, HiddenFromAccessibility)
{
    NativeAppIcon icon(QStringLiteral("/Applications/Other.app"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&icon);
    // The widget still has an accessibility interface; it is hidden by its invisible state and
    // empty name.
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
    // Clicks pass through the icon to whatever lies beneath it.
    EXPECT_TRUE(icon.testAttribute(Qt::WA_TransparentForMouseEvents));
}
