#include "dock/view/DockFileDrop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QSysInfo>

#include <algorithm>

namespace pierlane::DockFileDrop {

EntryScan scanEntries(const QByteArray& uriList, std::optional<int> limit)
{
    EntryScan scan;
    if (limit && *limit <= 0)
        return scan;
    // Only the first maximumBodyBytes are ever looked at, so a huge body
    // costs no more than a small one.
    const bool whole = uriList.size() <= maximumBodyBytes;
    qsizetype end = whole ? uriList.size() : maximumBodyBytes;
    // Some sources end the body with a NUL.
    if (whole) {
        while (end > 0 && uriList.at(end - 1) == '\0')
            --end;
    }
    const QByteArrayView body(uriList.constData(), end);
    qsizetype position = 0;
    while (position < end) {
        qsizetype lineEnd = body.indexOf('\n', position);
        if (lineEnd < 0) {
            if (!whole) {
                // The line goes on past what is read: it is not taken.
                scan.consumed = end;
                scan.cut = true;
                return scan;
            }
            lineEnd = end;
        }
        const QByteArrayView line = body.sliced(position, lineEnd - position).trimmed(); // also drops the CR of CRLF
        position = std::min(lineEnd + 1, end);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        scan.entries.append(line.toByteArray());
        if (limit && scan.entries.size() == *limit) {
            scan.consumed = position;
            return scan;
        }
    }
    scan.consumed = position;
    scan.cut = !whole;
    return scan;
}

QList<QByteArray> entries(const QByteArray& uriList, std::optional<int> limit)
{
    return scanEntries(uriList, limit).entries;
}

std::optional<QUrl> localFileURL(const QByteArray& entry)
{
    const QUrl url = QUrl::fromEncoded(entry, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString host = url.host(); // QUrl keeps host names in lower case
    if (!host.isEmpty() && host != QLatin1String("localhost")) {
        const QString machine = QSysInfo::machineHostName().toLower();
        if (machine.isEmpty() || host != machine)
            return std::nullopt;
    }
    const QString path = url.path();
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // The URL must name the same non-empty absolute path once rebuilt: a
    // path beginning with "//" would otherwise be read as a network share
    // and come back as an empty URL or one naming another machine. An
    // encoded NUL names no file either.
    const QUrl local = QUrl::fromLocalFile(path);
    const QString localPath = local.toLocalFile();
    if (!local.isValid() || !local.host().isEmpty() || localPath.isEmpty() || localPath != path
        || localPath.contains(QChar(u'\0')))
        return std::nullopt;
    return local;
}

bool offersFiles(const QMimeData& data)
{
    if (!data.hasFormat(uriListType))
        return false;
    for (const QByteArray& entry : scanEntries(data.data(uriListType), maximumEntries).entries) {
        if (localFileURL(entry))
            return true;
    }
    return false;
}

std::optional<QList<QUrl>> droppedFiles(const QByteArray& uriList)
{
    const EntryScan scan = scanEntries(uriList, maximumEntries);
    // Entries beyond what is read could make the drop one too many.
    if (scan.entries.isEmpty() || scan.cut)
        return std::nullopt;
    QList<QUrl> files;
    for (const QByteArray& line : scan.entries) {
        if (line.size() > maximumEntryBytes)
            return std::nullopt;
        const std::optional<QUrl> url = localFileURL(line);
        if (!url)
            return std::nullopt;
        // The URL's form says nothing here: X11 file managers write folders
        // without a trailing slash.
        if (QFileInfo(url->toLocalFile()).isDir())
            return std::nullopt;
        files.append(*url);
    }
    return files;
}

std::optional<QList<QUrl>> droppedFiles(const QMimeData& data)
{
    if (!data.hasFormat(uriListType))
        return std::nullopt;
    return droppedFiles(data.data(uriListType));
}

} // namespace pierlane::DockFileDrop
