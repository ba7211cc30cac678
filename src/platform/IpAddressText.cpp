/*
 * Converts between address bytes and text with the C library's inet functions, so no host name is
 * ever looked up; "localhost" is matched purely as a word.
 */
#include "platform/IpAddressText.h"

#include <arpa/inet.h>

#include <cstring>

namespace pierlane {

QString ipAddressText(const QByteArray& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    int family = 0;
    if (address.size() == 4)
        family = AF_INET;
    else if (address.size() == 16)
        family = AF_INET6;
    else
        return {};
    if (!inet_ntop(family, address.constData(), text, sizeof text))
        return {};
    return QString::fromLatin1(text);
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray literal = host.toLatin1();
    unsigned char bytes[16] = {};
    // Takes a full dotted quad only: "127.1" fails here and as IPv6, so it is not loopback.
    if (inet_pton(AF_INET, literal.constData(), bytes) == 1)
        return bytes[0] == 127;
    if (inet_pton(AF_INET6, literal.constData(), bytes) != 1)
        return false;
    static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, loopback, 16) == 0)
        return true;
    return std::memcmp(bytes, mapped, 12) == 0 && bytes[12] == 127;
}

} // namespace pierlane
