#pragma once

// Labels of the clipboard screens' texts (clip texts, titles, statuses):
// shown as they are, never read as markup.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace pierlane {

// One label in `font` and `colour`, on one line unless the caller wraps it.
QLabel* clipboardPlainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent);

// A wrapping line of a clip's own text in the details, selectable where the
// reader may want to copy a part of it.
QLabel* clipboardTextLabel(const QString& text, const QFont& font, const QColor& colour, bool selectable,
                           QWidget* parent);

} // namespace pierlane
