#include "platform/linux/X11ImageTransport.h"

#include <QByteArray>
#include <QtGlobal>

namespace pierlane::X11ImageTransport {

void preferSocket()
{
    // Qt reads the variable once, when it opens its connection to the display.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

} // namespace pierlane::X11ImageTransport
