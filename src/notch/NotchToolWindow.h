#pragma once

// The tool-window look of the notch's windows (settings, recorder): a dark
// window whose content runs edge to edge over the notch's black fade.

#include "notch/NotchToolSurface.h"

#include <QColor>

class QWidget;

namespace pierlane {

class SystemAppearance;

class NotchToolWindow {
public:
    // Set to true on content that sits on the fade, so that it draws no
    // backdrop of its own.
    static constexpr const char* toolSurfaceProperty = nativeToolSurfaceProperty;
    // The object name of the fade that install() puts behind the content.
    static constexpr const char* backdropName = "notch-tool-backdrop";

    // The background the content draws on, and its ink.
    static QColor background() { return QColor(Qt::black); }
    static QColor ink() { return QColor::fromRgbF(1, 1, 1, 0.94f); }

    // Makes `window` a top-level window in the dark tool style: a dark
    // palette and no background fill of its own (the fade is the
    // background). Calling it again changes nothing.
    static void configure(QWidget* window);
    // Configures `window` and makes `root` its only content, edge to edge,
    // marked as a tool surface, over the fade that fills the whole window
    // (following the Reduce Transparency of `appearance`, which outlives the
    // window); content installed before is dropped.
    static void install(QWidget* root, QWidget* window, SystemAppearance& appearance);
    // The fade install() put behind the content, if any.
    static NotchToolBackdrop* backdrop(QWidget* window);
};

} // namespace pierlane
