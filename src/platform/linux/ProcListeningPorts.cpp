#include "platform/linux/ProcListeningPorts.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace pierlane {

namespace {

// The kernel writes these tables in one go per read; they stay small, but a
// bound keeps a strange file from being read without end.
constexpr qint64 maximumTableBytes = 16 * 1024 * 1024;

std::optional<QByteArray> readTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The files report a size of 0, so read until the end.
    QByteArray bytes;
    while (bytes.size() < maximumTableBytes) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

ProcListeningPorts::ProcListeningPorts(QString procRoot)
    : ProcListeningPorts(std::move(procRoot), uint(::getuid()))
{
}

ProcListeningPorts::ProcListeningPorts(QString procRoot, uint uid)
    : m_procRoot(std::move(procRoot))
    , m_uid(uid)
{
}

std::vector<ListeningSocketEntry> ProcListeningPorts::parseListening(QByteArrayView table)
{
    std::vector<ListeningSocketEntry> entries;
    const QList<QByteArray> lines = table.toByteArray().split('\n');
    for (const QByteArray& line : lines) {
        // "sl local_address rem_address st tx:rx tr:when retrnsmt uid ..."
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || !fields[0].endsWith(':'))
            continue;
        if (fields[3] != "0A")
            continue;
        const QByteArray& local = fields[1];
        const qsizetype colon = local.lastIndexOf(':');
        if (colon < 0)
            continue;
        bool portOk = false;
        const uint port = local.mid(colon + 1).toUInt(&portOk, 16);
        bool uidOk = false;
        const uint uid = fields[7].toUInt(&uidOk, 10);
        if (!portOk || !uidOk || port > 0xFFFF)
            continue;
        entries.push_back({quint16(port), uid});
    }
    return entries;
}

std::optional<std::vector<ListeningSocketEntry>> ProcListeningPorts::listening() const
{
    std::optional<std::vector<ListeningSocketEntry>> all;
    for (const char* name : {"/net/tcp", "/net/tcp6"}) {
        // A system without IPv6 has no tcp6 table; one readable table suffices.
        const std::optional<QByteArray> table = readTable(m_procRoot + QLatin1String(name));
        if (!table)
            continue;
        if (!all)
            all.emplace();
        const std::vector<ListeningSocketEntry> entries = parseListening(*table);
        all->insert(all->end(), entries.begin(), entries.end());
    }
    return all;
}

bool ProcListeningPorts::heldByCurrentUser(quint16 port)
{
    const std::optional<std::vector<ListeningSocketEntry>> entries = listening();
    if (!entries)
        return false;
    bool found = false;
    for (const ListeningSocketEntry& entry : *entries) {
        if (entry.port != port)
            continue;
        if (entry.uid != m_uid)
            return false;
        found = true;
    }
    return found;
}

} // namespace pierlane
