#include "clipboard/views/ClipboardDragSource.h"

#include "clipboard/ClipboardManagerKind.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardManagerTransfer.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace pierlane {

namespace {

// Longer than Qt waits for a program to finish a drop (five seconds).
constexpr int leftoverDragMs = 10000;

} // namespace

ClipboardDragSource::ClipboardDragSource(const ClipboardManagerItem& item, std::function<void()> copy,
                                         QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_copy(std::move(copy))
    , m_runDrag([](QDrag& drag, Qt::DropActions offered, Qt::DropAction preferred) {
        return drag.exec(offered, preferred);
    })
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // A screen reader reaches the card's own button beneath, not this
    // nameless overlay.
    hideFromAccessibility(this);
}

QMimeData* ClipboardDragSource::mimeData(const QList<PasteboardItem>& writers)
{
    if (writers.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    const QString uriList = ClipboardManagerPasteboardPolicy::fileURLType;
    if (writers.first().contains(uriList)) {
        // One line per file, each ended by CR LF as text/uri-list wants.
        QByteArray list;
        for (const PasteboardItem& writer : writers)
            list += writer.value(uriList) + "\r\n";
        data->setData(uriList, list);
        return data;
    }
    for (auto it = writers.first().cbegin(); it != writers.first().cend(); ++it)
        data->setData(it.key(), it.value());
    return data;
}

ClipboardDragSession* ClipboardDragSession::of(QWidget* widget)
{
    QWidget* top = widget ? widget->window() : nullptr;
    if (!top)
        return nullptr;
    if (auto* session = top->findChild<ClipboardDragSession*>(QString(), Qt::FindDirectChildrenOnly))
        return session;
    return new ClipboardDragSession(top);
}

QWidget* ClipboardDragSession::runningIn(const QWidget* widget)
{
    const QWidget* top = widget ? widget->window() : nullptr;
    if (!top)
        return nullptr;
    const auto* session = top->findChild<ClipboardDragSession*>(QString(), Qt::FindDirectChildrenOnly);
    return session ? session->source() : nullptr;
}

QString ClipboardDragSource::dragFilesFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    return cache + QStringLiteral("/PierLane/Drags");
}

std::optional<QUrl> ClipboardDragSource::writeDragFile(const QByteArray& png, const QString& name)
{
    const QString root = dragFilesFolder();
    if (root.isEmpty() || !QDir().mkpath(root))
        return std::nullopt;
    constexpr QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(root, ownerOnly);
    // The files of earlier drags, once old: each in a folder of its own that
    // holds nothing else. A link is never followed; nothing but plain files
    // and the emptied folders is removed.
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-dragFileLifetimeSeconds);
    const QDir folders(root);
    for (const QFileInfo& folder : folders.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (folder.lastModified().toUTC() > oldest)
            continue;
        QDir leftover(folder.absoluteFilePath());
        for (const QFileInfo& file : leftover.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!file.isSymLink() && file.lastModified().toUTC() > oldest)
                continue;
            QFile::remove(file.absoluteFilePath());
        }
        folders.rmdir(folder.fileName());
    }
    const QString folder = root + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!QDir().mkdir(folder))
        return std::nullopt;
    QFile::setPermissions(folder, ownerOnly);
    QString base = name;
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString path = folder + QLatin1Char('/') + base + QStringLiteral(".png");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(png) != png.size() || !file.flush()) {
        file.remove();
        QDir().rmdir(folder);
        return std::nullopt;
    }
    file.close();
    return QUrl::fromLocalFile(path);
}

QPixmap ClipboardDragSource::dragImage(const ClipboardManagerItem& item, qreal devicePixelRatio)
{
    if (item.thumbnailPNG) {
        const QImage image = QImage::fromData(*item.thumbnailPNG, "PNG");
        if (!image.isNull() && image.width() > 0) {
            const double scale = std::min(double(imageSide) / std::max(image.width(), image.height()), 1.0);
            const QSize size(std::max(1, int(std::lround(image.width() * scale))),
                             std::max(1, int(std::lround(image.height() * scale))));
            QPixmap pixmap = QPixmap::fromImage(
                image.scaled(size * devicePixelRatio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(devicePixelRatio);
            return pixmap;
        }
    }
    // The symbol in the dark ink of a template image: legible over the light
    // folder views it is dropped on, and over the light square X11 puts
    // behind a drag image when no compositor runs.
    QPixmap symbol = SymbolCatalog::pixmap(clipboardManagerKindSymbol(item.kind), 28, symbolInk, devicePixelRatio);
    if (!symbol.isNull())
        return symbol;
    QPixmap empty(QSize(28, 28) * devicePixelRatio);
    empty.setDevicePixelRatio(devicePixelRatio);
    empty.fill(Qt::transparent);
    return empty;
}

QList<QPoint> ClipboardDragSource::fanOut(qsizetype writers)
{
    QList<QPoint> offsets;
    for (qsizetype i = 0; i < writers; ++i) {
        const int d = 3 * int(i % 4);
        offsets.append(QPoint(d, d));
    }
    return offsets;
}

QPixmap ClipboardDragSource::fannedImage(const QPixmap& image, qsizetype writers)
{
    const QList<QPoint> offsets = fanOut(writers);
    if (offsets.size() <= 1)
        return image;
    int reach = 0;
    for (const QPoint& offset : offsets)
        reach = std::max(reach, offset.x());
    const qreal ratio = image.devicePixelRatio();
    const QSize logical = (QSizeF(image.size()) / ratio).toSize();
    QPixmap fanned((logical + QSize(reach, reach)) * ratio);
    fanned.setDevicePixelRatio(ratio);
    fanned.fill(Qt::transparent);
    QPainter painter(&fanned);
    // The first writer on top, as the items of a fanned drag are stacked.
    for (qsizetype i = offsets.size() - 1; i >= 0; --i)
        painter.drawPixmap(offsets.at(i), image);
    return fanned;
}

void ClipboardDragSource::mousePressEvent(QMouseEvent* event)
{
    // The card's context menu and every other button belong to the card.
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    m_origin = event->position();
    m_dragging = false;
    event->accept();
}

void ClipboardDragSource::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging || !m_origin)
        return;
    const QPointF delta = event->position() - *m_origin;
    if (std::hypot(delta.x(), delta.y()) < dragDistance)
        return;
    startDrag();
}

void ClipboardDragSource::startDrag()
{
    // The writers are built only once the press has become a drag.
    const QList<PasteboardItem> writers = ClipboardManagerTransfer::writers(m_item);
    QMimeData* data = mimeData(writers);
    if (!data)
        return; // tried again on the next move
    // A picture goes as a file too: a file manager makes one of it where it
    // is dropped, as it does for a picture dragged out of a browser.
    const QString png = ClipboardManagerPasteboardPolicy::pngType;
    const QString uriList = ClipboardManagerPasteboardPolicy::fileURLType;
    if (!data->hasFormat(uriList) && data->hasFormat(png)) {
        const QString name = QStringLiteral("Image ")
            + m_item.added.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
        if (const std::optional<QUrl> file = writeDragFile(data->data(png), name))
            data->setData(uriList, file->toEncoded() + "\r\n");
    }
    m_dragging = true;
    const QPointer<ClipboardDragSource> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap image = dragImage(m_item, devicePixelRatioF());
    drag->setPixmap(fannedImage(image, writers.size()));
    drag->setHotSpot(QPoint(0, 0));
    // Kept by the window the drag began in, which may go during the drag.
    const QPointer<ClipboardDragSession> session = ClipboardDragSession::of(this);
    if (session)
        session->begin(this);
    // Copy only, inside the application and out: Qt's default would also
    // offer a move, and a file manager would then move the user's file.
    m_runDrag(*drag, Qt::CopyAction, Qt::CopyAction);
    // The drag outlives its loop: on X11 the program it was dropped on asks
    // for the data only after the drop, when the loop has returned, and Qt
    // deletes the drag once that program is done (or after its own few
    // seconds of waiting). A drag dropped where no program took it is
    // deleted by no one: it goes a while later.
    QTimer::singleShot(leftoverDragMs, drag, &QObject::deleteLater);
    if (!self)
        return;
    // A newer drag of another view keeps the session.
    if (session)
        session->end(this);
    m_origin.reset();
    m_dragging = false;
}

void ClipboardDragSource::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_origin && !m_dragging && rect().contains(event->position().toPoint()) && m_copy)
        m_copy();
    m_origin.reset();
    event->accept();
}

void ClipboardDragSource::contextMenuEvent(QContextMenuEvent* event)
{
    event->ignore();
}

} // namespace pierlane
