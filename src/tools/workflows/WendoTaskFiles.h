#pragma once

// What each file chosen for a workflow is, and whether the selection as a
// whole can be used: decided from the files' bytes alone (the name matters
// only for presentations), images recognised from their headers without
// decoding a pixel, PDFs from their page boxes without drawing a page. The
// window model inspects a selection as soon as it is chosen; the executor
// inspects the same URLs again right before a run and compares, so the
// records double as the fingerprint of the inputs. The same checks validate
// every file a run writes.
//
// inspect() runs on the inspector's own worker, one inspection at a time;
// inspectNow() and validateOutput() run on the calling thread. Blocking;
// never on the main thread.

#include "tools/workflows/WendoTaskValues.h"

#include <QFuture>
#include <QThreadPool>

#include <memory>

namespace pierlane {

class ImageCodecs;
class PdfDocumentEngine;
class TaskCancellation;

namespace WendoTaskLimits {
inline constexpr qsizetype files = 12;
inline constexpr qint64 fileBytes = 67'108'864;
inline constexpr qint64 selectionBytes = 134'217'728;
inline constexpr qint64 pdfBytes = 33'554'432;
inline constexpr qint64 pdfPages = 300;
inline constexpr qint64 selectionPDFPages = 300;
inline constexpr double pageSide = 20'000;
inline constexpr qint64 imageSide = 16'384;
inline constexpr qint64 imagePixels = 24'000'000;
// 96 MiB at four bytes a pixel.
inline constexpr qint64 imageDecodedPixels = 25'165'824;
// "%PDF-" lying wholly within these first bytes makes a PDF.
inline constexpr qsizetype pdfSignatureWindow = 1'024;
inline constexpr qint64 outputBytes = 201'326'592;
inline constexpr qint64 outputPDFPages = 2'000;
} // namespace WendoTaskLimits

class WendoTaskFiles {
public:
    using Inspection = WendoTaskOutcome<QList<WendoTaskFile>>;
    using Validation = WendoTaskOutcome<std::monostate>;

    // `codecs` recognises images, `engine` opens PDFs; both outlive the
    // inspector and are safe from its worker.
    WendoTaskFiles(const ImageCodecs& codecs, const PdfDocumentEngine& engine);
    // Waits for the inspection under way.
    ~WendoTaskFiles();

    WendoTaskFiles(const WendoTaskFiles&) = delete;
    WendoTaskFiles& operator=(const WendoTaskFiles&) = delete;

    // A file URL naming this machine: no host, an empty one or "localhost".
    static bool isLocalFileURL(const QUrl& url);
    // The local path of such a URL, whichever way its host is spelt.
    static QString localPath(const QUrl& url);

    // inspectNow on the worker, behind the inspections before it.
    QFuture<Inspection> inspect(QList<QUrl> urls, std::shared_ptr<TaskCancellation> cancellation = nullptr);

    // One record per URL in the given order, or the first failure: 1 to 12
    // distinct local file URLs (selection), each read whole under 64 MiB
    // (the reader's failures), 128 MiB together and 32 MiB a PDF
    // (selection); a presentation by its extension and signature, a PDF by
    // "%PDF-" in its first KiB unless it begins with an image signature,
    // anything else an image (unsupported when it is none of these or fails
    // their checks); at most 300 PDF pages together (pageLimit).
    Inspection inspectNow(const QList<QUrl>& urls, const TaskCancellation* cancellation = nullptr) const;

    // Whether the file written at `url` reads back whole as a file of
    // `format`: a PDF of 1 to 2,000 sound pages, or one still image of that
    // format. invalidOutput for an image of another format; otherwise the
    // failure of the check that refused it.
    Validation validateOutput(const QUrl& url, FileConversionFormat format,
                              const TaskCancellation* cancellation = nullptr) const;

private:
    WendoTaskOutcome<WendoTaskFile> classify(const QUrl& url, qint64& total,
                                             const TaskCancellation* cancellation) const;
    WendoTaskOutcome<qint64> pdfPages(const QByteArray& data, qint64 maximum,
                                      const TaskCancellation* cancellation) const;
    WendoTaskOutcome<FileConversionFormat> imageFormat(const QByteArray& data) const;

    const ImageCodecs& m_codecs;
    const PdfDocumentEngine& m_engine;
    QThreadPool m_worker;
};

} // namespace pierlane
