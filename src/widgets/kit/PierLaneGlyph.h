#pragma once

// The application's own line drawings for a set of system symbol names, drawn
// on a 16 x 16 grid (y downwards) and meant to be stroked. Names are matched
// exactly; the "fill" variants are outlines like the others. A name outside
// the set draws the speaker with two waves.

#include <QPainterPath>
#include <QRectF>
#include <QSet>
#include <QString>

namespace pierlane {

struct PierLaneGlyph {
    QString symbol;

    // The names drawn here, built once.
    static const QSet<QString>& symbols();

    // The glyph scaled by the shorter side of `rect` over 16 and centred.
    QPainterPath path(const QRectF& rect) const;

    bool operator==(const PierLaneGlyph&) const = default;
};

} // namespace pierlane
