#pragma once

// A PDF engine for tests: its "PDF files" are short text descriptions of the
// pages they hold, which tests write with encode() and read back with
// decode(), so that reading, checking and assembling pages can be followed
// without a real PDF library. Each page carries a label that travels with
// its copies, so that a test sees which source page ended up where.

#include "platform/PdfDocumentEngine.h"

#include <QList>
#include <QString>

#include <atomic>

namespace pierlane {

struct MemoryPdfPage {
    QString label; // no spaces
    PdfPageGeometry geometry;
    // The page is there but cannot be read (page() answers nothing).
    bool unreadable = false;

    friend bool operator==(const MemoryPdfPage&, const MemoryPdfPage&) = default;
};

struct MemoryPdfFile {
    bool encrypted = false; // opens, but says it is encrypted
    bool locked = false;    // does not open without a password
    QList<MemoryPdfPage> pages;

    friend bool operator==(const MemoryPdfFile&, const MemoryPdfFile&) = default;
};

class MemoryPdfDocumentEngine : public PdfDocumentEngine {
public:
    using PdfDocumentEngine::open;
    Opened open(const QByteArray& bytes, std::optional<qint64> maximumPages) const override;
    std::unique_ptr<PdfNewDocument> createDocument() const override;

    // The bytes of `file`, and `file` back from bytes (nothing when they are
    // not such a description).
    static QByteArray encode(const MemoryPdfFile& file);
    static std::optional<MemoryPdfFile> decode(const QByteArray& bytes);
    // A file of `count` upright US Letter pages labelled `prefix`1, `prefix`2 ...
    static MemoryPdfFile letterPages(const QString& prefix, int count, double rotation = 0);

    // From now on new documents fail to be written (serialize() answers
    // nothing), or to take pages.
    void setSerializeFails(bool fails) { m_serializeFails = fails; }
    void setAppendFails(bool fails) { m_appendFails = fails; }
    // How many times open() was asked.
    int openCount() const { return m_opens.load(); }

private:
    mutable std::atomic<int> m_opens{0};
    bool m_serializeFails = false;
    bool m_appendFails = false;
};

} // namespace pierlane
