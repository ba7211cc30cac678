#pragma once

// The export queue behind the Presentations to PDF window: up to twelve
// presentations, each with its own state, and an output folder. A batch
// exports the ready ones (or again those that failed or were cancelled) one
// after another through the export service, shows its progress and summary
// as one status line, can be cancelled at once, and hands the exported PDFs
// to the PDF workbench. Main thread only; nothing here blocks.

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AppNotifications;
class PresentationPDFConverter;
class TaskCancellation;

struct PresentationPDFItem {
    struct State {
        enum class Kind { exported, failed, ready, exporting, cancelled };
        Kind kind = Kind::ready;
        QUrl output;     // exported: the PDF as published
        QString message; // failed: the sentence to show

        static State exported(const QUrl& url) { return {Kind::exported, url, {}}; }
        static State failed(const QString& sentence) { return {Kind::failed, {}, sentence}; }
        static State ready() { return {Kind::ready, {}, {}}; }
        static State exporting() { return {Kind::exporting, {}, {}}; }
        static State cancelled() { return {Kind::cancelled, {}, {}}; }
        bool operator==(const State&) const = default;
    };

    QUuid id;
    QUrl url; // as the caller gave it
    State state;

    // The last path component without control or format characters, at most
    // 180 characters.
    QString name() const;
    bool operator==(const PresentationPDFItem&) const = default;
};

// What the queue hands its exported PDFs to: the PDF workbench.
struct PresentationPDFWorkbench {
    std::function<bool()> isBusy;
    std::function<void()> show;
    std::function<void(const QList<QUrl>&)> importFiles;
};

namespace PresentationPDFBatchCompletion {
// The batch notification's user info: the count of the attempted items now
// exported, with "outputExtension" "pdf"; nothing for none or more than 12.
std::optional<QVariantMap> userInfo(const QList<PresentationPDFItem>& items, const QSet<QUuid>& attemptedIDs);
} // namespace PresentationPDFBatchCompletion

class PresentationPDFModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    // `notifications` may be absent (no batch notice is posted).
    PresentationPDFModel(PresentationPDFConverter& converter, PresentationPDFWorkbench workbench,
                         AppNotifications* notifications = nullptr, QObject* parent = nullptr);
    // Cancels a running batch.
    ~PresentationPDFModel() override;

    const QList<PresentationPDFItem>& items() const { return m_items; }
    const std::optional<QUrl>& destination() const { return m_destination; }
    bool isBusy() const { return m_isBusy; }
    const QString& status() const { return m_status; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    QList<QUrl> completedURLs() const;
    int failedCount() const;
    int readyCount() const;
    bool canExport() const;

    // True when taken (also when every URL was listed already); false when
    // refused (with the sentence in errorMessage) or busy.
    bool accept(const QList<QUrl>& urls);
    void chooseDestination(const QUrl& folder);
    void remove(const QUuid& id);
    void exportItems(bool retryFailedOnly);
    void cancel();
    void organizeCompleted();

signals:
    void itemsChanged();
    void destinationChanged();
    void isBusyChanged();
    void statusChanged();
    void errorMessageChanged();

private:
    struct Batch;
    void setStatus(const QString& status);
    void setErrorMessage(const std::optional<QString>& message);
    void setBusy(bool busy);
    void setState(const QUuid& id, const PresentationPDFItem::State& state);
    void step();
    void finish();

    PresentationPDFConverter& m_converter;
    PresentationPDFWorkbench m_workbench;
    AppNotifications* m_notifications;
    QList<PresentationPDFItem> m_items;
    std::optional<QUrl> m_destination;
    bool m_isBusy = false;
    QString m_status;
    std::optional<QString> m_errorMessage;
    std::unique_ptr<Batch> m_batch;
};

} // namespace pierlane
