#pragma once

// The structure of PDF files held in memory: opening a document from its
// bytes, the geometry of its pages, and building a new document from copies
// of pages of opened ones. Drawing pages is not part of it (that is the page
// renderer's work). The application's backend is qpdf
// (QpdfDocumentEngine); tests use MemoryPdfDocumentEngine.
//
// Documents and new documents are used on one thread at a time; the engine
// itself may be asked from any thread.

#include <QByteArray>
#include <QRectF>

#include <memory>
#include <optional>

namespace pierlane {

// One page as the file describes it, in PDF points. Boxes are normalised:
// origin at the smaller corner, width and height not negative; a box whose
// numbers are not finite keeps them, so that a check can refuse it.
struct PdfPageGeometry {
    QRectF mediaBox;
    // The media box where the page gives no crop box of its own.
    QRectF cropBox;
    // The page's own /Rotate in degrees, clockwise, as written (inherited
    // from the page tree where the page has none; 0 when nothing gives one).
    // A value that is not a whole number is kept, so that a check can refuse
    // it.
    double rotation = 0;

    // Spelt out: the qpdf backend's fuzz build compiles this header as C++17
    // (see fuzz/CMakeLists.txt).
    friend bool operator==(const PdfPageGeometry& a, const PdfPageGeometry& b)
    {
        return a.mediaBox == b.mediaBox && a.cropBox == b.cropBox && a.rotation == b.rotation;
    }
    friend bool operator!=(const PdfPageGeometry& a, const PdfPageGeometry& b) { return !(a == b); }
};

class PdfSourceDocument {
public:
    virtual ~PdfSourceDocument() = default;

    // Encrypted, also when it opened without a password.
    virtual bool isEncrypted() const = 0;
    virtual qint64 pageCount() const = 0;
    // The page at zero-based `index`; nothing when there is none or its
    // boxes or rotation cannot be read.
    virtual std::optional<PdfPageGeometry> page(qint64 index) const = 0;
};

class PdfNewDocument {
public:
    virtual ~PdfNewDocument() = default;

    // Appends a copy of page `index` of `source` (a document of the same
    // engine) carrying `rotation` (0, 90, 180 or 270) in place of its own.
    // The same page may be appended any number of times: each time is a copy
    // of its own with its own rotation. False when the page cannot be copied.
    virtual bool appendPage(const PdfSourceDocument& source, qint64 index, int rotation) = 0;
    // The new document's bytes; nothing when it cannot be written.
    virtual std::optional<QByteArray> serialize() = 0;
};

class PdfDocumentEngine {
public:
    virtual ~PdfDocumentEngine() = default;

    enum class OpenStatus {
        opened,
        // The bytes are not a PDF that can be read.
        unreadable,
        // The document needs a password to open.
        locked,
        // The document has more pages than the caller takes; none of them
        // was loaded.
        tooManyPages,
    };
    struct Opened {
        OpenStatus status = OpenStatus::unreadable;
        // Present when opened.
        std::unique_ptr<PdfSourceDocument> document;
    };

    // Opens the document in `bytes`. The document keeps a reference to the
    // bytes (QByteArray shares them) for as long as it lives. With
    // `maximumPages`, a document of more pages is answered tooManyPages: its
    // page tree is counted, up to one page past the maximum, before any page
    // is loaded, so that refusing a file of many pages costs what counting
    // that many does, not what loading them all would. An encrypted document
    // is opened whatever its pages (it is refused for its encryption).
    virtual Opened open(const QByteArray& bytes, std::optional<qint64> maximumPages) const = 0;
    // Every page, however many.
    Opened open(const QByteArray& bytes) const { return open(bytes, std::nullopt); }
    // A new document without pages, outline or document attributes.
    virtual std::unique_ptr<PdfNewDocument> createDocument() const = 0;
};

} // namespace pierlane
