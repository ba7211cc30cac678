#pragma once

// Small pieces the dock's settings pages share: texts in the secondary and
// muted inks at a given size, and a list of rows rebuilt from the store.

#include <QList>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace pierlane {

// A wrapping text in the secondary ink, the system font at `pixelSize`.
QLabel* secondaryText(const QString& text, int pixelSize, QWidget* parent);
// A caption (muted ink, wrapping) at `pixelSize` instead of 11.
QLabel* mutedText(const QString& text, int pixelSize, QWidget* parent);

// A vertical list of rows, `spacing` apart, added to `stack`.
QVBoxLayout* addRowList(QVBoxLayout* stack, int spacing);
// Takes every row out of the list. A row's own button may be what changed
// the list, so the rows are deleted once the event that did it is over.
void discardRows(QVBoxLayout* list, QList<QWidget*>& rows);

} // namespace pierlane
