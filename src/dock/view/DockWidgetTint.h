#pragma once

// The album colours as the strip hands them to its parts: the tint each
// widget's backing takes on while music plays, the place along the strip the
// glow starts from, and the glow behind the strip. Pure functions of the
// strip's values; positions along the strip are fractions of its width (0 at
// the leading, 1 at the trailing edge).

#include "dock/model/DockConfiguration.h"
#include "music/AlbumAmbient.h"
#include "music/AlbumPalette.h"
#include "music/DockAlbumAmbient.h"
#include "widgets/WidgetAmbientWash.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

namespace pierlane {

namespace DockWidgetTint {

// While music mode plays the album colours lie heavier on every widget.
inline constexpr double musicModeFactor = 2.1;
// The strongest tint a widget takes on a dark and on a light strip.
inline constexpr double darkCap = 0.18;
inline constexpr double lightCap = 0.12;

// min(0.75 x the raw strength, the theme's cap), the raw strength being the
// album strength setting, times 2.1 while music mode plays; 0 for a negative
// or undefined raw strength.
double strength(double ambientStrength, bool musicModePlaying, bool darkTheme);

// What every widget's tint is made from.
struct Inputs {
    std::optional<AlbumPalette> palette;  // the palette the strip draws
    std::optional<double> ambientSource;  // fraction of the strip's width (DockMusicMode::ambientSource)
    QHash<QUuid, double> centers;         // widget centres, fractions of the strip's width
    double ambientStrength = 0.22;        // the album strength setting
    bool musicModePlaying = false;
    bool darkTheme = true;
    double albumSpread = 0;               // as drawn now
    double stripWidth = 0;                // points
    DockConfiguration panelConfiguration; // its height and padding place the widget in the glow
};

// The tint of `widget`, drawn `width` points wide; none without a palette, an
// ambient source or a centre for the widget.
std::optional<WidgetAmbientTint> tint(const DockWidget& widget, double width, const Inputs& inputs);

} // namespace DockWidgetTint

// The glow behind the strip.
namespace DockAlbumGlow {

// The strip's glow for the palette it draws: nothing without a palette;
// otherwise the palette's glow paint, resting at `restingSource` (the music
// widget's centre, none without one) and moving to `musicSource` (the
// player's centre) with the tiles phase, reaching as far as the spread.
DockAlbumAmbient ambient(const std::optional<AlbumPalette>& palette, std::optional<double> restingSource,
                         double musicSource, double strength, double phase, double spread);

} // namespace DockAlbumGlow

} // namespace pierlane
