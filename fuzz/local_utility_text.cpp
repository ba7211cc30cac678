// What a user types or pastes into the Local utilities' text tools: decoding
// and converting never crash, a decoded result is the UTF-8 of exactly the
// bytes the input names (encoding it again gives the input without its
// white space), and a converted stamp always has its three labelled lines.

#include "FuzzSupport.h"

#include "tools/desk/LocalUtilityService.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = fuzz::inputBytes(data, size);
    const QString text = QString::fromUtf8(body);

    const LocalUtilityOutcome decoded = LocalUtilityService::decodeBase64(text);
    if (decoded.ok()) {
        QByteArray compact = text.toUtf8();
        compact.removeIf([](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; });
        PIERLANE_FUZZ_CHECK(decoded.result().text.toUtf8().toBase64() == compact);
        PIERLANE_FUZZ_CHECK(!decoded.result().isWarning);
    } else {
        PIERLANE_FUZZ_CHECK(decoded.error().has_value());
    }

    for (LocalUtilityTimeFormat format : LocalUtilityTimeFormats::allCases()) {
        const LocalUtilityOutcome stamp = LocalUtilityService::convertTimestamp(text, format);
        if (!stamp.ok()) {
            PIERLANE_FUZZ_CHECK(stamp.error().has_value());
            continue;
        }
        const QStringList lines = stamp.result().text.split(QLatin1Char('\n'));
        PIERLANE_FUZZ_CHECK(lines.size() == 8);
        PIERLANE_FUZZ_CHECK(lines[0] == QLatin1String("ISO 8601 (UTC)"));
        PIERLANE_FUZZ_CHECK(lines[1].size() == 24 && lines[1].endsWith(QLatin1Char('Z')));
        PIERLANE_FUZZ_CHECK(lines[3] == QLatin1String("Unix seconds"));
        PIERLANE_FUZZ_CHECK(lines[6] == QLatin1String("Unix milliseconds"));
    }
    return 0;
}
