#pragma once

// The colours of the settings window and its pages: light ink on a black
// ground. The window is always dark.

#include <QColor>
#include <QPalette>

class QWidget;

namespace pierlane::SettingsStyle {

// The default ink (the desk tools' primary: white at 0.94).
inline QColor primary() { return QColor::fromRgbF(1, 1, 1, 0.94f); }
inline QColor secondary() { return QColor::fromRgbF(1, 1, 1, 0.94f * 0.72f); }
// Secondary settings text: primary at opacity 0.5.
inline QColor muted() { return QColor::fromRgbF(1, 1, 1, 0.94f * 0.5f); }
inline QColor border() { return QColor::fromRgbF(1, 1, 1, 0.94f * 0.1f); }
inline QColor hover() { return QColor::fromRgbF(1, 1, 1, 0.94f * 0.05f); }
inline QColor raised() { return QColor::fromRgbF(1, 1, 1, 0.055f); }
inline QColor accent() { return QColor::fromRgbF(0.64f, 0.89f, 0.79f, 1); }
inline QColor windowBackground() { return QColor(Qt::black); }

// The dark palette every settings view is drawn with.
QPalette palette();
// Gives the widget the dark palette and the pages' default font (system, 12).
void apply(QWidget* widget);

} // namespace pierlane::SettingsStyle
