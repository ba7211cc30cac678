// A kept face picture is drawn afresh exactly when something it depends on
// changed: its owner's word or key, its size, its place within a device
// pixel, the pixel ratio or the icon theme; otherwise the picture is copied,
// and the copy lands on the pixels a straight drawing would. Whether faces
// are kept is their window's word.

#include "support/ImageDifference.h"
#include "widgets/kit/WidgetFaceCache.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A disc and a bar in `area`, so that a picture in the wrong place shows.
void drawMark(QPainter& painter, const QRectF& area)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 160, 220));
    painter.drawEllipse(QRectF(area.left() + 2, area.top() + 2, 9.5, 9.5));
    painter.fillRect(QRectF(area.left() + 1, area.bottom() - 3, area.width() - 2, 1.5), QColor(240, 120, 30, 200));
}

QImage paintedAt(qreal ratio, const std::function<void(QPainter&)>& paint)
{
    QImage image(QSize(40, 30) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

} // namespace

TEST(WidgetFaceCacheTest, EachChangeOfWhatThePictureDependsOnDrawsItOnceAfresh)
{
    const QString theme = QIcon::themeName();
    const auto restoreTheme = qScopeGuard([&] { QIcon::setThemeName(theme); });

    KeyedFaceCache<int> cache;
    int key = 1;
    QRectF area(4, 3, 20, 16);
    qreal ratio = 2;
    const auto paint = [&] {
        paintedAt(ratio, [&](QPainter& painter) { cache.paint(painter, area, key, drawMark); });
    };
    paint();
    EXPECT_EQ(cache.renders(), 1);
    paint();
    EXPECT_EQ(cache.renders(), 1) << "nothing changed: the kept picture is copied";

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the owner's word", [&] { cache.invalidate(); }},
        {"the key", [&] { key = 2; }},
        {"the size", [&] { area.setWidth(24); }},
        {"the place within a device pixel", [&] { area.translate(0.25, 0); }},
        {"the pixel ratio", [&] { ratio = 1; }},
        {"the icon theme",
         [&] { QIcon::setThemeName(theme == QLatin1String("hicolor") ? QStringLiteral("Adwaita") : QStringLiteral("hicolor")); }},
    };
    int renders = 1;
    for (const auto& step : changes) {
        SCOPED_TRACE(step.what);
        step.change();
        paint();
        EXPECT_EQ(cache.renders(), ++renders) << "the change draws the picture afresh";
        paint();
        EXPECT_EQ(cache.renders(), renders) << "and only once";
    }
    // A move by whole device pixels keeps the picture.
    area.translate(3, 1);
    paint();
    EXPECT_EQ(cache.renders(), renders);
}

TEST(WidgetFaceCacheTest, TheCopiedPictureLandsWhereTheStraightDrawingDoes)
{
    const struct {
        qreal ratio;
        QRectF area;
    } cases[] = {
        {1, QRectF(4, 3, 20, 16)},
        {2, QRectF(4, 3, 20, 16)},
        {2, QRectF(4.25, 3.5, 20, 16)},
        {1.5, QRectF(5, 2, 21.5, 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ratio << " " << c.area.x() << "," << c.area.y());
        const QImage straight = paintedAt(c.ratio, [&](QPainter& painter) { drawMark(painter, c.area); });
        WidgetFaceCache cache;
        paintedAt(c.ratio, [&](QPainter& painter) { cache.paint(painter, c.area, drawMark); });
        const QImage copied = paintedAt(c.ratio, [&](QPainter& painter) { cache.paint(painter, c.area, drawMark); });
        EXPECT_EQ(cache.renders(), 1);
        EXPECT_LE(largestPixelDifference(copied, straight), 2);
    }
}

// Whether pictures are kept, and how often a face was drawn afresh, is each
// window's: a window drawn straight leaves another window's faces and a
// cache of no widget kept, and each window counts its own drawings.
TEST(WidgetFaceCacheTest, EachWindowSaysWhetherItsFacesAreKeptAndCountsTheirDrawings)
{
    QWidget straight;
    QWidget* inner = new QWidget(&straight);
    QWidget kept;
    WidgetFaceCache ofInner(inner);
    WidgetFaceCache ofStraight(&straight);
    WidgetFaceCache ofKept(&kept);
    WidgetFaceCache ofNone;
    WindowFacePictures* straightPictures = WindowFacePictures::of(inner);
    ASSERT_NE(straightPictures, nullptr);
    EXPECT_EQ(WindowFacePictures::of(&straight), straightPictures) << "one record for the window and its children";
    EXPECT_EQ(WindowFacePictures::find(&kept), nullptr) << "none made for a window nobody asked about";
    straightPictures->setCaching(false);

    const QRectF area(4, 3, 20, 16);
    for (int paint = 0; paint < 3; ++paint) {
        paintedAt(2, [&](QPainter& painter) {
            ofInner.paint(painter, area, drawMark);
            ofStraight.paint(painter, area, drawMark);
            ofKept.paint(painter, area, drawMark);
            ofNone.paint(painter, area, drawMark);
        });
    }
    EXPECT_FALSE(ofInner.caching());
    EXPECT_EQ(ofInner.renders(), 3) << "drawn straight at every paint";
    EXPECT_EQ(ofStraight.renders(), 3);
    EXPECT_EQ(straightPictures->renders(), 6) << "the window counts both of its faces";
    EXPECT_TRUE(ofKept.caching());
    EXPECT_EQ(ofKept.renders(), 1) << "another window keeps its picture";
    EXPECT_TRUE(ofNone.caching());
    EXPECT_EQ(ofNone.renders(), 1);

    WindowFacePictures* keptPictures = WindowFacePictures::of(&kept);
    ofKept.invalidate();
    paintedAt(2, [&](QPainter& painter) { ofKept.paint(painter, area, drawMark); });
    EXPECT_EQ(keptPictures->renders(), 1) << "counted from when the record was made";
    EXPECT_EQ(straightPictures->renders(), 6);

    straightPictures->setCaching(true);
    for (int paint = 0; paint < 2; ++paint)
        paintedAt(2, [&](QPainter& painter) { ofInner.paint(painter, area, drawMark); });
    EXPECT_EQ(ofInner.renders(), 4) << "kept again once the window keeps pictures";
}
