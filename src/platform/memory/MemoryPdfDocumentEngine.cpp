/*
 * Writes documents as UTF-8 text, a magic line followed by flag lines and one line per page, and
 * parses them back. open() decodes such bytes into a source document. A new document copies pages
 * out of a source and serializes them through the same encode(), so that its output can be opened
 * again in turn.
 */
#include "platform/memory/MemoryPdfDocumentEngine.h"

#include <QStringList>

namespace pierlane {

namespace {

const QByteArray kMagic = QByteArrayLiteral("%MEMORY-PDF");

QString number(double value)
{
    // Seventeen significant digits bring a finite double back exactly; with sixteen, the sum 0.1 +
    // 0.2 would come back as 0.3.
    return QString::number(value, 'g', 17);
}

class MemorySourceDocument : public PdfSourceDocument {
public:
    explicit MemorySourceDocument(MemoryPdfFile file)
        : m_file(std::move(file))
    {
    }
    bool isEncrypted() const override { return m_file.encrypted; }
    qint64 pageCount() const override { return m_file.pages.size(); }
    std::optional<PdfPageGeometry> page(qint64 index) const override
    {
        if (index < 0 || index >= m_file.pages.size() || m_file.pages[index].unreadable)
            return std::nullopt;
        return m_file.pages[index].geometry;
    }
    const MemoryPdfFile& file() const { return m_file; }

private:
    MemoryPdfFile m_file;
};

class MemoryNewDocument : public PdfNewDocument {
public:
    MemoryNewDocument(bool appendFails, bool serializeFails)
        : m_appendFails(appendFails)
        , m_serializeFails(serializeFails)
    {
    }
    bool appendPage(const PdfSourceDocument& source, qint64 index, int rotation) override
    {
        // Labels can be copied only from a source of this engine; another kind casts to null and
        // is refused. The page is taken from the file and not through page(), so an unreadable one
        // is copied too and stays unreadable.
        const auto* memory = dynamic_cast<const MemorySourceDocument*>(&source);
        if (m_appendFails || !memory || index < 0 || index >= memory->file().pages.size())
            return false;
        MemoryPdfPage copy = memory->file().pages[index];
        // Replaces the source page's rotation instead of adding to it: a page at 90 appended with
        // 0 ends up at 0.
        copy.geometry.rotation = rotation;
        m_file.pages.append(copy);
        return true;
    }
    std::optional<QByteArray> serialize() override
    {
        if (m_serializeFails)
            return std::nullopt;
        return MemoryPdfDocumentEngine::encode(m_file);
    }

private:
    MemoryPdfFile m_file;
    bool m_appendFails;
    bool m_serializeFails;
};

} // namespace

PdfDocumentEngine::Opened MemoryPdfDocumentEngine::open(const QByteArray& bytes,
                                                        std::optional<qint64> maximumPages) const
{
    // Counted before decoding, so attempts that fail count as well.
    ++m_opens;
    std::optional<MemoryPdfFile> file = decode(bytes);
    if (!file)
        return {OpenStatus::unreadable, nullptr};
    if (file->locked)
        return {OpenStatus::locked, nullptr};
    // The limit itself is allowed: with a maximum of 3, three pages open and four do not. An
    // encrypted file skips this check and opens whatever its length, while a locked one has
    // already been turned away above.
    if (maximumPages && !file->encrypted && file->pages.size() > *maximumPages)
        return {OpenStatus::tooManyPages, nullptr};
    return {OpenStatus::opened, std::make_unique<MemorySourceDocument>(std::move(*file))};
}

std::unique_ptr<PdfNewDocument> MemoryPdfDocumentEngine::createDocument() const
{
    return std::make_unique<MemoryNewDocument>(m_appendFails, m_serializeFails);
}

QByteArray MemoryPdfDocumentEngine::encode(const MemoryPdfFile& file)
{
    QStringList lines{QString::fromLatin1(kMagic)};
    if (file.encrypted)
        lines.append(QStringLiteral("encrypted"));
    if (file.locked)
        lines.append(QStringLiteral("locked"));
    for (const MemoryPdfPage& page : file.pages) {
        const QRectF& m = page.geometry.mediaBox;
        const QRectF& c = page.geometry.cropBox;
        // A page line has 11 fields parted by single spaces: the word, the label and nine numbers,
        // with a twelfth if unreadable. A space in the label would shift the numbers, and decode()
        // would refuse the whole file.
        QStringList fields{QStringLiteral("page"), page.label};
        for (double value : {m.x(), m.y(), m.width(), m.height(), c.x(), c.y(), c.width(), c.height(),
                             page.geometry.rotation})
            fields.append(number(value));
        if (page.unreadable)
            fields.append(QStringLiteral("unreadable"));
        lines.append(fields.join(u' '));
    }
    return lines.join(u'\n').toUtf8() + '\n';
}

std::optional<MemoryPdfFile> MemoryPdfDocumentEngine::decode(const QByteArray& bytes)
{
    // The newline belongs to the test, so a first line that merely begins with the magic is
    // refused.
    if (!bytes.startsWith(kMagic + '\n'))
        return std::nullopt;
    MemoryPdfFile file;
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u' ');
        if (fields == QStringList{QStringLiteral("encrypted")}) {
            file.encrypted = true;
            continue;
        }
        if (fields == QStringList{QStringLiteral("locked")}) {
            file.locked = true;
            continue;
        }
        if (fields.size() < 11 || fields.size() > 12 || fields[0] != QLatin1String("page"))
            return std::nullopt;
        double values[9];
        for (int v = 0; v < 9; ++v) {
            bool ok = false;
            values[v] = fields[2 + v].toDouble(&ok);
            if (!ok)
                return std::nullopt;
        }
        MemoryPdfPage page;
        page.label = fields[1];
        page.geometry.mediaBox = QRectF(values[0], values[1], values[2], values[3]);
        page.geometry.cropBox = QRectF(values[4], values[5], values[6], values[7]);
        page.geometry.rotation = values[8];
        if (fields.size() == 12) {
            if (fields[11] != QLatin1String("unreadable"))
                return std::nullopt;
            page.unreadable = true;
        }
        file.pages.append(page);
    }
    return file;
}

MemoryPdfFile MemoryPdfDocumentEngine::letterPages(const QString& prefix, int count, double rotation)
{
    MemoryPdfFile file;
    // Labels count from 1 and indexes from 0, so prefix "a" puts a3 at index 2. A count of zero or
    // less gives a file without pages.
    for (int i = 1; i <= count; ++i) {
        const QRectF letter(0, 0, 612, 792);
        file.pages.append({prefix + QString::number(i), {letter, letter, rotation}, false});
    }
    return file;
}

} // namespace pierlane
