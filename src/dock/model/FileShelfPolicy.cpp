#include "dock/model/FileShelfPolicy.h"

#include <QDir>
#include <QSet>

namespace pierlane::FileShelfPolicy {

namespace {

// "." and ".." resolved by form; symbolic links are left alone, as the shelf
// refers to what the user dropped, not to where it points.
QUrl standardized(const QUrl& url)
{
    QString path = QDir::cleanPath(url.path());
    // cleanPath keeps ".." at the root ("/../x"); the root's parent is the root.
    while (path.startsWith(QLatin1String("/../")))
        path.remove(0, 3);
    if (path == QLatin1String("/.."))
        path = QStringLiteral("/");
    return QUrl::fromLocalFile(path);
}

} // namespace

bool valid(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    // A file URL without a path ("file://", what a path beginning with "//"
    // turns into) names nothing and could not be written back.
    const QString path = url.path();
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0')))
        return false;
    if (path.endsWith(QLatin1Char('/')))
        return false;
    const QString host = url.host();
    if (!host.isEmpty() && host != QLatin1String("localhost"))
        return false;
    return url.toEncoded().size() <= maximumURLBytes;
}

std::optional<QList<QUrl>> merged(const QList<QUrl>& dropped, const QList<QUrl>& existing)
{
    if (dropped.isEmpty() || dropped.size() > maximumItems)
        return std::nullopt;
    for (const QUrl& url : dropped) {
        if (!valid(url))
            return std::nullopt;
    }

    QList<QUrl> result;
    QSet<QUrl> seen;
    for (const QList<QUrl>* list : {&dropped, &existing}) {
        for (const QUrl& candidate : *list) {
            if (!valid(candidate))
                continue;
            const QUrl url = standardized(candidate);
            if (seen.contains(url))
                continue;
            seen.insert(url);
            result.append(url);
        }
    }
    if (result.size() > maximumItems)
        result.resize(maximumItems);
    return result;
}

} // namespace pierlane::FileShelfPolicy
