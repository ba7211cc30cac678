#pragma once

// The album glow behind the whole dock strip. It rests at the music widget's
// place along the strip and, as music mode comes in (the tiles phase running
// from 0 to 1), slides to the player's place and grows stronger; without a
// resting place it fades in where the player is. A value: the dock view
// builds it on every frame from the phase and spread it animates.

#include "music/AlbumAmbient.h"

#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

namespace pierlane {

struct DockAlbumAmbient {
    // Nothing is drawn without it.
    std::optional<AlbumAmbientPaint> paint;
    // Where the glow rests along the strip (a fraction of its width); none
    // when there is no music widget to rest at.
    std::optional<double> restingSource;
    // Where the glow sits while music mode plays.
    double musicSource = 0;
    double strength = 0;
    // Progress from rest to music mode, normally 0...1.
    double phase = 0;
    // How far the glow reaches, normally 0...1.
    double spread = 0;

    // The phase on a smooth step that starts at 0.08 and ends at 0.92:
    // nothing moves before, all is done after. 0 for an undefined phase.
    static double easedPhase(double phase);

    // The glow's centre as a unit point of the strip, halfway down.
    QPointF source() const;
    // The canvas drawn: the paint from `source()`, at the strength raised up
    // to 2.1 times as the phase eases in, reaching as far as the spread.
    AlbumAmbientCanvas canvas() const;
    // The opacity the canvas is drawn at: the eased phase when there is no
    // resting place (the glow fades in), else 1 (it slides over).
    double opacity() const;

    // Draws the glow filling `rect`, the strip's bounds.
    void draw(QPainter& painter, const QRectF& rect) const;

    friend bool operator==(const DockAlbumAmbient&, const DockAlbumAmbient&) = default;
};

} // namespace pierlane
