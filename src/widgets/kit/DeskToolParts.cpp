#include "widgets/kit/DeskToolParts.h"

#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolStyle.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace pierlane::DeskToolParts {

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QWidget* rule(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, DeskToolStyle::separator());
    line->setPalette(palette);
    return line;
}

CompanionButton* plainButton(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* button = new CompanionButton(CompanionControlStyle{true, DeskToolStyle::primary(), 8, 28}, parent);
    button->setText(title);
    if (!symbol.isEmpty())
        button->setSymbol(symbol);
    return button;
}

} // namespace pierlane::DeskToolParts
