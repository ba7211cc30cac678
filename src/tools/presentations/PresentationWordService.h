#pragma once

// A presentation's slide text as an editable Word document, made without
// any presentation program: a private copy of the PPTX is checked with the
// package rules, the parts the outline needs are inflated in process from
// the checked central directory, the slides are read in the order the
// presentation declares, and the outline (a heading "Slide n" per slide,
// then its paragraphs) is published beside the chosen name without
// replacing anything. Images, layout, notes and formatting are not carried
// over. Every failure is a presentation error or, for the system's own
// failures and the output writer's, the general one.

#include "foundation/SerialWorker.h"
#include "tools/presentations/PresentationPDFError.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace pierlane {

class TaskCancellation;

// The URL the document was published under, or why there is none.
using PresentationWordOutcome = std::variant<QUrl, PresentationFailure>;

class PresentationWordService : public QObject {
    Q_OBJECT
public:
    struct Settings {
        // Where the private work folders are made ("PierLane-Word-" and a
        // fresh UUID); the system's temporary folder by default.
        QString temporaryFolder;
        // Seconds on a monotonic clock, for the part-reading budget.
        std::function<double()> clock;
    };

    // Limits of one conversion; none is a setting.
    static constexpr qint64 maximumPresentationBytes = 67'108'864;
    static constexpr double partReadingBudgetSeconds = 20.0;
    static constexpr qint64 maximumDocumentCharacters = 1'000'000;
    static constexpr qint64 maximumDocumentBytes = 16'777'216;

    explicit PresentationWordService(QObject* parent = nullptr);
    PresentationWordService(Settings settings, QObject* parent = nullptr);
    ~PresentationWordService() override;

    // Queues the conversion of the PPTX `source` into a DOCX at
    // `destination` (or the output writer's numbered variant of it) behind
    // any other; `done` runs once on this object's thread with the outcome
    // (never, for a conversion still queued when the service is destroyed).
    // The token answered stops the conversion when cancelled: at its next
    // checkpoint it ends with `cancelled` and leaves nothing behind.
    std::shared_ptr<TaskCancellation> convert(const QUrl& source, const QUrl& destination,
                                              std::function<void(PresentationWordOutcome)> done);

    // The conversion itself, on the calling thread (the queue runs this).
    static PresentationWordOutcome perform(const QUrl& source, const QUrl& destination,
                                           const TaskCancellation& cancellation, const Settings& settings);

    // Blocks until every queued conversion has ended.
    void waitForDone() { m_queue.waitForDone(); }

private:
    Settings m_settings;
    SerialWorker m_queue;
};

} // namespace pierlane
