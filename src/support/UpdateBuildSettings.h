#pragma once

// The update settings this build was made with: the five CMake cache
// variables PIERLANE_UPDATE_FEED_URL, PIERLANE_UPDATE_PUBLIC_ED_KEY,
// PIERLANE_UPDATE_REQUIRE_SIGNED_FEED, PIERLANE_UPDATE_VERIFY_BEFORE_EXTRACTION
// and PIERLANE_UPDATE_SIGNED_FEED_FAILURE_EXPIRATION_INTERVAL, compiled in.
// All are empty by default, so a build made without them has no update
// feed. They are packaging, not preferences: nothing at run time changes
// them.

#include <QString>
#include <QVariantMap>

namespace pierlane::UpdateBuildSettings {

// The settings under UpdateService's keys: an empty value is left out;
// "true"/"false" (also ON/OFF, YES/NO, 1/0) give Booleans for the two
// switches, a decimal number the number for the interval; anything else
// stays text, which the service refuses.
QVariantMap info();

// The same reading of raw texts, in the order above.
QVariantMap read(const QString& feedUrl, const QString& publicKey, const QString& requireSignedFeed,
                 const QString& verifyBeforeExtraction, const QString& failureExpirationInterval);

} // namespace pierlane::UpdateBuildSettings
