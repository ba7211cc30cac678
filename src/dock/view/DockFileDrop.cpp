#include "dock/view/DockFileDrop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QSysInfo>

namespace pierlane::DockFileDrop {

QList<QByteArray> entries(const QByteArray& uriList, std::optional<int> limit)
{
    QList<QByteArray> result;
    if (limit && *limit <= 0)
        return result;
    QByteArray body = uriList;
    // Some sources end the body with a NUL.
    while (body.endsWith('\0'))
        body.chop(1);
    for (const QByteArray& rawLine : body.split('\n')) {
        const QByteArray line = rawLine.trimmed(); // also drops the CR of CRLF
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        result.append(line);
        if (limit && result.size() == *limit)
            break;
    }
    return result;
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
    return QUrl::fromLocalFile(path);
}

bool offersFiles(const QMimeData& data)
{
    if (!data.hasFormat(uriListType))
        return false;
    for (const QByteArray& entry : entries(data.data(uriListType))) {
        if (localFileURL(entry))
            return true;
    }
    return false;
}

std::optional<QList<QUrl>> droppedFiles(const QByteArray& uriList)
{
    const QList<QByteArray> lines = entries(uriList, maximumEntries);
    if (lines.isEmpty())
        return std::nullopt;
    QList<QUrl> files;
    for (const QByteArray& line : lines) {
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
