#pragma once

// Watches the system Dock's preferences file and publishes the app layout of
// its domain. The file and the folder that holds it are watched; a burst of changes ends
// in one read, one coalescing delay after the last change, and the new
// snapshot goes to the change handler on the main thread. A file that is
// replaced (written aside and renamed over) is watched again under its name.

#include "dock/model/NativeDockSnapshot.h"
#include "platform/SystemDock.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace pierlane {

// One state of a file on disk: size, modification, status-change and birth
// times. A replaced file has a new status-change time even when its content
// and size are the same.
struct FileStamp {
    qint64 size = 0;
    QDateTime modified;
    QDateTime changed;
    QDateTime born;

    // Nothing when the file does not exist.
    static std::optional<FileStamp> of(const QString& path);

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class NativeDockMirror : public QObject {
    Q_OBJECT

public:
    using Reader = std::function<std::optional<NativeDockSnapshot>()>;
    using ChangeHandler = std::function<void(const NativeDockSnapshot&)>;

    // `systemDock`: the system Dock domain, read on every change and
    // watched through its preferences file (none: nothing is watched and,
    // without a reader, nothing is read). `coalescingDelay`: seconds of
    // quiet after the last change before the domain is read. `read`: the
    // reader (none: the layout of `systemDock`).
    explicit NativeDockMirror(std::shared_ptr<const SystemDock> systemDock, double coalescingDelay = 0.2,
                              Reader read = {}, QObject* parent = nullptr);
    ~NativeDockMirror() override;

    // The built-in reader: the layout of the domain, its apps led by
    // `fileManager`; nothing when it cannot be read or names neither apps nor
    // an icon size.
    static std::optional<NativeDockSnapshot> readPreferences(const SystemDock& systemDock,
                                                             const QString& fileManager = PlatformApps().finder());

    const std::optional<QString>& preferencesPath() const { return m_path; }
    double coalescingDelay() const { return m_coalescingDelay; }

    // Nothing when already running (the first handler stays). Otherwise
    // starts watching and hands the current snapshot to the handler at once,
    // also when it equals the last one.
    void start(ChangeHandler onChange);
    // Stops watching, drops the change handler and the file stamp; the last
    // snapshot is kept. A stopped mirror can be started again.
    void stop();

    bool isRunning() const { return m_running; }
    // The watches exist.
    bool isObserving() const { return m_watcher != nullptr; }
    bool hasChangeHandler() const { return bool(m_onChange); }
    // The file's stamp when its watch was last armed.
    const std::optional<FileStamp>& stamp() const { return m_stamp; }
    // The last snapshot read successfully.
    const std::optional<NativeDockSnapshot>& snapshot() const { return m_snapshot; }

private:
    void observeDirectory();
    void rearmFileObservation();
    void directoryChanged();
    void preferencesDidChange();
    void publish(bool deliverUnchanged);

    std::shared_ptr<const SystemDock> m_systemDock;
    std::optional<QString> m_path;
    double m_coalescingDelay = 0.2;
    Reader m_read;
    ChangeHandler m_onChange;
    QFileSystemWatcher* m_watcher = nullptr; // owned; exists while running
    QTimer m_pending;
    std::optional<FileStamp> m_stamp;
    std::optional<NativeDockSnapshot> m_snapshot;
    bool m_running = false;
};

} // namespace pierlane
