#pragma once

// Drawing the pages of a PDF held in memory: how many pages it has, the size
// each shows at, and a page drawn over white into a picture of a given pixel
// size. The converter turns a one-page PDF into a picture through it and the
// PDF workbench draws its page previews; the application's backend is
// Poppler in a module of its own (ModulePdfPageRenderer), tests use
// MemoryPdfPageRenderer.
//
// A document is opened once and its pages drawn as often as needed, so that
// many previews parse the file once. One document is used by one thread at a
// time; different documents may be used on different threads at once.
//
// Errors: nothing throws; opening answers how it went and drawing answers a
// null picture when it could not draw.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

namespace pierlane {

class TaskCancellation;

class PdfPageDocument {
public:
    virtual ~PdfPageDocument() = default;

    virtual int pageCount() const = 0;

    // The size page `index` (from 0) shows at, in points: its crop box
    // within its media box, with the page's own rotation applied (a
    // portrait page turned by 90 degrees is wider than high). Empty for an
    // index out of range, and for a page whose boxes do not overlap.
    virtual QSizeF pageSize(int index) const = 0;
    // The page's own rotation in degrees clockwise: 0, 90, 180 or 270.
    virtual int pageRotation(int index) const = 0;

    // Page `index` drawn upright (its own rotation applied) over opaque
    // white, stretched to exactly `pixels`, in an opaque 32-bit format. Null
    // when the index is out of range, `pixels` is empty, the page cannot be
    // drawn, or `cancellation` (when given) was cancelled before or while
    // it was drawn. Blocks the calling thread.
    virtual QImage render(int index, QSize pixels, const TaskCancellation* cancellation = nullptr) = 0;
    // The text of page `index` in reading order, lines ending with a line
    // break; empty for a page without a text layer or out of range. Blocks
    // the calling thread.
    virtual QString pageText(int index) const = 0;
};

struct PdfOpenResult {
    enum class Status {
        opened,
        // Not a PDF, or one too damaged to read.
        malformed,
        // Protected by encryption, also when it opens without a password.
        encrypted,
    };

    Status status = Status::malformed;
    // Set exactly when `status` is opened.
    std::unique_ptr<PdfPageDocument> document;
};

class PdfPageRenderer {
public:
    virtual ~PdfPageRenderer() = default;

    // Opens the PDF in `data`; the document keeps its own copy of what it
    // needs. Any thread.
    virtual PdfOpenResult open(const QByteArray& data) = 0;
};

} // namespace pierlane
