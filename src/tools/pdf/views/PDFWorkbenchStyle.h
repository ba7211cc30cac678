#pragma once

// The workbench window's own look inside the tool windows' shared one: its
// colours and compact fonts, the dark card with uneven rounded corners and a
// faint gradient border, and its buttons (the tool windows' action buttons).

#include "widgets/kit/DeskToolActionStyle.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QWidget>

class QLabel;

namespace pierlane {

class PierLaneIcon;
class SystemAppearance;

namespace PDFWorkbenchStyle {
QColor accent();
QColor secondary();
QFont heading(); // 13 pt semibold
QFont body();    // 12 pt: one point under the tool windows' body text
QFont caption(); // 11 pt

// The card: corners of 20 points at the top and 30 at the bottom.
QPainterPath cardShape(const QRectF& rect);
// The card's fill and border colours for these settings.
QColor flatFill(); // under Reduce Transparency or Increase Contrast
QColor borderTop(bool increasedContrast);
QColor borderBottom(bool increasedContrast);

// A text or a symbol in one of these fonts and colours.
QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent);
PierLaneIcon* icon(const QString& symbol, double size, const QColor& colour, QWidget* parent);
} // namespace PDFWorkbenchStyle

// The card behind the whole window content; follows Reduce Transparency and
// Increase Contrast of `appearance`, which outlives it. Takes no clicks.
class PDFWorkbenchSurface : public QWidget {
    Q_OBJECT
public:
    explicit PDFWorkbenchSurface(SystemAppearance& appearance, QWidget* parent = nullptr);
    static void paint(QPainter& painter, const QRectF& rect, bool reduceTransparency, bool increasedContrast);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SystemAppearance& m_appearance;
};

// A workbench button: exactly the tool windows' action button.
class PDFWorkbenchButton : public DeskToolActionButton {
    Q_OBJECT
public:
    PDFWorkbenchButton(SystemAppearance& appearance, const QString& text, bool prominent, QWidget* parent = nullptr)
        : DeskToolActionButton(appearance, text, DeskToolActionStyle{prominent}, parent)
    {
    }
};

} // namespace pierlane
