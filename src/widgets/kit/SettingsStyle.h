#pragma once

// The colours of the settings window and its pages: light ink on a black
// ground. The window is always dark.

#include "widgets/kit/DeskToolStyle.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QWidget;

namespace pierlane::SettingsStyle {

// The desk tools' tokens: the settings window is one of their dark surfaces.
// The default ink: white at 0.94.
inline QColor primary() { return DeskToolStyle::primary(); }
// Primary at opacity 0.72, 0.5 (muted), 0.1 (borders) and 0.05 (hover).
inline QColor secondary() { return QColor::fromRgbF(1, 1, 1, 0.94f * 0.72f); }
inline QColor muted() { return QColor::fromRgbF(1, 1, 1, 0.94f * 0.5f); }
inline QColor border() { return QColor::fromRgbF(1, 1, 1, 0.94f * 0.1f); }
inline QColor hover() { return QColor::fromRgbF(1, 1, 1, 0.94f * 0.05f); }
inline QColor raised() { return DeskToolStyle::raised(); }
inline QColor canvas() { return DeskToolStyle::canvas(); }
inline QColor sidebar() { return DeskToolStyle::sidebar(); }
// Tint and selection glyphs.
inline QColor accent() { return DeskToolStyle::accent(); }
// The window's own ground, and the views' ground made from it.
inline QColor windowBackground() { return QColor(Qt::black); }
inline QColor background() { return windowBackground(); }

// The dark palette every settings view is drawn with.
QPalette palette();
// Gives the widget the dark palette and the pages' default font (system, 12).
void apply(QWidget* widget);
// A colour as a style sheet writes it: rgba() with an alpha of 0 to 255.
QString styleSheetColour(const QColor& colour);

} // namespace pierlane::SettingsStyle
