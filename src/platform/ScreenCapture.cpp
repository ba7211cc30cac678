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
        default:
            break;
        }
    }
    if (isUserDeclined())
        return QStringLiteral("The user declined screen capture.");
    return QStringLiteral("Screen capture failed (%1 error %2).").arg(domain).arg(code);
}

QImage ScreenCapture::grabScreen(ScreenCaptureError* error)
{
    if (error)
        *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
    return {};
}

} // namespace pierlane
