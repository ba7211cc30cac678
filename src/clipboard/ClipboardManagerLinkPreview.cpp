/*
 * Fetches a link's page over HTTPS through a curl child and, when the page names an image, makes a
 * second request for it. Each request first has a child process look up the host, tests the
 * addresses it prints, and ties curl to the first of them. curl's output is then split at a marker
 * into the body and a status line, which must show status 200 and an accepted content type. One
 * cancellation object runs through all the steps. runResolverMode() writes addresses one to a
 * line, the form resolvedAddresses() reads.
 */
#include "clipboard/ClipboardManagerLinkPreview.h"

#include "clipboard/ClipboardManagerMetadata.h"
#include "clipboard/ClipboardManagerURLPolicy.h"

#include <QStringDecoder>
#include <QUuid>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace pierlane::ClipboardManagerPreviewFetcher {

namespace {

// The running executable as the kernel knows it; empty when unknown.
QString ownExecutable()
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    // readlink() cuts a long path without an error, so a result that fills the buffer may be
    // incomplete and counts as unknown.
    if (length <= 0 || length >= path.size())
        return {};
    path.truncate(length);
    return QString::fromLocal8Bit(path);
}

// Meant for results that did not succeed. An HTTP error such as 404 also ends here as
// transferFailed, because --fail makes curl exit with status 22 instead of delivering the page.
ClipboardManagerPreviewStatus failureOf(const UtilityProcessResult& result)
{
    switch (result.outcome) {
    case UtilityProcessOutcome::cancelled:
        return ClipboardManagerPreviewStatus::cancelled;
    case UtilityProcessOutcome::timedOut:
        return ClipboardManagerPreviewStatus::timedOut;
    case UtilityProcessOutcome::outputLimit:
        return ClipboardManagerPreviewStatus::tooLarge;
    case UtilityProcessOutcome::exited:
        // curl's own exit statuses: 28 the time limit, 63 the size limit.
        if (result.status == 28)
            return ClipboardManagerPreviewStatus::timedOut;
        if (result.status == 63)
            return ClipboardManagerPreviewStatus::tooLarge;
        return ClipboardManagerPreviewStatus::transferFailed;
    case UtilityProcessOutcome::launchFailed:
    case UtilityProcessOutcome::readFailed:
        break;
    }
    return ClipboardManagerPreviewStatus::transferFailed;
}

ClipboardManagerPreviewTransfer refused(ClipboardManagerPreviewStatus status)
{
    return ClipboardManagerPreviewTransfer{status, {}};
}

// The addresses the resolver child gives for `host`, every one of them
// accepted by `isPublic`; nothing when there are none, more than 32, or one
// that is refused.
std::optional<QStringList> resolvedAddresses(const QString& executable, const QString& host,
                                             const AddressTest& isPublic, UtilityProcessCancellation& cancellation,
                                             ClipboardManagerPreviewStatus* failure)
{
    // getaddrinfo() has no timeout and cannot be cancelled; in a child process the lookup is bound
    // by both.
    UtilityProcess::Options options;
    options.timeout = resolverDeadline;
    options.outputLimit = resolverOutputLimit;
    const UtilityProcessResult result =
        UtilityProcess::run(executable, {QString::fromLatin1(resolveArgument), host}, options, cancellation);
    // A timeout, a failed launch or too much output all report hostRefused; only a cancellation
    // keeps its own status.
    if (!result.succeeded()) {
        *failure = result.outcome == UtilityProcessOutcome::cancelled ? ClipboardManagerPreviewStatus::cancelled
                                                                      : ClipboardManagerPreviewStatus::hostRefused;
        return std::nullopt;
    }
    const QStringList lines = result.output.split(u'\n', Qt::SkipEmptyParts);
    *failure = ClipboardManagerPreviewStatus::hostRefused;
    // runResolverMode() exits with 0 even when it refuses the host, so an empty output is what
    // signals the refusal.
    if (lines.isEmpty() || lines.size() > maximumAddresses)
        return std::nullopt;
    // The addresses are tested on this side too, so the choice does not rest on the child's
    // filtering alone. One refused line discards the whole answer.
    for (const QString& line : lines) {
        if (!isPublic(line))
            return std::nullopt;
    }
    return lines;
}

// --resolve makes curl connect to the address already tested instead of looking the name up again,
// which could give a different one. The empty --proxy and the --noproxy wildcard matter for the
// same reason: a proxy set in the environment would do its own lookup. There is no --location, so
// a redirect is not followed and its status reaches request(), which refuses it.
QStringList curlArguments(const QUrl& url, const QString& host, const QString& address, int limit,
                          const QStringList& accepts, const QString& marker)
{
    // Sorted so that the header reads the same whatever order the caller lists the types in.
    QStringList sortedAccepts = accepts;
    std::sort(sortedAccepts.begin(), sortedAccepts.end());
    // IPv6 addresses contain colons, which also separate the fields of --resolve, so they go in
    // brackets: example.com:443:[2001:db8::1].
    const QString pinnedAddress = address.contains(u':') ? u'[' + address + u']' : address;
    // A header given with a name and no value, like Cookie, is left out of the request. No option
    // asks curl to decompress, so the identity encoding requests a body that can be parsed as it
    // arrives.
    return {
        QStringLiteral("-q"), // read no configuration file; only works first
        QStringLiteral("--silent"),
        QStringLiteral("--fail"),
        QStringLiteral("--globoff"),
        QStringLiteral("--proto"),
        QStringLiteral("=https"),
        QStringLiteral("--proto-redir"),
        QStringLiteral("=https"),
        QStringLiteral("--proxy"),
        QString(),
        QStringLiteral("--noproxy"),
        QStringLiteral("*"),
        QStringLiteral("--connect-timeout"),
        QStringLiteral("3"),
        QStringLiteral("--max-time"),
        QStringLiteral("6"),
        QStringLiteral("--max-filesize"),
        QString::number(limit),
        QStringLiteral("--resolve"),
        host + QStringLiteral(":443:") + pinnedAddress,
        QStringLiteral("--header"),
        QStringLiteral("Accept: ") + sortedAccepts.join(QStringLiteral(", ")),
        QStringLiteral("--header"),
        QStringLiteral("Cookie:"),
        QStringLiteral("--header"),
        QStringLiteral("Authorization:"),
        QStringLiteral("--header"),
        QStringLiteral("Referer:"),
        QStringLiteral("--header"),
        QStringLiteral("Accept-Encoding: identity"),
        QStringLiteral("--user-agent"),
        QString::fromLatin1(userAgent),
        QStringLiteral("--write-out"),
        marker + QStringLiteral("%{http_code}|%{content_type}"),
        QStringLiteral("--url"),
        url.toString(QUrl::FullyEncoded),
    };
}

} // namespace

// These lists serve twice in request(), as the Accept header and as the test of the answer's type.
// Entries must be lower case and without parameters, because the answer's type is reduced to that
// form before the comparison.
QStringList pageTypes()
{
    return {QStringLiteral("text/html"), QStringLiteral("application/xhtml+xml")};
}

QStringList imageTypes()
{
    return {QStringLiteral("image/png"),  QStringLiteral("image/jpeg"), QStringLiteral("image/webp"),
            QStringLiteral("image/gif"),  QStringLiteral("image/tiff"), QStringLiteral("image/heic")};
}

ClipboardManagerPreviewTransfer request(const QUrl& url, int limit, const QStringList& accepts,
                                        UtilityProcessCancellation& cancellation, const Environment& environment)
{
    const QString absolute = url.toString(QUrl::FullyEncoded);
    // The test belongs here and not just in fetch(), because the image URL comes out of the page
    // and not from the link fetch() tested.
    if (!ClipboardManagerURLPolicy::publicHTTPS(absolute) || url.host().isEmpty())
        return refused(ClipboardManagerPreviewStatus::linkRefused);
    // The encoded host is the ASCII form, for example xn--bcher-kva.example for bücher.example. It
    // must match the host in the URL passed to curl, which is encoded as well, or the --resolve
    // entry would not apply.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    const QString executable = environment.executable.isEmpty() ? ownExecutable() : environment.executable;
    if (executable.isEmpty())
        return refused(ClipboardManagerPreviewStatus::noExecutable);

    const AddressTest isPublic =
        environment.isPublicAddress ? environment.isPublicAddress : AddressTest(ClipboardManagerURLPolicy::isPublicAddress);
    ClipboardManagerPreviewStatus failure = ClipboardManagerPreviewStatus::hostRefused;
    const std::optional<QStringList> addresses =
        resolvedAddresses(executable, host, isPublic, cancellation, &failure);
    if (!addresses)
        return refused(failure);

    // curl prints the marker right after the body on the same stream. A new UUID for each request
    // keeps a page from containing it in advance.
    const QString marker =
        QStringLiteral("\nPIERCLIP_RESPONSE_") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u':';
    QStringList arguments = curlArguments(url, host, addresses->first(), limit, accepts, marker);
    arguments += environment.extraCurlArguments;
    UtilityProcess::Options options;
    options.timeout = curlDeadline;
    // The reserve leaves room for the marker and status line; without it a body of exactly the
    // limit would be reported as too large.
    options.outputLimit = limit + curlOutputReserve;
    // Image bodies are not text, and the split below works on byte offsets.
    options.rawOutput = true;
    const UtilityProcessResult result = UtilityProcess::run(environment.curl, arguments, options, cancellation);
    if (!result.succeeded())
        return refused(failureOf(result));

    // The body may contain anything, the marker included: only its last
    // occurrence is curl's.
    const QByteArray markerBytes = marker.toUtf8();
    const qsizetype markerAt = result.bytes.lastIndexOf(markerBytes);
    if (markerAt < 0)
        return refused(ClipboardManagerPreviewStatus::transferFailed);
    // The marker follows the body directly, so its offset is the body's length. With a limit of
    // 1000, an offset of 1000 passes and 1001 is refused, even if curl let the longer body
    // through.
    if (markerAt > limit)
        return refused(ClipboardManagerPreviewStatus::tooLarge);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work when the result becomes a QString, so hasError() is meaningful only
    // after this line. The stateless flag makes a sequence cut off at the end count as an error.
    const QString statusLine = decoder.decode(result.bytes.mid(markerAt + markerBytes.size()));
    if (decoder.hasError())
        return refused(ClipboardManagerPreviewStatus::transferFailed);
    // "200|text/html; charset=UTF-8" gives the status "200" and, once the parameters are cut and
    // the case lowered, the type "text/html".
    const qsizetype bar = statusLine.indexOf(u'|');
    if (bar < 0)
        return refused(ClipboardManagerPreviewStatus::transferFailed);
    if (statusLine.left(bar) != QLatin1StringView("200"))
        return refused(ClipboardManagerPreviewStatus::responseRefused);
    QString type = statusLine.mid(bar + 1);
    if (const qsizetype semicolon = type.indexOf(u';'); semicolon >= 0)
        type.truncate(semicolon);
    type = type.trimmed().toLower();
    // An answer without a content type is refused; the type is not guessed from the body.
    if (type.isEmpty() || !accepts.contains(type))
        return refused(ClipboardManagerPreviewStatus::typeRefused);
    return ClipboardManagerPreviewTransfer{ClipboardManagerPreviewStatus::fetched, result.bytes.left(markerAt)};
}

// Only the page decides success. If the image is refused, fails to load or gives no usable
// thumbnail, the result is still fetched and carries whatever title was found.
ClipboardManagerPreviewFetch fetch(const QString& link, UtilityProcessCancellation& cancellation,
                                   const Environment& environment)
{
    const std::optional<QUrl> url = ClipboardManagerURLPolicy::publicHTTPS(link);
    if (!url)
        return {ClipboardManagerPreviewStatus::linkRefused, std::nullopt};
    const ClipboardManagerPreviewTransfer page = request(*url, pageLimit, pageTypes(), cancellation, environment);
    if (page.status != ClipboardManagerPreviewStatus::fetched)
        return {page.status, std::nullopt};
    const ClipboardManagerMetadata metadata = ClipboardManagerMetadata::parse(page.body, *url);

    ClipboardManagerPreviewResult result;
    result.title = metadata.title;
    if (metadata.imageURL && !cancellation.isCancelled()) {
        const ClipboardManagerPreviewTransfer image =
            request(*metadata.imageURL, imageLimit, imageTypes(), cancellation, environment);
        if (image.status == ClipboardManagerPreviewStatus::fetched && environment.thumbnail) {
            std::optional<QByteArray> thumbnail = environment.thumbnail(image.body, imageLimit);
            // The thumbnail function is supplied by the environment, so its result is measured
            // here instead of relying on it to keep the limit.
            if (thumbnail && !thumbnail->isEmpty() && thumbnail->size() <= thumbnailLimit)
                result.image = std::move(thumbnail);
        }
    }
    // A cancelled image request is not reported above, so this last test keeps a cancelled fetch
    // from passing as a success without an image.
    if (cancellation.isCancelled())
        return {ClipboardManagerPreviewStatus::cancelled, std::nullopt};
    return {ClipboardManagerPreviewStatus::fetched, result};
}

std::optional<QStringList> systemLookup(const QString& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo() would list each address several times, once for each
    // type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answers = nullptr;
    const QByteArray name = host.toUtf8();
    if (::getaddrinfo(name.constData(), "443", &hints, &answers) != 0 || !answers)
        return std::nullopt;
    QStringList addresses;
    for (const addrinfo* answer = answers; answer; answer = answer->ai_next) {
        char text[1025];
        // NI_NUMERICHOST gives the address itself as text and avoids a reverse lookup; an entry
        // that cannot be converted is skipped.
        if (::getnameinfo(answer->ai_addr, answer->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        const QString address = QString::fromLatin1(text);
        if (!addresses.contains(address))
            addresses.append(address);
    }
    ::freeaddrinfo(answers);
    return addresses;
}

// A host name the policy refuses, a failed lookup and a refused address all give the same empty
// list. The name is tested first, so a refused one causes no lookup.
QStringList resolve(const QString& host, const HostLookup& lookup)
{
    if (!ClipboardManagerURLPolicy::isPublicHostname(host))
        return {};
    const std::optional<QStringList> answers = lookup(host);
    if (!answers)
        return {};
    QStringList addresses;
    for (const QString& address : *answers) {
        // One address that is not public discards the whole answer: a host
        // that also points inside the network is not contacted at all.
        if (!ClipboardManagerURLPolicy::isPublicAddress(address))
            return {};
        if (!addresses.contains(address))
            addresses.append(address);
        // Counted after duplicates are dropped. Too many addresses discard the answer instead of
        // shortening it, matching the test in resolvedAddresses().
        if (addresses.size() > maximumAddresses)
            return {};
    }
    return addresses;
}

int runResolverMode(const QString& host)
{
    const QByteArray output = resolve(host).join(u'\n').toUtf8();
    qsizetype written = 0;
    // write() may accept only part of the output, so the loop continues from what was written; an
    // interrupted call is repeated, and any other failure ends the loop.
    while (written < output.size()) {
        const ssize_t count = ::write(STDOUT_FILENO, output.constData() + written, size_t(output.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += count;
    }
    return 0;
}

} // namespace pierlane::ClipboardManagerPreviewFetcher
