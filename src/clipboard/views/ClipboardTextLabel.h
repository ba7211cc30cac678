#pragma once

// A wrapping line of a clip's own text in the clipboard screens' details:
// shown as it is, never read as markup, selectable where the reader may
// want to copy a part of it.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace pierlane {

QLabel* clipboardTextLabel(const QString& text, const QFont& font, const QColor& colour, bool selectable,
                           QWidget* parent);

} // namespace pierlane
