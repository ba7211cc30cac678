/*
 * Lays out the unmoving parts of the mock desktop at fixed offsets in design points and draws them
 * straight onto the caller's painter. Beside each paint() stand functions that answer for it
 * without drawing, such as the symbols to prepare or the bounds a repaint must cover. Both sides
 * rest on the same numbers, so a change to the drawing has to reach its partner. Nothing is
 * remembered between calls, and the painter comes back with its pen, brush or font changed.
 */
#include "onboarding/OnboardingSceneDesktop.h"

#include "onboarding/OnboardingSceneCanvas.h"
#include "widgets/kit/PierLaneMark.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace pierlane {

namespace {

// Rounds to whole pixels, halves away from zero, so the bar's 10.5 becomes 11. The floor of 1 is
// there because QFont refuses a pixel size of zero or less.
QFont font(double size, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setWeight(weight);
    return f;
}

// Draws with the pen already set and moves `x` on by the text's advance, so that calls in a row
// lay words side by side; the caller adds the gaps. The box is a point wider than the advance
// because drawText() clips to it; that point is not added to `x`.
void drawText(QPainter& painter, double& x, double centreY, const QString& text, const QFont& f)
{
    const QFontMetricsF metrics(f);
    painter.setFont(f);
    const double width = metrics.horizontalAdvance(text);
    painter.drawText(QRectF(x, centreY - metrics.height() / 2, width + 1, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text);
    x += width;
}

// One function serves both drawnSymbols() and paint(): pictures are kept per name, size and ink,
// so if the two differed, a frame drawn off the main thread would leave the symbol out.
OnboardingSymbol battery()
{
    return {QStringLiteral("battery.75percent"), 11, whiteAt(0.78)};
}

OnboardingSymbol wifi()
{
    return {QStringLiteral("wifi"), 10, whiteAt(0.78)};
}

} // namespace

QVector<OnboardingSymbol> OnboardingMenuBar::drawnSymbols()
{
    return {battery(), wifi()};
}

QStringList OnboardingMenuBar::menuTitles()
{
    return {QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"), QStringLiteral("Go")};
}

// paint() takes the first entry as the bold name and the last as the clock, so both must keep
// their places.
QStringList OnboardingMenuBar::texts()
{
    // The file manager stands where the system's own file browser would.
    return QStringList{QStringLiteral("File Manager")} + menuTitles() + QStringList{QStringLiteral("Mon 9:41")};
}

void OnboardingMenuBar::paint(QPainter& painter, OnboardingSymbolPictures& symbols, double width)
{
    constexpr double spacing = 14;
    constexpr double padding = 16;
    const QRectF bar(0, 0, width, height);
    painter.fillRect(bar, blackAt(0.22));
    const QColor ink = whiteAt(0.78);
    painter.setPen(ink);
    const double centreY = height / 2;
    double x = padding;
    // A neutral mark of the product where the system's logo would sit.
    const QRectF mark(x, centreY - 5.5, 11, 11);
    painter.fillPath(PierLaneMark::path(mark), ink);
    x += mark.width() + spacing;
    const QStringList words = texts();
    drawText(painter, x, centreY, words.first(), font(10.5, QFont::DemiBold));
    for (const QString& title : menuTitles()) {
        x += spacing;
        drawText(painter, x, centreY, title, font(10.5, QFont::Normal));
    }
    // The right-hand items keep to the right edge whatever the width.
    const QFont clockFont = font(10.5, QFont::Normal);
    const QString clock = words.last();
    double right = width - padding - QFontMetricsF(clockFont).horizontalAdvance(clock);
    // drawText() advances its argument; the copy keeps `right` at the clock's left edge, from
    // which the battery and then the wifi symbol are placed leftwards.
    double clockX = right;
    drawText(painter, clockX, centreY, clock, clockFont);
    right -= spacing + 11;
    paintSymbol(painter, symbols, QRectF(right, centreY - 5.5, 11, 11), battery());
    right -= spacing + 10;
    paintSymbol(painter, symbols, QRectF(right, centreY - 5, 10, 10), wifi());
}

QVector<double> OnboardingMockWindow::lineWidths(double width, int lines)
{
    QVector<double> widths;
    const double text = width - 44;
    for (int i = 0; i < std::max(lines, 0); ++i)
        widths.append(i == 0 ? 0.45 * text : (0.92 - 0.2 * (i % 3)) * text);
    return widths;
}

// The lines are not fitted to the height of `rect`: six of them end 22 + 16 + 6 x 15 - 9 = 119
// below its top.
void OnboardingMockWindow::paint(QPainter& painter, const QRectF& rect, int lines)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, 10, 10);
    paintSoftShadow(painter, rect, 10, 0.25, 14, QPointF(0, 8));
    painter.fillPath(shape, whiteAt(0.05));
    // The title bar's backing is not clipped to the corners.
    const QRectF titleBar(rect.left(), rect.top(), rect.width(), 22);
    painter.fillRect(titleBar, whiteAt(0.05));
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.22));
    for (int i = 0; i < 3; ++i)
        painter.drawEllipse(QRectF(rect.left() + 10 + i * 12, titleBar.center().y() - 3.5, 7, 7));
    const QVector<double> widths = lineWidths(rect.width(), lines);
    double y = titleBar.bottom() + 16;
    for (int i = 0; i < widths.size(); ++i) {
        painter.setBrush(whiteAt(i == 0 ? 0.2 : 0.1));
        painter.drawRoundedRect(QRectF(rect.left() + 16, y, widths[i], 6), 3, 3);
        y += 6 + 9;
    }
    // A stroke straddles its path, so the half-point edge is inset by a quarter to stay within
    // `rect`, and its radius shrinks by as much.
    painter.setPen(QPen(whiteAt(0.1), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.25, 0.25, -0.25, -0.25), 9.75, 9.75);
}

QRectF OnboardingMockWindow::bounds(const QRectF& rect)
{
    // The shadow spreads 7 around the window, 8 lower; a point more for
    // the soft edges.
    return rect.adjusted(-8, -8, 8, 16);
}

QRectF OnboardingRestingDock::bounds(const QRectF& area)
{
    return frame(area).adjusted(-1, -1, 1, 1);
}

QRectF OnboardingRestingDock::frame(const QRectF& area)
{
    constexpr double width = tiles * 30 + (tiles - 1) * 9 + 24;
    constexpr double height = 30 + 16;
    return QRectF(area.center().x() - width / 2, area.bottom() - 12 - height, width, height);
}

double OnboardingRestingDock::tileOpacity(int i)
{
    return i == brighterTile ? 0.16 : 0.1;
}

void OnboardingRestingDock::paint(QPainter& painter, const QRectF& area)
{
    const QRectF dock = frame(area);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.07));
    painter.drawRoundedRect(dock, 18, 18);
    for (int i = 0; i < tiles; ++i) {
        painter.setBrush(whiteAt(tileOpacity(i)));
        // The step of 39 is a tile of 30 and a gap of 9. The last tile ends at 12 + 6 x 39 + 30 =
        // 276, which leaves the same 12 at the right of the 288 that frame() computes.
        painter.drawRoundedRect(QRectF(dock.left() + 12 + i * 39, dock.top() + 8, 30, 30), 8, 8);
    }
    painter.setPen(QPen(whiteAt(0.1), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(dock.adjusted(0.25, 0.25, -0.25, -0.25), 17.75, 17.75);
}

} // namespace pierlane
