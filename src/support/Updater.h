#pragma once

// The update framework the update service drives: an updater that checks
// one signed feed when asked and tells its delegate what it found. It never
// checks on its own, never sends anything about the system, and downloads
// or runs no code: a newer version is only offered to the user, whose
// browser opens its download address if they choose so (FeedUpdater).
//
// Main thread only.

#include "support/UpdateFeed.h"

#include <QObject>
#include <QString>

#include <optional>

namespace pierlane {

// What went wrong, or why a check found nothing.
struct UpdaterError {
    // The updater's own errors.
    static inline const QString updaterDomain = QStringLiteral("PierLane.Updater");
    enum Code : int {
        appcastParseError = 1000, // the feed is not a readable feed
        noUpdateError = 1001,     // the feed has nothing newer
        appcastError = 1002,      // the feed could not be downloaded
        feedTooLargeError = 1003,
        feedRedirectError = 1004,
        signatureError = 1005,    // the feed's signature is missing or not valid
        installationCanceledError = 4007,
    };

    QString domain;
    int code = 0;
    QString localizedDescription;

    friend bool operator==(const UpdaterError&, const UpdaterError&) = default;
};

class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    // The feed to check; none makes the check fail.
    virtual std::optional<QString> feedURLStringForUpdater() = 0;
    virtual void updaterDidFindValidUpdate(const AppcastItem& item) = 0;
    virtual void updaterDidNotFindUpdate(const UpdaterError& error) = 0;
    virtual void updaterDidAbortWithError(const UpdaterError& error) = 0;
    // Last of every check; `error` when it ended in one.
    virtual void updaterDidFinishUpdateCycle(const std::optional<UpdaterError>& error) = 0;
    // Asked when the user chose to go on with `item`: none to proceed, else
    // the reason it is refused.
    virtual std::optional<UpdaterError> updaterShouldProceedWithUpdate(const AppcastItem& item) = 0;
    // Whether the release notes of `item` may be shown (and so fetched by
    // whoever shows them).
    virtual bool updaterShouldDownloadReleaseNotesForUpdate(const AppcastItem& item) = 0;
};

class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool sessionInProgress READ sessionInProgress NOTIFY sessionInProgressChanged)
public:
    using QObject::QObject;

    // Readies the updater; false with `error` set when it cannot run.
    virtual bool startUpdater(QString* error) = 0;
    // Starts a user-initiated check; ignored while one runs or before start.
    virtual void checkForUpdates() = 0;

    virtual bool canCheckForUpdates() const = 0;
    virtual bool sessionInProgress() const = 0;

signals:
    void canCheckForUpdatesChanged();
    void sessionInProgressChanged();
};

} // namespace pierlane
