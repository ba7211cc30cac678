// Which links may be previewed, and which host names and addresses count as
// public: tables of links, hosts and addresses on both sides of each rule.
#include "clipboard/ClipboardManagerURLPolicy.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// A query value counts as a secret here only when it says so, so that the
// other rules can be seen on their own.
bool valueSaysSecret(const QString& value)
{
    // The match is case-sensitive and looks for the word with its hyphen. The row with
    // secret%2Dvalue is therefore refused only if the value reaches this function already
    // percent-decoded.
    return value.contains(QLatin1StringView("secret-value"));
}

// One row of the link table; name appears in failure messages, and previewable is whether
// publicHTTPS must return a URL.
struct LinkCase {
    const char* name;
    QString link;
    bool previewable;
};

} // namespace

// Every row goes through publicHTTPS with valueSaysSecret in place of the default value test. A
// refused link comes back as an empty optional; an accepted one must also have a lower-case scheme
// and the expected host.
TEST(ClipboardManagerURLPolicyTest, linksArePreviewableOnlyWhenEveryRuleHolds)
{
    // The prefix has 20 characters: 8 for the scheme and its slashes, 11 for the host and 1 for
    // the slash after it. Adding 4096 - 20 = 4076 letters gives exactly 4,096, and as all of them
    // are ASCII, characters and bytes agree.
    const QString longPath = QStringLiteral("https://example.com/") + QString(4096 - 20, u'a');
    // One letter more and nothing else changed, so only the length limit can explain a refusal.
    const QString tooLongPath = longPath + u'a';
    const std::vector<LinkCase> cases = {
        {"plain https link", QStringLiteral("https://example.com/articles/1"), true},
        {"upper-case scheme and host", QStringLiteral("HTTPS://Example.COM/a"), true},
        {"no path", QStringLiteral("https://example.com"), true},
        {"explicit port 443", QStringLiteral("https://example.com:443/a"), true},
        {"punycode host", QStringLiteral("https://xn--bcher-kva.example/a"), true},
        {"harmless query", QStringLiteral("https://example.com/a?id=5&lang=en"), true},
        {"query item named zipcode", QStringLiteral("https://example.com/a?zipcode=12345"), true},
        {"4,096 bytes", longPath, true},
        {"4,097 bytes", tooLongPath, false},
        {"http scheme", QStringLiteral("http://example.com/a"), false},
        {"ftp scheme", QStringLiteral("ftp://example.com/a"), false},
        {"no scheme", QStringLiteral("example.com/a"), false},
        {"other port", QStringLiteral("https://example.com:8443/a"), false},
        {"port 80", QStringLiteral("https://example.com:80/a"), false},
        {"huge port", QStringLiteral("https://example.com:4294967739/a"), false},
        {"user name", QStringLiteral("https://user@example.com/a"), false},
        {"user and password", QStringLiteral("https://user:pw@example.com/a"), false},
        {"empty user name", QStringLiteral("https://@example.com/a"), false},
        {"user name hiding the real host", QStringLiteral("https://example.com@evil.example.net/a"), false},
        {"fragment", QStringLiteral("https://example.com/a#top"), false},
        {"empty fragment", QStringLiteral("https://example.com/a#"), false},
        {"space", QStringLiteral("https://example.com/a b"), false},
        {"non-breaking space", QStringLiteral("https://example.com/a\u00A0b"), false},
        {"line separator", QStringLiteral("https://example.com/a\u2028"), false},
        {"tab", QStringLiteral("https://example.com/\ta"), false},
        {"backslash", QStringLiteral("https://example.com\\@evil.example.net/"), false},
        {"non-ASCII host", QStringLiteral("https://b\u00FCcher.example/a"), false},
        {"percent-encoded host", QStringLiteral("https://exa%6Dple.com/a"), false},
        {"bad percent escape", QStringLiteral("https://example.com/a%zz"), false},
        {"dotted IPv4 host", QStringLiteral("https://93.184.216.34/a"), false},
        {"decimal IPv4 host", QStringLiteral("https://2130706433/a"), false},
        {"octal IPv4 host", QStringLiteral("https://0177.0.0.1/a"), false},
        {"hex IPv4 host", QStringLiteral("https://0x7f.0.0.1/a"), false},
        {"short IPv4 host", QStringLiteral("https://127.1/a"), false},
        {"IPv6 literal host", QStringLiteral("https://[2606:4700::1]/a"), false},
        {"IPv4-mapped IPv6 host", QStringLiteral("https://[::ffff:127.0.0.1]/a"), false},
        {"localhost", QStringLiteral("https://localhost/a"), false},
        {"localhost label", QStringLiteral("https://localhost.example.com/a"), false},
        {"local domain", QStringLiteral("https://printer.local/a"), false},
        {"cloud metadata name", QStringLiteral("https://metadata.google.internal/computeMetadata"), false},
        {"trailing dot", QStringLiteral("https://example.com./a"), false},
        {"empty host", QStringLiteral("https:///a"), false},
        {"no authority", QStringLiteral("https:example.com/a"), false},
        {"query item Access-Token", QStringLiteral("https://example.com/a?Access-Token=1"), false},
        {"query item api_key", QStringLiteral("https://example.com/a?api_key=1"), false},
        {"query item X-Signature", QStringLiteral("https://example.com/a?X-Signature=1"), false},
        {"query item named key", QStringLiteral("https://example.com/a?key=1"), false},
        {"query item named code", QStringLiteral("https://example.com/a?code=1"), false},
        {"query item name without value", QStringLiteral("https://example.com/a?session"), false},
        {"escaped query item name", QStringLiteral("https://example.com/a?access%5Ftoken=1"), false},
        {"query value of 257 characters", QStringLiteral("https://example.com/a?q=") + QString(257, u'x'), false},
        {"query value of 256 characters", QStringLiteral("https://example.com/a?q=") + QString(256, u'x'), true},
        {"sensitive query value", QStringLiteral("https://example.com/a?q=secret-value"), false},
        {"escaped sensitive query value", QStringLiteral("https://example.com/a?q=secret%2Dvalue"), false},
        {"query value that is not UTF-8", QStringLiteral("https://example.com/a?q=%FF"), false},
        {"sign-in path", QStringLiteral("https://example.com/login"), false},
        {"sign-in path inside a word", QStringLiteral("https://example.com/api/login-help"), false},
        {"upper-case sign-in path", QStringLiteral("https://example.com/OAuth/start"), false},
        {"escaped sign-in path", QStringLiteral("https://example.com/%6Cogin"), false},
        {"magic link path", QStringLiteral("https://example.com/u/magic-link/x"), false},
    };
    for (const LinkCase& c : cases) {
        // Adds the row's name to a failure; the checks below are EXPECTs, so one bad row does not
        // hide the rows after it.
        SCOPED_TRACE(c.name);
        const std::optional<QUrl> url = ClipboardManagerURLPolicy::publicHTTPS(c.link, valueSaysSecret);
        // The link is cut to 120 characters for the message only, as two rows are over 4,000 long.
        EXPECT_EQ(url.has_value(), c.previewable) << c.link.left(120).toStdString();
        // A refused link has no URL to look into, and reading the empty optional would be
        // undefined.
        if (url) {
            EXPECT_EQ(url->scheme(), QLatin1StringView("https"));
            EXPECT_EQ(url->host(), c.link.mid(8).section(u'/', 0, 0).section(u':', 0, 0).toLower());
        }
    }
}

TEST(ClipboardManagerURLPolicyTest, queryValuesThatLookSecretAreRefused)
{
    // The default test is the pasteboard policy's: an ordinary value passes,
    // a token does not. Without any test, every query value is refused.
    EXPECT_TRUE(ClipboardManagerURLPolicy::publicHTTPS(QStringLiteral("https://example.com/a?id=5")));
    // Here the value is what matters: the call has the same shape as the accepted one above, with
    // no value test passed in.
    EXPECT_FALSE(
        ClipboardManagerURLPolicy::publicHTTPS(QStringLiteral("https://example.com/a?t=ghp_abcdEFGH12345678")));
    // The link is the one accepted above; only the empty function passed as the second argument
    // differs. An empty test must therefore lead to a refusal and must not be called.
    EXPECT_FALSE(ClipboardManagerURLPolicy::publicHTTPS(QStringLiteral("https://example.com/a?id=5"), {}));
    // An item without an equals sign has no value to judge, so it passes on its name. In the table
    // above, session in the same form is refused for its name.
    EXPECT_TRUE(ClipboardManagerURLPolicy::publicHTTPS(QStringLiteral("https://example.com/a?flag")));
    EXPECT_TRUE(ClipboardManagerURLPolicy::publicHTTPS(QStringLiteral("https://example.com/a")));
}

// Calls the host check directly, without a URL parser in front of it. That is why forms such as a
// name with a port, an upper-case name or an empty string can be tried here as they stand.
TEST(ClipboardManagerURLPolicyTest, hostNamesArePublicOnlyUnderOrdinaryDomains)
{
    // One row of the host table; host is passed on unchanged, so the row decides its exact
    // spelling.
    struct HostCase {
        const char* name;
        QString host;
        bool isPublic;
    };
    // 63 is the longest label DNS allows. The table has a host with a label of this length that
    // passes and one with 64 letters that does not.
    const QString label63(63, u'a');
    // Three labels of 63, one of 61 and three dots: 253 bytes.
    const QString host253 = label63 + u'.' + label63 + u'.' + label63 + u'.' + QString(61, u'b');
    // The row of 254 bytes adds one letter to the last label, which grows from 61 to 62 and stays
    // within the label limit, so only the total length can refuse it. The name localhost is
    // refused in any position, even in a.localhost.example.com, while internal counts only as the
    // last label: internal.example.com is public. Example.com is refused because this check does
    // not fold case; a caller has to pass the host in lower case, and the link table shows
    // publicHTTPS accepting an upper-case host.
    const std::vector<HostCase> cases = {
        {"ordinary", QStringLiteral("example.com"), true},
        {"subdomain with digits and hyphen", QStringLiteral("cdn-1.a2.example.co.uk"), true},
        {"punycode", QStringLiteral("xn--bcher-kva.example"), true},
        {"label of 63", label63 + QStringLiteral(".com"), true},
        {"253 bytes", host253, true},
        {"254 bytes", host253 + u'b', false},
        {"label of 64", QString(64, u'a') + QStringLiteral(".com"), false},
        {"single word", QStringLiteral("intranet"), false},
        {"dotted IPv4", QStringLiteral("192.168.1.1"), false},
        {"digits only top-level", QStringLiteral("example.123"), false},
        {"upper case", QStringLiteral("Example.com"), false},
        {"non-ASCII", QStringLiteral("b\u00FCcher.example"), false},
        {"IPv6 literal", QStringLiteral("[::1]"), false},
        {"colon", QStringLiteral("example.com:443"), false},
        {"underscore", QStringLiteral("my_host.example.com"), false},
        {"trailing dot", QStringLiteral("example.com."), false},
        {"two dots in a row", QStringLiteral("example..com"), false},
        {"leading dot", QStringLiteral(".example.com"), false},
        {"label starts with hyphen", QStringLiteral("-a.example.com"), false},
        {"label ends with hyphen", QStringLiteral("a-.example.com"), false},
        {"localhost", QStringLiteral("localhost"), false},
        {"localhost label in the middle", QStringLiteral("a.localhost.example.com"), false},
        {"under local", QStringLiteral("printer.local"), false},
        {"under internal", QStringLiteral("metadata.google.internal"), false},
        {"under lan", QStringLiteral("nas.lan"), false},
        {"under home", QStringLiteral("router.home"), false},
        {"under test", QStringLiteral("site.test"), false},
        {"under invalid", QStringLiteral("site.invalid"), false},
        {"under localhost", QStringLiteral("app.localhost"), false},
        {"under onion", QStringLiteral("abcdef.onion"), false},
        {"under arpa", QStringLiteral("1.0.0.127.in-addr.arpa"), false},
        {"internal as a middle label", QStringLiteral("internal.example.com"), true},
        {"empty", QString(), false},
    };
    // Guards the table's own arithmetic, 3 * 63 + 61 + 3 = 253. If the host had another length,
    // the two rows at the limit would test something else without anyone noticing.
    ASSERT_EQ(host253.size(), 253);
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the message is cut to 80 characters; the check gets the full host.
        EXPECT_EQ(ClipboardManagerURLPolicy::isPublicHostname(c.host), c.isPublic) << c.host.left(80).toStdString();
    }
}

// Covers literal addresses as text, both families through one function. Text that is not an
// address at all must give false and not an error, so a caller cannot tell it from a reserved
// address.
TEST(ClipboardManagerURLPolicyTest, addressesArePublicOutsideTheReservedRanges)
{
    // The address doubles as the label of its row, so there is no separate name.
    struct AddressCase {
        const char* address;
        bool isPublic;
    };
    const std::vector<AddressCase> cases = {
        // IPv4 on both sides of each range.
        {"8.8.8.8", true},
        {"0.0.0.0", false},
        {"0.255.255.255", false},
        {"1.0.0.0", true},
        {"10.1.2.3", false},
        {"11.0.0.1", true},
        {"127.0.0.1", false},
        {"127.255.255.254", false},
        {"100.63.255.255", true},
        {"100.64.0.1", false},
        {"100.127.255.255", false},
        {"100.128.0.1", true},
        {"169.254.169.254", false},
        {"169.255.0.1", true},
        {"172.15.255.255", true},
        {"172.16.0.1", false},
        {"172.31.0.1", false},
        {"172.32.0.1", true},
        {"192.0.0.1", false},
        {"192.0.1.1", false},
        {"192.0.2.1", false},
        {"192.1.0.1", true},
        {"192.88.99.1", false},
        {"192.88.100.1", true},
        {"192.168.0.1", false},
        {"192.169.0.1", true},
        {"198.17.255.255", true},
        {"198.18.0.1", false},
        {"198.19.255.255", false},
        {"198.20.0.1", true},
        {"198.51.100.7", false},
        {"203.0.113.9", false},
        {"203.0.114.1", true},
        {"223.255.255.255", true},
        {"224.0.0.1", false},
        {"240.0.0.1", false},
        {"255.255.255.255", false},
        // Spellings the standard conversion does not read are no address.
        {"127.1", false},
        {"2130706433", false},
        {"0x7f.0.0.1", false},
        {"010.0.0.1", false},
        {" 8.8.8.8", false},
        {"8.8.8.8 ", false},
        {"8.8.8.8.8", false},
        {"example.com", false},
        {"", false},
        // IPv6.
        {"2606:4700::1", true},
        {"2a00:1450:4001:81c::200e", true},
        {"3ffe::1", true},
        {"::1", false},
        {"::", false},
        {"fe80::1", false},
        {"fe80::1%eth0", false},
        {"fc00::1", false},
        {"fd12:3456::1", false},
        {"ff02::1", false},
        {"::ffff:8.8.8.8", false},
        {"::ffff:127.0.0.1", false},
        {"64:ff9b::808:808", false},
        {"2001::1", false},
        {"2001:1ff::1", false},
        {"2001:200::1", true},
        {"2001:db8::1", false},
        {"2001:db9::1", true},
        {"2002:c000:0204::1", false},
        {"2003::1", true},
        {"3fff::1", false},
        {"4000::1", false},
        {"[2606:4700::1]", false},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.address);
        // The spaces in the rows with a leading or trailing blank reach the check untouched;
        // nothing trims them on the way.
        EXPECT_EQ(ClipboardManagerURLPolicy::isPublicAddress(QString::fromLatin1(c.address)), c.isPublic);
    }
}
