#pragma once

// The small pieces the desk tool windows are put together from: text in a
// given colour, wrapping labels, hairline rules, filled areas, and the plain
// companion buttons of their rows and side panels.

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QScrollBar;

namespace pierlane {

class CompanionButton;

namespace DeskToolParts {

// An area filled with one colour, its corners rounded by `radius` (0: square).
class FilledArea : public QWidget {
public:
    FilledArea(QColor fill, double radius, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    double radius() const { return m_radius; }

private:
    QColor m_fill;
    double m_radius;
};

// Gives `widget` (and what inherits its palette) text drawn in `colour`.
void setTextColour(QWidget* widget, const QColor& colour);
// Makes `widget` a tool window's dark surface whatever the system's
// appearance: primary text, a black window colour under the translucent
// backdrop, clear fields and the accent as the selection.
void setDarkSurface(QWidget* widget);
// A plain-text label that wraps onto as many lines as it needs.
QLabel* wrappingLabel(const QString& text, QWidget* parent);
// A hairline in the separator colour; the caller gives it its thickness.
QWidget* rule(QWidget* parent);
// Draws `bar` as a thin bar in `ink` without the desktop style's light
// trough, the look of scroll indicators over dark panes.
void setThinScrollBar(QScrollBar* bar, const QColor& ink);
// A companion-style button with the hover surface in the primary colour,
// 8 points of padding and at least 28 points high, with an optional symbol.
CompanionButton* plainButton(const QString& title, const QString& symbol, QWidget* parent);

} // namespace DeskToolParts

} // namespace pierlane
