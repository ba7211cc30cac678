/*
 * Draws one file's preview, or a symbol while there is no image, and keeps at most one decoder
 * request of its own current. Showing the view, changing its URL and switching its live flag all
 * lead to restart(), which cancels the previous request, forgets the image and asks again when the
 * conditions allow. The shared atomic flag has two jobs: it tells the decoder to give up, and its
 * address tells the callback whether its request is still the current one.
 */
#include "notch/tabs/views/NotchFileThumbnailView.h"

#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QFileInfo>
#include <QPainter>

namespace pierlane {

namespace {

constexpr double placeholderSize = 24;

} // namespace

NotchFileThumbnailView::NotchFileThumbnailView(const QUrl& url, NotchFileThumbnailDecoder* decoder, bool live,
                                               QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_decoder(decoder)
    , m_live(live)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

NotchFileThumbnailView::~NotchFileThumbnailView()
{
    drop();
}

QString NotchFileThumbnailView::placeholderSymbol(const QUrl& url)
{
    // Only the text after the last dot counts and case is ignored: "Report.v2.PDF" gets
    // doc.richtext, a name without a dot gets doc.
    const bool pdf = QFileInfo(url.path()).suffix().compare(u"pdf", Qt::CaseInsensitive) == 0;
    return pdf ? QStringLiteral("doc.richtext") : QStringLiteral("doc");
}

std::function<QWidget*(const QUrl&, QWidget*)> NotchFileThumbnailView::maker(NotchFileThumbnailDecoder* decoder,
                                                                             bool live)
{
    return [decoder, live](const QUrl& url, QWidget* parent) {
        return new NotchFileThumbnailView(url, decoder, live, parent);
    };
}

void NotchFileThumbnailView::setUrl(const QUrl& url)
{
    if (url == m_url)
        return;
    m_url = url;
    restart();
}

void NotchFileThumbnailView::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    restart();
}

void NotchFileThumbnailView::drop()
{
    // The flag is raised before this view lets go of it; the callback's own share keeps it alive,
    // still reading true.
    if (m_pending)
        m_pending->store(true);
    m_pending.reset();
}

void NotchFileThumbnailView::restart()
{
    drop();
    m_image.reset();
    update();
    // A URL set before the view is first shown is merely stored; showEvent() comes back here once
    // the view is visible.
    if (!m_live || !m_decoder || !isVisible())
        return;
    m_pending = std::make_shared<std::atomic<bool>>(false);
    const NotchFileThumbnailDecoder::Cancellation request = m_pending;
    m_decoder->image(m_url, NotchFileThumbnailDecoder::previewSize, request, this,
                     [this, request](std::optional<QImage> image) {
                         // Pointers are compared, not flag values: after a newer request or a
                         // drop() they differ, so a late result is ignored.
                         if (request != m_pending)
                             return;
                         m_pending.reset();
                         // An empty result leaves the symbol in place, and nothing asks again
                         // until the next restart().
                         m_image = std::move(image);
                         update();
                     });
}

void NotchFileThumbnailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    restart();
}

void NotchFileThumbnailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    drop();
    m_image.reset();
}

void NotchFileThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_image && !m_image->isNull()) {
        // Two pixels a point, scaled to fit.
        const QSizeF natural = QSizeF(m_image->size()) / NotchFileThumbnailDecoder::displayScale;
        // A 400 by 200 pixel image in a 100 by 100 view is fitted to 100 by 50 and drawn at (0,
        // 25).
        const QSizeF fitted = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        painter.drawImage(target, *m_image);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF symbol((width() - placeholderSize) / 2, (height() - placeholderSize) / 2, placeholderSize,
                        placeholderSize);
    PierLaneIcon::paint(painter, symbol, placeholderSymbol(m_url), placeholderSize, QColor::fromRgbF(1, 1, 1, 0.8f));
}

} // namespace pierlane
