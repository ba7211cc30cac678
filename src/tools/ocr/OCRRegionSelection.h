#pragma once

// What the region selector does with each input while its panels are up,
// apart from any window: where the press went down, the rectangle dragged
// so far (in global coordinates, across every display) and how the
// selection ended. The panels feed it the pointer's global position, never
// an event's window-local one, so a drag that crosses from one display's
// panel to another's is one rectangle. Main thread, like the panels.

#include "tools/ocr/OCRDisplayTarget.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace pierlane {

enum class OCRSelectorInput {
    leftDown,
    leftDragged,
    leftUp,
    rightDown,
    keyDown,
    // The arrangement of displays changed.
    displaysChanged,
    // Another application's window took the keyboard focus.
    deactivated,
};

struct OCRSelectorEvent {
    OCRSelectorInput input;
    // The pointer in global coordinates when the event happened.
    QPointF pointer;
    // The Qt::Key of a key press.
    int key = 0;
};

class OCRRegionSelection {
public:
    explicit OCRRegionSelection(QList<OCRDisplayTarget> displays);

    const QList<OCRDisplayTarget>& displays() const { return m_displays; }

    // Answers whether the event is taken (no window of ours sees it then):
    // every key press and every button event while the selection is open;
    // nothing once it has ended. Escape, the right button, a change of
    // displays and the application losing the focus end it as cancelled; the left button's release ends it with
    // the dragged area, a cancellation for a click or a drag under 2 points,
    // or captureFailed for an area on no display.
    bool handle(const OCRSelectorEvent& event);
    // Ends the selection with `outcome` unless it has ended already: only
    // the first ending counts. Answers whether this one did.
    bool finish(OCROutcome<OCRScreenSelection> outcome);

    bool isFinished() const { return m_outcome.has_value(); }
    const std::optional<OCROutcome<OCRScreenSelection>>& outcome() const { return m_outcome; }
    // Where the left button went down; nothing before the first press.
    const std::optional<QPointF>& start() const { return m_start; }
    // The dragged area in global coordinates: empty at the press, nothing
    // before it.
    const std::optional<QRectF>& selection() const { return m_selection; }

    // The rectangle between two pointer positions, whichever way it was
    // dragged.
    static QRectF spanned(QPointF from, QPointF to);
    // `selection` in the coordinates of the panel covering `displayFrame`
    // (its top-left corner at the origin); the part outside the panel lies
    // outside its bounds.
    static QRectF onPanel(const QRectF& selection, const QRectF& displayFrame);
    // Where the hint text of `textSize` goes on a panel of `bounds`: centred
    // across, its bottom on the panel's middle.
    static QRectF hintRect(QSizeF bounds, QSizeF textSize);

private:
    QList<OCRDisplayTarget> m_displays;
    std::optional<QPointF> m_start;
    std::optional<QRectF> m_selection;
    std::optional<OCROutcome<OCRScreenSelection>> m_outcome;
};

} // namespace pierlane
