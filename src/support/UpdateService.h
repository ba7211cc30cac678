#pragma once

// The application's one owner of software updates. It checks the build's
// update settings before it lets the updater run and refuses an insecure or
// incomplete set with its reason; with a sound set it starts the updater,
// and every check is one the user asked for. Everything that happens
// becomes one status line, which the menus and the Updates settings page
// show; any menu it is given gets that line and "Check for Updates…".
//
// Main thread only.

#include "support/Updater.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QAction;

namespace pierlane {

class UpdateService : public QObject, public UpdaterDelegate {
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
public:
    // The keys of the update settings, all required.
    static inline const QString feedUrlKey = QStringLiteral("SUFeedURL");
    static inline const QString publicKeyKey = QStringLiteral("SUPublicEDKey");
    static inline const QString requireSignedFeedKey = QStringLiteral("SURequireSignedFeed");
    static inline const QString verifyBeforeExtractionKey = QStringLiteral("SUVerifyUpdateBeforeExtraction");
    static inline const QString failureExpirationKey = QStringLiteral("SUSignedFeedFailureExpirationInterval");
    // The errors the service raises itself.
    static inline const QString errorDomain = QStringLiteral("PierLane.Updates");

    struct Status {
        enum class Kind { disabled, available, failed, ready, checking, upToDate };
        Kind kind = Kind::disabled;
        QString payload; // the reason, or the version that is available

        static Status disabled(QString reason) { return {Kind::disabled, std::move(reason)}; }
        static Status available(QString version) { return {Kind::available, std::move(version)}; }
        static Status failed(QString reason) { return {Kind::failed, std::move(reason)}; }
        static Status ready() { return {Kind::ready, {}}; }
        static Status checking() { return {Kind::checking, {}}; }
        static Status upToDate() { return {Kind::upToDate, {}}; }

        friend bool operator==(const Status&, const Status&) = default;
    };

    struct Environment {
        // The update settings (UpdateBuildSettings for the application).
        QVariantMap info;
        // Makes the updater that reports to the given delegate; absent: no
        // updater can start.
        std::function<std::unique_ptr<Updater>(UpdaterDelegate& delegate)> makeUpdater;
        // Brings the application to the front.
        std::function<void()> activate;
        // Shows a modal alert with `message`, `informative` text and "OK".
        std::function<void(const QString& message, const QString& informative)> showAlert;
    };

    // Without settings: updates are not configured.
    explicit UpdateService(QObject* parent = nullptr);
    explicit UpdateService(Environment environment, QObject* parent = nullptr);
    ~UpdateService() override;

    Status status() const { return m_status; }
    QString statusText() const { return m_statusText; }
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool isChecking() const { return m_isChecking; }

    // Appends a disabled item showing the status text, then "Check for
    // Updates…" ("Checking for Updates…" and disabled while a check runs;
    // disabled too while updates are not configured), which runs
    // checkFromMenu(); both kept current for as long as both live. Any menu will do, so the service itself needs no widget module.
    template <typename Menu>
    void addMenuItems(Menu* menu)
    {
        if (menu)
            menu->addActions(makeMenuItems(menu));
    }

    // The two items of addMenuItems(), owned by `owner`.
    QList<QAction*> makeMenuItems(QObject* owner);

    // The user-initiated check: ignored while one runs; when the updater can
    // check, the status turns to checking and the updater checks; otherwise
    // the alert "Unable to Check for Updates" shows the status line.
    void checkForUpdates();

    // Why updates cannot run with the settings `info`; none when they can.
    static std::optional<QString> configurationIssue(const QVariantMap& info);
    static bool isSecureURL(const QString& text);
    static QString message(const Status& status);

    // The updater's delegate.
    std::optional<QString> feedURLStringForUpdater() override;
    void updaterDidFindValidUpdate(const AppcastItem& item) override;
    void updaterDidNotFindUpdate(const UpdaterError& error) override;
    void updaterDidAbortWithError(const UpdaterError& error) override;
    void updaterDidFinishUpdateCycle(const std::optional<UpdaterError>& error) override;
    std::optional<UpdaterError> updaterShouldProceedWithUpdate(const AppcastItem& item) override;
    bool updaterShouldDownloadReleaseNotesForUpdate(const AppcastItem& item) override;

public slots:
    // Checks once the menu's action has returned.
    void checkFromMenu();

signals:
    void statusTextChanged(const QString& statusText);
    void canCheckForUpdatesChanged(bool canCheckForUpdates);
    void isCheckingChanged(bool isChecking);

private:
    void start();
    void refreshAvailability();
    void record(const UpdaterError& error);
    void setStatus(const Status& status);
    void setCanCheckForUpdates(bool can);
    void setIsChecking(bool checking);

    Environment m_environment;
    Status m_status = Status::disabled(QStringLiteral("Updates are not configured."));
    QString m_statusText = QStringLiteral("Updates are not configured.");
    bool m_canCheckForUpdates = false;
    bool m_isChecking = false;
    std::unique_ptr<Updater> m_updater;
    std::optional<QString> m_configuredFeed;
};

} // namespace pierlane
