/*
 * Builds the small set of text styles the window's sections share. sectionTitle goes through
 * label, so both give plain text coloured by DeskToolParts, while the other functions return a
 * fresh font or colour value on each call and keep no state.
 */
#include "tools/workflows/views/WendoTaskLook.h"

#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/NativeTypography.h"

#include <QLabel>

namespace pierlane::WendoTaskLook {

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and text holding tags would be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    DeskToolParts::setTextColour(label, colour);
    return label;
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    QFont font = DeskToolStyle::caption();
    font.setWeight(QFont::DemiBold);
    return label(text, font, DeskToolStyle::secondary(), parent);
}

QFont callout()
{
    return NativeTypography::systemFont(12);
}

QFont secondTitle()
{
    return NativeTypography::systemFont(17, QFont::Medium);
}

QColor tertiary()
{
    return QColor::fromRgbF(1, 1, 1, 0.35f);
}

QColor quaternary()
{
    return QColor::fromRgbF(1, 1, 1, 0.12f);
}

} // namespace pierlane::WendoTaskLook
