/*
 * Builds ZIP archives, PPTX packages and compound files in memory, with settings that put a chosen
 * value into a single field. The little-endian writers carry it all: ZipArchive and
 * CompoundBuilder lay out bytes with them, and the helpers further down fill these two with
 * presentation content. On the PPTX side, deckOf makes a Deck, whose bytes() adds parts to
 * minimalPackage and lets ZipArchive serialise them. On the PPT side, pptFile returns a
 * CompoundBuilder, whose build() gives a CompoundFile that keeps sector numbers for later
 * patching. Set the fields first, then call bytes() or build().
 */
#pragma once

// Small archives and compound files built byte by byte, so that each rule
// of the presentation checks can be broken on its own.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pierlane::test {

// Writes the low 16 bits of `value`, lowest byte first, over bytes that must already exist: 0x1234
// at offset 4 puts 0x34 at 4 and 0x12 at 5. Higher bits are dropped.
inline void put16(QByteArray& data, qsizetype offset, quint32 value)
{
    data[offset] = char(value & 0xFF);
    data[offset + 1] = char((value >> 8) & 0xFF);
}

inline void put32(QByteArray& data, qsizetype offset, quint32 value)
{
    put16(data, offset, value & 0xFFFF);
    put16(data, offset + 2, value >> 16);
}

inline QByteArray le16(quint32 value)
{
    QByteArray bytes(2, '\0');
    put16(bytes, 0, value);
    return bytes;
}

inline QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    put32(bytes, 0, value);
    return bytes;
}

// The CRC-32 that ZIP uses, worked out bit by bit. Empty input gives 0, as the start value is just
// inverted back.
inline quint32 crc32Of(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= quint8(c);
        // 0u - (crc & 1) is all ones if the lowest bit is set and 0 if not, so the polynomial is
        // applied only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

// A stored (uncompressed) ZIP archive; each field a rule reads can be set
// apart from what the member really is.
struct ZipMember {
    ZipMember(QByteArray memberName, QByteArray memberData) : name(std::move(memberName)), data(std::move(memberData)) {}
    QByteArray name;
    QByteArray data;
    // Goes into both headers unless localFlags gives the local one its own value; `method` and
    // localMethod pair up the same way. Neither changes how the data is written.
    quint16 flags = 0;
    std::optional<quint16> localFlags;
    quint16 method = 0;
    std::optional<quint16> localMethod;
    std::optional<QByteArray> localName;
    // Claimed in both headers alike. The compressed size next to it stays the true data size, so
    // another value here makes the two disagree.
    std::optional<quint32> uncompressedSize;
    // Overrides the checksum in the central directory only; the local header keeps the real one.
    std::optional<quint32> crc;
    quint16 diskStart = 0;
};

struct ZipArchive {
    QList<ZipMember> members;
    QByteArray comment;
    std::optional<quint16> recordsOnDisk;
    std::optional<quint16> totalRecords;
    quint16 diskNumber = 0;
    // Bytes between the central directory and the end record.
    QByteArray beforeEnd;

    // Writes local headers with their data, the central directory, `beforeEnd` and the end record.
    // The order is fixed, because each directory record needs a local offset and the end record
    // needs the directory's offset and size.
    QByteArray bytes() const
    {
        QByteArray out;
        QList<qsizetype> localOffsets;
        for (const ZipMember& m : members) {
            // Taken before the header is added. In minimalPackage the first member is at 0 and the
            // second at 30 + 19 + the content types' length: fixed header, name, data.
            localOffsets.append(out.size());
            const QByteArray localName = m.localName.value_or(m.name);
            out += le32(0x04034B50) + le16(20) + le16(m.localFlags.value_or(m.flags))
                + le16(m.localMethod.value_or(m.method)) + le16(0) + le16(0) + le32(crc32Of(m.data))
                + le32(quint32(m.data.size())) + le32(m.uncompressedSize.value_or(quint32(m.data.size())))
                + le16(quint32(localName.size())) + le16(0) + localName + m.data;
        }
        const qsizetype directory = out.size();
        for (qsizetype i = 0; i < members.size(); ++i) {
            const ZipMember& m = members[i];
            out += le32(0x02014B50) + le16(20) + le16(20) + le16(m.flags) + le16(m.method) + le16(0) + le16(0)
                + le32(m.crc.value_or(crc32Of(m.data))) + le32(quint32(m.data.size()))
                + le32(m.uncompressedSize.value_or(quint32(m.data.size()))) + le16(quint32(m.name.size())) + le16(0)
                + le16(0) + le16(m.diskStart) + le16(0) + le32(0) + le32(quint32(localOffsets[i])) + m.name;
        }
        // Measured before `beforeEnd` is added, so those bytes are not counted as part of the
        // directory.
        const qsizetype directorySize = out.size() - directory;
        out += beforeEnd;
        const auto count = quint16(members.size());
        out += le32(0x06054B50) + le16(diskNumber) + le16(0) + le16(recordsOnDisk.value_or(count))
            + le16(totalRecords.value_or(count)) + le32(quint32(directorySize)) + le32(quint32(directory))
            + le16(quint32(comment.size())) + comment;
        return out;
    }
};

// The presentation part has to stay second: Deck::bytes() replaces the data of members[1] by
// position.
inline ZipArchive minimalPackage(const QByteArray& contentTypes)
{
    ZipArchive archive;
    archive.members = {ZipMember{"[Content_Types].xml", contentTypes}, ZipMember{"ppt/presentation.xml", "<p/>"}};
    return archive;
}

inline QByteArray presentationContentTypes()
{
    return "<?xml version=\"1.0\"?><Types><Override PartName=\"/ppt/presentation.xml\" ContentType=\""
           "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/></Types>";
}

// A slide part around `shapes` (what goes inside the shape tree).
inline QByteArray slidePartXml(const QByteArray& shapes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
        + shapes + "</p:spTree></p:cSld></p:sld>";
}

// A compound file: a header, one FAT sector (sector 0), the streams' chains
// (small ones in the mini stream), the mini FAT and the directory last.
struct CompoundEntry {
    CompoundEntry(QString entryName, quint8 entryKind, QByteArray entryData, std::optional<quint32> recorded = {})
        : name(std::move(entryName)), kind(entryKind), data(std::move(entryData)), recordedSize(recorded)
    {
    }
    QString name;
    // 2 is a stream. For any other kind build() stores no data and records start 0, though the
    // recorded size still follows `data` or recordedSize.
    quint8 kind = 2;
    QByteArray data;
    std::optional<quint32> recordedSize;
    quint32 sizeHigh = 0;
    std::optional<quint16> nameLength;
};

struct CompoundFile {
    QByteArray bytes;
    quint32 directorySector = 0;
    // Indexed like CompoundBuilder::entries. For a stream under 4096 bytes this is a mini sector
    // number, which sectorOffset() cannot place; for a non-stream it is 0.
    QList<quint32> streamSectors; // per entry, after the root
    int sectorSize = 512;

    // The FAT is sector 0, right behind the header, so with 512-byte sectors the entry for sector
    // 3 is at 512 + 12 = 524.
    qsizetype fatOffset(quint32 sector) const { return sectorSize + 4 * qsizetype(sector); }
    // The header takes up one sector without having a number, hence the + 1: sector 3 of 512 bytes
    // starts at 2048.
    qsizetype sectorOffset(quint32 sector) const { return (qsizetype(sector) + 1) * sectorSize; }

    // Appends one extra allocation (DIFAT) sector listing no FAT sector and
    // naming `next` (or itself) as the one after it; returns its number.
    quint32 appendDifatSector(std::optional<quint32> next = {})
    {
        const auto sector = quint32(bytes.size() / sectorSize - 1);
        // All bits set makes each slot a free entry, and the last four bytes then become the link.
        // The header and the FAT are not touched, so the caller has to patch the header (offsets
        // 68 and 72) to make it lead here.
        QByteArray difat(sectorSize, char(0xFF));
        put32(difat, sectorSize - 4, next.value_or(sector));
        bytes += difat;
        return sector;
    }
};

struct CompoundBuilder {
    int sectorShift = 9;
    QList<CompoundEntry> entries; // the root comes first on its own

    // Streams are placed first, then the mini stream, the mini FAT and the directory, since the
    // directory needs the start sectors and the FAT needs the finished chains. `sectors` and `fat`
    // grow together, and the index in either is the sector number.
    CompoundFile build() const
    {
        const int ss = 1 << sectorShift;
        std::vector<QByteArray> sectors{QByteArray(ss, '\0')};
        std::vector<quint32> fat{0xFFFFFFFD};
        // Cuts bytes into zero-padded sectors and links them. With 512-byte sectors, 1100 bytes
        // starting at sector 1 fill sectors 1, 2 and 3, with FAT entries 2, 3 and 0xFFFFFFFE, the
        // end of the chain. Empty input takes no sector and returns that end mark as its start.
        auto chain = [&](const QByteArray& bytes) -> quint32 {
            if (bytes.isEmpty())
                return 0xFFFFFFFE;
            const auto first = quint32(sectors.size());
            for (qsizetype at = 0; at < bytes.size(); at += ss) {
                QByteArray sector = bytes.mid(at, ss);
                sector.resize(ss, '\0');
                sectors.push_back(sector);
                // After the push the size is the number of the sector that would follow; the last
                // such link is replaced by the end mark after the loop.
                fat.push_back(quint32(sectors.size()));
            }
            fat.back() = 0xFFFFFFFE;
            return first;
        };
        QByteArray mini;
        std::vector<quint32> miniFat;
        QList<quint32> starts;
        for (const CompoundEntry& e : entries) {
            if (e.kind != 2) {
                starts.append(0);
            } else if (e.data.size() < 4096) {
                // Streams below the cutoff written at header offset 56 share the mini stream in
                // 64-byte pieces. A first stream of 100 bytes takes mini sectors 0 and 1, with
                // links 1 and end, and the next stream starts at 2.
                const auto first = quint32(mini.size() / 64);
                for (qsizetype at = 0; at < e.data.size(); at += 64) {
                    QByteArray sector = e.data.mid(at, 64);
                    sector.resize(64, '\0');
                    mini += sector;
                    miniFat.push_back(quint32(mini.size() / 64));
                }
                miniFat.back() = 0xFFFFFFFE;
                starts.append(first);
            } else {
                starts.append(chain(e.data));
            }
        }
        const quint32 miniStart = chain(mini);
        QByteArray miniFatBytes;
        for (const quint32 v : miniFat)
            miniFatBytes += le32(v);
        const qsizetype miniFatSectors = (miniFatBytes.size() + ss - 1) / ss;
        while (miniFatBytes.size() % ss)
            miniFatBytes += le32(0xFFFFFFFF);
        const quint32 miniFatStart = chain(miniFatBytes);

        // Fills one 128-byte directory slot. The name has room for 32 UTF-16 units, and its length
        // counts bytes with the terminator: "Root Entry" gives 22. The three links from offset 68
        // are 0xFFFFFFFF (none) in the root too, so entries are found by slot, not through a tree.
        auto entryBytes = [](const QString& name, quint8 kind, quint32 start, quint32 size, quint32 high,
                             std::optional<quint16> nameLength) {
            QByteArray slot(128, '\0');
            for (qsizetype i = 0; i < name.size() && i < 32; ++i)
                put16(slot, 2 * i, name[i].unicode());
            put16(slot, 64, nameLength.value_or(quint16((name.size() + 1) * 2)));
            slot[66] = char(kind);
            put32(slot, 68, 0xFFFFFFFF);
            put32(slot, 72, 0xFFFFFFFF);
            put32(slot, 76, 0xFFFFFFFF);
            put32(slot, 116, start);
            put32(slot, 120, size);
            put32(slot, 124, high);
            return slot;
        };
        // The root has to be slot 0, and its start and size describe the mini stream. entries[i]
        // therefore lands in slot i + 1.
        QByteArray directory = entryBytes(QStringLiteral("Root Entry"), 5, miniStart, quint32(mini.size()), 0, {});
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const CompoundEntry& e = entries[i];
            directory += entryBytes(e.name, e.kind, starts[i], e.recordedSize.value_or(quint32(e.data.size())),
                                    e.sizeHigh, e.nameLength);
        }
        const quint32 directoryStart = chain(directory);

        QByteArray fatSector;
        for (const quint32 v : fat)
            fatSector += le32(v);
        // One FAT sector holds ss / 4 entries, 128 at 512 bytes, so all that is built has to fit
        // in that many sectors. Entries left over are marked free.
        fatSector.resize(ss, char(0xFF));
        sectors[0] = fatSector;

        QByteArray header(ss, '\0');
        const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        header.replace(0, 8, signature);
        put16(header, 24, 0x3E);
        put16(header, 26, sectorShift == 12 ? 4 : 3);
        put16(header, 28, 0xFFFE);
        put16(header, 30, quint32(sectorShift));
        put16(header, 32, 6);
        put32(header, 44, 1);
        put32(header, 48, directoryStart);
        put32(header, 56, 4096);
        put32(header, 60, miniFatSectors ? miniFatStart : 0xFFFFFFFE);
        put32(header, 64, quint32(miniFatSectors));
        put32(header, 68, 0xFFFFFFFE);
        put32(header, 72, 0);
        // The first of the header's 109 FAT locations names sector 0; the loop marks the others as
        // unused.
        put32(header, 76, 0);
        for (int slot = 1; slot < 109; ++slot)
            put32(header, 76 + 4 * slot, 0xFFFFFFFF);

        CompoundFile file;
        file.sectorSize = ss;
        file.bytes = header;
        for (const QByteArray& s : sectors)
            file.bytes += s;
        file.directorySector = directoryStart;
        file.streamSectors = starts;
        return file;
    }
};

// PPT records: an 8-byte header (version and instance, type, length) and a body.
inline QByteArray pptRecord(quint16 type, const QByteArray& body, bool container = false)
{
    // A low nibble of 0xF marks a container, whose body is itself made of records. The length
    // leaves out the 8 header bytes, so results can be joined and passed as the body of an outer
    // record.
    return le16(container ? 0x000F : 0x0000) + le16(type) + le32(quint32(body.size())) + body;
}

inline QByteArray currentUser(quint32 token)
{
    return le32(20) + le32(0) + le32(0) + le32(token) + le32(0) + QByteArray(8, '\0');
}

inline CompoundBuilder pptFile(const QByteArray& document, quint32 token = 0xE391C05F)
{
    CompoundBuilder builder;
    builder.entries = {CompoundEntry{QStringLiteral("Current User"), 2, currentUser(token)},
                       CompoundEntry{QStringLiteral("PowerPoint Document"), 2, document}};
    return builder;
}

// A PPTX package of slides, in the order the presentation part lists them.
struct DeckSlide {
    QByteArray id;
    QByteArray target;
    // A null part leaves the slide listed and related but stores no member; an empty part that is
    // not null is stored as an empty member.
    QByteArray part;
    // Where the part is stored; "ppt/" + target unless set.
    QByteArray memberName = {};
};

inline QByteArray slideXml(const QByteArray& paragraphs)
{
    return slidePartXml("<p:sp><p:txBody>" + paragraphs + "</p:txBody></p:sp>");
}

inline QByteArray textParagraph(const QByteArray& text)
{
    return "<a:p><a:r><a:t>" + text + "</a:t></a:r></a:p>";
}

inline QByteArray relationshipOfSlide(const QByteArray& id, const QByteArray& target)
{
    return "<Relationship Id=\"" + id
        + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide\" Target=\"" + target
        + "\"/>";
}

struct Deck {
    QList<DeckSlide> slides;
    // The presentation part's slide list; from the slides unless set.
    std::optional<QByteArray> order;
    // Replaces the slide master's relationship as well as the slides'; ignored when
    // withRelationshipPart is false.
    std::optional<QByteArray> relationships;
    bool withRelationshipPart = true;
    QList<ZipMember> extra;

    QByteArray bytes() const
    {
        QByteArray list;
        // rId1 belongs to the slide master, which is why deckOf numbers slides from rId2. The
        // master part is named here but stored only if `extra` brings it.
        QByteArray rels = "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                          "relationships/slideMaster\" Target=\"slideMasters/slideMaster1.xml\"/>";
        int number = 256;
        for (const DeckSlide& slide : slides) {
            list += "<p:sldId id=\"" + QByteArray::number(number++) + "\" r:id=\"" + slide.id + "\"/>";
            rels += relationshipOfSlide(slide.id, slide.target);
        }
        ZipArchive archive = minimalPackage(presentationContentTypes());
        archive.members[1].data
            = "<?xml version=\"1.0\"?><p:presentation xmlns:p=\"p\" xmlns:r=\"r\"><p:sldMasterIdLst>"
              "<p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst>"
            + order.value_or(list) + "</p:sldIdLst></p:presentation>";
        if (withRelationshipPart)
            archive.members.append(ZipMember{"ppt/_rels/presentation.xml.rels",
                                             "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas."
                                             "openxmlformats.org/package/2006/relationships\">"
                                                 + relationships.value_or(rels) + "</Relationships>"});
        for (const DeckSlide& slide : slides)
            if (!slide.part.isNull())
                archive.members.append(
                    ZipMember{slide.memberName.isEmpty() ? "ppt/" + slide.target : slide.memberName, slide.part});
        archive.members += extra;
        return archive.bytes();
    }
};

// The first part gets rId2 and the target slides/slide1.xml, and is stored as
// ppt/slides/slide1.xml.
inline Deck deckOf(const QList<QByteArray>& slideParts)
{
    Deck deck;
    for (qsizetype i = 0; i < slideParts.size(); ++i)
        deck.slides.append(DeckSlide{"rId" + QByteArray::number(i + 2),
                                 "slides/slide" + QByteArray::number(i + 1) + ".xml", slideParts[i]});
    return deck;
}

} // namespace pierlane::test
