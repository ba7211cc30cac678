#pragma once

// Asks the window manager whether the dock panel is on a given desktop,
// brings the panel onto the current desktop, and has the screen edge beneath
// it kept or given back. Stateless; the window role of
// the running display (or a test's) does the talking.
//
// The panel's collection behaviour is, on this system, which desktops it
// joins (DockDesktopPlacement): every desktop, or the one that is current
// when it is shown.

#include "dock/visibility/DockBehaviorPreferences.h"
#include "platform/DockWindowRole.h"

#include <QRectF>
#include <QtGlobal>

#include <optional>

class QWidget;

namespace pierlane {

namespace DockPanelPresence {

// The behaviour the space preference asks for.
DockDesktopPlacement behavior(DockSpacePolicy policy);

// Whether the panel is on desktop `space`: a panel on every desktop is on
// each of them. None when the panel is gone, its native window was never
// created (the role is then not asked) or its desktop cannot be read.
std::optional<bool> belongsToSpace(QWidget* panel, quint64 space, DockWindowRole& role);

// The panel's current behaviour; none without a native window.
std::optional<DockDesktopPlacement> currentBehavior(QWidget* panel);

// Sets the behaviour when it differs from the current one.
void keepBehavior(QWidget* panel, DockDesktopPlacement behavior, DockWindowRole& role);

// Shows the panel on the current desktop, in this order: orders it out,
// gives it the active-desktop placement, sets its frame, opacity 1, lets it
// take the mouse, shows and raises it, then sets `behavior` again (so a
// panel meant for every desktop still lands on the current one first).
void present(QWidget* panel, DockDesktopPlacement behavior, const QRectF& frame, DockWindowRole& role);

// Has the role keep the screen edge beneath `frame` for the panel (none:
// give it back). False, asking nothing, when the panel is gone or its native
// window was never created.
bool reserveEdge(QWidget* panel, const std::optional<QRect>& frame, DockWindowRole& role);

} // namespace DockPanelPresence

} // namespace pierlane
