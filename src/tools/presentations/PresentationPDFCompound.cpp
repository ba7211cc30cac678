/*
 * Parses a compound file held in memory into its FAT, directory entries, mini FAT and mini stream,
 * then hands out single streams by name. The order in read() follows what each part needs: header
 * fields, the list of FAT sectors, the FAT itself, the directory, and last the mini stream and
 * mini FAT, whose sectors are linked through the FAT. chain() walks those last two and serves
 * stream(), which picks the ordinary or the mini table by size. A failed check returns an error
 * value, so a partly filled object does not leave read().
 */
#include "tools/presentations/PresentationPDFCompound.h"

#include "tools/presentations/LittleEndianBytes.h"


#include <algorithm>

namespace pierlane {

using presentation::u16;
using presentation::u32;

namespace {

// Equal to PresentationPDFLimits::maximumPresentationBytes but defined separately, so a change
// there does not reach this value.
constexpr qint64 streamCeiling = 67'108'864;
constexpr qint64 directoryCeiling = 4'194'304;
// Streams shorter than this live in the mini stream. read() requires the header to state the same
// number, which lets stream() compare with the constant.
constexpr qint64 miniStreamCutoff = 4096;
constexpr int miniSectorSize = 64;
constexpr int entrySize = 128;

// Offset of a file sector: sector 0 follows the one-sector header.
qint64 fileSectorOffset(quint32 sector, int sectorSize)
{
    // With 512-byte sectors, sector 0 starts at 512 and sector 3 at 2048. Widening before the
    // addition keeps sector 0xFFFFFFFF from wrapping round to offset 0.
    return (qint64(sector) + 1) * sectorSize;
}

bool sectorInside(qint64 offset, int sectorSize, qint64 length)
{
    return offset >= 0 && offset + sectorSize <= length;
}

// Every surrogate must be one of a pair: a name that is not text is refused
// rather than patched with replacement characters.
std::optional<QString> strictUtf16(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size() / 2);
    for (qint64 offset = 0; offset + 1 < bytes.size(); offset += 2) {
        const char16_t unit = u16(bytes, offset);
        if (QChar::isHighSurrogate(unit)) {
            // A pair needs four bytes: a high surrogate at offset 4 is accepted only when the
            // buffer holds at least 8.
            if (offset + 3 >= bytes.size() || !QChar::isLowSurrogate(u16(bytes, offset + 2)))
                return std::nullopt;
            text.append(QChar(unit));
            offset += 2;
            text.append(QChar(u16(bytes, offset)));
        } else if (QChar::isLowSurrogate(unit)) {
            return std::nullopt;
        } else {
            text.append(QChar(unit));
        }
    }
    return text;
}

} // namespace

PresentationResult<QByteArray> PresentationPDFCompound::chain(quint32 first, const QByteArray& buffer,
                                                              int sectorSize, const std::vector<quint32>& table,
                                                              qint64 maximum, std::optional<qint64> expected,
                                                              bool hasHeader)
{
    if (expected && *expected > maximum)
        return PresentationPDFError::tooLarge;
    QByteArray result;
    std::vector<bool> visited(table.size(), false);
    quint32 sector = first;
    while (sector != endOfChain) {
        // The bound is tested first because the number indexes both vectors. A sector met twice
        // means the links form a loop.
        if (sector >= table.size() || visited[sector])
            return PresentationPDFError::malformed;
        visited[sector] = true;
        // Tested before the append: under a ceiling of 4096, 64 mini sectors fit and a 65th is
        // refused.
        if (result.size() >= maximum)
            return PresentationPDFError::malformed;
        const qint64 offset = hasHeader ? fileSectorOffset(sector, sectorSize) : qint64(sector) * sectorSize;
        if (!sectorInside(offset, sectorSize, buffer.size()))
            return PresentationPDFError::malformed;
        result.append(buffer.constData() + offset, sectorSize);
        sector = table[sector];
    }
    // For an expected 1000 bytes in 512-byte sectors, two sectors (1024) pass and are cut to 1000,
    // while three (1536) leave 536 spare and are refused.
    if (expected) {
        // A chain may end inside its last sector, never a whole sector late.
        if (result.size() < *expected || result.size() - *expected >= sectorSize)
            return PresentationPDFError::malformed;
        result.truncate(qsizetype(*expected));
    }
    return result;
}

PresentationResult<PresentationPDFCompound> PresentationPDFCompound::read(const QByteArray& data)
{
    static constexpr unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const qint64 length = data.size();
    // The length test also covers the fixed header reads below, the last of which ends at byte 512
    // (76 + 4 * 109).
    if (length < 512 || !std::equal(signature, signature + 8, reinterpret_cast<const unsigned char*>(data.data())))
        return PresentationPDFError::malformed;
    const quint16 shift = u16(data, 30);
    // The accepted shifts give sectors of 512 or 4096 bytes, and the mini shift 6 gives the 64
    // bytes of miniSectorSize.
    if (u16(data, 28) != 0xFFFE || (shift != 9 && shift != 12) || u16(data, 32) != 6)
        return PresentationPDFError::malformed;

    PresentationPDFCompound compound;
    compound.m_data = data;
    compound.m_sectorSize = 1 << shift;
    const int sectorSize = compound.m_sectorSize;
    // Counts the header as a sector and drops a partial tail: 2048 bytes in 512-byte sectors give
    // 4, so valid sector numbers run from 0 to 2.
    const qint64 sectorCount = length / sectorSize;
    if (sectorCount < 2 || u32(data, 56) != miniStreamCutoff)
        return PresentationPDFError::malformed;
    const bool version4 = u16(data, 26) == 4;

    std::vector<quint32> fatSectors;
    for (int slot = 0; slot < 109; ++slot) {
        const quint32 value = u32(data, 76 + 4 * qint64(slot));
        if (value < firstMarker)
            fatSectors.push_back(value);
    }

    const quint32 difatCount = u32(data, 72);
    if (difatCount >= sectorCount)
        return PresentationPDFError::malformed;
    std::vector<bool> visitedDifat(size_t(sectorCount), false);
    quint32 difat = u32(data, 68);
    for (quint32 read = 0; read < difatCount; ++read) {
        const qint64 offset = fileSectorOffset(difat, sectorSize);
        if (!sectorInside(offset, sectorSize, length))
            return PresentationPDFError::malformed;
        // Inside the file means below the sector count, so the index holds.
        if (visitedDifat[difat])
            return PresentationPDFError::malformed;
        visitedDifat[difat] = true;
        // The last four bytes of a DIFAT sector link to the next one, so a 512-byte sector lists
        // 127 FAT sectors, not 128.
        const int perSector = sectorSize / 4 - 1;
        for (int slot = 0; slot < perSector; ++slot) {
            const quint32 value = u32(data, offset + 4 * qint64(slot));
            if (value < firstMarker)
                fatSectors.push_back(value);
        }
        // Checked after each DIFAT sector, which keeps the list bounded by the file's size while
        // it is still growing.
        if (qint64(fatSectors.size()) >= sectorCount)
            return PresentationPDFError::malformed;
        difat = u32(data, offset + 4 * qint64(perSector));
    }

    if (fatSectors.size() != u32(data, 44) || qint64(fatSectors.size()) > sectorCount - 1)
        return PresentationPDFError::malformed;
    // Duplicates are looked for in a sorted copy because fatSectors must keep its order: with
    // 512-byte sectors, the first one listed holds entries 0 to 127, the second 128 to 255.
    std::vector<quint32> sorted = fatSectors;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return PresentationPDFError::malformed;
    for (const quint32 sector : fatSectors) {
        const qint64 offset = fileSectorOffset(sector, sectorSize);
        if (!sectorInside(offset, sectorSize, length))
            return PresentationPDFError::malformed;
        for (int slot = 0; slot < sectorSize / 4; ++slot)
            compound.m_fat.push_back(u32(data, offset + 4 * qint64(slot)));
    }

    const qint64 directoryLimit = std::min(length, directoryCeiling);
    QByteArray directory;
    std::vector<bool> visitedDirectory(compound.m_fat.size(), false);
    quint32 sector = u32(data, 48);
    while (sector != endOfChain) {
        if (sector >= compound.m_fat.size() || visitedDirectory[sector] || directory.size() >= directoryLimit)
            return PresentationPDFError::malformed;
        visitedDirectory[sector] = true;
        const qint64 offset = fileSectorOffset(sector, sectorSize);
        if (!sectorInside(offset, sectorSize, length))
            return PresentationPDFError::malformed;
        directory.append(data.constData() + offset, sectorSize);
        sector = compound.m_fat[sector];
    }

    for (qint64 slot = 0; slot + entrySize <= directory.size(); slot += entrySize) {
        const quint8 kind = quint8(directory[slot + 66]);
        if (kind == 0)
            continue;
        // The length is in bytes and includes a two-byte terminator, so a name of 19 UTF-16 units
        // is stored as 40, and 64 allows 31 units.
        const quint16 nameLength = u16(directory, slot + 64);
        if (nameLength < 2 || nameLength > 64 || nameLength % 2 != 0)
            return PresentationPDFError::malformed;
        const std::optional<QString> name = strictUtf16(directory.mid(slot, nameLength - 2));
        if (!name)
            return PresentationPDFError::malformed;
        // The upper half of the size counts only in version 4, where a nonzero value means 4 GiB
        // or more. Other versions have it ignored.
        if (version4 && u32(directory, slot + 124) != 0)
            return PresentationPDFError::tooLarge;
        // Unused slots were skipped above, so a position in m_entries is not a directory slot
        // number.
        compound.m_entries.append(Entry{*name, kind, u32(directory, slot + 116), qint64(u32(directory, slot + 120))});
    }

    if (compound.m_entries.isEmpty() || compound.m_entries.first().kind != 5)
        return PresentationPDFError::malformed;
    const Entry& root = compound.m_entries.first();
    // The root entry's sector and size describe the mini stream. With size 0 it stays empty, and
    // stream() then fails for any name recorded with 1 to 4095 bytes.
    if (root.size != 0) {
        auto mini = chain(root.sector, data, sectorSize, compound.m_fat, streamCeiling, root.size, true);
        if (auto* error = std::get_if<PresentationPDFError>(&mini))
            return *error;
        compound.m_miniStream = std::get<QByteArray>(std::move(mini));
    }

    const quint32 miniFATCount = u32(data, 64);
    if (miniFATCount >= sectorCount)
        return PresentationPDFError::malformed;
    if (miniFATCount != 0) {
        // The expected size is a whole number of sectors, so the chain must have exactly
        // miniFATCount of them.
        auto table = chain(u32(data, 60), data, sectorSize, compound.m_fat, length,
                           qint64(miniFATCount) * sectorSize, true);
        if (auto* error = std::get_if<PresentationPDFError>(&table))
            return *error;
        const QByteArray& bytes = std::get<QByteArray>(table);
        for (qint64 offset = 0; offset + 4 <= bytes.size(); offset += 4)
            compound.m_miniFAT.push_back(u32(bytes, offset));
    }
    return compound;
}

PresentationResult<QByteArray> PresentationPDFCompound::stream(const QString& name) const
{
    const Entry* found = nullptr;
    int matches = 0;
    for (const Entry& entry : m_entries) {
        if (entry.kind == 2 && entry.name == name) {
            found = &entry;
            ++matches;
        }
    }
    // A missing name, a duplicate and an empty stream are all refused. With no match the first
    // test already returns, so the null pointer is not read.
    if (matches != 1 || found->size < 1)
        return PresentationPDFError::malformed;
    // A stream of 4095 bytes is read from the mini stream, one of 4096 from the file's own
    // sectors. The mini stream has no header, so its sector 0 starts at byte 0.
    if (found->size < miniStreamCutoff)
        return chain(found->sector, m_miniStream, miniSectorSize, m_miniFAT, miniStreamCutoff, found->size, false);
    return chain(found->sector, m_data, m_sectorSize, m_fat, streamCeiling, found->size, true);
}

} // namespace pierlane
