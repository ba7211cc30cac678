// The workbench's page previews: the page drawn as it will be exported,
// fitted into a small square over white.

#include "tools/pdf/PDFWorkbenchIO.h"
#include "tools/pdf/PDFWorkbenchService.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Qt's PNG writer turns quality into zlib's level (100: none, 0: the most).
constexpr int kPngQuality = 80;

} // namespace

PDFWorkbenchOutcome<PDFWorkbenchService::PreviewSource*> PDFWorkbenchService::previewSource(
    const PDFWorkbenchSource& source)
{
    // Rows ask for their previews in page order, so keeping the last source
    // open parses each source once for a run of its pages.
    if (m_preview && m_preview->id == source.id)
        return m_preview.get();
    m_preview.reset();
    auto structure = document(m_engine, source.data);
    if (const auto failure = failureOf(structure))
        return *failure;
    PdfOpenResult drawable = m_renderer.open(source.data);
    switch (drawable.status) {
    case PdfOpenResult::Status::encrypted:
        return PDFWorkbenchError::encrypted;
    case PdfOpenResult::Status::malformed:
        return PDFWorkbenchError::malformed;
    case PdfOpenResult::Status::opened:
        break;
    }
    if (!drawable.document)
        return PDFWorkbenchError::malformed;
    m_preview = std::make_unique<PreviewSource>(PreviewSource{
        source.id, std::get<std::unique_ptr<PdfSourceDocument>>(std::move(structure)), std::move(drawable.document)});
    return m_preview.get();
}

PDFWorkbenchOutcome<QByteArray> PDFWorkbenchService::thumbnailNow(const PDFWorkbenchPage& page,
                                                                  const PDFWorkbenchSource& source,
                                                                  const TaskCancellation* cancellation)
{
    if (PDFWorkbenchIO::cancelled(cancellation))
        return PDFWorkbenchCancelled{};
    std::lock_guard lock(m_previewMutex);
    auto opened = previewSource(source);
    if (const auto failure = failureOf(opened))
        return *failure;
    PreviewSource& preview = *std::get<PreviewSource*>(opened);
    const qint64 index = page.sourceIndex;
    if (index < 0 || index >= preview.structure->pageCount() || index >= preview.pages->pageCount())
        return PDFWorkbenchError::missingPage;
    const std::optional<PdfPageGeometry> geometry = preview.structure->page(index);
    if (!geometry)
        return PDFWorkbenchError::missingPage;
    if (const auto refused = validate(*geometry))
        return *refused;

    // The renderer draws the page upright with its own rotation; what is
    // left to turn is the wanted rotation beyond that one.
    const QSizeF shown = preview.pages->pageSize(int(index));
    if (shown.isEmpty())
        return PDFWorkbenchError::malformed;
    const qint64 turn = normalizedRotation(page.rotation - preview.pages->pageRotation(int(index)));
    const bool quarter = turn % 180 != 0;
    const QSizeF turned = quarter ? shown.transposed() : shown;
    const double scale = std::min(thumbnailArea / turned.width(), thumbnailArea / turned.height());
    const QSize fitted(std::clamp(int(std::lround(turned.width() * scale)), 1, thumbnailArea),
                       std::clamp(int(std::lround(turned.height() * scale)), 1, thumbnailArea));
    QImage drawn = preview.pages->render(int(index), quarter ? fitted.transposed() : fitted, cancellation);
    if (PDFWorkbenchIO::cancelled(cancellation))
        return PDFWorkbenchCancelled{};
    if (drawn.isNull())
        return PDFWorkbenchError::malformed;
    if (turn != 0)
        drawn = drawn.transformed(QTransform().rotate(double(turn)));

    // Opaque: the preview is white where the page is not, so the PNG needs
    // no alpha channel (smaller, and faster to encode and decode).
    QImage canvas(thumbnailSide, thumbnailSide, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        const int margin = (thumbnailSide - thumbnailArea) / 2;
        QPainter painter(&canvas);
        painter.drawImage(QPoint(margin + (thumbnailArea - drawn.width()) / 2,
                                 margin + (thumbnailArea - drawn.height()) / 2),
                          drawn);
    }
    if (PDFWorkbenchIO::cancelled(cancellation))
        return PDFWorkbenchCancelled{};
    QByteArray png;
    QBuffer buffer(&png);
    // Light compression: a preview lives in memory for the session, where a
    // few more bytes cost less than the time of squeezing them out.
    if (!buffer.open(QIODevice::WriteOnly) || !canvas.save(&buffer, "PNG", kPngQuality) || png.isEmpty())
        return PDFWorkbenchError::malformed;
    return png;
}

void PDFWorkbenchService::thumbnail(PDFWorkbenchPage page, PDFWorkbenchSource source,
                                    std::shared_ptr<TaskCancellation> cancellation, ThumbnailDelivery deliver)
{
    submit([this, page = std::move(page), source = std::move(source),
            cancellation] { return thumbnailNow(page, source, cancellation.get()); },
           std::move(deliver));
}

} // namespace pierlane
