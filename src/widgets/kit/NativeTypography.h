#pragma once

// The shared fonts of the native-looking views.

#include <QApplication>
#include <QFont>

namespace pierlane::NativeTypography {

// The label font: the regular system font at 11 points.
inline QFont label()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}

// The caption font: the regular system font at 10 points.
inline QFont caption()
{
    QFont font = QApplication::font();
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace pierlane::NativeTypography
