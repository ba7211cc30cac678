// A symbol's icon draws its pictures when a paint asks for them, yet answers
// every ask as an icon made of those pictures up front did: the same size,
// pixel ratio and pixels for each mode, size and screen.

#include "widgets/kit/SymbolCatalog.h"

#include "StrongestInk.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::strongestInk;

namespace {

// A symbol the program draws itself, so that the test needs no icon theme.
QString ownDrawnSymbol()
{
    // Takes the first known symbol that has no theme icon name and yields a picture at size 16.
    // With no such symbol the result is an empty string, which callers check for before comparing
    // icons.
    for (const QString& symbol : SymbolCatalog::knownSymbols()) {
        if (SymbolCatalog::themeIconName(symbol).isEmpty()
            && !SymbolCatalog::pixmap(symbol, 16, Qt::red).isNull())
            return symbol;
    }
    return {};
}

QColor dimmed(QColor ink)
{
    // Halves whatever opacity the ink has and keeps its colour: an opaque ink goes from 1.0 to
    // 0.5. The argument is a copy, so the caller's colour stays as it was.
    ink.setAlphaF(ink.alphaF() * 0.5f);
    return ink;
}

// The icon made of the symbol's pictures at 1x and 2x, one per mode given.
QIcon madeOfPictures(const QString& symbol, int size, const std::vector<std::pair<QIcon::Mode, QColor>>& inks)
{
    QIcon icon;
    // For size 16 this adds pictures 16 and 32 pixels wide. A mode without an ink gets no picture,
    // which leaves QIcon to derive it from the ones it has.
    for (qreal ratio : {1.0, 2.0}) {
        for (const auto& [mode, ink] : inks)
            icon.addPixmap(SymbolCatalog::pixmap(symbol, size, ink, ratio), mode);
    }
    return icon;
}

QImage pixels(const QPixmap& pixmap)
{
    // QImage's equality also compares the format, so both sides are brought to one format and a
    // mismatch then means different pixels.
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void expectSameAnswers(const QIcon& icon, const QIcon& reference)
{
    const QIcon::Mode modes[] = {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected};
    for (QIcon::Mode mode : modes) {
        // The sides lie below, at and above the 16 used by the callers, because QIcon shrinks a
        // picture to fit but does not enlarge it. Both behaviours have to match the reference.
        for (int side : {8, 12, 16, 20, 24, 32, 48}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", " << side << " px");
            EXPECT_EQ(icon.actualSize(QSize(side, side), mode), reference.actualSize(QSize(side, side), mode));
            // The reference holds pictures for 1.0 and 2.0 only; 1.5 and 3.0 check what is
            // answered for a screen between or beyond them.
            for (qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
                SCOPED_TRACE(testing::Message() << "at " << ratio);
                const QPixmap drawn = icon.pixmap(QSize(side, side), ratio, mode);
                const QPixmap expected = reference.pixmap(QSize(side, side), ratio, mode);
                // A fatal assertion can only stand in a function returning void, and it leaves
                // this helper, not the test that called it.
                ASSERT_FALSE(drawn.isNull());
                EXPECT_EQ(drawn.size(), expected.size());
                EXPECT_DOUBLE_EQ(drawn.devicePixelRatio(), expected.devicePixelRatio());
                EXPECT_EQ(pixels(drawn), pixels(expected));
            }
        }
    }
}

} // namespace

TEST(SymbolIconTest, AnswersAsTheIconOfItsPicturesInEveryModeSizeAndRatio)
{
    const QString symbol = ownDrawnSymbol();
    ASSERT_FALSE(symbol.isEmpty());
    const QColor ink(200, 30, 40);
    // Resting in its ink, disabled at half its opacity; highlighted and
    // selected as the style makes them from the resting picture.
    expectSameAnswers(SymbolCatalog::icon(symbol, ink, 16),
                      madeOfPictures(symbol, 16, {{QIcon::Normal, ink}, {QIcon::Disabled, dimmed(ink)}}));
}

TEST(SymbolIconTest, AMenuIconTakesTheMenusInkForEachState)
{
    const QString symbol = ownDrawnSymbol();
    ASSERT_FALSE(symbol.isEmpty());
    QPalette palette;
    // Three clearly different inks, so that a mode drawn in another state's colour shows up.
    // Active and Selected share the highlighted text colour.
    palette.setColor(QPalette::Active, QPalette::Text, QColor(20, 20, 20));
    palette.setColor(QPalette::Active, QPalette::HighlightedText, QColor(250, 250, 250));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(140, 140, 140));
    const QIcon icon = SymbolCatalog::menuIcon(symbol, palette, 16);
    // The reference gets a picture for all four modes, so nothing in it is derived by QIcon's
    // styling.
    expectSameAnswers(icon, madeOfPictures(symbol, 16,
                                           {{QIcon::Normal, QColor(20, 20, 20)},
                                            {QIcon::Active, QColor(250, 250, 250)},
                                            {QIcon::Selected, QColor(250, 250, 250)},
                                            {QIcon::Disabled, QColor(140, 140, 140)}}));
    // Checks the inks once more without the reference icon, whose pictures come from the same
    // catalog and could share a mistake with the icon under test.
    const struct {
        QIcon::Mode mode;
        QColor ink;
    } states[] = {{QIcon::Normal, QColor(20, 20, 20)},
                  {QIcon::Active, QColor(250, 250, 250)},
                  {QIcon::Selected, QColor(250, 250, 250)},
                  {QIcon::Disabled, QColor(140, 140, 140)}};
    for (const auto& state : states) {
        SCOPED_TRACE(int(state.mode));
        // The most opaque pixel is compared because edge pixels are blended. QColor's rgb()
        // reports full opacity, so this compares colour alone and not how opaque the pixel is.
        EXPECT_EQ(strongestInk(icon.pixmap(QSize(16, 16), 1.0, state.mode).toImage()).rgb(), state.ink.rgb());
    }
}

TEST(SymbolIconTest, PaintsThePictureOfThePaintersRatio)
{
    const QString symbol = ownDrawnSymbol();
    ASSERT_FALSE(symbol.isEmpty());
    const QIcon icon = SymbolCatalog::icon(symbol, Qt::red, 16);
    const QIcon reference = madeOfPictures(symbol, 16, {{QIcon::Normal, Qt::red}, {QIcon::Disabled, dimmed(Qt::red)}});
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const auto painted = [ratio](const QIcon& painting) {
            // The image measures 24 logical units: 24 pixels across at ratio 1 and 48 at ratio 2.
            // With the ratio set on the image, the painter works in logical units and the same 24
            // by 24 rectangle fits both.
            QImage image(qRound(24 * ratio), qRound(24 * ratio), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painting.paint(&painter, QRect(0, 0, 24, 24), Qt::AlignCenter, QIcon::Disabled);
            // Ends the painting before the image is returned, while the painter is still in scope.
            painter.end();
            return image;
        };
        EXPECT_EQ(painted(icon), painted(reference));
    }
}

TEST(SymbolIconTest, ASymbolThatDrawsNothingGivesANullIcon)
{
    EXPECT_TRUE(SymbolCatalog::icon(QStringLiteral("no.such.symbol"), Qt::red, 16).isNull());
    EXPECT_TRUE(SymbolCatalog::menuIcon(QStringLiteral("no.such.symbol"), QPalette(), 16).isNull());
    EXPECT_TRUE(SymbolCatalog::icon(ownDrawnSymbol(), Qt::red, 0).isNull());
}

TEST(SymbolIconTest, AScaledOrStyledPictureIsTheSamePictureWhenAskedAgain)
{
    const QString symbol = ownDrawnSymbol();
    ASSERT_FALSE(symbol.isEmpty());
    const QIcon icon = SymbolCatalog::icon(symbol, Qt::red, 16);
    // None of these asks is met by the resting 16 pixel picture as it stands: two need a smaller
    // picture, one needs the selected look, and the last needs both.
    const struct {
        QIcon::Mode mode;
        int side;
    } asks[] = {{QIcon::Normal, 12}, {QIcon::Disabled, 10}, {QIcon::Selected, 16}, {QIcon::Selected, 12}};
    for (const auto& ask : asks) {
        SCOPED_TRACE(testing::Message() << "mode " << int(ask.mode) << ", " << ask.side << " px");
        const QPixmap first = icon.pixmap(QSize(ask.side, ask.side), 1.0, ask.mode);
        ASSERT_FALSE(first.isNull());
        // Two pixmaps drawn separately get different cache keys even when their pixels match, so
        // equal keys show that the picture was reused and not just drawn alike.
        EXPECT_EQ(icon.pixmap(QSize(ask.side, ask.side), 1.0, ask.mode).cacheKey(), first.cacheKey())
            << "buttons ask on every paint: the picture is made once";
    }
}
