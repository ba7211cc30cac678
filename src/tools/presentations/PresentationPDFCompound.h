#pragma once

// A strict reader of a legacy binary presentation's container (the
// compound file: a FAT file system inside one file). The file checks look
// at its directory names and read two streams before a presentation goes
// to another program, so it refuses every inconsistency instead of making
// a best guess, and each walk is bounded by a visited set and a ceiling so
// that a crafted file can neither loop nor allocate without bound.

#include "tools/presentations/PresentationPDFError.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pierlane {

class PresentationPDFCompound {
public:
    struct Entry {
        QString name;
        // 1 storage, 2 stream, 5 root storage; others kept as stored.
        quint8 kind = 0;
        quint32 sector = 0;
        // The low 32 bits of the stored size.
        qint64 size = 0;
        bool operator==(const Entry&) const = default;
    };

    static constexpr quint32 endOfChain = 0xFFFFFFFE;
    // From here up the values mark free, FAT, DIFAT and reserved sectors.
    static constexpr quint32 firstMarker = 0xFFFFFFFA;

    static PresentationResult<PresentationPDFCompound> read(const QByteArray& data);

    const QByteArray& data() const { return m_data; }
    int sectorSize() const { return m_sectorSize; }
    const std::vector<quint32>& fat() const { return m_fat; }
    const QList<Entry>& entries() const { return m_entries; }
    const std::vector<quint32>& miniFAT() const { return m_miniFAT; }
    const QByteArray& miniStream() const { return m_miniStream; }

    // The one stream of exactly this name, as long as its recorded size.
    PresentationResult<QByteArray> stream(const QString& name) const;

    // Follows one chain of `table` from `first`, cutting sectors of
    // `sectorSize` out of `buffer` (counted after a one-sector header when
    // `hasHeader`); at most `maximum` bytes, cut to `expected` when given.
    static PresentationResult<QByteArray> chain(quint32 first, const QByteArray& buffer, int sectorSize,
                                                const std::vector<quint32>& table, qint64 maximum,
                                                std::optional<qint64> expected, bool hasHeader);

private:
    PresentationPDFCompound() = default;

    QByteArray m_data;
    int m_sectorSize = 512;
    std::vector<quint32> m_fat;
    QList<Entry> m_entries;
    std::vector<quint32> m_miniFAT;
    QByteArray m_miniStream;
};

} // namespace pierlane
