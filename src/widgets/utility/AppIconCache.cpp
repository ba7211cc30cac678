#include "widgets/utility/AppIconCache.h"

#include "platform/DesktopEntry.h"
#include "platform/ThemeIcon.h"

#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace pierlane::AppIconCache {

namespace {

QCache<QString, QIcon>& cache()
{
    static QCache<QString, QIcon> icons(capacity);
    return icons;
}

// An icon named the way a .desktop file's Icon key names one: an absolute
// image file, or a name in the icon theme (some entries add a file extension
// to the name, which the theme does not know).
QIcon namedIcon(const QString& name)
{
    if (name.isEmpty())
        return {};
    if (QDir::isAbsolutePath(name)) {
        if (!QFileInfo(name).isFile())
            return {};
        // Read by the format the name gives first: without one, the reader
        // asks every image plugin and so loads them all.
        QImageReader byName(name, QFileInfo(name).suffix().toLower().toLatin1());
        byName.setAutoDetectImageFormat(false);
        QImage picture = byName.read();
        if (picture.isNull())
            picture = QImageReader(name).read();
        return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
    }
    QIcon icon = themeIcon(name);
    if (icon.isNull()) {
        for (const char* suffix : {".png", ".svg", ".xpm"}) {
            if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) {
                icon = themeIcon(name.chopped(4));
                break;
            }
        }
    }
    return icon;
}

// Drawn when the theme has not even a generic application icon: a grey
// rounded square with a lighter frame inside, readable at any size.
QIcon placeholder()
{
    constexpr int side = 128;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer;
    outer.addRoundedRect(QRectF(8, 8, side - 16, side - 16), 26, 26);
    painter.fillPath(outer, QColor(128, 132, 140));
    painter.setPen(QPen(QColor(222, 225, 230), 6));
    painter.drawRoundedRect(QRectF(34, 34, side - 68, side - 68), 10, 10);
    painter.end();
    return QIcon(QPixmap::fromImage(picture));
}

QIcon lookup(const QString& path)
{
    const QFileInfo info(path);
    QIcon icon;
    if (path.endsWith(QLatin1String(".desktop")) && info.isFile()) {
        if (const std::optional<DesktopEntry> entry = DesktopEntry::read(path))
            icon = namedIcon(entry->icon);
    } else if (!path.isEmpty()) {
        const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
        icon = themeIcon(type.iconName());
        if (icon.isNull())
            icon = themeIcon(type.genericIconName());
    }
    if (icon.isNull())
        icon = themeIcon(QStringLiteral("application-x-executable"));
    if (icon.isNull() || icon.pixmap(64).isNull())
        icon = placeholder();
    return icon;
}

} // namespace

QIcon image(const QString& path)
{
    if (const QIcon* cached = cache().object(path))
        return *cached;
    const QIcon icon = lookup(path);
    cache().insert(path, new QIcon(icon));
    return icon;
}

} // namespace pierlane::AppIconCache
