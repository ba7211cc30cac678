#pragma once

// A line of text in the notch's type, the notch's tabs and the desk tools
// that look like them draw their words and numbers with: the system font at
// a size and weight, in one colour, on a clear background.

#include "widgets/kit/NotchDigitsLabel.h"

#include <QColor>
#include <QFont>
#include <QLabel>

namespace pierlane {

// A line of text: system font of `size` points and `weight`, in `color`,
// on one line unless `lines` allows more (then wrapped).
QLabel* notchText(const QString& text, double size, QFont::Weight weight, const QColor& color,
                  QWidget* parent = nullptr, int lines = 1);

// notchText's line with digits of one width.
NotchDigitsLabel* notchDigits(const QString& text, double size, QFont::Weight weight, const QColor& color,
                              QWidget* parent = nullptr);

} // namespace pierlane
