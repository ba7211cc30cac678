#pragma once

// One presentation (PPT or PPTX) to PDF through LibreOffice, published beside
// the wanted name without replacing a file. The user's file is only read:
// its bytes are checked here, written as a private copy into a private work
// folder, and the office suite converts that copy on a private profile of
// our own, never the user's, under the bounded runner (its own process
// group, a deadline, an address-space limit, killed at once on cancel). The
// work folder is removed when the conversion ends, whatever the outcome.
// Conversions run one at a time, in submission order, on a serial worker.

#include "tools/presentations/PresentationPDFError.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <variant>

namespace pierlane {

class AppNotifications;
class PdfDocumentEngine;
class SerialWorker;
class TaskCancellation;

// A published PDF's path, or why there is none.
using PresentationConversion = std::variant<QString, PresentationFailure>;

// What converts presentations for a caller on the main thread: the service
// below, or a stand-in in tests.
class PresentationPDFConverter {
public:
    virtual ~PresentationPDFConverter() = default;
    // Converts `source` towards `destination` off the calling thread and
    // calls `done` on the calling thread with the outcome. Cancelling
    // `cancellation` stops the conversion at once.
    virtual void convert(const QUrl& source, const QUrl& destination, std::shared_ptr<TaskCancellation> cancellation,
                         std::function<void(PresentationConversion)> done) = 0;
};

class PresentationPDFService : public QObject, public PresentationPDFConverter {
    Q_OBJECT
public:
    struct Environment {
        // The office suite's program (an absolute path, see
        // installedProgram()); empty or not an executable file: every
        // conversion fails as `unavailable`.
        QString program;
        // The private profile the suite runs on, created 0700 on first use
        // and reused; empty: "LibreOffice" in the application's cache folder.
        QString profileFolder;
        // Where the work folders are made; empty: the temporary folder.
        QString temporaryFolder;
        // Reads the produced PDF for its check. Required.
        const PdfDocumentEngine* pdfEngine = nullptr;
        // Told of every conversion that succeeded; may be absent.
        AppNotifications* notifications = nullptr;
        double timeoutSeconds = 0; // 0: the run's own deadline
    };

    explicit PresentationPDFService(Environment environment, QObject* parent = nullptr);
    ~PresentationPDFService() override;

    void convert(const QUrl& source, const QUrl& destination, std::shared_ptr<TaskCancellation> cancellation,
                 std::function<void(PresentationConversion)> done) override;

    // The whole conversion on the calling thread (the worker's job; also
    // what a caller that is already off the main thread may run).
    PresentationConversion perform(const QUrl& source, const QUrl& destination,
                                   TaskCancellation& cancellation) const;

    // LibreOffice's "soffice" as installed (on the search path, else where
    // Debian keeps it), or empty.
    static QString installedProgram();

    // The program used, or empty; the profile folder used.
    QString program() const;
    QString profileFolder() const;

    // The name of the private work folder of each conversion: this prefix
    // and a fresh UUID.
    static constexpr const char* workFolderPrefix = "PierLane-Presentation-";

private:
    Environment m_environment;
    std::unique_ptr<SerialWorker> m_worker;
};

} // namespace pierlane
