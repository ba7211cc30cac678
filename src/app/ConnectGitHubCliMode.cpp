#include "app/ConnectGitHubCliMode.h"

#include "platform/ModuleHttpTransport.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "widgets/personal/ConnectorDiagnostics.h"

#include <QCoreApplication>

namespace pierlane {

int connectGitHubCliMode(int argc, char* argv[])
{
    // No windows, menus or tray: an event loop without a display is enough.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("PierLane"));
    // The account the connection records goes to the user's defaults; this
    // mode builds no application root, so it opens them itself.
    SettingsUserDefaults defaults;
    ConnectorDiagnostics::Options options;
    options.environment.defaults = &defaults;
    // A fetch with a token goes through the network module, as in the app.
    options.environment.client.transport = std::make_shared<ModuleHttpTransport>();
    // The gh connection never reads or writes the token, so this mode opens
    // no keychain; the service still writes its cache document.
    return ConnectorDiagnostics::connectGitHubCLI(std::move(options));
}

} // namespace pierlane
