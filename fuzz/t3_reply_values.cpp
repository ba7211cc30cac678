// The agent host's address as the user types it and the pairing credential
// as the keychain hands it back: whatever the bytes, the endpoint check never
// crashes and accepts only "http://127.0.0.1:PORT" or "http://[::1]:PORT"
// (with at most a trailing "/"), whose stored form reads back as the same
// endpoint; the credential decoder either refuses with one of its two errors
// or yields a credential whose expiry lies in years 1 to 9999 and whose
// encoding decodes to the same four values.

#include "FuzzSupport.h"

#include "agents/T3ReplyCredential.h"
#include "agents/T3ReplyEndpoint.h"
#include "agents/T3ReplyError.h"
#include "foundation/Json.h"

#include <QRegularExpression>

using namespace pierlane;

namespace {

void checkEndpoint(const T3ReplyEndpoint& endpoint)
{
    static const QRegularExpression form(QStringLiteral("^http://(127\\.0\\.0\\.1|\\[::1\\]):([1-9][0-9]{0,4})$"));
    const QString absolute = endpoint.absoluteString();
    const QRegularExpressionMatch match = form.match(absolute);
    PIERLANE_FUZZ_CHECK(match.hasMatch());
    const int port = match.captured(2).toInt();
    PIERLANE_FUZZ_CHECK(port >= 1 && port <= 65535 && endpoint.url().port() == port);
    PIERLANE_FUZZ_CHECK(endpoint.url().path().isEmpty() && !endpoint.url().hasQuery()
                        && !endpoint.url().hasFragment() && endpoint.url().userInfo().isEmpty());
    PIERLANE_FUZZ_CHECK(T3ReplyEndpoint::parse(absolute) == endpoint);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);

    // The bytes as a typed address.
    const QString text = QString::fromUtf8(bytes);
    const std::optional<T3ReplyEndpoint> endpoint = T3ReplyEndpoint::parse(text);
    bool thrown = false;
    try {
        const T3ReplyEndpoint checked(text);
        PIERLANE_FUZZ_CHECK(endpoint && checked == *endpoint);
    } catch (const T3ReplyException& e) {
        PIERLANE_FUZZ_CHECK(e.error() == T3ReplyError::invalidEndpoint);
        thrown = true;
    }
    PIERLANE_FUZZ_CHECK(thrown == !endpoint.has_value());
    if (endpoint) {
        checkEndpoint(*endpoint);
        // Only the two addresses, a port and perhaps one "/" get through: any
        // blank, case change or extra piece is refused.
        static const QRegularExpression written(
            QStringLiteral("^http://(127\\.0\\.0\\.1|\\[::1\\]):0*([1-9][0-9]*)/?$"));
        const QRegularExpressionMatch match = written.match(text);
        PIERLANE_FUZZ_CHECK(match.hasMatch());
        PIERLANE_FUZZ_CHECK(endpoint->absoluteString()
                            == QStringLiteral("http://%1:%2").arg(match.captured(1), match.captured(2)));
    }

    // The bytes as a stored credential.
    try {
        const T3ReplyCredential credential = T3ReplyCredential::decode(bytes);
        checkEndpoint(credential.endpoint);
        PIERLANE_FUZZ_CHECK(credential.expiresAt.isValid());
        PIERLANE_FUZZ_CHECK(credential.expiresAt >= T3ReplyCredential::earliestExpiry()
                            && credential.expiresAt <= T3ReplyCredential::latestExpiry());
        const T3ReplyCredential again = T3ReplyCredential::decode(credential.encoded());
        PIERLANE_FUZZ_CHECK(again.endpoint == credential.endpoint);
        PIERLANE_FUZZ_CHECK(again.environmentID == credential.environmentID);
        PIERLANE_FUZZ_CHECK(again.token == credential.token);
        PIERLANE_FUZZ_CHECK(again.expiresAt == credential.expiresAt);
    } catch (const T3ReplyException& e) {
        PIERLANE_FUZZ_CHECK(e.error() == T3ReplyError::invalidEndpoint);
    } catch (const JsonDecodeError&) {
    }
    return 0;
}
