/*
 * Builds labels in one shared style. Both factories create the label under the given parent and
 * pass it through the same styling step; without a parent, the caller owns it.
 */
#include "widgets/kit/NotchText.h"

#include <QFontMetrics>
#include <QPalette>

namespace pierlane {

namespace notchtext {

void styleText(QLabel* label, double size, QFont::Weight weight, const QColor& color)
{
    QFont font = label->font();
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // Markup in the text is shown literally instead of being interpreted as rich text.
    label->setTextFormat(Qt::PlainText);
}

} // namespace notchtext

NotchDigitsLabel* notchDigits(const QString& text, double size, QFont::Weight weight, const QColor& color,
                              QWidget* parent)
{
    auto* label = new NotchDigitsLabel(text, parent);
    notchtext::styleText(label, size, weight, color);
    return label;
}

QLabel* notchText(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent,
                  int lines)
{
    auto* label = new QLabel(text, parent);
    notchtext::styleText(label, size, weight, color);
    if (lines > 1) {
        label->setWordWrap(true);
        // The limit is measured from the label's font, so styling must come first. At a line
        // spacing of 16, two lines allow 34 pixels.
        label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines + 2);
    }
    return label;
}

} // namespace pierlane
