#pragma once

// The tool-window look of the notch's windows: a dark window whose content
// runs edge to edge and draws its own background.

#include <QColor>

class QWidget;

namespace pierlane {

class NotchToolWindow {
public:
    static constexpr const char* toolSurfaceProperty = "nativeToolSurface";

    // The background the content draws on, and its ink.
    static QColor background() { return QColor(Qt::black); }
    static QColor ink() { return QColor::fromRgbF(1, 1, 1, 0.94f); }

    // Makes `window` a top-level window in the dark tool style.
    static void configure(QWidget* window);
    // Configures `window` and makes `root` its only content, edge to edge,
    // marked as a tool surface; content installed before is dropped.
    static void install(QWidget* root, QWidget* window);
};

} // namespace pierlane
