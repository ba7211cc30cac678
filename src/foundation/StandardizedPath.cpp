#include "foundation/StandardizedPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace pierlane {

QString standardizedPath(const QString& path)
{
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // cleanPath keeps ".." above the root; the root's parent is the root.
    while (clean.startsWith(QLatin1String("/../")))
        clean.remove(0, 3);
    if (clean == QLatin1String("/.."))
        clean = QStringLiteral("/");

    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype count = parts.size(); count > 0; --count) {
        const QString prefix = QLatin1Char('/') + parts.first(count).join(QLatin1Char('/'));
        const QString canonical = QFileInfo(prefix).canonicalFilePath();
        if (canonical.isEmpty())
            continue;
        const QStringList rest = parts.sliced(count);
        if (rest.isEmpty())
            return canonical;
        return (canonical == QLatin1String("/") ? QString() : canonical) + QLatin1Char('/') + rest.join(QLatin1Char('/'));
    }
    return clean;
}

} // namespace pierlane
