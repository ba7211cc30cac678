#include "platform/SessionBusAddress.h"

#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>

namespace pierlane::SessionBusAddress {

namespace {

// The per-user bus that libdbus and GLib look for when no address is named.
bool perUserBusPresent()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return false;
    struct stat entry {};
    return ::stat((runtime + "/bus").constData(), &entry) == 0 && S_ISSOCK(entry.st_mode);
}

} // namespace

void keepFromAutolaunching()
{
    if (!qEnvironmentVariableIsEmpty(variable) || perUserBusPresent())
        return;
    qputenv(variable, noBus);
}

bool isPlaceholder(const QString& address)
{
    return address == QLatin1String(noBus);
}

} // namespace pierlane::SessionBusAddress
