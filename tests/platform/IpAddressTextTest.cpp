/*
 * Runs tables of cases through two helpers: one turns raw address bytes into text, the other tells
 * whether a host given as text is loopback.
 */
#include "platform/IpAddressText.h"

#include <gtest/gtest.h>

using namespace pierlane;

TEST(IpAddressText, AddressesAreWrittenInTheirUsualForm)
{
    struct Case {
        QByteArray address;
        QString text;
    };
    // Four bytes read as IPv4 and sixteen as IPv6; two bytes are neither and give an empty string.
    // In 2001:db8::1:0:0:1 both runs of zero groups are equally long, so only the first is
    // shortened to "::".
    const Case cases[] = {
        {QByteArray::fromHex("7f000001"), QStringLiteral("127.0.0.1")},
        {QByteArray::fromHex("c0a80a02"), QStringLiteral("192.168.10.2")},
        {QByteArray::fromHex("00000000000000000000000000000001"), QStringLiteral("::1")},
        {QByteArray::fromHex("fe800000000000000000000000000001"), QStringLiteral("fe80::1")},
        {QByteArray::fromHex("20010db8000000000001000000000001"), QStringLiteral("2001:db8::1:0:0:1")},
        {QByteArray::fromHex("00000000000000000000ffff7f000001"), QStringLiteral("::ffff:127.0.0.1")},
        {QByteArray::fromHex("0102"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ipAddressText(c.address), c.text) << c.address.toHex().constData();
}

TEST(IpAddressText, OnlyTheLoopbackNetworkIsLoopback)
{
    struct Case {
        const char* host;
        bool loopback;
    };
    const Case cases[] = {
        {"localhost", true},    {"LOCALHOST", true},     {"127.0.0.1", true},       {"127.8.9.10", true},
        {"::1", true},          {"::ffff:127.0.0.1", true}, {"128.0.0.1", false},   {"192.0.2.1", false},
        {"::2", false},         {"::ffff:10.0.0.1", false}, {"example.org", false}, {"", false},
        {"127.0.0.1.example", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isLoopbackHost(QString::fromLatin1(c.host)), c.loopback) << c.host;
}
