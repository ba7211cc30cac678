#pragma once

// Compositing set by hand, for tests: the compositor's presence, the windows
// with an alpha visual and the blur offer are switches; blur requests and
// shapes and input shapes are recorded per window. Switching the compositor on or off
// announces the change as the display would.

#include "platform/WindowCompositing.h"

#include <QHash>
#include <QSet>

namespace pierlane {

class MemoryWindowCompositing : public WindowCompositing {
    Q_OBJECT
public:
    using WindowCompositing::WindowCompositing;

    // Starts or stops the compositor; a real change sends
    // compositorRunningChanged.
    void setRunning(bool running);

    bool offersBlur = false;
    // Every window has an alpha visual unless listed here.
    QSet<WId> opaqueWindows;

    bool compositorRunning() override { return m_running; }
    bool hasAlphaVisual(WId window) override { return !opaqueWindows.contains(window); }
    bool blurOffered() override { return offersBlur; }
    void setBlurBehind(WId window, bool enabled) override;
    bool blurBehind(WId window) override { return m_blur.contains(window); }
    void setShape(WId window, const std::optional<QRegion>& region) override;
    std::optional<QRegion> shape(WId window) override;

    void setInputShape(WId window, const std::optional<QRegion>& region) override;
    std::optional<QRegion> inputShape(WId window) override;

    // How many shape writes reached the window.
    int shapeWrites(WId window) const { return m_shapeWrites.value(window); }

private:
    bool m_running = true;
    QSet<WId> m_blur;
    QHash<WId, QRegion> m_shapes;
    QHash<WId, int> m_shapeWrites;
    QHash<WId, QRegion> m_inputShapes;
};

} // namespace pierlane
