#pragma once

#include "platform/Keychain.h"
#include "widgets/live/RefreshBudget.h"
#include "widgets/personal/ConnectorStorage.h"
#include "widgets/personal/ContributionCalendar.h"
#include "widgets/personal/GitHubCLI.h"
#include "widgets/personal/GitHubClient.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace pierlane {

class UserDefaults;

// The GitHub widget's account and contribution calendar: which account is
// connected and how (through gh, or a user name with a token kept in the
// keychain), the last calendar's days and total, a one-line status and a busy
// flag. It fetches on request and every 15 minutes while the widget is shown,
// paced by a refresh budget, and keeps the last calendar in a cache file so a
// restart shows it at once. Main thread only.
class GitHubService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString username READ username NOTIFY usernameChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY totalChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool usesCLI READ usesCLI NOTIFY usesCLIChanged)

public:
    static constexpr int refreshIntervalMs = 900 * 1000;
    static constexpr int refreshToleranceMs = 60 * 1000;

    // What the service works with; every part left empty takes the
    // process's own.
    struct Environment {
        UserDefaults* defaults = nullptr;      // none: the service's own in memory
        ConnectorStorage* storage = nullptr;   // none: one of its own over `keychain`
        Keychain* keychain = nullptr;          // none: no token is kept
        ConnectorKeychain::AccessProvider access;
        std::optional<QString> cacheFile;      // none: github-activity.json in the data folder
        std::function<QDateTime()> now;        // none: the system clock
        GitHubClient::Options client;
        GitHubCLI::Options cli;
    };

    explicit GitHubService(bool preview = false, QObject* parent = nullptr);
    GitHubService(bool preview, Environment environment, QObject* parent = nullptr);
    ~GitHubService() override;

    bool isPreview() const { return m_preview; }

    QString username() const { return m_username; }
    QList<ContributionDay> days() const { return m_days; }
    qint64 total() const { return m_total; }
    // One line on the contribution feed's connection.
    QString status() const { return m_status; }
    void setStatus(const QString& status);
    bool loading() const { return m_loading; }
    std::optional<QDateTime> updated() const { return m_updated; }
    bool usesCLI() const { return m_usesCLI; }
    const RefreshBudget& budget() const { return m_budget; }
    QString cacheFile() const { return m_cache; }
    ConnectorStorage* storage() const { return m_storage; }

    // Runs (true) or ends (false) the periodic refresh; nothing in a preview.
    void setActive(bool active);
    bool isActive() const { return m_timer != nullptr; }
    // Ends the periodic refresh and the running task.
    void stop();
    int stopCount() const { return m_stopCount; }

    // Connects with a user name and a personal access token (both trimmed);
    // the token is stored only after GitHub accepted it.
    void connect(const QString& username, const QString& token);
    // Connects through gh; nothing while a task runs.
    void connectCLI();
    // Fetches the connected account's calendar when the budget allows;
    // `force` skips freshness and back-off.
    void refresh(bool force);
    // Forgets the account, its calendar, the stored token and the cache.
    void disconnect();

    // The cache document's bytes for these values, keys in the order
    // username, days, total, updated (seconds since 2001-01-01 UTC).
    static QByteArray encodeSnapshot(const QString& username, const QList<ContributionDay>& days, qint64 total,
                                     const QDateTime& updated);

signals:
    void usernameChanged();
    void daysChanged();
    void totalChanged();
    void statusChanged();
    void loadingChanged();
    void updatedChanged();
    void usesCLIChanged();
    // A connectCLI() attempt ended (not by cancellation): whether it connected.
    void cliConnectFinished(bool succeeded);

private:
    void restoreCache();
    void cancel();
    void accept(const ContributionCalendar& calendar);
    void finishWork(qint64 generation);
    void failRefresh(qint64 generation, const GitHubFailure& failure);
    void startTimer();
    void stopTimer();
    QDateTime now() const;

    void setUsername(const QString& username);
    void setDays(const QList<ContributionDay>& days);
    void setTotal(qint64 total);
    void setLoading(bool loading);
    void setUpdated(std::optional<QDateTime> updated);
    void setUsesCLI(bool usesCLI);

    bool m_preview = false;
    Environment m_environment;
    UserDefaults* m_defaults = nullptr;
    ConnectorStorage* m_storage = nullptr;
    std::unique_ptr<ConnectorStorage> m_ownStorage;
    QString m_cache;

    QString m_username;
    QList<ContributionDay> m_days;
    qint64 m_total = 0;
    QString m_status;
    bool m_loading = false;
    std::optional<QDateTime> m_updated;
    bool m_usesCLI = false;

    std::shared_ptr<GitHubTask> m_work;
    bool m_working = false; // a task runs (m_work may be between steps)
    QTimer* m_timer = nullptr;
    qint64 m_generation = 0;
    RefreshBudget m_budget = RefreshBudget::gitHub();
    int m_stopCount = 0;
};

} // namespace pierlane
