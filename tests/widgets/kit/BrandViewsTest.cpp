/*
 * Checks the brand mark, logo, menu bar image, glyphs and catalogue symbols in two ways: by
 * comparing painter paths as geometry, and by drawing into a transparent image and measuring its
 * pixels. Widgets go through renderWidget, and the resulting image then goes to coveredBox for
 * position and size and to paintedOnlyIn for colour. The geometry rests on one artwork box, 424 by
 * 232 with its top left at (44, 140), so those numbers recur wherever a design point is mapped
 * into a target rectangle. Glyphs use a 16-unit grid scaled to the shorter side of their
 * rectangle.
 */
#include "widgets/kit/PierLaneBrand.h"
#include "widgets/kit/PierLaneGlyph.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/PierLaneLogo.h"
#include "widgets/kit/PierLaneMark.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The box of the pixels at least half covered.
QRect coveredBox(const QImage& image)
{
    // Starts as a null rectangle, which united() ignores, so the first counted pixel sets the box.
    // An image with no pixel at alpha 128 or more gives an empty box, which the tests use to mean
    // that nothing was drawn.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

QImage renderWidget(QWidget& widget)
{
    // DrawChildren without DrawWindowBackground keeps the widget's background out of the image.
    // Otherwise the whole area would be opaque and coveredBox would return the full widget.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Every pixel that is painted at all has this colour.
bool paintedOnlyIn(const QImage& image, QRgb rgb)
{
    // Compares just the pixels with alpha 255 and passes over blended edges. An image without an
    // opaque pixel returns true, so callers also check that something was covered.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 255 && (pixel & 0xffffff) != (rgb & 0xffffff))
                return false;
        }
    return true;
}

// Compares edge by edge, so a failure names the side that is off. The default tolerance allows for
// floating-point rounding and nothing more.
void expectRectNear(const QRectF& actual, const QRectF& expected, qreal tolerance = 1e-9)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

} // namespace

TEST(PierLaneMark, FitsCentredAndAsLargeAsPossible)
{
    // The fitting cases below are worked out from contentBox proportions, so the artwork has to
    // fill that box exactly for them to hold.
    expectRectNear(PierLaneMark::artwork().boundingRect(), PierLaneMark::contentBox());
    struct Case {
        QRectF rect;
        QRectF expected;
    };
    // The scale is the smaller of width / 424 and height / 232, and the spare room is split
    // evenly. For the first case that is min(2.36, 1) = 1, so the left edge is 10 + (1000 - 424) /
    // 2 = 298. The third has scale 0.5, giving 212 by 116 and a top of (400 - 116) / 2 = 142.
    const std::vector<Case> cases = {
        {QRectF(10, 20, 1000, 232), QRectF(298, 20, 424, 232)}, // wider: centred horizontally, full height
        {QRectF(0, 0, 424, 500), QRectF(0, 134, 424, 232)},     // taller: centred vertically, full width
        {QRectF(0, 0, 212, 400), QRectF(0, 142, 212, 116)},     // smaller: scaled down
        {QRectF(-50, 0, 848, 464), QRectF(-50, 0, 848, 464)},   // same proportions: fills it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x"
                                        << c.rect.height());
        expectRectNear(PierLaneMark::path(c.rect).boundingRect(), c.expected);
    }

    // Every point follows p -> (midX - 212 s + s (p.x - 44), midY - 116 s + s (p.y - 140)).
    const QRectF rect(7, 11, 300, 90);
    // Here the height decides: 90 / 232 is about 0.388, against 300 / 424 at about 0.708.
    const qreal s = std::min(300.0 / 424, 90.0 / 232);
    const QPainterPath fitted = PierLaneMark::path(rect);
    const QPainterPath& artwork = PierLaneMark::artwork();
    // The loop pairs elements by index, so the counts must match before it runs. Comparing every
    // point catches a mirrored or distorted path that would still have the right bounding box.
    ASSERT_EQ(fitted.elementCount(), artwork.elementCount());
    for (int i = 0; i < artwork.elementCount(); ++i) {
        const QPainterPath::Element p = artwork.elementAt(i);
        EXPECT_NEAR(fitted.elementAt(i).x, rect.center().x() - 212 * s + s * (p.x - 44), 1e-9);
        EXPECT_NEAR(fitted.elementAt(i).y, rect.center().y() - 116 * s + s * (p.y - 140), 1e-9);
    }
}

TEST(PierLaneMark, TheInitialIsStraightAndClosedAndFillsItsBox)
{
    const QPainterPath& artwork = PierLaneMark::artwork();
    // In artwork coordinates, so it is compared with the unscaled path.
    const QRectF initialBox(163, 176, 186, 132);
    QRectF initialBounds;
    int subpaths = 0;
    // Subpaths that reach outside the box, such as the frame around it, are skipped. What remains
    // is the initial, whose parts are joined into one rectangle.
    for (const QPolygonF& polygon : artwork.toSubpathPolygons()) {
        const QRectF bounds = polygon.boundingRect();
        if (!initialBox.contains(bounds))
            continue;
        ++subpaths;
        initialBounds = initialBounds.united(bounds);
        EXPECT_EQ(polygon.first(), polygon.last()); // closed
    }
    EXPECT_GE(subpaths, 1);
    // Exact equality means that the initial touches all four sides of the box, not merely that it
    // fits inside.
    EXPECT_EQ(initialBounds, initialBox);
    // Its segments are straight: no curve element lies inside the box.
    for (int i = 0; i < artwork.elementCount(); ++i) {
        // A cubic curve is stored as one CurveToElement followed by CurveToDataElement entries, so
        // both types are tested to cover its control points and its end point.
        const QPainterPath::Element e = artwork.elementAt(i);
        if (e.type == QPainterPath::CurveToElement || e.type == QPainterPath::CurveToDataElement) {
            EXPECT_FALSE(initialBox.contains(QPointF(e.x, e.y))) << "curve point " << e.x << "," << e.y;
        }
    }
}

TEST(PierLaneLogo, KeepsItsProportionsAndCutsOutPillsAndInitial)
{
    // The widget is wider than the mark's proportions, so the height sets the scale: 100 / 232,
    // about 0.431. The mark is then about 182.8 pixels wide and centred on x = 150.
    PierLaneLogo logo;
    logo.resize(300, 100);
    QPalette palette = logo.palette();
    palette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    logo.setPalette(palette);
    const QImage image = renderWidget(logo);

    const QRect box = coveredBox(image);
    EXPECT_NEAR(box.height(), 100, 1);
    EXPECT_NEAR(box.width(), 100 * 424.0 / 232, 1.5);
    EXPECT_NEAR(box.center().x(), 150, 1);
    EXPECT_TRUE(paintedOnlyIn(image, qRgb(200, 0, 0)));

    // Design points mapped into the widget, and whether the even-odd fill
    // paints them.
    const qreal s = 100.0 / 232;
    // Uses the same mapping as the mark's path, with the widget's centre at (150, 50). Design
    // point (60, 250) lands at about (65.5, 47.4) and reads pixel (65, 47).
    const auto at = [&](qreal x, qreal y) {
        return qAlpha(image.pixel(int(150 - 212 * s + s * (x - 44)), int(50 - 116 * s + s * (y - 140))));
    };
    // Under the even-odd rule a point is painted when an odd number of outlines surround it. That
    // is why the initial is cut out of the frame while its counter is filled again.
    EXPECT_EQ(at(60, 250), 255);    // the frame
    EXPECT_EQ(at(108, 242), 0);     // inside the left pill
    EXPECT_EQ(at(403, 242), 0);     // inside the right pill
    EXPECT_EQ(at(180, 290), 0);     // the initial's stem
    EXPECT_EQ(at(256, 224), 255);   // the initial's counter, painted back
    EXPECT_EQ(at(155, 242), 255);   // between the pill and the initial

    EXPECT_EQ(logo.heightForWidth(424), 232);
    EXPECT_TRUE(logo.hasHeightForWidth());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&logo);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("PierLane"));
}

TEST(PierLaneBrand, MenuBarImageIsATemplateOf21By15Points)
{
    // Both cases share the size, template and description checks, so a failed rendering must still
    // give a usable image that is merely blank. The 63 by 45 pixels at ratio 3 make 21 by 15
    // points.
    struct Case {
        const char* name;
        MenuBarImage image;
        bool blank;
    };
    const std::vector<Case> cases = {
        {"rendered", PierLaneBrand::menuBarImage(), false},
        {"rendering failed", PierLaneBrand::menuBarImage(QImage()), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage& image = c.image.image;
        EXPECT_EQ(image.size(), QSize(63, 45));
        EXPECT_EQ(image.devicePixelRatio(), 3.0);
        EXPECT_EQ(c.image.pointSize(), QSizeF(21, 15));
        EXPECT_TRUE(c.image.isTemplate);
        EXPECT_TRUE(c.image.icon().isMask());
        EXPECT_EQ(c.image.accessibilityDescription, QStringLiteral("PierLane"));
        EXPECT_EQ(image.text(QStringLiteral("Description")), QStringLiteral("PierLane"));
        EXPECT_TRUE(image.hasAlphaChannel());

        const QRect box = coveredBox(image);
        if (c.blank) {
            EXPECT_TRUE(box.isEmpty());
            continue;
        }
        // Black on transparent, full width, centred vertically: 63 x 34.5 pixels.
        EXPECT_TRUE(paintedOnlyIn(image, qRgb(0, 0, 0)));
        // QRect's right() and bottom() name the last pixel inside, hence 62 for a width of 63 and
        // the + 1 on the bottom below.
        EXPECT_EQ(box.left(), 0);
        EXPECT_EQ(box.right(), 62);
        // The width sets the scale, so the mark is 63 * 232 / 424, about 34.5 pixels tall, and
        // runs from about 5.3 to 39.7 within the 45 rows.
        EXPECT_NEAR(box.top(), (45 - 63 * 232.0 / 424) / 2, 1);
        EXPECT_NEAR(box.bottom() + 1, (45 + 63 * 232.0 / 424) / 2, 1);
        EXPECT_EQ(qAlpha(image.pixel(31, 1)), 0);
    }
}

TEST(PierLaneGlyph, TheSetOfNamesIsExact)
{
    const QStringList names = {
        "person.2", "house", "house.fill", "tray", "doc.on.clipboard", "doc.on.doc", "camera", "calendar",
        "eye", "eye.slash", "eye.slash.fill", "xmark", "checkmark", "magnifyingglass", "square.grid.2x2",
        "square.and.arrow.up", "arrow.down.circle", "arrow.down.to.line", "text.alignleft", "play.fill",
        "pause.fill", "trash", "timer", "speaker.wave.3.fill", "speaker.wave.2.fill", "speaker.wave.1.fill",
        "speaker.slash.fill"};
    // Set equality fails on an extra name as well as on a missing one, so a new glyph has to be
    // added to this list too.
    EXPECT_EQ(PierLaneGlyph::symbols(), QSet<QString>(names.begin(), names.end()));
    for (const char* outside : {"gearshape", "House", "trash.fill", "speaker.wave.3", ""})
        EXPECT_FALSE(PierLaneGlyph::symbols().contains(QString::fromLatin1(outside))) << outside;
}

TEST(PierLaneGlyph, SharedDrawingsAndVariants)
{
    const QRectF rect(0, 0, 32, 32);
    // One rectangle serves every call, so two paths are equal exactly when their drawings are.
    const auto path = [&](const char* symbol) { return PierLaneGlyph{QString::fromLatin1(symbol)}.path(rect); };
    EXPECT_EQ(path("speaker.wave.3.fill"), path("speaker.wave.2.fill"));
    // An unknown name still yields a path, that of the speaker with two waves. Callers that want
    // nothing drawn must check symbols() first.
    EXPECT_EQ(path("no.such.symbol"), path("speaker.wave.2.fill"));
    EXPECT_NE(path("speaker.wave.1.fill"), path("speaker.wave.2.fill"));
    EXPECT_EQ(path("house.fill"), path("house"));
    EXPECT_EQ(path("eye.slash"), path("eye.slash.fill"));
    // The slash adds one move and one line to the eye.
    EXPECT_EQ(path("eye.slash").elementCount(), path("eye").elementCount() + 2);

    // "arrow.down.circle" is the arrow to a line, with no circle.
    const QPainterPath arrow = path("arrow.down.circle");
    EXPECT_EQ(arrow, path("arrow.down.to.line"));
    for (int i = 0; i < arrow.elementCount(); ++i)
        EXPECT_NE(arrow.elementAt(i).type, QPainterPath::CurveToElement);

    // Polylines stay open: the checkmark ends where it was told to.
    const QPainterPath check = path("checkmark");
    // One move and two lines. Closing the subpath would add a line back to the start and make the
    // count four.
    ASSERT_EQ(check.elementCount(), 3);
    EXPECT_EQ(QPointF(check.elementAt(2)), QPointF(27, 8));
}

TEST(PierLaneGlyph, UsesTheShorterSideAndIsCentred)
{
    // For the 64 by 32 case the side is 32 and a grid unit is 2. The centred square starts at x =
    // 16, so the cross starts at 16 + 4 * 2 = 24 and is 8 * 2 = 16 wide.
    struct Case {
        QRectF rect;
        QRectF expected;
    };
    // xmark spans grid 4...12 on both axes.
    const std::vector<Case> cases = {
        {QRectF(0, 0, 64, 32), QRectF(24, 8, 16, 16)},
        {QRectF(0, 0, 32, 64), QRectF(8, 24, 16, 16)},
        {QRectF(10, 10, 16, 16), QRectF(14, 14, 8, 8)},
    };
    for (const Case& c : cases)
        expectRectNear(PierLaneGlyph{QStringLiteral("xmark")}.path(c.rect).boundingRect(), c.expected);
}

TEST(PierLaneIcon, StrokesGlyphsAtATwelfthOfTheSize)
{
    const QPen pen = PierLaneIcon::glyphPen(16, Qt::black);
    EXPECT_NEAR(pen.widthF(), 16.0 / 12, 1e-9);
    EXPECT_EQ(pen.capStyle(), Qt::RoundCap);
    EXPECT_EQ(pen.joinStyle(), Qt::RoundJoin);
    EXPECT_EQ(pen.miterLimit(), 10.0);

    PierLaneIcon icon(QStringLiteral("trash"), 16);
    EXPECT_TRUE(icon.usesGlyph());
    EXPECT_EQ(icon.sizeHint(), QSize(16, 16));

    // At 48 points the trash's inner lines (x = 6.5 on the grid) are 4 pixels wide.
    icon.setSize(48);
    icon.resize(48, 48);
    QPalette palette = icon.palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 200));
    icon.setPalette(palette);
    const QImage image = renderWidget(icon);
    int coverage = 0;
    // A grid unit is 3 pixels here, so the line is centred on 19.5 and covers 17.5 to 21.5. Adding
    // up the alpha counts the two half-covered edge pixels as one, which gives 4 although no edge
    // falls on a pixel boundary.
    for (int x = 15; x < 25; ++x)
        coverage += qAlpha(image.pixel(x, 27));
    EXPECT_NEAR(coverage / 255.0, 4.0, 0.3);
    EXPECT_TRUE(paintedOnlyIn(image, qRgb(0, 0, 200)));
}

TEST(PierLaneIcon, FallsBackToTheThemeImageForOtherSymbols)
{
    // A symbol that PierLaneGlyph draws has no theme name; the empty result marks it as drawn by
    // path.
    EXPECT_EQ(SymbolCatalog::themeIconName(QStringLiteral("gearshape")), QStringLiteral("preferences-system-symbolic"));
    EXPECT_EQ(SymbolCatalog::themeIconName(QStringLiteral("trash")), QString());

    const QPixmap gear = SymbolCatalog::pixmap(QStringLiteral("gearshape"), 16, Qt::red, 2);
    ASSERT_FALSE(gear.isNull());
    // The size is in device-independent units, so the ratio of 2 must not change it.
    EXPECT_EQ(gear.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_TRUE(SymbolCatalog::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::red).isNull());

    PierLaneIcon icon(QStringLiteral("gearshape"), 16);
    EXPECT_FALSE(icon.usesGlyph());
    // The widget is larger than the symbol on purpose: (24 - 16) / 2 leaves a margin of 4 on each
    // side, which is the box tested below.
    icon.resize(24, 24);
    QPalette palette = icon.palette();
    palette.setColor(QPalette::WindowText, QColor(0, 120, 0));
    icon.setPalette(palette);
    const QImage image = renderWidget(icon);
    const QRect box = coveredBox(image);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(QRect(4, 4, 16, 16).contains(box)); // a 16-point image centred in the widget
    EXPECT_GE(box.width(), 12);
    EXPECT_TRUE(paintedOnlyIn(image, qRgb(0, 120, 0)));

    // The icon stays empty here, although PierLaneGlyph would return the speaker's path for the
    // same name.
    PierLaneIcon unknown(QStringLiteral("no.such.symbol"), 16);
    unknown.resize(16, 16);
    EXPECT_TRUE(coveredBox(renderWidget(unknown)).isEmpty());
}

TEST(SymbolCatalog, DrawsTheGlyphSetWithPierLaneGlyph)
{
    // The catalogue's image of a glyph symbol is exactly PierLaneGlyph's path
    // stroked with the glyph pen; symbols only the catalogue knows still draw.
    for (const char* name : {"checkmark", "trash", "magnifyingglass", "calendar", "house"}) {
        SCOPED_TRACE(name);
        const QString symbol = QString::fromLatin1(name);
        // An empty theme name comes first, since a theme image could not match the stroked path.
        EXPECT_TRUE(SymbolCatalog::themeIconName(symbol).isEmpty());
        QImage expected(32, 32, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(PierLaneIcon::glyphPen(32, Qt::blue));
        painter.drawPath(PierLaneGlyph{symbol}.path(QRectF(0, 0, 32, 32)));
        // Painting has to end before the image is read and compared.
        painter.end();
        // This is an exact pixel comparison, so size, antialiasing, pen and pixel format must all
        // agree with the catalogue's own drawing.
        EXPECT_EQ(SymbolCatalog::pixmap(symbol, 32, Qt::blue).toImage().convertToFormat(expected.format()), expected);
    }
    // These names are absent from PierLaneGlyph's set, so the catalogue has to draw them by other
    // means.
    for (const char* name : {"plus", "ellipsis", "sparkles", "display.2"}) {
        EXPECT_TRUE(SymbolCatalog::isKnown(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(coveredBox(SymbolCatalog::pixmap(QString::fromLatin1(name), 16, Qt::blue).toImage()).isEmpty())
            << name;
    }
}

TEST(PierLaneIcon, IsHiddenFromAccessibility)
{
    PierLaneIcon icon(QStringLiteral("trash"), 16);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&icon);
    // An interface still exists for the widget; it is hidden through its role, its state and its
    // empty name.
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::NoRole);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}
