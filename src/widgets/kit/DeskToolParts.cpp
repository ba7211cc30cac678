/*
 * Builds and colours the small widgets of the tool windows through palettes, a style sheet and one
 * custom-painted area. The functions that return a widget leave it to the given parent to own, and
 * the others change the widget passed in.
 */
#include "widgets/kit/DeskToolParts.h"

#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolStyle.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QWidget>

namespace pierlane::DeskToolParts {

void setTextColour(QWidget* widget, const QColor& colour)
{
    // Starts from the widget's present palette so its other roles survive. Without a colour group,
    // `setColor` sets the active, inactive and disabled groups alike, so disabled text keeps this
    // colour too. The three roles cover labels, text fields and buttons.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

void setDarkSurface(QWidget* widget)
{
    setTextColour(widget, DeskToolStyle::primary());
    // Read again after `setTextColour`: a copy taken before that call would put the old text
    // colours back at the end.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Highlight, DeskToolStyle::accent());
    palette.setColor(QPalette::HighlightedText, Qt::black);
    widget->setPalette(palette);
}

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Otherwise QLabel guesses the format, and a text such as <b>x</b> would lose its tags and
    // turn bold.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QWidget* rule(QWidget* parent)
{
    auto* line = new QWidget(parent);
    // A plain child widget does not paint its own Window colour unless this is set, and the rule
    // would stay invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, DeskToolStyle::separator());
    line->setPalette(palette);
    return line;
}

FilledArea::FilledArea(QColor fill, double radius, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
{
}

void FilledArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

void setThinScrollBar(QScrollBar* bar, const QColor& ink)
{
    const bool vertical = bar->orientation() == Qt::Vertical;
    // The alpha is written as 0 ... 255 like the other channels: white at 0.6 becomes rgba(255,
    // 255, 255, 153).
    const QString rgba = QStringLiteral("rgba(%1, %2, %3, %4)")
                             .arg(ink.red())
                             .arg(ink.green())
                             .arg(ink.blue())
                             .arg(ink.alpha());
    // Zero-length line parts remove the arrow buttons, and empty page parts leave nothing drawn
    // beside the handle. The handle's minimum of 24 pixels keeps it large enough to grab over long
    // content. The orientation is read once, so a bar that is turned later needs another call.
    const QString sheet = vertical
        ? QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px; }"
                         "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                         "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                         "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        : QStringLiteral("QScrollBar:horizontal { background: transparent; height: 8px; margin: 1px 2px; }"
                         "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 24px; }"
                         "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                         "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }");
    // Replaces any style sheet the bar already had.
    bar->setStyleSheet(sheet.arg(rgba));
}

CompanionButton* plainButton(const QString& title, const QString& symbol, QWidget* parent)
{
    // The values follow the order of the style's fields: hover surface, ink, horizontal padding,
    // minimum height. Swapping the last two would still compile. This constructor takes no system
    // appearance, so the button does not follow the system's contrast and motion settings.
    auto* button = new CompanionButton(CompanionControlStyle{true, DeskToolStyle::primary(), 8, 28}, parent);
    button->setText(title);
    if (!symbol.isEmpty())
        button->setSymbol(symbol);
    return button;
}

} // namespace pierlane::DeskToolParts
