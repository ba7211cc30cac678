#pragma once

// A PDF page renderer for tests: it knows the documents a test registers by
// their exact bytes (any other bytes are malformed), reports their pages as
// described, and draws each page as a plain fill of its colour over the
// requested pixel size. It counts how often it opened a document, so that a
// test can tell that a file was parsed once for many pages.
//
// Any thread: the registry and the count are guarded.

#include "platform/PdfPageRenderer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>

#include <mutex>

namespace pierlane {

class MemoryPdfPageRenderer : public PdfPageRenderer {
public:
    struct Page {
        // The size the page shows at (its rotation applied), in points.
        QSizeF size;
        int rotation = 0;
        QColor colour = Qt::white;
    };
    struct Document {
        QList<Page> pages;
        bool encrypted = false;
    };

    // `data` opens as `document` from now on.
    void addDocument(const QByteArray& data, Document document);
    // The same, with the text layer of each page in order (pages past the
    // list have none).
    void addDocument(const QByteArray& data, Document document, const QStringList& pageTexts);

    PdfOpenResult open(const QByteArray& data) override;

    int openCount() const;

private:
    mutable std::mutex m_mutex;
    QHash<QByteArray, Document> m_documents;
    QHash<QByteArray, QStringList> m_texts;
    int m_opens = 0;
};

} // namespace pierlane
