/*
 * Supplies the window's colours, fonts, card outline and small widget helpers, and paints the card
 * itself. The style functions keep no state; the accent and secondary colours are passed on from
 * DeskToolStyle, so a change there reaches this window. The surface repaints when the appearance
 * settings change and reads them afresh at each paint, so no colour has to be updated by hand.
 */
#include "tools/pdf/views/PDFWorkbenchStyle.h"

#include "platform/SystemAppearance.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QLabel>

#include <QLinearGradient>
#include <QPainter>

namespace pierlane {

namespace PDFWorkbenchStyle {

QColor accent()
{
    return DeskToolStyle::accent();
}

QColor secondary()
{
    return DeskToolStyle::secondary();
}

// Sized in device-independent pixels, as every other length of the window:
// in typographic points the text came out a third larger than the rows it
// was laid out for, and the entry screen cut its subtitles.
QFont heading()
{
    return NativeTypography::systemFont(13, QFont::DemiBold);
}

QFont body()
{
    return NativeTypography::systemFont(12);
}

QFont caption()
{
    return NativeTypography::systemFont(11);
}

// Runs clockwise from the end of the top left corner. Qt measures arc angles counter-clockwise
// from three o'clock, so every corner sweeps -90. The caps keep corners from overlapping: in a
// rectangle of 100 by 30 both radii become 15 and meet halfway down the sides.
QPainterPath cardShape(const QRectF& rect)
{
    // Top corners 20, bottom corners 30, each no larger than half a side.
    const double top = std::min({20.0, rect.width() / 2, rect.height() / 2});
    const double bottom = std::min({30.0, rect.width() / 2, rect.height() / 2});
    QPainterPath path;
    path.moveTo(rect.left() + top, rect.top());
    path.lineTo(rect.right() - top, rect.top());
    // arcTo() takes the square around the whole circle, hence twice the radius. From 90, the top,
    // it ends at 0, where the right side begins.
    path.arcTo(QRectF(rect.right() - 2 * top, rect.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - bottom);
    path.arcTo(QRectF(rect.right() - 2 * bottom, rect.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(rect.left() + bottom, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(rect.left(), rect.top() + top);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();
    return path;
}

QColor flatFill()
{
    return QColor::fromRgbF(0.075f, 0.075f, 0.075f);
}

// White with varying alpha, so the border lightens whatever is beneath. It fades from 0.20 here to
// 0.04 at the bottom, or from 0.55 to 0.35 with increased contrast.
QColor borderTop(bool increasedContrast)
{
    return QColor::fromRgbF(1, 1, 1, increasedContrast ? 0.55f : 0.20f);
}

QColor borderBottom(bool increasedContrast)
{
    return QColor::fromRgbF(1, 1, 1, increasedContrast ? 0.35f : 0.04f);
}

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // A copy is changed, so the colour takes effect only with setPalette().
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

PierLaneIcon* icon(const QString& symbol, double size, const QColor& colour, QWidget* parent)
{
    auto* glyph = new PierLaneIcon(symbol, size, parent);
    QPalette palette = glyph->palette();
    palette.setColor(QPalette::WindowText, colour);
    glyph->setPalette(palette);
    return glyph;
}

} // namespace PDFWorkbenchStyle

PDFWorkbenchSurface::PDFWorkbenchSurface(SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
{
    // Clicks pass to the widget beneath. Qt applies this to child widgets too, so a control placed
    // inside the surface would get no mouse events.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With the surface as context, the connection ends when it is destroyed and the lambda cannot
    // run on a dead widget.
    connect(&appearance, &SystemAppearance::settingsChanged, this, [this] { update(); });
}

void PDFWorkbenchSurface::paint(QPainter& painter, const QRectF& rect, bool reduceTransparency,
                                bool increasedContrast)
{
    // Paired with restore() below, so the clip and the render hint do not leak into the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = PDFWorkbenchStyle::cardShape(rect);
    painter.setClipPath(card);
    // Either setting is enough for the flat fill. Both branches are given the whole rectangle, and
    // the clip rounds the corners.
    if (reduceTransparency || increasedContrast)
        painter.fillRect(rect, PDFWorkbenchStyle::flatFill());
    else
        DeskToolBackdrop::paint(painter, rect, false);
    // The border lies wholly inside the card: a 1-point ring between the
    // card and the card inset by one point.
    const QPainterPath ring = card.subtracted(PDFWorkbenchStyle::cardShape(rect.adjusted(1, 1, -1, -1)));
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, PDFWorkbenchStyle::borderTop(increasedContrast));
    gradient.setColorAt(1, PDFWorkbenchStyle::borderBottom(increasedContrast));
    // Filled and not stroked, because a pen is centred on its path and the clip would cut away its
    // outer half.
    painter.fillPath(ring, gradient);
    painter.restore();
}

void PDFWorkbenchSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_appearance.reduceTransparency(), m_appearance.increaseContrast());
}

} // namespace pierlane
