#pragma once

// Where the recorder's windows and editor take their colours, fonts and time
// texts from. The surface colours follow the light or dark appearance they
// are drawn in; the rest are fixed. Each token is made once, on first use.

#include "widgets/kit/DeskToolStyle.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QString>

namespace pierlane::RecorderStyle {

// The window's chrome, the editor's canvas, sunken wells and raised cards.
const DeskToolAdaptiveColor& chrome();
const DeskToolAdaptiveColor& canvas();
const DeskToolAdaptiveColor& inset();
const DeskToolAdaptiveColor& raised();

// Hairlines: the primary text colour of the appearance at 0.08.
QColor hairline(bool darkAppearance);
// The recorder's blue for selections and the main action: sRGB 0.24, 0.39, 0.94.
QColor selection();
// Behind the video: clear.
QColor stage();
// The recording mark: sRGB 1.0, 0.48, 0.49.
QColor recording();
// The floating panel's surface: white 0.12 at the top to white 0.065 at the
// bottom of whatever rectangle it fills (object bounding mode).
const QLinearGradient& floatingSurface();

// The system font: 13 semibold, 13 regular, 11 regular, 15 medium.
QFont heading();
QFont body();
QFont caption();
QFont section();

// The text shown for a time that cannot be shown: an em dash.
inline const QString unknownTime = QStringLiteral("\u2014");

// Elapsed times and positions: minutes (never wrapped into hours), seconds
// and hundredths, "MM:SS.hh", the hundredths truncated. Negative (other than
// minus zero), infinite, not-a-number or too large times give unknownTime.
QString timecode(double seconds);
// Ruler and short labels: "9.9s" (one decimal, rounded) below 10 seconds,
// "M:SS" (truncated) from 10 seconds on. The same times as timecode() give
// unknownTime.
QString rulerTime(double seconds);

} // namespace pierlane::RecorderStyle
