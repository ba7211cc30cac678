#pragma once

// The view of the dock strip, hosted in the dock panel. It knows the store,
// the running-apps service, the theme observer and the now-playing service it
// draws from, and the width it may take. It places the two app rails at the
// ends of the strip (the widgets and the music surface between them are not
// drawn yet), and while the store holds a system-Dock preview it shows that
// preview instead.

#include <QPointer>
#include <QWidget>

namespace pierlane {

class DockStore;
class DockThemeObserver;
class NowPlayingService;
class RunningAppsService;

class DockView : public QWidget {
    Q_OBJECT

public:
    DockView(DockStore& store, RunningAppsService* running, DockThemeObserver* themeObserver,
             NowPlayingService* nowPlaying, double availableWidth, bool nativeSurface, QWidget* parent = nullptr);

    // Each is null once its object is gone.
    DockStore* store() const;
    RunningAppsService* running() const;
    DockThemeObserver* themeObserver() const;
    NowPlayingService* nowPlaying() const;
    // Points the strip may take.
    double availableWidth() const { return m_availableWidth; }
    // Drawn on the panel's own backing surface.
    bool nativeSurface() const { return m_nativeSurface; }

    class AppRailView* pinnedRail() const { return m_pinnedRail; }
    class AppRailView* runningRail() const { return m_runningRail; }
    class NativeDockPreviewContent* previewContent() const { return m_preview; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    QPointer<DockStore> m_store;
    QPointer<RunningAppsService> m_running;
    QPointer<DockThemeObserver> m_themeObserver;
    QPointer<NowPlayingService> m_nowPlaying;
    double m_availableWidth = 0;
    bool m_nativeSurface = false;
    class AppRailView* m_pinnedRail = nullptr;
    class AppRailView* m_runningRail = nullptr;
    class NativeDockPreviewContent* m_preview = nullptr;
};

} // namespace pierlane
