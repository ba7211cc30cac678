// What the agent host's pairing tool prints: whatever the bytes, reading
// them never crashes, fails only with pairingFailed or invalidEndpoint, and
// hands over a token only from output within its limit that holds a pairing
// line, a token of 1 to 16,384 UTF-8 bytes without control or format
// characters. The first byte chooses the endpoint the user is taken to
// have chosen.

#include "FuzzSupport.h"

#include "agents/T3ReplyEndpoint.h"
#include "agents/T3ReplyError.h"
#include "agents/T3ReplyPairingOutput.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = fuzz::inputBytes(data, size);
    const bool ipv6 = !bytes.isEmpty() && (bytes.front() & 1);
    if (!bytes.isEmpty())
        bytes.remove(0, 1);
    const T3ReplyEndpoint chosen(ipv6 ? QStringLiteral("http://[::1]:3773") : QStringLiteral("http://127.0.0.1:3773"));
    try {
        const QString token = T3ReplyPairingOutput::token(bytes, chosen);
        PIERLANE_FUZZ_CHECK(bytes.size() <= 65536);
        PIERLANE_FUZZ_CHECK(bytes.contains("Pairing URL: "));
        const qsizetype length = token.toUtf8().size();
        PIERLANE_FUZZ_CHECK(length >= 1 && length <= 16384);
        for (const char32_t c : token.toUcs4()) {
            const QChar::Category category = QChar::category(c);
            PIERLANE_FUZZ_CHECK(category != QChar::Other_Control && category != QChar::Other_Format);
        }
    } catch (const T3ReplyException& e) {
        PIERLANE_FUZZ_CHECK(e.error() == T3ReplyError::pairingFailed || e.error() == T3ReplyError::invalidEndpoint);
    }
    return 0;
}
