#include "clipboard/views/ClipboardTextLabel.h"

namespace pierlane {

QLabel* clipboardPlainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel* clipboardTextLabel(const QString& text, const QFont& font, const QColor& colour, bool selectable,
                           QWidget* parent)
{
    QLabel* label = clipboardPlainLabel(text, font, colour, parent);
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

} // namespace pierlane
