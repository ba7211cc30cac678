// The agent host's three HTTP answers (its environment document, the token
// endpoint's answer and the session endpoint's answer): whatever the bytes,
// decoding never crashes, and each either fails to decode, is refused with
// authorizationFailed, or yields what its checks promise: a compatible
// descriptor speaks protocol 2 with the capability set; a credential carries
// a token of 1 to 16,384 UTF-8 bytes and an expiry more than 30 s after now
// and within years 1 to 9999.

#include "FuzzSupport.h"

#include "agents/T3ReplyError.h"
#include "agents/T3ReplyHTTPClient.h"
#include "agents/T3ReplyHostDescriptor.h"
#include "foundation/Json.h"

#include <QDate>
#include <QTime>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    const QDateTime now(QDate(2026, 12, 19), QTime(12, 0), Qt::UTC);
    const T3ReplyEndpoint endpoint(QStringLiteral("http://127.0.0.1:3773"));

    try {
        const T3ReplyHostDescriptor descriptor = T3ReplyHostDescriptor::decode(bytes);
        if (descriptor.isCompatible())
            PIERLANE_FUZZ_CHECK(descriptor.orchestrationProtocolVersion == 2
                                && descriptor.capabilities.serverResolvedCommandContext == true);
    } catch (const JsonDecodeError&) {
    }

    try {
        const T3ReplyCredential credential =
            T3ReplyHTTPClient::credentialFromExchange(bytes, endpoint, QStringLiteral("env"), now);
        const qsizetype tokenBytes = credential.token.toUtf8().size();
        PIERLANE_FUZZ_CHECK(tokenBytes >= 1 && tokenBytes <= 16'384);
        PIERLANE_FUZZ_CHECK(credential.expiresAt.isValid() && credential.expiresAt > now.addSecs(30));
        PIERLANE_FUZZ_CHECK(credential.expiresAt <= T3ReplyCredential::latestExpiry());
        PIERLANE_FUZZ_CHECK(credential.endpoint == endpoint && credential.environmentID == QStringLiteral("env"));
    } catch (const T3ReplyException& e) {
        PIERLANE_FUZZ_CHECK(e.error() == T3ReplyError::authorizationFailed);
    } catch (const JsonDecodeError&) {
    }

    try {
        const T3ReplyCredential credential{endpoint, QStringLiteral("env"), QStringLiteral("tok"), now.addSecs(3600)};
        T3ReplyHTTPClient::checkSession(bytes, credential, now);
    } catch (const T3ReplyException& e) {
        PIERLANE_FUZZ_CHECK(e.error() == T3ReplyError::authorizationFailed);
    } catch (const JsonDecodeError&) {
    }
    return 0;
}
