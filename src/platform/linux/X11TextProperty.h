#pragma once

// Reading the 8-bit properties of a window (its name, class and host), shared
// by the backends that read other clients' windows.

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

namespace pierlane {

// A string property may be long (a title); a window's WM_CLASS or host name
// is not. In 32-bit units.
constexpr uint32_t propertyLength = 1024;

// The bytes of a property reply of 8-bit format; empty when it is missing.
// Collects the reply (nothing is left behind in the connection); `type`
// receives the property's type when it was read.
QByteArray propertyBytes(xcb_connection_t* xcb, xcb_get_property_cookie_t cookie, xcb_atom_t* type = nullptr);

// STRING is Latin-1; UTF8_STRING (and, loosely, COMPOUND_TEXT, which is
// ASCII for the common titles) is taken as UTF-8. The text ends at the first
// NUL.
QString decodeText(const QByteArray& bytes, xcb_atom_t type);

} // namespace pierlane
