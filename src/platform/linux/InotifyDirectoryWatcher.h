#pragma once

// A directory watcher on inotify: one inotify descriptor per watcher, read
// when the event loop reports it readable (no polling).

#include "platform/DirectoryWatcher.h"

class QSocketNotifier;

namespace pierlane {

class InotifyDirectoryWatcher : public DirectoryWatcher {
    Q_OBJECT
public:
    explicit InotifyDirectoryWatcher(QObject* parent = nullptr);
    ~InotifyDirectoryWatcher() override;

    bool watch(const QString& path) override;
    void cancel() override;
    bool isWatching() const override { return m_watch >= 0; }
    QString path() const override { return m_path; }

    static DirectoryWatcherFactory factory();

private:
    void readEvents();

    int m_descriptor = -1;
    int m_watch = -1;
    QString m_path;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace pierlane
