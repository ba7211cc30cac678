/*
 * Collects the bytes of an 8-bit property along with its type, which decides whether they are
 * decoded as Latin-1 or UTF-8.
 */
#include "platform/linux/X11TextProperty.h"

#include <cstdlib>

namespace pierlane {

QByteArray propertyBytes(xcb_connection_t* xcb, xcb_get_property_cookie_t cookie, xcb_atom_t* type)
{
    QByteArray bytes;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(xcb, cookie, nullptr)) {
        if (reply->format == 8) {
            bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
            // Left untouched when there is no reply or the format is not 8, so the caller's
            // initial value survives.
            if (type)
                *type = reply->type;
        }
        std::free(reply);
    }
    return bytes;
}

QString decodeText(const QByteArray& bytes, xcb_atom_t type)
{
    QByteArray text = bytes;
    const qsizetype end = text.indexOf('\0');
    if (end >= 0)
        text.truncate(end);
    return type == XCB_ATOM_STRING ? QString::fromLatin1(text) : QString::fromUtf8(text);
}

} // namespace pierlane
