#include "platform/DockWindowRole.h"

#include <QVariant>
#include <QWindow>

namespace pierlane {

namespace {

// A dynamic property of the QWindow, so the placement lives exactly as long
// as the window and every role instance reads the same value.
constexpr const char* dockPlacementProperty = "_pierlaneDockDesktopPlacement";

// A window manager that is not there: the placement is kept with the window
// for when one is, nothing else happens.
class AbsentDockWindowRole : public DockWindowRole {
public:
    void apply(QWindow&) override {}
    void setPlacement(QWindow& window, DockDesktopPlacement placement) override
    {
        rememberPlacement(window, placement);
    }
    std::optional<quint32> desktop(QWindow&) override { return std::nullopt; }
};

AbsentDockWindowRole absentDockWindowRole;
DockWindowRole* installedDockWindowRole = nullptr;

} // namespace

DockWindowRole& DockWindowRole::system()
{
    if (installedDockWindowRole)
        return *installedDockWindowRole;
    return absentDockWindowRole;
}

void DockWindowRole::setSystem(DockWindowRole* backend)
{
    installedDockWindowRole = backend;
}

DockDesktopPlacement DockWindowRole::placement(const QWindow& window)
{
    const QVariant stored = window.property(dockPlacementProperty);
    if (stored.isValid() && stored.toInt() == int(DockDesktopPlacement::activeDesktop))
        return DockDesktopPlacement::activeDesktop;
    return DockDesktopPlacement::everyDesktop;
}

void DockWindowRole::rememberPlacement(QWindow& window, DockDesktopPlacement placement)
{
    window.setProperty(dockPlacementProperty, int(placement));
}

} // namespace pierlane
