/*
 * Reduces the selector's input to a single outcome. A press sets the anchor point, drags re-span
 * the rectangle from it, and a release or a cancelling input goes through finish(), which stores
 * the outcome. Once an outcome is stored, handle() and finish() both answer false and change
 * nothing.
 */
#include "tools/ocr/OCRRegionSelection.h"

#include <Qt>

#include <cmath>
#include <utility>

namespace pierlane {

OCRRegionSelection::OCRRegionSelection(QList<OCRDisplayTarget> displays)
    : m_displays(std::move(displays))
{
}

bool OCRRegionSelection::handle(const OCRSelectorEvent& event)
{
    if (isFinished())
        return false;
    switch (event.input) {
    case OCRSelectorInput::keyDown:
        // Letters typed meanwhile reach no window of ours either.
        if (event.key == Qt::Key_Escape)
            finish(OCRCancelled{});
        return true;
    case OCRSelectorInput::rightDown:
    case OCRSelectorInput::displaysChanged:
    case OCRSelectorInput::deactivated:
        finish(OCRCancelled{});
        return true;
    case OCRSelectorInput::leftDown:
        // A second press while dragging starts over from the new point.
        m_start = event.pointer;
        m_selection = QRectF(event.pointer, QSizeF(0, 0));
        return true;
    case OCRSelectorInput::leftDragged:
        if (m_start)
            m_selection = spanned(*m_start, event.pointer);
        return true;
    case OCRSelectorInput::leftUp:
        // A release with no press before it, such as a button already held when the selection
        // began, is taken but leaves the selection open.
        if (m_start) {
            m_selection = spanned(*m_start, event.pointer);
            finish(OCRScreenSelection{*m_selection, m_displays}.validated());
        }
        return true;
    }
    return false;
}

bool OCRRegionSelection::finish(OCROutcome<OCRScreenSelection> outcome)
{
    if (isFinished())
        return false;
    m_outcome = std::move(outcome);
    return true;
}

QRectF OCRRegionSelection::spanned(QPointF from, QPointF to)
{
    // A drag from (300, 50) to (100, 200) gives the corner (100, 50) and the size 200 × 150.
    return QRectF(std::min(from.x(), to.x()), std::min(from.y(), to.y()), std::abs(to.x() - from.x()),
                  std::abs(to.y() - from.y()));
}

QRectF OCRRegionSelection::onPanel(const QRectF& selection, const QRectF& displayFrame)
{
    // For a display at (1920, 0), a selection starting at (1900, 10) starts at (-20, 10) on its
    // panel.
    return selection.translated(-displayFrame.topLeft());
}

QRectF OCRRegionSelection::hintRect(QSizeF bounds, QSizeF textSize)
{
    return QRectF((bounds.width() - textSize.width()) / 2, bounds.height() / 2 - textSize.height(), textSize.width(),
                  textSize.height());
}

} // namespace pierlane
