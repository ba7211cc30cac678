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
    // A new policy drops the height-for-width mark that wrapping set; without
    // it a layout gives the label the height of its own preferred width, and
    // at a narrower width the last lines are cut.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

} // namespace pierlane
