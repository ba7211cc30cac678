#pragma once

// The title and image of the page a copied link points to, fetched only for
// a link the public link policy accepts and never inside this process: a
// child run of this program's own executable resolves the host (and answers
// only when every address is public), then /usr/bin/curl fetches the page
// pinned to the first of those addresses, with no cookies, credentials,
// referrer, proxy, compression or redirects, under the child-process runner's
// deadline and byte limit. A page image is fetched the same way and turned
// into a small PNG thumbnail. Every call blocks: run it on a background
// queue, never on the main thread.

#include "clipboard/ClipboardManagerImage.h"
#include "platform/UtilityProcess.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane {

// How a transfer or a whole preview ended.
enum class ClipboardManagerPreviewStatus {
    fetched,         // the page was read (its title or image may still be missing)
    linkRefused,     // not a previewable public https link
    noExecutable,    // this program's own executable could not be found
    hostRefused,     // the resolver gave no address, too many, or one that is not public
    transferFailed,  // curl failed, or the server answered with an HTTP error
    timedOut,        // the transfer did not finish in time
    tooLarge,        // the body is larger than the limit
    responseRefused, // the server answered with a status other than 200 (a redirect, say)
    typeRefused,     // the body's media type is not one asked for
    cancelled,       // the job was cancelled
};

// The preview of a link.
struct ClipboardManagerPreviewResult {
    // The page title (at most 200 characters; may be empty).
    std::optional<QString> title;
    // A PNG thumbnail of the page image, at most 1,048,576 bytes.
    std::optional<QByteArray> image;

    bool operator==(const ClipboardManagerPreviewResult&) const = default;
};

// One checked transfer: the body when `status` is `fetched`.
struct ClipboardManagerPreviewTransfer {
    ClipboardManagerPreviewStatus status = ClipboardManagerPreviewStatus::transferFailed;
    QByteArray body;
};

// A whole preview: the result when `status` is `fetched`.
struct ClipboardManagerPreviewFetch {
    ClipboardManagerPreviewStatus status = ClipboardManagerPreviewStatus::transferFailed;
    std::optional<ClipboardManagerPreviewResult> result;
};

namespace ClipboardManagerPreviewFetcher {

inline constexpr int pageLimit = 262144;
inline constexpr int imageLimit = 2097152;
inline constexpr int thumbnailLimit = 1048576;
inline constexpr int resolverOutputLimit = 8192;
inline constexpr double resolverDeadline = 2;
inline constexpr int maximumAddresses = 32;
inline constexpr double curlDeadline = 6.5;
// Room for the response marker and status line after the body.
inline constexpr int curlOutputReserve = 1024;
inline constexpr const char* userAgent = "PierLane-LinkPreview/1";
inline constexpr const char* resolveArgument = "--clipboard-manager-resolve";

QStringList pageTypes();
QStringList imageTypes();

// Makes a PNG thumbnail of image bytes (no more than the input limit), or nothing.
using Thumbnailer = std::function<std::optional<QByteArray>(const QByteArray& data, int inputLimit)>;
// Whether one numeric address may be contacted.
using AddressTest = std::function<bool(const QString& address)>;

// What a fetch uses of the system. The defaults are the real ones.
struct Environment {
    // The program run in its resolver mode; empty: this process's own executable.
    QString executable;
    QString curl = QStringLiteral("/usr/bin/curl");
    // Empty: ClipboardManagerURLPolicy::isPublicAddress.
    AddressTest isPublicAddress;
    // Empty: no thumbnail is made.
    Thumbnailer thumbnail = &ClipboardManagerImage::thumbnail;
    // Appended after curl's fixed arguments. Only tests set these, to reach a
    // server on a loopback port that trusts a certificate of their own.
    QStringList extraCurlArguments;
};

// One checked transfer of `url`: the body, at most `limit` bytes, of a 200
// response whose media type is one of `accepts` (lower case).
ClipboardManagerPreviewTransfer request(const QUrl& url, int limit, const QStringList& accepts,
                                        UtilityProcessCancellation& cancellation,
                                        const Environment& environment = {});

// The whole preview of a copied link: the page's title and a thumbnail of its
// image. An image that cannot be fetched or decoded leaves only the title.
ClipboardManagerPreviewFetch fetch(const QString& link, UtilityProcessCancellation& cancellation,
                                   const Environment& environment = {});

// Looks a host up: the numeric addresses in the resolver's order, without
// repeats of the text; nothing on an error or an empty answer.
using HostLookup = std::function<std::optional<QStringList>(const QString& host)>;
std::optional<QStringList> systemLookup(const QString& host);

// The resolver mode's answer for `host`: its addresses when the host name is
// public and every address it has is public, at most 32 of them; otherwise
// an empty list.
QStringList resolve(const QString& host, const HostLookup& lookup = systemLookup);

// The resolver mode of the executable: writes resolve(host), one address a
// line without a final line feed, to standard output in one go and answers
// the exit status (always 0; an empty output means no usable address).
int runResolverMode(const QString& host);

} // namespace ClipboardManagerPreviewFetcher

} // namespace pierlane
