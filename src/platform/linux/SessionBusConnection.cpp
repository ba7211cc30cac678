#include "platform/linux/SessionBusConnection.h"

#include <QDBusConnection>

namespace pierlane {

bool connectSessionBus()
{
    // The shared connection is made once per process, whichever thread asks
    // first; a second caller waits for the first one's connection.
    return QDBusConnection::sessionBus().isConnected();
}

} // namespace pierlane
