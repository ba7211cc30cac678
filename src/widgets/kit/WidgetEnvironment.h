#pragma once

// What a widget face, control or readout needs to know about where it is
// drawn: live on the dock or not, for a still picture or not, over the clear
// music-mode surface or not, on a dark or light dock, in which colour scheme,
// and the system's motion, transparency and contrast settings. Hosts fill it
// in and hand it down to the views they create; a view given none sees the
// defaults below.

namespace pierlane {

struct WidgetEnvironment {
    // The face is on the live dock: it may run its periodic timeline and
    // follow live data. Hosts that show widgets elsewhere set it false; faces
    // then pause and show the moment they were drawn.
    bool widgetLive = true;
    // The face is drawn for a still picture: faces with sample data show it
    // and run no timeline.
    bool widgetSnapshot = false;
    // The dock shows music mode on a clear surface; the widget frame fades its
    // own backing out.
    bool musicSurfaceClear = false;

    // The dock's surface is dark (the dock view decides; its charcoal surface
    // is dark unless the user picked a light one).
    bool darkDockSurface = true;
    // The colour scheme the view is drawn in; the dynamic text colours follow
    // it. Unknown counts as light.
    bool darkAppearance = false;
    bool reduceMotion = false;
    bool reduceTransparency = false;
    bool increaseContrast = false;

    friend bool operator==(const WidgetEnvironment&, const WidgetEnvironment&) = default;
};

} // namespace pierlane
