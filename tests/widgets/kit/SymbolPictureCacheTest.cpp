// Symbols are drawn on every paint of the buttons and faces that show them,
// so their pictures are kept: asked again, a symbol gives the same picture,
// and a kept picture is never handed out for another ink, size or pixel
// ratio.

#include "widgets/kit/SymbolCatalog.h"

#include "StrongestInk.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::strongestInk;

namespace {

QImage paintedSymbol(const QString& symbol, const QColor& ink)
{
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolCatalog::paint(painter, QRectF(0, 0, 48, 48), symbol, 40, ink);
    painter.end();
    return image;
}

// A symbol the program draws itself, and one drawn from the icon theme
// when this desktop has one.
QString drawnSymbol()
{
    for (const QString& symbol : SymbolCatalog::knownSymbols()) {
        if (SymbolCatalog::themeIconName(symbol).isEmpty() && strongestInk(paintedSymbol(symbol, Qt::red)).alpha() > 0)
            return symbol;
    }
    return {};
}

QString themeSymbol()
{
    for (const QString& symbol : SymbolCatalog::knownSymbols()) {
        if (!SymbolCatalog::themeIconName(symbol).isEmpty() && strongestInk(paintedSymbol(symbol, Qt::red)).alpha() > 0)
            return symbol;
    }
    return {};
}

} // namespace

TEST(SymbolPictureCacheTest, ASymbolsPixmapIsKeptPerInkSizeAndRatio)
{
    const QString symbol = drawnSymbol();
    ASSERT_FALSE(symbol.isEmpty());
    const QPixmap red = SymbolCatalog::pixmap(symbol, 24, Qt::red, 2);
    ASSERT_FALSE(red.isNull());
    EXPECT_EQ(SymbolCatalog::pixmap(symbol, 24, Qt::red, 2).cacheKey(), red.cacheKey())
        << "the same picture again, so an icon made of it scales it once";

    const QPixmap blue = SymbolCatalog::pixmap(symbol, 24, Qt::blue, 2);
    ASSERT_FALSE(blue.isNull());
    EXPECT_NE(blue.cacheKey(), red.cacheKey());
    EXPECT_EQ(strongestInk(red.toImage()).rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(strongestInk(blue.toImage()).rgb(), QColor(Qt::blue).rgb());

    const struct {
        int size;
        qreal ratio;
        QSize pixels;
    } shapes[] = {{24, 2, {48, 48}}, {24, 1, {24, 24}}, {16, 2, {32, 32}}, {16, 1.5, {24, 24}}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.size << " at " << shape.ratio);
        const QPixmap pixmap = SymbolCatalog::pixmap(symbol, shape.size, Qt::red, shape.ratio);
        EXPECT_EQ(pixmap.size(), shape.pixels);
        EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), shape.ratio);
    }
}

TEST(SymbolPictureCacheTest, AThemeSymbolTakesEachInkItIsPaintedIn)
{
    const QString symbol = themeSymbol();
    if (symbol.isEmpty())
        GTEST_SKIP() << "no symbolic icon theme on this desktop";
    // The same file at the same size in three inks, one after the other.
    for (const QColor& ink : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::red), QColor(Qt::blue)}) {
        SCOPED_TRACE(ink.name().toStdString());
        EXPECT_EQ(strongestInk(paintedSymbol(symbol, ink)).rgb(), ink.rgb());
    }
}

// The dock draws theme symbols from its first frame on: reading their files
// must not load every image plugin (and the TIFF, WebP, MNG and JPEG
// libraries they bring) into a dock that shows no such picture. A scalable
// symbol is read by the SVG plugin, the one plugin of its own format.
TEST(SymbolPictureCacheTest, AThemeSymbolLoadsNoImagePlugin)
{
    const auto imagePluginsLoaded = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return true;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            if (line.contains("/imageformats/") && !line.contains("/imageformats/libqsvg.so"))
                return true;
        }
        return false;
    };
    ASSERT_FALSE(imagePluginsLoaded()) << "a plugin was loaded before the test";
    const QString symbol = themeSymbol();
    if (symbol.isEmpty())
        GTEST_SKIP() << "no symbolic icon theme on this desktop";
    EXPECT_GT(strongestInk(paintedSymbol(symbol, Qt::red)).alpha(), 0);
    EXPECT_FALSE(imagePluginsLoaded());
}
