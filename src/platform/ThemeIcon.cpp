#include "platform/ThemeIcon.h"

#include <QFileInfo>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QtGui/private/qiconloader_p.h>

#include <cmath>

namespace pierlane {

namespace {

class ThemeFileIconEngine final : public QIconEngine {
public:
    explicit ThemeFileIconEngine(const QString& name)
        : m_name(name)
        , m_info(QIconLoader::instance()->loadIcon(name))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize pixels = rect.size() * painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, pixmap(pixels, mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QIconLoaderEngineEntry* entry = QIconLoaderEngine::entryForSize(m_info, size);
        return entry ? read(entry)->pixmap(size, mode, state) : QPixmap();
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The size asked for is already in device pixels.
        const int integerScale = int(std::ceil(scale));
        QIconLoaderEngineEntry* entry = QIconLoaderEngine::entryForSize(m_info, size / integerScale, integerScale);
        return entry ? read(entry)->pixmap(size, mode, state) : QPixmap();
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const QIconLoaderEngineEntry* entry = QIconLoaderEngine::entryForSize(m_info, size);
        if (!entry)
            return {};
        if (entry->dir.type == QIconDirInfo::Scalable)
            return size;
        const int side = qMin<int>(entry->dir.size, qMin(size.width(), size.height()));
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto& entry : m_info.entries) {
            if (entry->dir.type == QIconDirInfo::Fallback)
                sizes.append(QIcon(entry->filename).availableSizes());
            else
                sizes.append(QSize(entry->dir.size, entry->dir.size));
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new ThemeFileIconEngine(m_name); }
    QString key() const override { return QStringLiteral("PierLaneThemeFile"); }
    QString iconName() override { return m_info.iconName; }
    bool isNull() override { return m_info.entries.empty(); }

private:
    // The theme loader makes a scalable entry for an SVG file and a pixmap
    // entry for any other; a pixmap entry draws from its base picture, which
    // it would otherwise load itself without a format. Qt does not export
    // the entry types' run-time type information, so the undefined-behaviour
    // checker's look at the object's dynamic type cannot be linked here.
    __attribute__((no_sanitize("vptr"))) static QIconLoaderEngineEntry* read(QIconLoaderEngineEntry* entry)
    {
        const QByteArray format = QFileInfo(entry->filename).suffix().toLower().toLatin1();
        if (format == "svg")
            return entry;
        auto* pixmapEntry = static_cast<PixmapEntry*>(entry);
        if (pixmapEntry->basePixmap.isNull() && !format.isEmpty()) {
            QImageReader reader(entry->filename, format);
            reader.setAutoDetectImageFormat(false);
            const QImage picture = reader.read();
            if (!picture.isNull())
                pixmapEntry->basePixmap = QPixmap::fromImage(picture);
        }
        return entry;
    }

    QString m_name;
    QThemeIconInfo m_info;
};

} // namespace

QIcon themeIcon(const QString& name)
{
    if (name.isEmpty())
        return {};
    auto* engine = new ThemeFileIconEngine(name);
    if (engine->isNull()) {
        delete engine;
        return {};
    }
    return QIcon(engine);
}

} // namespace pierlane
