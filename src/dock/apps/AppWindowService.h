#pragma once

// The window list of one application, for its popover: what the view draws
// (the windows, whether a listing runs, whether access is missing, a status
// sentence, the window whose action runs) and the requests it makes. One
// request runs at a time; a result that arrives after its request was
// superseded is dropped. The window system is only touched on a worker
// thread. Main thread only.

#include "dock/apps/AppWindowWorker.h"
#include "foundation/SerialWorker.h"
#include "platform/AppWindowAccess.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AppWindowService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<pierlane::AppWindowItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool permissionRequired READ permissionRequired NOTIFY permissionRequiredChanged)
    Q_PROPERTY(std::optional<QString> message READ message NOTIFY messageChanged)
    Q_PROPERTY(std::optional<QUuid> pending READ pending NOTIFY pendingChanged)

public:
    static inline const QString noWindowsMessage = QStringLiteral("No windows open");

    // `access` is the window system the worker uses (the shell hands in the
    // session's); none: an empty in-memory one that trusts.
    explicit AppWindowService(std::shared_ptr<AppWindowAccess> access = nullptr, QObject* parent = nullptr);
    // Cancels the running request and waits for the worker to let go.
    ~AppWindowService() override;

    const QList<AppWindowItem>& items() const { return m_items; }
    bool loading() const { return m_loading; }
    bool permissionRequired() const { return m_permissionRequired; }
    const std::optional<QString>& message() const { return m_message; }
    const std::optional<QUuid>& pending() const { return m_pending; }

    // Lists the windows of process `pid`. Ignored while a listing or an
    // action runs.
    void refresh(qint32 pid);
    // Runs `action` on the listed window `item`. `completion` receives true
    // after success and false after a failure; it is not called when the
    // request is ignored (no listing yet, or busy) or superseded. A
    // successful minimise or close lists the windows again.
    void perform(AppWindowAction action, const AppWindowItem& item, std::function<void(bool)> completion);
    // Ends all work and forgets the windows; the message and the permission
    // flag stay.
    void stop();

signals:
    void itemsChanged();
    void loadingChanged();
    void permissionRequiredChanged();
    void messageChanged();
    void pendingChanged();

private:
    // The cancellation flag of the running listing or action.
    using Task = std::shared_ptr<std::atomic_bool>;

    void finishListing(const Task& task, int generation, const AppWindowListing& listing);
    void finishAction(const Task& task, int generation, AppWindowAction action, qint32 pid,
                      const AppWindowOutcome& outcome, const std::function<void(bool)>& completion);
    void checkTrust(int generation);
    Task startTask();

    void setItems(const QList<AppWindowItem>& items);
    void setLoading(bool loading);
    void setPermissionRequired(bool required);
    void setMessage(const std::optional<QString>& message);
    void setPending(const std::optional<QUuid>& pending);

    std::shared_ptr<AppWindowAccess> m_access;
    QList<AppWindowItem> m_items;
    bool m_loading = false;
    bool m_permissionRequired = false;
    std::optional<QString> m_message;
    std::optional<QUuid> m_pending;
    // Used only on the queue's thread.
    std::shared_ptr<AppWindowWorker> m_worker;
    Task m_task;
    int m_generation = 0;
    std::optional<qint32> m_pid;
    // Last: destroyed first, so no job outlives what it uses.
    SerialWorker m_queue;
};

} // namespace pierlane
