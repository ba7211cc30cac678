#pragma once

// The update feed's format. A feed is an RSS appcast whose last bytes are a
// signed-feed block, an XML comment that carries the Ed25519 signature of
// every byte before it:
//
//   <rss ...> ... </rss>
//   <!-- pierlane-signed-feed
//   ed25519: <Base64 of the 64-byte signature>
//   -->
//
// Only white space may follow the block. The feed is verified before any of
// it is parsed, and only the signed bytes are parsed. Each item names its
// version on its enclosure or in its own elements, in the appcast namespace
// (sparkle:version, sparkle:shortVersionString, sparkle:releaseNotesLink).
// Plain functions over bytes; no I/O.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane {

// One entry of an update feed.
struct AppcastItem {
    QString title;
    QString versionString;        // the version compared with the installed one
    QString displayVersionString; // the version shown to users
    QUrl fileURL;                 // the download address
    QUrl releaseNotesURL;         // empty when the item names none

    friend bool operator==(const AppcastItem&, const AppcastItem&) = default;
};

} // namespace pierlane

namespace pierlane::UpdateFeed {

// The largest feed read: anything longer is refused unread.
inline constexpr qsizetype maximumSize = 1024 * 1024;

inline constexpr char signedFeedMarker[] = "<!-- pierlane-signed-feed";
inline constexpr char appcastNamespace[] = "http://www.andymatuschak.org/xml-namespaces/sparkle";

struct SignedFeed {
    QByteArray body;      // every byte before the block: what is signed
    QByteArray signature; // 64 bytes
};

// The feed's signed bytes and signature; none when the feed does not end in
// one well-formed block with a 64-byte signature.
std::optional<SignedFeed> splitSigned(const QByteArray& feed);

// The items of an appcast, in feed order, those without a version left out;
// none when the text is not a well-formed RSS feed (a document type
// declaration included: a feed needs none).
std::optional<QList<AppcastItem>> parseAppcast(const QByteArray& body);

// Compares two version texts by their runs of digits (as numbers) and of
// other characters; a run of letters after an equal start marks the earlier
// version ("2.0b1" < "2.0" < "2.0.1"). Negative, zero or positive.
int compareVersions(const QString& left, const QString& right);

// The item with the highest version above `installedVersion`; none when no
// item is newer.
std::optional<AppcastItem> newestUpdate(const QList<AppcastItem>& items, const QString& installedVersion);

} // namespace pierlane::UpdateFeed
