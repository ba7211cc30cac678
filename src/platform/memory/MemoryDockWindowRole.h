#pragma once

// Records every window given the dock role, and whether it was already on
// screen at that moment, for tests. It also keeps a small picture of the
// window manager's desktops: a current desktop the test sets, and for each
// window the desktop the role last put it on (everyDesktopNumber for all of
// them), which a test may overwrite or make unreadable, and every edge the
// role was asked to keep or give back.

#include "platform/DockWindowRole.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWindow>

namespace pierlane {

class MemoryDockWindowRole : public DockWindowRole {
public:
    struct Application {
        QPointer<QWindow> window;
        bool windowWasVisible = false;
    };
    struct PlacementChange {
        QPointer<QWindow> window;
        DockDesktopPlacement placement = DockDesktopPlacement::everyDesktop;
        bool windowWasVisible = false;
        // The desktop the window ended on.
        std::optional<quint32> desktop;
    };

    struct EdgeReservation {
        QPointer<QWindow> window;
        // The frame whose edge is kept; none: the edge was given back.
        std::optional<QRect> frame;
    };

    void apply(QWindow& window) override;
    void setPlacement(QWindow& window, DockDesktopPlacement placement) override;
    std::optional<quint32> desktop(QWindow& window) override;
    void reserveEdge(QWindow& window, const std::optional<QRect>& frame) override;

    const QList<Application>& applications() const { return m_applications; }
    const QList<PlacementChange>& placementChanges() const { return m_placementChanges; }
    const QList<EdgeReservation>& edgeReservations() const { return m_edgeReservations; }
    // How often desktop() was asked.
    int desktopReads() const { return m_desktopReads; }

    quint32 currentDesktop() const { return m_currentDesktop; }
    // Switches desktops; windows stay where they are.
    void setCurrentDesktop(quint32 desktop) { m_currentDesktop = desktop; }
    // What the window manager reports for the window from now on; none:
    // the desktop cannot be read.
    void setDesktop(const QWindow& window, std::optional<quint32> desktop) { m_desktops[&window] = desktop; }

private:
    void placeWindow(const QWindow& window, DockDesktopPlacement placement);

    QList<Application> m_applications;
    QList<PlacementChange> m_placementChanges;
    QList<EdgeReservation> m_edgeReservations;
    QHash<const QWindow*, std::optional<quint32>> m_desktops;
    quint32 m_currentDesktop = 0;
    int m_desktopReads = 0;
};

} // namespace pierlane
