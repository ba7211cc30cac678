#pragma once

// The state of one PDF workbench window: the imported sources, the page
// assembly with its selection, a busy flag, the status and error lines and
// the file the last export wrote. It imports PDFs (from the file chooser, a
// drop, the notch's file shelf or the presentation exporter), exports the
// selected pages, removes pages, and draws and caches page previews. The
// heavy part runs on the model's own export service, one request at a time;
// every operation carries a generation, and a result whose generation is no
// longer current is dropped without touching the state.
//
// Main thread only. The window controller keeps one model for the life of
// the application.

#include "foundation/TaskCancellation.h"
#include "platform/PdfDocumentEngine.h"
#include "platform/PdfPageRenderer.h"
#include "tools/pdf/PDFWorkbenchService.h"
#include "tools/pdf/PDFWorkbenchValues.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace pierlane {

class PDFWorkbenchModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    // The status lines, word for word.
    static QString idleStatus() { return QStringLiteral("Original PDFs are never changed."); }

    // Each preview's cost in the cache: 176 × 176 pixels of 4 bytes.
    static constexpr int thumbnailCost = 123'904;

    PDFWorkbenchModel(const PdfDocumentEngine& engine, PdfPageRenderer& renderer, QObject* parent = nullptr);
    ~PDFWorkbenchModel() override;

    const PDFWorkbenchAssembly& assembly() const { return m_assembly; }
    // The page list writes its selection, moves and turns through this.
    void setAssembly(PDFWorkbenchAssembly assembly);
    const QList<PDFWorkbenchSource>& sources() const { return m_sources; }
    bool isBusy() const { return m_isBusy; }
    const QString& status() const { return m_status; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QUrl>& exportedURL() const { return m_exportedURL; }
    const PDFWorkbenchLimits& limits() const { return m_limits; }

    // Starts an import of `urls` unless busy or the list is empty.
    void importFiles(const QList<QUrl>& urls);
    // The URLs of a drop are taken at once: a drop that would keep nothing
    // (too many items, an item that is not a PDF file) is refused here, with
    // the error line set, and true means an import was started.
    bool receiveDrop(const QMimeData& drop);
    // Exports the selected pages to `destination` (never replacing a file).
    void exportTo(const QUrl& destination);
    // The window's cancel control: shows `status` and stops the running
    // operation, which then reports its cancellation.
    void cancelOperation(const QString& status);
    void removeSelected();
    void clear();
    // The error alert went away, however it was dismissed.
    void dismissError() { setErrorMessage(std::nullopt); }
    // Stops the running operation; pages and sources stay for the next
    // opening, and the stopped operation reports nothing.
    void windowClosed();

    // The preview of `page`, from the cache or drawn on the service's worker;
    // `deliver` gets nothing when it cannot be drawn, when `cancellation`
    // (if any) was cancelled, or when the page was turned or removed
    // meanwhile. It may be called before thumbnail() returns.
    using ThumbnailDelivery = std::function<void(std::optional<QImage>)>;
    void thumbnail(const PDFWorkbenchPage& page, ThumbnailDelivery deliver,
                   std::shared_ptr<TaskCancellation> cancellation = nullptr);
    // The cache's key for `page`: its id in upper case, a hyphen and its
    // rotation.
    static QString thumbnailKey(const PDFWorkbenchPage& page);
    bool hasThumbnail(const PDFWorkbenchPage& page) const { return m_thumbnails.contains(thumbnailKey(page)); }

signals:
    void assemblyChanged();
    void sourcesChanged();
    void isBusyChanged();
    void statusChanged();
    void errorMessageChanged();
    void exportedURLChanged();

private:
    QUuid begin(const QString& status);
    void fail(const std::variant<PDFWorkbenchError, PDFWorkbenchCancelled>& failure, const QUuid& token);
    void startImport(const QList<QUrl>& urls);
    void finish();

    void setBusy(bool busy);
    void setStatus(const QString& status);
    void setErrorMessage(std::optional<QString> message);
    void setExportedURL(std::optional<QUrl> url);
    void setSources(QList<PDFWorkbenchSource> sources);

    PDFWorkbenchService m_service;
    PDFWorkbenchAssembly m_assembly;
    QList<PDFWorkbenchSource> m_sources;
    bool m_isBusy = false;
    QString m_status = idleStatus();
    std::optional<QString> m_errorMessage;
    std::optional<QUrl> m_exportedURL;
    QCache<QString, QImage> m_thumbnails;
    std::shared_ptr<TaskCancellation> m_operation;
    QUuid m_generation = QUuid::createUuid();
    PDFWorkbenchLimits m_limits;
};

} // namespace pierlane
