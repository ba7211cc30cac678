#include "agents/T3ReplyCredential.h"
#include "agents/T3ReplyEndpoint.h"
#include "agents/T3ReplyError.h"
#include "foundation/Json.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QTime>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// The error a throwing call ended with, or nothing.
template <typename F> std::optional<T3ReplyError> t3ReplyErrorOf(F&& call)
{
    try {
        call();
    } catch (const T3ReplyException& e) {
        return e.error();
    }
    return std::nullopt;
}

QDateTime t3Moment(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

QByteArray t3CredentialJson(const QByteArray& expiresAt,
                          const QByteArray& endpoint = QByteArrayLiteral("\"http://127.0.0.1:3773\""))
{
    return QByteArrayLiteral("{\"endpoint\":") + endpoint
        + QByteArrayLiteral(",\"environmentID\":\"env-1\",\"token\":\"tok\",\"expiresAt\":") + expiresAt
        + QByteArrayLiteral("}");
}

} // namespace

TEST(T3ReplyErrorTest, EveryCaseHasItsSentenceAndRawValueInDeclarationOrder)
{
    struct Case {
        T3ReplyError error;
        const char* raw;
        const char* sentence;
    };
    const std::vector<Case> cases{
        {T3ReplyError::invalidEndpoint, "invalidEndpoint", "Use http://127.0.0.1:PORT or http://[::1]:PORT."},
        {T3ReplyError::incompatibleHost, "incompatibleHost", "This T3 host does not support the reply protocol."},
        {T3ReplyError::pairingFailed, "pairingFailed", "Pairing failed. Open T3 Code and check its local CLI."},
        {T3ReplyError::authorizationFailed, "authorizationFailed",
         "T3 authorization expired or was refused. Connect again."},
        {T3ReplyError::credentialUnavailable, "credentialUnavailable",
         "PierLane could not access its own credential in the keyring."},
        {T3ReplyError::targetChanged, "targetChanged", "The selected session changed. Refresh before sending."},
        {T3ReplyError::rejected, "rejected", "T3 did not accept the message."},
        {T3ReplyError::unconfirmed, "unconfirmed", "Delivery could not be confirmed. Check T3 before retrying."},
    };
    ASSERT_EQ(allCases<T3ReplyError>().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allCases<T3ReplyError>()[i], c.error);
        EXPECT_EQ(message(c.error), QString::fromUtf8(c.sentence));
        EXPECT_EQ(rawValue(c.error), QString::fromLatin1(c.raw));
        EXPECT_EQ(fromRawValue<T3ReplyError>(QString::fromLatin1(c.raw)), c.error);
        const T3ReplyException thrown(c.error);
        EXPECT_EQ(thrown.error(), c.error);
        EXPECT_EQ(thrown.errorDescription(), QString::fromUtf8(c.sentence));
        EXPECT_STREQ(thrown.what(), c.sentence);
    }
    EXPECT_EQ(fromRawValue<T3ReplyError>(QStringLiteral("Rejected")), std::nullopt);
}

TEST(T3ReplyErrorTest, CasesHashApartInASet)
{
    QSet<T3ReplyError> set;
    for (T3ReplyError error : allCases<T3ReplyError>())
        set.insert(error);
    set.insert(T3ReplyError::rejected);
    EXPECT_EQ(set.size(), 8);
    EXPECT_TRUE(set.contains(T3ReplyError::unconfirmed));
}

TEST(T3ReplyEndpointTest, AcceptedTextsKeepOnlySchemeHostAndPort)
{
    struct Case {
        const char* text;
        const char* absolute;
        const char* host;
        int port;
    };
    const std::vector<Case> cases{
        {"http://127.0.0.1:3773", "http://127.0.0.1:3773", "127.0.0.1", 3773},
        {"http://127.0.0.1:3773/", "http://127.0.0.1:3773", "127.0.0.1", 3773},
        {"http://[::1]:3773", "http://[::1]:3773", "::1", 3773},
        {"http://[::1]:3773/", "http://[::1]:3773", "::1", 3773},
        {"http://127.0.0.1:1", "http://127.0.0.1:1", "127.0.0.1", 1},
        {"http://127.0.0.1:65535", "http://127.0.0.1:65535", "127.0.0.1", 65535},
        {"http://127.0.0.1:03773", "http://127.0.0.1:3773", "127.0.0.1", 3773},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<T3ReplyEndpoint> endpoint = T3ReplyEndpoint::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(endpoint.has_value());
        EXPECT_EQ(endpoint->absoluteString(), QString::fromLatin1(c.absolute));
        EXPECT_EQ(endpoint->url().scheme(), QStringLiteral("http"));
        EXPECT_EQ(endpoint->url().host(), QString::fromLatin1(c.host));
        EXPECT_EQ(endpoint->url().port(), c.port);
        EXPECT_TRUE(endpoint->url().path().isEmpty());
        EXPECT_EQ(T3ReplyEndpoint(QString::fromUtf8(c.text)), *endpoint);
        // The stored form reads back as the same endpoint.
        EXPECT_EQ(T3ReplyEndpoint::parse(endpoint->absoluteString()), endpoint);
    }
}

TEST(T3ReplyEndpointTest, WithAndWithoutTrailingSlashAreEqual)
{
    EXPECT_EQ(T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:3773")),
              T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:3773/")));
    EXPECT_FALSE(T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:3773"))
                 == T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:3774")));
    EXPECT_FALSE(T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:3773"))
                 == T3ReplyEndpoint(QStringLiteral("http://[::1]:3773")));
}

TEST(T3ReplyEndpointTest, RefusedTextsThrowInvalidEndpoint)
{
    const std::vector<const char*> texts{
        "",
        "http://localhost:3773",
        "http://LOCALHOST:3773",
        "https://127.0.0.1:3773",
        "HTTP://127.0.0.1:3773",
        "Http://127.0.0.1:3773",
        "ws://127.0.0.1:3773",
        "http://127.0.0.1",
        "http://127.0.0.1:",
        "http://127.0.0.1:0",
        "http://127.0.0.1:00",
        "http://127.0.0.1:65536",
        "http://127.0.0.1:99999999999999999999999",
        "http://127.0.0.1:-1",
        "http://127.0.0.1:+80",
        "http://127.0.0.1:3773/api",
        "http://127.0.0.1:3773//",
        "http://127.0.0.1:3773/.",
        "http://127.0.0.1:3773?x=1",
        "http://127.0.0.1:3773?",
        "http://127.0.0.1:3773/?",
        "http://127.0.0.1:3773#top",
        "http://127.0.0.1:3773#",
        "http://127.0.0.1:3773?#",
        "http://user@127.0.0.1:3773",
        "http://user:secret@127.0.0.1:3773",
        "http://@127.0.0.1:3773",
        "http://192.168.1.10:3773",
        "http://10.0.0.1:3773",
        "http://127.0.0.2:3773",
        "http://0.0.0.0:3773",
        // Other ways of writing the loopback addresses.
        "http://127.1:3773",
        "http://2130706433:3773",
        "http://0x7f.0.0.1:3773",
        "http://127.000.000.001:3773",
        "http://127.0.0.%31:3773",
        "http://127.0.0.1.:3773",
        "http://[0:0:0:0:0:0:0:1]:3773",
        "http://[::0001]:3773",
        "http://[::ffff:127.0.0.1]:3773",
        "http://[::1%25lo]:3773",
        "http://[::1]",
        "http://[::1]:0",
        "http://::1:3773",
        "http://[::1:3773",
        "http://[::1]x:3773",
        // Blanks and characters outside a URI.
        " http://127.0.0.1:3773",
        "http://127.0.0.1:3773 ",
        "\thttp://127.0.0.1:3773",
        "http://127.0.0.1:3773\n",
        "http://127.0.0.1: 3773",
        "http://127.0.0.1:3773/%zz",
        "http://127.0.0.1:3773/%",
        "http://127.0.0.1:3773/\xc3\xa9",
        "http:/127.0.0.1:3773",
        "http:127.0.0.1:3773",
        "//127.0.0.1:3773",
        "127.0.0.1:3773",
        ":3773",
        "http://127.0.0.1:3773\\",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(T3ReplyEndpoint::parse(QString::fromUtf8(text)), std::nullopt);
        EXPECT_EQ(t3ReplyErrorOf([&] { T3ReplyEndpoint endpoint(QString::fromUtf8(text)); }),
                  T3ReplyError::invalidEndpoint);
    }
}

TEST(T3ReplyEndpointTest, EncodesAsASingleTextAndDecodesThroughTheSameCheck)
{
    const T3ReplyEndpoint endpoint(QStringLiteral("http://[::1]:3773/"));
    EXPECT_EQ(endpoint.toJson(), QJsonValue(QStringLiteral("http://[::1]:3773")));
    EXPECT_EQ(T3ReplyEndpoint::fromJson(QJsonValue(QStringLiteral("http://[::1]:3773"))), endpoint);
    EXPECT_EQ(t3ReplyErrorOf([] { T3ReplyEndpoint::fromJson(QJsonValue(QStringLiteral("http://example.com:80"))); }),
              T3ReplyError::invalidEndpoint);
    EXPECT_THROW(T3ReplyEndpoint::fromJson(QJsonValue(3773)), JsonDecodeError);
    EXPECT_THROW(T3ReplyEndpoint::fromJson(QJsonObject{{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:1")}}),
                 JsonDecodeError);
}

TEST(T3ReplyCredentialTest, EncodesTheFourKeysAndDecodesToTheSameValues)
{
    const T3ReplyCredential credential{T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:3773")),
                                       QStringLiteral("environment-7"), QStringLiteral("t\u00f6ken \"quoted\""),
                                       t3Moment(2026, 12, 19, 15, 4, 5, 250)};
    const QJsonObject object = credential.toJson();
    EXPECT_EQ(object.size(), 4);
    EXPECT_EQ(object.value(QStringLiteral("endpoint")), QJsonValue(QStringLiteral("http://127.0.0.1:3773")));
    EXPECT_EQ(object.value(QStringLiteral("environmentID")), QJsonValue(QStringLiteral("environment-7")));
    EXPECT_EQ(object.value(QStringLiteral("token")), QJsonValue(QStringLiteral("t\u00f6ken \"quoted\"")));
    // 2026-12-19T15:04:05.250Z is 819,385,445.25 s after 2001-01-01T00:00:00Z.
    EXPECT_EQ(object.value(QStringLiteral("expiresAt")).toDouble(), 819'385'445.25);

    const T3ReplyCredential decoded = T3ReplyCredential::decode(credential.encoded());
    EXPECT_EQ(decoded.endpoint, credential.endpoint);
    EXPECT_EQ(decoded.environmentID, credential.environmentID);
    EXPECT_EQ(decoded.token, credential.token);
    EXPECT_EQ(decoded.expiresAt, credential.expiresAt);
    EXPECT_EQ(decoded.expiresAt.timeSpec(), Qt::UTC);
}

TEST(T3ReplyCredentialTest, StoredExpiryReadsAsSecondsSince2001)
{
    struct Case {
        const char* expiresAt;
        QDateTime moment;
    };
    const std::vector<Case> cases{
        {"0", t3Moment(2001, 1, 1)},
        {"-978307200", t3Moment(1970, 1, 1)},
        {"819385445.25", t3Moment(2026, 12, 19, 15, 4, 5, 250)},
        {"0.25", t3Moment(2001, 1, 1, 0, 0, 0, 250)},
        {"-63113904000", t3Moment(1, 1, 1)},
        {"252423993599.999", t3Moment(9999, 12, 31, 23, 59, 59, 999)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiresAt);
        const T3ReplyCredential credential = T3ReplyCredential::decode(t3CredentialJson(c.expiresAt));
        EXPECT_EQ(credential.expiresAt, c.moment);
        EXPECT_EQ(credential.environmentID, QStringLiteral("env-1"));
        EXPECT_EQ(credential.token, QStringLiteral("tok"));
    }
}

TEST(T3ReplyCredentialTest, ExpiryBeyondTheClockIsUndecodable)
{
    // Too far out for any clock the connector sleeps on, or no number at all:
    // the credential is refused rather than expiring at once or never.
    const std::vector<const char*> expiries{
        "1e300",
        "-1e300",
        "9.2233720368547758e18",
        "9223372036854775807",
        "252423993600",
        "-63113904000.001",
        "1e400",
        "-1e400",
    };
    for (const char* expiresAt : expiries) {
        SCOPED_TRACE(expiresAt);
        const QByteArray bytes = t3CredentialJson(expiresAt);
        EXPECT_THROW(T3ReplyCredential::decode(bytes), JsonDecodeError);
    }
}

TEST(T3ReplyCredentialTest, MissingOrMistypedKeysFailWithTheDecoderError)
{
    const std::vector<QByteArray> documents{
        QByteArrayLiteral("{\"endpoint\":\"http://127.0.0.1:3773\",\"environmentID\":\"e\",\"token\":\"t\"}"),
        QByteArrayLiteral("{\"endpoint\":\"http://127.0.0.1:3773\",\"environmentID\":\"e\",\"token\":\"t\","
                          "\"expiresAt\":null}"),
        QByteArrayLiteral("{\"endpoint\":\"http://127.0.0.1:3773\",\"environmentID\":\"e\",\"expiresAt\":1}"),
        QByteArrayLiteral("{\"endpoint\":\"http://127.0.0.1:3773\",\"token\":\"t\",\"expiresAt\":1}"),
        QByteArrayLiteral("{\"environmentID\":\"e\",\"token\":\"t\",\"expiresAt\":1}"),
        t3CredentialJson("\"819385445\""),
        t3CredentialJson("true"),
        t3CredentialJson("{}"),
        t3CredentialJson("1", "{\"url\":\"http://127.0.0.1:3773\"}"),
        t3CredentialJson("1", "3773"),
        QByteArrayLiteral("{\"endpoint\":\"http://127.0.0.1:3773\",\"environmentID\":7,\"token\":\"t\","
                          "\"expiresAt\":1}"),
        QByteArrayLiteral("{\"endpoint\":\"http://127.0.0.1:3773\",\"environmentID\":\"e\",\"token\":[],"
                          "\"expiresAt\":1}"),
        QByteArrayLiteral("[]"),
        QByteArrayLiteral("not json"),
        QByteArrayLiteral(""),
    };
    for (const QByteArray& bytes : documents) {
        SCOPED_TRACE(bytes.toStdString());
        EXPECT_THROW(T3ReplyCredential::decode(bytes), JsonDecodeError);
    }
}

TEST(T3ReplyCredentialTest, UnacceptableStoredEndpointFailsWithInvalidEndpoint)
{
    const std::vector<QByteArray> endpoints{
        QByteArrayLiteral("\"http://192.168.1.10:3773\""),
        QByteArrayLiteral("\"http://localhost:3773\""),
        QByteArrayLiteral("\"https://127.0.0.1:3773\""),
        QByteArrayLiteral("\"http://127.0.0.1:3773/api\""),
        QByteArrayLiteral("\"\""),
    };
    for (const QByteArray& endpoint : endpoints) {
        SCOPED_TRACE(endpoint.toStdString());
        EXPECT_EQ(t3ReplyErrorOf([&] { T3ReplyCredential::decode(t3CredentialJson("1", endpoint)); }),
                  T3ReplyError::invalidEndpoint);
    }
    // The endpoint is read first: a bad endpoint wins over a missing expiry.
    EXPECT_EQ(t3ReplyErrorOf([] {
                  T3ReplyCredential::decode(QByteArrayLiteral(
                      "{\"endpoint\":\"http://10.0.0.1:3773\",\"environmentID\":\"e\",\"token\":\"t\"}"));
              }),
              T3ReplyError::invalidEndpoint);
}

TEST(T3ReplyCredentialTest, OtherKeysAreIgnored)
{
    const T3ReplyCredential credential = T3ReplyCredential::decode(QByteArrayLiteral(
        "{\"endpoint\":\"http://[::1]:3773\",\"environmentID\":\"e\",\"token\":\"t\",\"expiresAt\":60,"
        "\"refresh\":\"x\",\"endpointURL\":{}}"));
    EXPECT_EQ(credential.endpoint.absoluteString(), QStringLiteral("http://[::1]:3773"));
    EXPECT_EQ(credential.expiresAt, t3Moment(2001, 1, 1, 0, 1));
}

TEST(T3ReplyCredentialTest, ExpiryAfterIssueIsRefusedWhenNotFiniteOrBeyondTheClock)
{
    const QDateTime now = t3Moment(2026, 12, 19, 14, 0);
    struct Case {
        double seconds;
        std::optional<QDateTime> expiry;
    };
    const std::vector<Case> cases{
        {3600, t3Moment(2026, 12, 19, 15, 0)},
        {30.5, t3Moment(2026, 12, 19, 14, 0, 30, 500)},
        {0, now},
        {-60, t3Moment(2026, 12, 19, 13, 59)},
        // 9999-12-31T23:59:59.999Z is the last moment an expiry may name.
        {double(t3Moment(9999, 12, 31, 23, 59, 59, 999).toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) / 1000.0,
         t3Moment(9999, 12, 31, 23, 59, 59, 999)},
        {1e12, std::nullopt},
        {1e300, std::nullopt},
        {-1e300, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {-std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {std::numeric_limits<double>::max(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(T3ReplyCredential::expiry(now, c.seconds), c.expiry);
    }
    EXPECT_EQ(T3ReplyCredential::expiry(QDateTime(), 60), std::nullopt);
}
