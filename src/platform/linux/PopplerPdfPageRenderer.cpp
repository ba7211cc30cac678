/*
 * Opens PDF data with Poppler and draws its pages as opaque images. Opening sorts the data into
 * malformed, encrypted or opened; an opened document moves into a wrapper that owns it. Each page
 * query there fetches a fresh page object through one range-checked helper, so a bad index gives
 * an empty answer. Rendering derives its resolution from the page size, and Poppler polls the
 * caller's cancellation through a callback.
 */
#include "platform/linux/PopplerPdfPageRenderer.h"

#include "foundation/TaskCancellation.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QPainter>

#include <cmath>

namespace pierlane {

namespace {

void ignorePopplerMessage(const QString&, const QVariant&) {}

bool shouldAbort(const QVariant& payload)
{
    // The pointer travels through Poppler's QVariant as a plain integer. The cancellation object
    // must outlive the render call, which it does not own.
    return wasCancelled(reinterpret_cast<const TaskCancellation*>(payload.value<quintptr>()));
}

class PopplerPdfDocument : public PdfPageDocument {
public:
    explicit PopplerPdfDocument(std::unique_ptr<Poppler::Document> document)
        : m_document(std::move(document))
    {
        m_document->setRenderBackend(Poppler::Document::SplashBackend);
        m_document->setRenderHint(Poppler::Document::Antialiasing);
        m_document->setRenderHint(Poppler::Document::TextAntialiasing);
        m_document->setPaperColor(Qt::white);
    }

    int pageCount() const override { return m_document->numPages(); }

    QSizeF pageSize(int index) const override
    {
        const std::unique_ptr<Poppler::Page> page = pageAt(index);
        if (!page)
            return {};
        // Poppler clips the crop box to the media box and turns the size
        // with the page's rotation; boxes that do not overlap leave nothing.
        const QSizeF size = page->pageSizeF();
        // Writing the test this way also turns NaN and infinite sizes into an empty size, so
        // callers need only check isEmpty().
        if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() <= 0 || size.height() <= 0)
            return {};
        return size;
    }

    // Clockwise degrees, for the caller's information: pageSize() already reflects the rotation
    // and render() lets Poppler apply it.
    int pageRotation(int index) const override
    {
        const std::unique_ptr<Poppler::Page> page = pageAt(index);
        if (!page)
            return 0;
        switch (page->orientation()) {
        case Poppler::Page::Landscape:
            return 90;
        case Poppler::Page::UpsideDown:
            return 180;
        case Poppler::Page::Seascape:
            return 270;
        case Poppler::Page::Portrait:
            break;
        }
        return 0;
    }

    QString pageText(int index) const override
    {
        const std::unique_ptr<Poppler::Page> page = pageAt(index);
        if (!page)
            return {};
        // The whole page (a null rectangle), in Poppler's reading order.
        return page->text(QRectF());
    }

    QImage render(int index, QSize pixels, const TaskCancellation* cancellation) override
    {
        if (pixels.isEmpty() || wasCancelled(cancellation))
            return {};
        const std::unique_ptr<Poppler::Page> page = pageAt(index);
        const QSizeF points = pageSize(index);
        // An empty size would make the divisions below divide by zero or yield a negative
        // resolution.
        if (!page || points.isEmpty())
            return {};
        // Points are 1/72 inch, so a page 612 points wide drawn 1224 pixels wide needs 72 * 1224 /
        // 612 = 144 dpi. Each axis has its own resolution, so the page fills the requested pixels
        // even if the proportions differ slightly.
        const double xres = 72.0 * pixels.width() / points.width();
        const double yres = 72.0 * pixels.height() / points.height();
        QImage image = page->renderToImage(xres, yres, 0, 0, pixels.width(), pixels.height(), Poppler::Page::Rotate0,
                                           nullptr, nullptr, &shouldAbort,
                                           QVariant::fromValue(reinterpret_cast<quintptr>(cancellation)));
        // An aborted render may still return a partly drawn image; asking again keeps it from
        // passing as a finished page.
        if (image.isNull() || wasCancelled(cancellation))
            return {};
        if (image.size() != pixels)
            image = image.copy(QRect(QPoint(0, 0), pixels));
        if (image.hasAlphaChannel()) {
            QImage opaque(pixels, QImage::Format_RGB32);
            if (opaque.isNull())
                return {};
            // Transparent parts must show as white paper, so the page is painted over a filled
            // background.
            opaque.fill(Qt::white);
            QPainter painter(&opaque);
            painter.drawImage(0, 0, image);
            // The painter must let go of the image before it is returned.
            painter.end();
            return opaque;
        }
        return image.convertToFormat(QImage::Format_RGB32);
    }

private:
    std::unique_ptr<Poppler::Page> pageAt(int index) const
    {
        if (index < 0 || index >= m_document->numPages())
            return nullptr;
        return m_document->page(index);
    }

    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace

PopplerPdfPageRenderer::PopplerPdfPageRenderer()
{
    // This handler is global to Poppler, so it covers every document in the process.
    Poppler::setDebugErrorFunction(&ignorePopplerMessage, QVariant());
}

PdfOpenResult PopplerPdfPageRenderer::open(const QByteArray& data)
{
    if (data.isEmpty())
        return {PdfOpenResult::Status::malformed, nullptr};
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    if (!document)
        return {PdfOpenResult::Status::malformed, nullptr};
    // A file encrypted with an empty user password opens without asking;
    // it is still a protected file.
    if (document->isEncrypted() || document->isLocked())
        return {PdfOpenResult::Status::encrypted, nullptr};
    return {PdfOpenResult::Status::opened, std::make_unique<PopplerPdfDocument>(std::move(document))};
}

} // namespace pierlane
