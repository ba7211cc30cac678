#include "notch/NotchFileDrop.h"

#include <algorithm>

namespace pierlane::NotchFileDrop {

namespace {

// The URL lines of a uri-list body, at most `limit` of them, within
// maximumBodyBytes. `cut` tells that reading stopped at the byte limit with
// more of the body unread; an unfinished line at the cut is not taken.
struct NotchUriEntries {
    QList<QByteArray> entries;
    bool cut = false;
};

NotchUriEntries notchUriEntries(const QByteArray& body, int limit)
{
    NotchUriEntries result;
    const qsizetype end = std::min(body.size(), maximumBodyBytes);
    qsizetype start = 0;
    while (start < end && result.entries.size() < limit) {
        qsizetype lineEnd = body.indexOf('\n', start);
        if (lineEnd < 0 || lineEnd >= end) {
            if (end < body.size()) {
                // The line goes on past what is read.
                result.cut = true;
                return result;
            }
            lineEnd = body.size();
        }
        QByteArray line = body.mid(start, lineEnd - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = lineEnd + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        result.entries.append(line);
    }
    if (result.entries.size() < limit && start < body.size() && start >= end)
        result.cut = true;
    return result;
}

} // namespace

std::optional<QUrl> localFileURL(const QByteArray& entry)
{
    if (entry.isEmpty() || entry.size() > maximumItemBytes)
        return std::nullopt;
    QUrl url = QUrl::fromEncoded(entry, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    url.setHost(QString());
    if (!url.path().startsWith(QLatin1Char('/')) || url.path().startsWith(QLatin1String("//")))
        return std::nullopt;
    return url;
}

bool offersFileURL(const QByteArray& uriList)
{
    const NotchUriEntries scan = notchUriEntries(uriList, maximumItems + 1);
    for (const QByteArray& entry : scan.entries) {
        if (localFileURL(entry))
            return true;
    }
    return false;
}

std::optional<QList<QUrl>> droppedFileURLs(const QByteArray& uriList)
{
    // One entry more than allowed is enough to refuse an oversized drop.
    const NotchUriEntries scan = notchUriEntries(uriList, maximumItems + 1);
    if (scan.cut || scan.entries.isEmpty() || scan.entries.size() > maximumItems)
        return std::nullopt;
    QList<QUrl> urls;
    for (const QByteArray& entry : scan.entries) {
        const std::optional<QUrl> url = localFileURL(entry);
        if (!url)
            return std::nullopt;
        urls.append(*url);
    }
    return urls;
}

} // namespace pierlane::NotchFileDrop
