#pragma once

#include "platform/ListeningPorts.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

// One socket in the listening state, as a row of /proc/net/tcp or tcp6 gives it.
struct ListeningSocketEntry {
    quint16 port = 0;
    uint uid = 0;

    friend bool operator==(const ListeningSocketEntry&, const ListeningSocketEntry&) = default;
};

// The listening sockets from the kernel's socket tables, /proc/net/tcp and
// /proc/net/tcp6 under an injected process file system root, so that tests
// read written tables; `uid` is the user counted as ours.
class ProcListeningPorts final : public ListeningPorts {
public:
    explicit ProcListeningPorts(QString procRoot = QStringLiteral("/proc"));
    ProcListeningPorts(QString procRoot, uint uid);

    bool heldByCurrentUser(quint16 port) override;

    // The rows of one table in the LISTEN state (st 0A). Every address counts,
    // the wildcard and dual-stack ones included, since they take loopback
    // connections too. The heading and rows that do not parse are skipped.
    static std::vector<ListeningSocketEntry> parseListening(QByteArrayView table);

    // Both tables, or nothing when neither can be read.
    std::optional<std::vector<ListeningSocketEntry>> listening() const;

private:
    QString m_procRoot;
    uint m_uid;
};

} // namespace pierlane
