#include "platform/ScreenCapture.h"

namespace pierlane {

QString ScreenCaptureError::description() const
{
    if (domain == platformDomain) {
        switch (code) {
        case noDisplayCode:
            return QStringLiteral("No X display answered.");
        case grabFailedCode:
            return QStringLiteral("The X server refused the capture.");
        case targetGoneCode:
            return QStringLiteral("The display or window to record is gone.");
        case excludeUnavailableCode:
            return QStringLiteral("The X server cannot leave windows out of a recording (no Composite extension).");
        default:
            break;
        }
    }
    if (isUserDeclined())
        return QStringLiteral("The user declined screen capture.");
    return QStringLiteral("Screen capture failed (%1 error %2).").arg(domain).arg(code);
}

} // namespace pierlane
