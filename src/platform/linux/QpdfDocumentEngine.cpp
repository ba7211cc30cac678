#include "platform/linux/QpdfDocumentEngine.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace pierlane {

namespace {

// A box as four numbers, normalised; a box that is not four numbers is none.
std::optional<QRectF> rectangleOf(QPDFObjectHandle box)
{
    if (!box.isArray() || box.getArrayNItems() != 4)
        return std::nullopt;
    double n[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = box.getArrayItem(i);
        if (!item.isNumber())
            return std::nullopt;
        n[i] = item.getNumericValue();
    }
    const double left = std::min(n[0], n[2]);
    const double bottom = std::min(n[1], n[3]);
    return QRectF(left, bottom, std::abs(n[2] - n[0]), std::abs(n[3] - n[1]));
}

// Whether the page tree holds more than `maximum` pages, counted as qpdf's
// own page list counts them (an entry with /Kids is a node of the tree, any
// other dictionary a page; a node reached twice counts twice) but stopping
// one page past the maximum, so that only about that many page objects are
// read. What a node holds is counted once and remembered, so that a tree
// sharing its nodes cannot make the count take longer than the file is
// long; a node met again below itself (a loop) adds nothing.
bool morePagesThan(QPDF& qpdf, qint64 maximum)
{
    struct Level {
        QPDFObjectHandle node;
        QPDFObjectHandle kids;
        int next = 0;
        // The pages found before this node: what it holds is the difference.
        qint64 before = 0;
    };
    std::vector<Level> levels;
    std::map<QPDFObjGen, qint64> counted;
    std::set<QPDFObjGen> walking;
    qint64 found = 0;
    // Takes one entry of the tree: descends into a node, counts a page.
    const auto take = [&](QPDFObjectHandle entry) {
        if (!entry.isDictionary())
            return;
        if (!entry.hasKey("/Kids")) {
            ++found;
            return;
        }
        if (entry.isIndirect()) {
            const QPDFObjGen id = entry.getObjGen();
            if (const auto known = counted.find(id); known != counted.end()) {
                found += known->second;
                return;
            }
            if (!walking.insert(id).second)
                return;
        }
        levels.push_back({entry, entry.getKey("/Kids"), 0, found});
    };
    take(qpdf.getRoot().getKey("/Pages"));
    while (!levels.empty() && found <= maximum) {
        Level& level = levels.back();
        if (!level.kids.isArray() || level.next >= level.kids.getArrayNItems()) {
            if (level.node.isIndirect()) {
                walking.erase(level.node.getObjGen());
                counted[level.node.getObjGen()] = found - level.before;
            }
            levels.pop_back();
            continue;
        }
        take(level.kids.getArrayItem(level.next++));
    }
    return found > maximum;
}

class QpdfSourceDocument : public PdfSourceDocument {
public:
    QpdfSourceDocument(QByteArray bytes, std::shared_ptr<QPDF> qpdf, std::vector<QPDFObjectHandle> pages)
        : m_bytes(std::move(bytes))
        , m_qpdf(std::move(qpdf))
        , m_pages(std::move(pages))
    {
    }

    bool isEncrypted() const override { return m_qpdf->isEncrypted(); }
    qint64 pageCount() const override { return qint64(m_pages.size()); }

    std::optional<PdfPageGeometry> page(qint64 index) const override
    {
        if (index < 0 || index >= pageCount())
            return std::nullopt;
        try {
            // The page tree's inherited attributes were pushed onto the pages
            // when the document was opened, so what the page dictionary holds
            // is exactly what a copy of it carries: a box reached only through
            // a broken /Parent chain does not count.
            QPDFObjectHandle dictionary = m_pages[size_t(index)];
            const std::optional<QRectF> media = rectangleOf(dictionary.getKey("/MediaBox"));
            if (!media)
                return std::nullopt;
            QPDFObjectHandle cropBox = dictionary.getKey("/CropBox");
            const std::optional<QRectF> crop = cropBox.isNull() ? media : rectangleOf(cropBox);
            if (!crop)
                return std::nullopt;
            PdfPageGeometry geometry{*media, *crop, 0};
            QPDFObjectHandle rotate = dictionary.getKey("/Rotate");
            if (rotate.isNumber())
                geometry.rotation = rotate.getNumericValue();
            else if (!rotate.isNull())
                return std::nullopt;
            return geometry;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    QPDFObjectHandle pageObject(qint64 index) const { return m_pages[size_t(index)]; }
    const std::shared_ptr<QPDF>& qpdf() const { return m_qpdf; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    // qpdf reads from these bytes without copying them, also while a new
    // document that took pages from here is written.
    QByteArray m_bytes;
    std::shared_ptr<QPDF> m_qpdf;
    std::vector<QPDFObjectHandle> m_pages;
};

// Appends what the writer produces to a byte array.
class ByteArrayPipeline : public Pipeline {
public:
    explicit ByteArrayPipeline(QByteArray& bytes)
        : Pipeline("pierlane-output", nullptr)
        , m_bytes(bytes)
    {
    }
    void write(unsigned char const* data, size_t length) override
    {
        if (length > size_t(std::numeric_limits<qsizetype>::max()) - size_t(m_bytes.size()))
            throw std::length_error("output too large");
        m_bytes.append(reinterpret_cast<const char*>(data), qsizetype(length));
    }
    void finish() override {}

private:
    QByteArray& m_bytes;
};

class QpdfNewDocument : public PdfNewDocument {
public:
    QpdfNewDocument()
    {
        m_qpdf.setSuppressWarnings(true);
        m_qpdf.emptyPDF();
    }

    bool appendPage(const PdfSourceDocument& source, qint64 index, int rotation) override
    {
        const auto* from = dynamic_cast<const QpdfSourceDocument*>(&source);
        if (!from || index < 0 || index >= from->pageCount())
            return false;
        try {
            // A page added a second time comes back from qpdf's copy cache as
            // the same object, which qpdf then adds as a shallow copy; the
            // rotation is therefore set on the page as it stands in the new
            // document, never on what was passed in.
            m_qpdf.addPage(from->pageObject(index), false);
            QPDFObjectHandle added = m_qpdf.getAllPages().back();
            added.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotation));
        } catch (const std::exception&) {
            return false;
        }
        if (std::find(m_sources.begin(), m_sources.end(), from->qpdf()) == m_sources.end()) {
            m_sources.push_back(from->qpdf());
            m_sourceBytes.push_back(from->bytes());
        }
        return true;
    }

    std::optional<QByteArray> serialize() override
    {
        // The output is rarely larger than the sources its pages came from:
        // room for that much is asked for at once, so the bytes are not
        // copied again and again as they grow (room never written to is
        // never made resident).
        QByteArray bytes;
        qint64 expected = 65'536;
        for (const QByteArray& source : m_sourceBytes)
            expected += source.size();
        bytes.reserve(qsizetype(std::min<qint64>(expected, std::numeric_limits<qsizetype>::max() / 2)));
        try {
            ByteArrayPipeline output(bytes);
            QPDFWriter writer(m_qpdf);
            writer.setOutputPipeline(&output);
            writer.write();
        } catch (const std::exception&) {
            return std::nullopt;
        }
        if (bytes.isEmpty())
            return std::nullopt;
        return bytes;
    }

private:
    QPDF m_qpdf;
    // Stream data of copied pages is read from their sources when the new
    // document is written, so the sources live as long as it does.
    std::vector<std::shared_ptr<QPDF>> m_sources;
    std::vector<QByteArray> m_sourceBytes;
};

} // namespace

PdfDocumentEngine::Opened QpdfDocumentEngine::open(const QByteArray& bytes, std::optional<qint64> maximumPages) const
{
    if (bytes.isEmpty())
        return {OpenStatus::unreadable, nullptr};
    auto qpdf = std::make_shared<QPDF>();
    qpdf->setSuppressWarnings(true);
    try {
        qpdf->processMemoryFile("source.pdf", bytes.constData(), size_t(bytes.size()));
        // Before the pages are loaded (and their inherited attributes pushed
        // onto each of them), which for a file of many pages takes many times
        // the memory of counting them.
        // An encrypted document is opened as it is: that is what its
        // callers refuse it for.
        if (maximumPages && !qpdf->isEncrypted() && morePagesThan(*qpdf, *maximumPages))
            return {OpenStatus::tooManyPages, nullptr};
        // Copying a page pushes these down anyway; done once here, each page
        // reads as it will be copied.
        qpdf->pushInheritedAttributesToPage();
        std::vector<QPDFObjectHandle> pages = qpdf->getAllPages();
        return {OpenStatus::opened, std::make_unique<QpdfSourceDocument>(bytes, std::move(qpdf), std::move(pages))};
    } catch (const QPDFExc& failure) {
        if (failure.getErrorCode() == qpdf_e_password)
            return {OpenStatus::locked, nullptr};
        return {OpenStatus::unreadable, nullptr};
    } catch (const std::exception&) {
        return {OpenStatus::unreadable, nullptr};
    }
}

std::unique_ptr<PdfNewDocument> QpdfDocumentEngine::createDocument() const
{
    try {
        return std::make_unique<QpdfNewDocument>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

} // namespace pierlane
