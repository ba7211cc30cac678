#include "app/GlassProbeMode.h"

#include "devtools/diagnostics/GlassProbe.h"
#include "platform/AppNotifications.h"
#include "platform/linux/X11WindowCompositing.h"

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
    AppNotifications notifications;
    return GlassProbe::run(notifications);
}

int glassDiagnosticsMode(int argc, char* argv[])
{
    QApplication app(argc, argv);
    prepareApplication();
    AppNotifications notifications;
    // The surface asks the session's compositor, as the dock panel's does;
    // the offscreen platform has none to ask.
    std::unique_ptr<WindowCompositing> compositing;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        compositing = std::make_unique<X11WindowCompositing>();
    return GlassProbe::diagnostics(notifications, compositing.get(), GlassProbe::standardOutput());
}

} // namespace pierlane
