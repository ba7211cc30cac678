/*
 * Builds labels in two inks and manages lists of row widgets, which a page fills after
 * addRowList() and empties with discardRows() before filling them again.
 */
#include "settings/SettingsPageParts.h"

#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

QLabel* secondaryText(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SettingsStyle::secondary());
    label->setPalette(palette);
    return label;
}

QLabel* mutedText(const QString& text, int pixelSize, QWidget* parent)
{
    QLabel* label = settingsCaption(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

QVBoxLayout* addRowList(QVBoxLayout* stack, int spacing)
{
    // `stack` must already belong to a widget, since that widget becomes the holder's parent.
    auto* holder = new QWidget(stack->parentWidget());
    auto* list = new QVBoxLayout(holder);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(spacing);
    stack->addWidget(holder);
    return list;
}

void discardRows(QVBoxLayout* list, QList<QWidget*>& rows)
{
    for (QWidget* row : std::as_const(rows)) {
        list->removeWidget(row);
        // Until the deferred deletion runs, the row is still a child of the holder and would be
        // drawn among its replacements if it were not hidden.
        row->hide();
        row->deleteLater();
    }
    rows.clear();
}

} // namespace pierlane
