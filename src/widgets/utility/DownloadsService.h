#pragma once

// The newest files of one folder the user chose (as a rule the Downloads
// folder), kept current while a downloads widget is on the dock.
//
// The folder is remembered in the user defaults as its path together with
// the device and inode it had when chosen: a stored folder that is gone
// leaves no folder; one whose path now leads to another folder is used but
// asks to be chosen again. The folder is watched while the owner wants it;
// every change starts a quiet period, and the folder is read off the main
// thread once it has passed. A read that finishes after a newer refresh or a
// stop is dropped.

#include "platform/DirectoryWatcher.h"
#include "platform/FolderBookmark.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace pierlane {

class UserDefaults;

// One listed file, identified by its URL.
struct RecentDownload {
    QUrl url;
    // The content modification date; distantPast() when the system reports none.
    QDateTime modified;

    static QDateTime distantPast();
    QString fileName() const;
    friend bool operator==(const RecentDownload&, const RecentDownload&) = default;
};

// Where the chosen folder is found again.
using DownloadsFolderBookmark = FolderBookmark;

// What the service takes from the outside; every member left empty uses the
// system's own.
struct DownloadsEnvironment {
    UserDefaults* defaults = nullptr; // absent: the service's own in memory
    // Makes the folder's watcher; absent: the folder is not watched (it is
    // still read on refresh()).
    DirectoryWatcherFactory makeWatcher;
    // Calls `fire` once after `milliseconds` on the main thread unless
    // `context` was destroyed first. Absent: a precise single-shot timer.
    std::function<void(int milliseconds, QObject* context, std::function<void()> fire)> after;
    // Runs `read` away from the main thread and hands its result to `done`
    // on the main thread. Absent: a worker thread of the service's own.
    using ReadResult = std::optional<QList<RecentDownload>>;
    std::function<void(std::function<ReadResult()> read, std::function<void(ReadResult)> done)> runRead;
    // Shows the folder chooser starting in `startFolder` and later calls
    // `chosen` with the confirmed folder (never when cancelled). Absent: no
    // chooser is shown; the shell hands in its folder dialog.
    std::function<void(const QString& startFolder, std::function<void(const QString&)> chosen)> chooseFolder;
};

class DownloadsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    using Environment = DownloadsEnvironment;
    using ReadResult = DownloadsEnvironment::ReadResult;

    static inline const QString bookmarkKey = QStringLiteral("downloadsFolderBookmark");
    // Change events closer together than this lead to one read.
    static constexpr int quietPeriodMilliseconds = 180;
    static constexpr int maximumItems = 8;

    static inline const QString chooseFolderStatus = QStringLiteral("Choose a folder");
    static inline const QString staleStatus = QStringLiteral("Choose the folder again to refresh access");
    static inline const QString emptyStatus = QStringLiteral("No recent files");
    static inline const QString unavailableStatus =
        QStringLiteral("Folder unavailable. Choose it again to restore access.");
    static inline const QString retainFailedStatus = QStringLiteral("Could not retain folder access. Choose it again.");
    static inline const QString chooserTitle = QStringLiteral("Choose your Downloads folder");
    static inline const QString chooserPrompt = QStringLiteral("Use folder");

    explicit DownloadsService(bool preview = false, QObject* parent = nullptr);
    DownloadsService(bool preview, DownloadsEnvironment environment, QObject* parent = nullptr);
    ~DownloadsService() override;

    bool isPreview() const { return m_preview; }

    const QList<RecentDownload>& items() const { return m_items; }
    const std::optional<QString>& folder() const { return m_folder; }
    QString status() const { return m_status; }
    bool loading() const { return m_loading; }
    qint64 revision() const { return m_revision; }

    // Whether a widget wants the downloads: watching starts and stops to match.
    bool active() const { return m_active; }
    void setActive(bool active);
    // The owner stops all its services.
    void stop();

    // Reads the folder again once the quiet period has passed.
    void refresh();
    // Asks the user for the folder to follow; a confirmed choice is selected.
    void chooseFolder();
    // Takes `path` as the new folder (the chooser's confirmed answer).
    void select(const QString& path);

    // Holds the folder's watcher and reads the folder. The owner calls these
    // through setActive(); a second start without a stop does nothing.
    void startWatching();
    void stopWatching();
    bool isWatching() const { return m_watching; }
    // Where watchers come from from now on (the composition root hands in the
    // system's after the owner made the service).
    void setWatcherFactory(DirectoryWatcherFactory factory) { m_environment.makeWatcher = std::move(factory); }
    // How the folder is asked for from now on (the shell hands in its folder
    // dialog: a window is no business of a service).
    void setFolderChooser(decltype(DownloadsEnvironment::chooseFolder) chooser)
    {
        m_environment.chooseFolder = std::move(chooser);
    }
    // The running watcher of the folder (none when it could not be opened).
    DirectoryWatcher* watcher() const { return m_watcher.get(); }

    int chooseFolderCount() const { return m_chooseFolderCount; }
    int startCount() const { return m_startCount; }
    int stopCount() const { return m_stopCount; }

    // The newest listed files of the folder at `path`, newest first, at most
    // maximumItems; none when the folder cannot be listed. Touches nothing of
    // a service, so it runs on any thread.
    static ReadResult read(const QString& path);
    // Whether an entry of this name is listed at all: not hidden and not an
    // unfinished download.
    static bool isListedName(const QString& fileName);
    // Newest first, entries with equal dates in their given order, cut to
    // maximumItems.
    static QList<RecentDownload> newestFirst(QList<RecentDownload> entries);
    // The status after a successful read of `count` entries.
    static QString countStatus(qsizetype count);

signals:
    void activeChanged();
    void itemsChanged();
    void folderChanged();
    void statusChanged();
    void loadingChanged();

private:
    struct ScanTask;

    void setItems(const QList<RecentDownload>& items);
    void setStatus(const QString& status);
    void setLoading(bool loading);
    void cancelScan();
    void startRead(const std::shared_ptr<ScanTask>& task);
    void applyRead(const std::shared_ptr<ScanTask>& task, const ReadResult& result);
    UserDefaults& defaults() const;

    bool m_preview = false;
    DownloadsEnvironment m_environment;
    QList<RecentDownload> m_items;
    std::optional<QString> m_folder;
    QString m_status = chooseFolderStatus;
    bool m_loading = false;
    std::unique_ptr<DirectoryWatcher> m_watcher;
    std::shared_ptr<ScanTask> m_scan;
    bool m_active = false;
    bool m_watching = false;
    qint64 m_revision = 0;
    std::unique_ptr<QThreadPool> m_readPool;
    int m_startCount = 0;
    int m_stopCount = 0;
    int m_chooseFolderCount = 0;
};

} // namespace pierlane
