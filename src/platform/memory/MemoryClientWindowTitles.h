#pragma once

// Window titles held in memory, for tests: the test sets the windows (or
// makes the list unreadable) and can tell how often they were read.

#include "platform/ClientWindowTitles.h"

#include <QMutex>

namespace pierlane {

class MemoryClientWindowTitles : public ClientWindowTitles {
public:
    std::optional<QList<ClientWindowTitle>> read(std::chrono::milliseconds timeout) override;

    // The test's side. Replaces every window; the list is topmost first.
    void setWindows(const QList<ClientWindowTitle>& windows);
    // While set, every read fails.
    void setUnreadable(bool unreadable);
    int readCount() const;

private:
    mutable QMutex m_mutex;
    QList<ClientWindowTitle> m_windows;
    bool m_unreadable = false;
    int m_reads = 0;
};

} // namespace pierlane
