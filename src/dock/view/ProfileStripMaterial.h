#pragma once

// The materials behind the dock's profile controls.
//
// The profiles popover's backdrop: the translucent dark material in a
// rounded rectangle of corner radius 16.
//
// The switcher pills' glass: which backing a pill gets from Reduce
// Transparency, the theme, the dock's material and glass clarity. The
// system's liquid glass does not exist on this desktop (glassAvailable is
// false), so the pills get either the opaque dark surface or the ultra-thin
// material; the glass branch is kept in the rule so the rule stays whole.

#include "dock/model/DockConfiguration.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace pierlane {

// The backing a switcher pill is drawn on.
enum class SwitcherGlassLook {
    solidSurface,      // WidgetStyle::surface in a capsule
    ultraThinMaterial, // the thin translucent material in a capsule
    regularGlass,      // system glass, soft clarity
    clearGlass,        // system glass, clear clarity
};

struct SwitcherGlass {
    bool reduced = false;
    bool dark = false;
    DockMaterial material = DockMaterial::mooryGlass;
    GlassClarity clarity = GlassClarity::clear;

    // First match wins: reduced, dark or solid -> the solid surface; no
    // system glass, or a material other than moory glass and glass -> the
    // ultra-thin material; otherwise the system glass of the clarity.
    SwitcherGlassLook look(bool glassAvailable) const;

    friend bool operator==(const SwitcherGlass&, const SwitcherGlass&) = default;
};

namespace ProfileStripMaterial {

inline constexpr double cornerRadius = 16;

// Whether the system glass effect can be drawn here: never on X11.
bool glassAvailable();

// The popover material's fill: a thin dark tint that keeps the content
// legible whether or not a compositor blurs what lies behind.
QColor fill();
void paint(QPainter& painter, const QRectF& rect);

// The ultra-thin material's fill under the dark colour scheme the switcher
// prefers.
QColor ultraThinFill();
// Fills a capsule of `rect` with the backing of `look`. The glass looks,
// which cannot be drawn here, fall back to the ultra-thin material.
void paintSwitcherGlass(QPainter& painter, const QRectF& rect, SwitcherGlassLook look);

} // namespace ProfileStripMaterial
} // namespace pierlane
