#pragma once

// The dock surface's material as a plain backing view inside the strip: the
// dock view draws it behind its strip when it is not hosted on the panel's
// surface (`nativeSurface` false). It is a DockSurfaceView around an empty
// content that is never mounted, so its root simply fills the view.
//
// Use from the strip:
//   DockSurfaceView* backing =
//       NativeMaterial{surfaceConfiguration, reduceTransparency, musicSurface}.makeView(notifications, this);
//   backing->setGeometry(stripRect); backing->lower();
//   // on every redraw:
//   NativeMaterial{surfaceConfiguration, reduceTransparency, musicSurface}.updateView(*backing);
// `surfaceConfiguration` is DockTheme(...).surfaceConfiguration(configuration).

#include "dock/model/DockConfiguration.h"

class QWidget;

namespace pierlane {

class AppNotifications;
class DockSurfaceView;
class WindowCompositing;

struct NativeMaterial {
    DockConfiguration configuration;
    bool reduceTransparency = false;
    bool musicSurface = false;

    // A new surface (child of `parent`, shown) around an empty view, already
    // updated with the three fields; transparent to the mouse. It hears the
    // panel's notices on `notifications`. `compositing` absent: the display's.
    DockSurfaceView* makeView(AppNotifications& notifications, QWidget* parent,
                              WindowCompositing* compositing = nullptr) const;
    // Passes the three fields to the surface's update; never mounts it.
    void updateView(DockSurfaceView& view) const;

    friend bool operator==(const NativeMaterial&, const NativeMaterial&) = default;
};

} // namespace pierlane
