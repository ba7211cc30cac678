#pragma once

// Watches the system Dock's preferences file and publishes its app layout.
// The file and the folder that holds it are watched; a burst of changes ends
// in one read, one coalescing delay after the last change, and the new
// snapshot goes to the change handler on the main thread. A file that is
// replaced (written aside and renamed over) is watched again under its name.

#include "dock/apps/NativeDockSnapshot.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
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

    // `preferencesPath`: the system Dock's preferences file (none: the
    // system Dock domain's own file). `coalescingDelay`: seconds of quiet
    // after the last change before the file is read. `read`: the reader (none:
    // the system Dock domain read from `preferencesPath`).
    explicit NativeDockMirror(std::optional<QString> preferencesPath = std::nullopt, double coalescingDelay = 0.2,
                              Reader read = {}, QObject* parent = nullptr);
    ~NativeDockMirror() override;

    // The built-in reader: the layout of the domain in that file; nothing
    // when the file cannot be read or names neither apps nor an icon size.
    static std::optional<NativeDockSnapshot> readPreferences(const std::optional<QString>& path);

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
