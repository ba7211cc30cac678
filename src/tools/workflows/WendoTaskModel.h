#pragma once

// The state behind the Ask Wendo window: the reviewed way of running one
// workflow over a few files. The chosen files are inspected off the main
// thread, the recipes that fit them are offered, the picked recipe becomes a
// plan of numbered steps, an output folder is chosen, and only then does the
// plan run through the executor, each saved file collected as it is
// reported. A status line and an optional error line say at every moment
// what happened and what to do next.
//
// Lives on the main thread; every field the window shows is published.
// Each inspection and run carries the generation it started under and is
// dropped when the generation has moved on. At most one of them is in
// flight: whatever would start another refuses while busy.

#include "tools/workflows/WendoTaskExecutor.h"
#include "tools/workflows/WendoTaskFiles.h"
#include "tools/workflows/WendoTaskPolicy.h"
#include "tools/workflows/WendoTaskValues.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class ImageCodecs;
class PdfDocumentEngine;
class TaskCancellation;

class WendoTaskModel : public QObject {
    Q_OBJECT
public:
    // What does the long work, off the main thread: each call gets an
    // inspector and an executor of its own and hands its end to `done`, on
    // any thread; the model takes it up on the main thread.
    struct Work {
        using Inspected = std::function<void(const WendoTaskFiles::Inspection& inspection)>;
        using Inspect = std::function<void(const QList<QUrl>& urls, std::shared_ptr<TaskCancellation> cancellation,
                                           Inspected done)>;
        using Ran = std::function<void(const WendoTaskExecutor::Done& done)>;
        // Calls `event` on the run's thread, one event at a time and in
        // order, all before `done`.
        using Run = std::function<void(const WendoTaskPlan& plan, const QUrl& folder,
                                       WendoTaskExecutor::EventHandler event,
                                       std::shared_ptr<TaskCancellation> cancellation, Ran done)>;

        Inspect inspect;
        Run run;
        // What this machine's converter can write: for the offered recipes,
        // the plans and the sentences of the converter's refusals.
        WendoTaskPolicy::Capabilities capabilities;
    };
    // A new inspector over `codecs` and `engine` for every inspection and
    // every run, the executor over `services`; all outlive the model's work.
    static Work workOver(const ImageCodecs& codecs, const PdfDocumentEngine& engine,
                         WendoTaskExecutor::Services services);

    // The open panels for the input files and the output folder, shown on the
    // window that presents the model; absent ones do nothing (no window).
    struct Panels {
        std::function<void(std::function<void(const QList<QUrl>&)> chosen)> chooseFiles;
        std::function<void(std::function<void(const QUrl&)> chosen)> chooseFolder;
        // Closes an open panel and forgets its request.
        std::function<void()> cancel;
    };

    // In preview mode the first twelve of `previewFiles` are the files as
    // given and the model never inspects, opens panels or runs; otherwise
    // `previewFiles` is ignored.
    explicit WendoTaskModel(Work work, bool previewOnly = false, const QList<WendoTaskFile>& previewFiles = {},
                            QObject* parent = nullptr);
    // Cancels nothing: work still under way is dropped when it ends.
    ~WendoTaskModel() override;

    WendoTaskPhase phase() const { return m_phase; }
    const QList<WendoTaskFile>& files() const { return m_files; }
    const std::optional<WendoTaskPlan>& reviewedPlan() const { return m_reviewedPlan; }
    const std::optional<QUrl>& outputDirectory() const { return m_outputDirectory; }
    const QList<WendoTaskResult>& results() const { return m_results; }
    const QString& status() const { return m_status; }
    const std::optional<QString>& error() const { return m_error; }
    bool previewOnly() const { return m_previewOnly; }

    // Checking, running or cancelling.
    bool isBusy() const;
    // Not busy, reviewing a plan, a folder chosen and not a preview.
    bool canRun() const;
    // The recipes offered for the files now, in their order.
    QList<WendoTaskRecipe> recipes() const;
    // Whether an inspection or a run is held.
    bool hasTask() const { return m_task != nullptr; }

    void setPanels(Panels panels);

    // "Choose Files…": the files panel, its answer to chooseFiles(urls).
    void chooseFiles();
    // Inspects `urls` in the given order.
    void chooseFiles(const QList<QUrl>& urls);
    void plan(WendoTaskRecipe recipe);
    // "Choose Folder…": the folder panel, its answer to takeOutputFolder().
    void chooseOutputFolder();
    // The folder panel's answer: taken when not busy and a file URL.
    void takeOutputFolder(const QUrl& folder);
    // Swaps the file at `url` with the one `offset` places away.
    void moveFile(const QUrl& url, qsizetype offset);
    // "Run Workflow": nothing unless canRun().
    void run();
    // "Cancel", and the window's closing: the open panel and the task.
    void cancel();

signals:
    void phaseChanged();
    void filesChanged();
    void reviewedPlanChanged();
    void outputDirectoryChanged();
    void resultsChanged();
    void statusChanged();
    void errorChanged();

private:
    void setPhase(WendoTaskPhase phase);
    void setFiles(QList<WendoTaskFile> files);
    void setReviewedPlan(std::optional<WendoTaskPlan> plan);
    void setResults(QList<WendoTaskResult> results);
    void setStatus(const QString& status);
    void setError(std::optional<QString> error);

    void inspected(const QUuid& generation, const WendoTaskFiles::Inspection& inspection);
    void receive(const WendoTaskExecutionEvent& event, const QUuid& generation);
    void ran(const QUuid& generation, const WendoTaskExecutor::Done& done);
    QList<FileConversionCapability> capabilities() const;

    Work m_work;
    Panels m_panels;
    WendoTaskPhase m_phase = WendoTaskPhase::selection;
    QList<WendoTaskFile> m_files;
    std::optional<WendoTaskPlan> m_reviewedPlan;
    std::optional<QUrl> m_outputDirectory;
    QList<WendoTaskResult> m_results;
    QString m_status;
    std::optional<QString> m_error;
    const bool m_previewOnly;
    // The running inspection's or run's cancellation: its handle.
    std::shared_ptr<TaskCancellation> m_task;
    QUuid m_generation = QUuid::createUuid();
};

} // namespace pierlane
