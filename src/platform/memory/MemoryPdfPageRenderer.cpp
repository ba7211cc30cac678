/*
 * Looks up registered documents by their bytes and gives each opened one its own copy of the pages
 * and texts. An open document therefore needs no lock and does not notice later registrations; the
 * mutex guards only the registry and the count.
 */
#include "platform/memory/MemoryPdfPageRenderer.h"

#include "foundation/TaskCancellation.h"

namespace pierlane {

namespace {

class MemoryPdfDocument : public PdfPageDocument {
public:
    MemoryPdfDocument(MemoryPdfPageRenderer::Document document, QStringList texts)
        : m_document(std::move(document))
        , m_texts(std::move(texts))
    {
    }

    int pageCount() const override { return int(m_document.pages.size()); }

    QSizeF pageSize(int index) const override
    {
        if (index < 0 || index >= pageCount())
            return {};
        return m_document.pages.at(index).size;
    }

    int pageRotation(int index) const override
    {
        if (index < 0 || index >= pageCount())
            return 0;
        return m_document.pages.at(index).rotation;
    }

    QString pageText(int index) const override
    {
        if (index < 0 || index >= pageCount())
            return {};
        // value() gives an empty string when the list of texts is shorter than the pages, where
        // at() would be out of range.
        return m_texts.value(index);
    }

    QImage render(int index, QSize pixels, const TaskCancellation* cancellation) override
    {
        // Cancellation is looked at once, before the image is allocated. A size with a zero or
        // negative side counts as empty and gives a null image.
        if (index < 0 || index >= pageCount() || pixels.isEmpty() || wasCancelled(cancellation))
            return {};
        QImage image(pixels, QImage::Format_RGB32);
        // The image is null if its memory cannot be allocated.
        if (image.isNull())
            return {};
        image.fill(m_document.pages.at(index).colour.rgb());
        return image;
    }

private:
    MemoryPdfPageRenderer::Document m_document;
    QStringList m_texts;
};

} // namespace

void MemoryPdfPageRenderer::addDocument(const QByteArray& data, Document document)
{
    std::lock_guard lock(m_mutex);
    // Bytes that are already registered get the new document in place of the old.
    m_documents.insert(data, std::move(document));
}

void MemoryPdfPageRenderer::addDocument(const QByteArray& data, Document document, const QStringList& pageTexts)
{
    // One lock spans both inserts, so that an open() on another thread cannot find the new pages
    // without their texts.
    std::lock_guard lock(m_mutex);
    m_documents.insert(data, std::move(document));
    m_texts.insert(data, pageTexts);
}

PdfOpenResult MemoryPdfPageRenderer::open(const QByteArray& data)
{
    std::lock_guard lock(m_mutex);
    // Counts each call, including those that end as malformed or encrypted.
    ++m_opens;
    const auto found = m_documents.constFind(data);
    if (found == m_documents.constEnd())
        return {PdfOpenResult::Status::malformed, nullptr};
    if (found->encrypted)
        return {PdfOpenResult::Status::encrypted, nullptr};
    return {PdfOpenResult::Status::opened, std::make_unique<MemoryPdfDocument>(*found, m_texts.value(data))};
}

int MemoryPdfPageRenderer::openCount() const
{
    std::lock_guard lock(m_mutex);
    return m_opens;
}

} // namespace pierlane
