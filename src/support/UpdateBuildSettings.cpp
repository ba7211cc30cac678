/*
 * Turns the update settings compiled into the program into the typed map that UpdateService
 * checks. info() passes the five macros to read(), which leaves out empty texts and converts the
 * switches and the interval. A text that can't be converted is kept as text, so the service's type
 * checks reject it instead of a default hiding it.
 */
#include "support/UpdateBuildSettings.h"

#include "support/UpdateService.h"

#include <QStringList>

#ifndef PIERLANE_UPDATE_FEED_URL
// A definition given by the build wins over this fallback. It must be a string literal, because
// info() wraps it in QStringLiteral.
#define PIERLANE_UPDATE_FEED_URL ""
#endif
#ifndef PIERLANE_UPDATE_PUBLIC_ED_KEY
#define PIERLANE_UPDATE_PUBLIC_ED_KEY ""
#endif
#ifndef PIERLANE_UPDATE_REQUIRE_SIGNED_FEED
#define PIERLANE_UPDATE_REQUIRE_SIGNED_FEED ""
#endif
#ifndef PIERLANE_UPDATE_VERIFY_BEFORE_EXTRACTION
#define PIERLANE_UPDATE_VERIFY_BEFORE_EXTRACTION ""
#endif
#ifndef PIERLANE_UPDATE_SIGNED_FEED_FAILURE_EXPIRATION_INTERVAL
#define PIERLANE_UPDATE_SIGNED_FEED_FAILURE_EXPIRATION_INTERVAL ""
#endif

namespace pierlane::UpdateBuildSettings {

namespace {

// The whole text must match, in either case: "Yes" gives true, while "yes please" comes back as
// text and fails the service's Boolean test.
QVariant boolean(const QString& text)
{
    static const QStringList yes{QStringLiteral("true"), QStringLiteral("on"), QStringLiteral("yes"), QStringLiteral("1")};
    static const QStringList no{QStringLiteral("false"), QStringLiteral("off"), QStringLiteral("no"), QStringLiteral("0")};
    if (yes.contains(text, Qt::CaseInsensitive))
        return true;
    if (no.contains(text, Qt::CaseInsensitive))
        return false;
    return text;
}

// Returns a double when the whole text parses: "0" gives 0.0, while "2,5" stays text because the
// conversion uses the C locale.
QVariant number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? QVariant(value) : QVariant(text);
}

} // namespace

QVariantMap read(const QString& feedUrl, const QString& publicKey, const QString& requireSignedFeed,
                 const QString& verifyBeforeExtraction, const QString& failureExpirationInterval)
{
    QVariantMap info;
    if (!feedUrl.isEmpty())
        info.insert(UpdateService::feedUrlKey, feedUrl);
    if (!publicKey.isEmpty())
        info.insert(UpdateService::publicKeyKey, publicKey);
    if (!requireSignedFeed.isEmpty())
        info.insert(UpdateService::requireSignedFeedKey, boolean(requireSignedFeed));
    if (!verifyBeforeExtraction.isEmpty())
        info.insert(UpdateService::verifyBeforeExtractionKey, boolean(verifyBeforeExtraction));
    if (!failureExpirationInterval.isEmpty())
        info.insert(UpdateService::failureExpirationKey, number(failureExpirationInterval));
    return info;
}

QVariantMap info()
{
    // All five arguments are strings, so the compiler can't catch a swapped pair; keep them in the
    // order of read()'s parameters.
    return read(QStringLiteral(PIERLANE_UPDATE_FEED_URL), QStringLiteral(PIERLANE_UPDATE_PUBLIC_ED_KEY),
                QStringLiteral(PIERLANE_UPDATE_REQUIRE_SIGNED_FEED),
                QStringLiteral(PIERLANE_UPDATE_VERIFY_BEFORE_EXTRACTION),
                QStringLiteral(PIERLANE_UPDATE_SIGNED_FEED_FAILURE_EXPIRATION_INTERVAL));
}

} // namespace pierlane::UpdateBuildSettings
