#pragma once

// IP addresses read and written as text, without the network library.

#include <QByteArray>
#include <QString>

namespace pierlane {

// The usual text of a 4-byte (IPv4) or 16-byte (IPv6) address in network
// order: dotted quad, or the shortest IPv6 form ("::1", "::ffff:1.2.3.4");
// empty for any other size.
QString ipAddressText(const QByteArray& address);

// Whether `host` is "localhost" or an address literal of the loopback
// network (127.0.0.0/8, ::1, or an IPv4-mapped loopback address).
bool isLoopbackHost(const QString& host);

} // namespace pierlane
