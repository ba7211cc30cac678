// A browser's profile files: whatever "Local State" and "Preferences" hold,
// reading them never crashes, the profile folder never leaves the browser's
// folder, and an engine template expands only to an https page with a host.

#include "FuzzSupport.h"

#include "widgets/utility/BrowserSearchPreferences.h"

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = fuzz::inputBytes(data, size);

    const QString profile = BrowserSearchPreferences::profileFolder(body);
    PIERLANE_FUZZ_CHECK(!profile.isEmpty());
    PIERLANE_FUZZ_CHECK(!profile.contains(QLatin1Char('/')));
    PIERLANE_FUZZ_CHECK(!profile.contains(QStringLiteral("..")));

    const std::optional<QString> urlTemplate = BrowserSearchPreferences::searchTemplate(body);
    // The same bytes as a template and as a query, too.
    const QString text = QString::fromUtf8(body);
    for (const QString& candidate : { urlTemplate.value_or(QString()), text }) {
        for (const QString& query : { QStringLiteral("a b&c"), text }) {
            if (const std::optional<QUrl> url = BrowserSearchPreferences::expand(candidate, query)) {
                PIERLANE_FUZZ_CHECK(url->scheme() == QLatin1String("https"));
                PIERLANE_FUZZ_CHECK(!url->host().isEmpty());
                PIERLANE_FUZZ_CHECK(!url->toString().contains(BrowserSearchPreferences::searchTermsPlaceholder));
            }
        }
    }
    return 0;
}
