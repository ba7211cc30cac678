/*
 * Runs each glass mode from its own QApplication to an exit code, which the caller gets from
 * GlassProbe. Both share the same application name and fallback icon theme.
 */
#include "app/GlassProbeMode.h"

#include "devtools/diagnostics/GlassProbe.h"
#include "platform/AppNotifications.h"
#include "platform/WindowCompositing.h"

#include <QApplication>
#include <QIcon>

#include <memory>

namespace pierlane {

namespace {

void prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

} // namespace

int glassProbeMode(int argc, char* argv[])
{
    QApplication app(argc, argv);
    prepareApplication();
    // Declared after app, so it is destroyed before the application object.
    AppNotifications notifications;
    return GlassProbe::run(notifications);
}

int glassDiagnosticsMode(int argc, char* argv[],
                         const std::function<std::unique_ptr<WindowCompositing>()>& compositing)
{
    QApplication app(argc, argv);
    prepareApplication();
    AppNotifications notifications;
    // The surface asks the session's compositor, as the dock panel's does.
    const std::unique_ptr<WindowCompositing> session = compositing ? compositing() : nullptr;
    // session stays the owner and outlives this call; the pointer is null when compositing is
    // empty or returns nothing.
    return GlassProbe::diagnostics(notifications, session.get(), GlassProbe::standardOutput());
}

} // namespace pierlane
