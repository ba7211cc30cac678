/*
 * Shows one stored photo in a rounded tile and keeps it in step with the dock store. Store signals
 * and target changes lead to followStore, which reloads the picture if the asset changed and
 * otherwise just renews the label. A load runs on a serial worker under a generation id, and its
 * result sets the image and the failure flag before loaded() goes out. Painting goes through a
 * cache keyed by Look, so whatever paintPicture reads must also be reflected in that key. Clicks
 * are tested against the same rounded shape that clips the picture.
 */
#include "widgets/PhotoWidget.h"

#include "dock/model/DockStore.h"
#include "dock/model/PhotoAssets.h"
#include "foundation/SafeFileRead.h"
#include "foundation/SerialWorker.h"
#include "widgets/MediaWidget.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pierlane {

namespace {

// Applies to the placeholder fill alone. The clip around it has a radius from 12 to 20, so on
// taller tiles the clip decides the visible corner.
constexpr double photoPlaceholderRadius = 12;
constexpr double photoPlaceholderSpacing = 8;
constexpr double photoSymbolSize = 19;

QFont photoCaptionFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

QPainterPath photoTilePath(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The part of `image` that fills `target` with the picture's shape kept:
// the middle of the picture, cut to the target's proportions.
QRectF photoFillSource(const QSizeF& image, const QSizeF& target)
{
    // An empty size would lead to a division by zero below, so the whole image is returned
    // instead.
    if (image.isEmpty() || target.isEmpty())
        return QRectF(QPointF(0, 0), image);
    // The larger ratio makes the picture cover the target on both axes. A 400 x 300 image in a 100
    // x 100 tile gives max(0.25, 0.333), so 300 x 300 of the image is shown, starting at (50, 0).
    const double scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown);
}

} // namespace

PhotoWidget::PhotoWidget(DockStore& store, const DockWidget& widget, double width, double height, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_widget(widget)
    , m_width(width)
    , m_height(height)
{
    setObjectName(QStringLiteral("PhotoWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    m_reader = new SerialWorker(this);
    connect(&m_store, &DockStore::photoImportingChanged, this, [this] {
        refreshLabel();
        update();
    });
    // These signals also fire for changes that have nothing to do with this widget. followStore
    // compares the photo fields first, so such calls end without a reload or repaint.
    connect(&m_store, &DockStore::configurationChanged, this, &PhotoWidget::followStore);
    connect(&m_store, &DockStore::presetsChanged, this, &PhotoWidget::followStore);
    connect(&m_store, &DockStore::nativeDockPreviewChanged, this, &PhotoWidget::followStore);
    refreshLabel();
    startLoading();
}

PhotoWidget::~PhotoWidget() = default;

void PhotoWidget::setContentTarget(const std::optional<DockContentTarget>& target)
{
    m_contentTarget = target;
    followStore();
}

void PhotoWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    update();
}

double PhotoWidget::cornerRadius(double height)
{
    // 22 percent of the height, kept within 12 and 20: a height of 40 gives 12, 70 gives 15.4 and
    // 100 gives 20.
    return std::min(std::max(height * 0.22, 12.0), 20.0);
}

QString PhotoWidget::label() const
{
    // The order matters: a running import hides an earlier failure, and a failure hides the name
    // of the photo that could not be read.
    if (m_store.photoImporting().contains(m_widget.id))
        return loadingLabel;
    if (m_failed)
        return unavailableLabel;
    if (!m_widget.photoName)
        return chooseLabel;
    return changePrefix + *m_widget.photoName;
}

bool PhotoWidget::clickable() const
{
    // Any widget's photo choice blocks every photo widget.
    return m_store.photoImporting().isEmpty() && !m_store.isPreview();
}

void PhotoWidget::followStore()
{
    // Without an explicit target the displayed one is asked for on each call, so the face follows
    // the store when it switches what it shows.
    const std::optional<DockConfiguration> configuration =
        m_store.contentConfiguration(m_contentTarget.value_or(m_store.displayedContentTarget()));
    if (!configuration)
        return;
    const auto found = std::find_if(configuration->widgets.cbegin(), configuration->widgets.cend(),
                                    [&](const DockWidget& candidate) { return candidate.id == m_widget.id; });
    // A widget that is absent from the configuration keeps the photo it last had.
    if (found == configuration->widgets.cend())
        return;
    const bool photoChanged = found->photoAssetID != m_widget.photoAssetID;
    const bool nameChanged = found->photoName != m_widget.photoName;
    // Changes to other fields end here, so m_widget holds their earlier values until the photo or
    // its name changes.
    if (!photoChanged && !nameChanged)
        return;
    // Has to come before startLoading and refreshLabel, which both read the photo from m_widget.
    m_widget = *found;
    if (photoChanged)
        startLoading();
    else
        refreshLabel();
    update();
}

void PhotoWidget::startLoading()
{
    // Whatever an earlier read brings back is stale from here on.
    const QUuid generation = m_reader->begin();
    m_image = QImage();
    m_failed = false;
    m_loading = false;
    refreshLabel();
    update();
    // No photo is neither loading nor failed: the placeholder shows and loaded() is not emitted.
    if (!m_widget.photoAssetID)
        return;
    const std::optional<QString> folder = PhotoAssets::defaultDirectory();
    if (!folder) {
        m_failed = true;
        refreshLabel();
        emit loaded();
        return;
    }
    m_loading = true;
    const QString path = PhotoAssets{*folder}.path(*m_widget.photoAssetID);
    // The first function runs on the worker and captures just the path, so it touches no widget
    // state. The second one delivers the result to the face.
    m_reader->submit(
        generation,
        [path]() -> std::optional<QImage> {
            const std::optional<QByteArray> bytes =
                SafeFileRead::readRegularFile(path, PhotoAssets::maximumCopyBytes);
            if (!bytes)
                return std::nullopt;
            return PhotoAssets::decodeCopy(*bytes);
        },
        [this](std::optional<QImage> image) {
            m_loading = false;
            // value_or copies from the optional here, so it can still be tested on the next line.
            // An unreadable file and an undecodable one both arrive empty and count as failed.
            m_image = image.value_or(QImage());
            m_failed = !image;
            refreshLabel();
            update();
            emit loaded();
        });
}

void PhotoWidget::refreshLabel()
{
    const QString text = label();
    setToolTip(text);
    setAccessibleName(text);
}

QRectF PhotoWidget::tileRect() const
{
    const QSizeF size(m_width, m_height);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PhotoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A new image has a new cache key, which makes the cache draw afresh; 0 stands for no image.
    const Look look{size(), tileRect(), m_height, m_image.isNull() ? 0 : m_image.cacheKey(), m_store.isPreview(),
                    m_failed, m_environment.darkAppearance};
    // The photo is scaled and smoothed once; later frames copy its pixels.
    m_faceCache.paint(painter, QRectF(rect()), look, [this](QPainter& face, const QRectF& area) {
        // paintPicture works in widget coordinates, so the origin is moved to wherever the cache
        // wants the face.
        face.translate(area.topLeft());
        paintPicture(face);
    });
}

void PhotoWidget::paintPicture(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF tile = tileRect();
    painter.setClipPath(photoTilePath(tile, cornerRadius(m_height)));

    if (!m_image.isNull()) {
        painter.drawImage(tile, m_image, photoFillSource(m_image.size(), tile.size()));
        return;
    }
    if (m_store.isPreview()) {
        SampleArtwork::paint(painter, tile);
        return;
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, qRound(255 * 0.04)));
    painter.drawPath(photoTilePath(tile, photoPlaceholderRadius));

    const QColor ink = WidgetStyle::secondary(m_environment.darkAppearance);
    const QString symbol = m_failed ? unavailableSymbol : addSymbol;
    const bool caption = showsCaption(m_width);
    const QFont font = photoCaptionFont();
    const QFontMetricsF metrics(font);
    const double textWidth = caption ? metrics.horizontalAdvance(placeholderText) : 0;
    // Symbol, gap and caption are centred as one row: a caption 60 wide gives 19 + 8 + 60 = 87,
    // and without a caption the row is just the 19 of the symbol.
    const double rowWidth = photoSymbolSize + (caption ? photoPlaceholderSpacing + textWidth : 0);
    const double left = tile.center().x() - rowWidth / 2;
    const QRectF symbolRect(left, tile.center().y() - photoSymbolSize / 2, photoSymbolSize, photoSymbolSize);
    SymbolCatalog::paint(painter, symbolRect, symbol, photoSymbolSize, ink);
    if (caption) {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(symbolRect.right() + photoPlaceholderSpacing, tile.top(), textWidth, tile.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, placeholderText);
    }
}

void PhotoWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    event->accept();
}

void PhotoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the checks below, so a rejected click leaves no press behind for a later
    // release.
    m_pressed = false;
    event->accept();
    if (!clickable())
        return;
    // A release in a cut-off corner or outside the tile does not count as a click.
    if (!photoTilePath(tileRect(), cornerRadius(m_height)).contains(event->position()))
        return;
    m_store.choosePhoto(m_widget.id, m_contentTarget);
}

} // namespace pierlane
