/*
 * Paints a decoded bitmap or a placeholder and ties each decode to the time the widget is on
 * screen. Showing the widget, or changing its bytes or pixel bound while it is visible, runs
 * load(), which cancels the previous request and gives the decoder a fresh flag that is also the
 * request's identity. A result reaches setImage() only while its flag is the current one; hiding
 * and destruction let go of it. paintEvent() draws whatever m_image holds and never starts a
 * decode.
 */
#include "clipboard/views/ClipboardManagerThumbnail.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>


namespace pierlane {

namespace {

// The placeholder: the "photo" symbol at 18 points, light, in the secondary
// colour. The symbol table sits above this library; this is the theme icon it
// names for "photo".
constexpr qreal placeholderPoints = 18;
const char* const placeholderIcon = "image-x-generic-symbolic";

// Stored thumbnails carry two pixels per point.
constexpr qreal bitmapScale = 2;

} // namespace

// Nothing is decoded here; the first showEvent() does that.
ClipboardManagerThumbnail::ClipboardManagerThumbnail(const QByteArray& data, int maxPixelSize, ContentMode contentMode,
                                                     QWidget* parent, ClipboardManagerThumbnailDecoder* decoder)
    : QWidget(parent)
    , m_data(data)
    , m_maxPixelSize(maxPixelSize)
    , m_contentMode(contentMode)
    , m_decoder(decoder ? decoder : &ClipboardManagerThumbnailDecoder::shared())
{
    setAccessibleName(QStringLiteral("Saved image preview"));
    // The picture is decoration inside a card: presses belong to the card.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ClipboardManagerThumbnail::~ClipboardManagerThumbnail()
{
    cancel();
}

// While hidden only the bytes are stored, because the next showing loads them anyway.
// setMaxPixelSize() follows the same rule.
void ClipboardManagerThumbnail::setData(const QByteArray& data)
{
    if (data == m_data)
        return;
    m_data = data;
    if (isVisible())
        load();
}

void ClipboardManagerThumbnail::setMaxPixelSize(int maxPixelSize)
{
    if (maxPixelSize == m_maxPixelSize)
        return;
    m_maxPixelSize = maxPixelSize;
    if (isVisible())
        load();
}

void ClipboardManagerThumbnail::setContentMode(ContentMode contentMode)
{
    if (contentMode == m_contentMode)
        return;
    m_contentMode = contentMode;
    update();
}

void ClipboardManagerThumbnail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar is no new showing.
    if (!event->spontaneous())
        load();
}

// A spontaneous hide, such as minimising the window, keeps the bitmap. This pairs with
// showEvent(), which does not load again when the window comes back.
void ClipboardManagerThumbnail::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    cancel();
    setImage(std::nullopt);
}

void ClipboardManagerThumbnail::load()
{
    cancel();
    // The placeholder shows while the new request decodes.
    setImage(std::nullopt);
    // m_pending is set before the decoder is asked, so a callback made from within image() itself
    // would match too. Pointers are compared, not flag values: when request B replaces A, A's late
    // callback finds B's flag in m_pending and returns.
    auto pending = std::make_shared<std::atomic<bool>>(false);
    m_pending = pending;
    m_decoder->image(m_data, m_maxPixelSize, pending, this, [this, pending](std::optional<QImage> image) {
        if (pending != m_pending)
            return;
        // Cleared first, so loading() is already false when imageChanged goes out. A result
        // without an image leaves the placeholder up and sends no signal, since load() had emptied
        // m_image before.
        m_pending.reset();
        setImage(std::move(image));
    });
}

// The flag is shared with the decoder, so it is set before this side lets go of it. The reset
// alone already makes the callback ignore the result.
void ClipboardManagerThumbnail::cancel()
{
    if (m_pending)
        m_pending->store(true);
    m_pending.reset();
}

// Going from empty to empty neither repaints nor signals; load() relies on this when no bitmap is
// up.
void ClipboardManagerThumbnail::setImage(std::optional<QImage> image)
{
    if (!image && !m_image)
        return;
    m_image = std::move(image);
    update();
    emit imageChanged();
}

void ClipboardManagerThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_image) {
        paintPlaceholder(painter);
        return;
    }
    const QSizeF natural = QSizeF(m_image->size()) / bitmapScale;
    const QSizeF frame = size();
    if (natural.isEmpty() || frame.isEmpty())
        return;
    // Only the proportions count, so small bitmaps are enlarged too. A bitmap of 200 by 100 pixels
    // in a view of 80 by 80 is drawn at 80 by 40 from (0, 20) with fit, and at 160 by 80 from
    // (-40, 0) with fill, where the clip cuts the sides.
    const QSizeF drawn = natural.scaled(frame, m_contentMode == ContentMode::fit ? Qt::KeepAspectRatio
                                                                                 : Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((frame.width() - drawn.width()) / 2, (frame.height() - drawn.height()) / 2), drawn);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, *m_image);
}

void ClipboardManagerThumbnail::paintPlaceholder(QPainter& painter) const
{
    QColor ink = palette().color(QPalette::WindowText);
    ink.setAlphaF(0.5);
    const int side = int(placeholderPoints);
    const QRect box(QPoint(width() / 2 - side / 2, height() / 2 - side / 2), QSize(side, side));
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(placeholderIcon));
    const qreal ratio = devicePixelRatioF();
    if (!icon.isNull()) {
        QPixmap glyph = icon.pixmap(box.size(), ratio);
        if (!glyph.isNull()) {
            // Symbolic icons are tinted with the text colour.
            QPainter tint(&glyph);
            // SourceIn keeps the glyph's alpha and replaces its colour, so the fill tints the
            // shape and not its surroundings.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(glyph.rect(), ink);
            tint.end();
            painter.drawPixmap(box, glyph);
            return;
        }
    }
    // Without the icon theme: a light picture frame with a hill and a sun.
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, 1.2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // In a view of 40 by 40 the box starts at (11, 11), and this frame is 15 by 11 from (12.5,
    // 14.5). The hill then peaks at (18.5, 19.45), and the sun sits at (23.75, 17.8).
    const QRectF frame = QRectF(box).adjusted(1.5, 3.5, -1.5, -3.5);
    painter.drawRoundedRect(frame, 2, 2);
    QPainterPath hill;
    hill.moveTo(frame.left() + 1, frame.bottom() - 1);
    hill.lineTo(frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.45);
    hill.lineTo(frame.right() - 1, frame.bottom() - 1);
    painter.drawPath(hill);
    painter.drawEllipse(QPointF(frame.right() - frame.width() * 0.25, frame.top() + frame.height() * 0.3), 1.5, 1.5);
}

} // namespace pierlane
