/*
 * Paints one display's share of a region selection. The constructor fixes the window's frame and
 * decides whether it is translucent, setSelection() stores the dragged rectangle and schedules a
 * repaint, and paintEvent() draws background, dimming and then either outline or hint. The
 * selection is kept in global coordinates and converted to the panel's own only while painting.
 */
#include "tools/ocr/views/OCRSelectionView.h"

#include "tools/ocr/OCRRegionSelection.h"
#include "widgets/kit/NativeTypography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace pierlane {

namespace {

constexpr double dimAlpha = 0.28;
constexpr double hintPoints = 16;

} // namespace

QString OCRSelectionView::hint()
{
    return QStringLiteral("Drag to select text · Esc to cancel");
}

QString OCRSelectionView::panelTitle()
{
    return QStringLiteral("PierLane OCR Selection");
}

OCRSelectionView::OCRSelectionView(const OCRDisplayTarget& display, std::optional<QImage> backdrop, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint
                  | Qt::NoDropShadowWindowHint)
    , m_displayFrame(display.frame)
    , m_backdrop(std::move(backdrop))
{
    setWindowTitle(panelTitle());
    // Translucent only where the live screen is to show through it.
    setAttribute(Qt::WA_TranslucentBackground, !m_backdrop.has_value());
    setAttribute(Qt::WA_NoSystemBackground, !m_backdrop.has_value());
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::CrossCursor);
    setGeometry(display.frame.toRect());
}

void OCRSelectionView::setSelection(const std::optional<QRectF>& selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    update();
}

void OCRSelectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    if (m_backdrop) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(bounds, *m_backdrop);
    } else {
        // Source mode replaces the pixels outright. Under SourceOver, filling with a transparent
        // colour would change nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(bounds, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    QPainterPath dimmed;
    // Odd-even filling cuts the hole: a point inside both rectangles is counted twice and stays
    // clear, while a point inside the bounds alone is counted once and darkened by 28 percent.
    dimmed.setFillRule(Qt::OddEvenFill);
    dimmed.addRect(bounds);
    std::optional<QRectF> hole;
    if (m_selection) {
        hole = OCRRegionSelection::onPanel(*m_selection, m_displayFrame);
        dimmed.addRect(*hole);
    }
    painter.fillPath(dimmed, QColor::fromRgbF(0, 0, 0, dimAlpha));

    if (hole) {
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel in, so that the 1-point line covers whole pixels on
        // the hole's own edge.
        painter.drawRect(hole->adjusted(0.5, 0.5, -0.5, -0.5));
        // The hole is set whenever a selection is, so the hint also goes on a panel that the
        // dragged rectangle does not reach.
        return;
    }
    const QFont font = NativeTypography::systemFont(hintPoints, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(hint()), metrics.height());
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(OCRRegionSelection::hintRect(bounds.size(), textSize), Qt::AlignCenter, hint());
}

} // namespace pierlane
