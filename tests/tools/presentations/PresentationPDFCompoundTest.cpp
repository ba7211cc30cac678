/*
 * Builds small compound files in memory, damages them at chosen byte offsets and checks what the
 * reader makes of them. Reading happens in two stages, and the tests follow that split: opening a
 * file checks its header, FAT and directory, while a stream's recorded size is held against its
 * sector chain when that stream is asked for by name. The last test calls the chain walker
 * directly with handmade tables, so no file is needed there. Results are variants holding either
 * the value or an error, and the helpers below turn them into something a table of cases can
 * compare.
 */
#include "tools/presentations/PresentationPDFCompound.h"

#include "tools/presentations/PresentationTestFiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// The bytes repeat every 251 positions, a prime, so the repeat never lines up with 64-byte or
// 512-byte sectors. Byte 0 holds the seed and byte 512 holds the seed plus 10 (512 % 251), so a
// sector read from the wrong place or in the wrong order shows up in a comparison.
QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

// The two sizes sit on either side of the 4096-byte cutoff: 4095 bytes go to the mini stream, 4096
// bytes to ordinary FAT sectors. One file therefore exercises both storage paths. Its directory
// holds the root in slot 0, Small in slot 1 and Large in slot 2, which the offsets in the cases
// below rely on.
CompoundBuilder twoStreams()
{
    CompoundBuilder builder;
    builder.entries = {CompoundEntry{QStringLiteral("Small"), 2, pattern(4095, 'a')},
                       CompoundEntry{QStringLiteral("Large"), 2, pattern(4096, 'b')}};
    return builder;
}

// Reduces the outcome of opening to an optional, so that an empty value means the file was
// accepted and one comparison serves sound and damaged files alike.
std::optional<PresentationPDFError> readError(const QByteArray& bytes)
{
    auto read = PresentationPDFCompound::read(bytes);
    if (auto* error = std::get_if<PresentationPDFError>(&read))
        return *error;
    return std::nullopt;
}

// One row of the table: the builder makes a new file, the change edits its finished bytes, and an
// empty expected value means the file must still open.
struct ReadCase {
    const char* name;
    std::function<CompoundBuilder()> builder;
    std::function<void(CompoundFile&)> change;
    std::optional<PresentationPDFError> expected;
};

} // namespace

TEST(PresentationPDFCompound, ReadRules)
{
    const auto none = [](CompoundFile&) {};
    // Changes work on raw offsets. Directory slots are 128 bytes long, so the first +128 selects
    // Small; within a slot, 64 is the name length, 66 the kind, 120 the low half of the size and
    // 124 the high half. Writing 1 at 124 makes Small 4294967296 + 4095 bytes: with 512-byte
    // sectors the high half is ignored and the file opens, with 4096-byte sectors it counts and
    // the file is too large. The mini stream limit is passed by one byte, 67108865 against
    // 67108864.
    const ReadCase cases[] = {
        {"a sound file", twoStreams, none, std::nullopt},
        {"4096-byte sectors", [] { auto b = twoStreams(); b.sectorShift = 12; return b; }, none, std::nullopt},
        {"511 bytes", twoStreams, [](CompoundFile& f) { f.bytes.truncate(511); }, PresentationPDFError::malformed},
        {"sector shift 10", twoStreams, [](CompoundFile& f) { put16(f.bytes, 30, 10); }, PresentationPDFError::malformed},
        {"wrong signature", twoStreams, [](CompoundFile& f) { f.bytes[7] = 0; }, PresentationPDFError::malformed},
        {"wrong byte order", twoStreams, [](CompoundFile& f) { put16(f.bytes, 28, 0xFEFF); },
         PresentationPDFError::malformed},
        {"mini sector shift 7", twoStreams, [](CompoundFile& f) { put16(f.bytes, 32, 7); },
         PresentationPDFError::malformed},
        {"mini stream cutoff 4095", twoStreams, [](CompoundFile& f) { put32(f.bytes, 56, 4095); },
         PresentationPDFError::malformed},
        {"4096-byte sectors, under two sectors",
         [] { auto b = twoStreams(); b.sectorShift = 12; return b; },
         [](CompoundFile& f) { f.bytes.truncate(8191); }, PresentationPDFError::malformed},
        {"unused DIFAT slot before the FAT sector",
         twoStreams,
         [](CompoundFile& f) {
             // The first slot becomes unused and the FAT sector, number 0, moves to the second.
             // One FAT sector is still announced and one is found, so the gap alone must not cause
             // a refusal.
             put32(f.bytes, 76, 0xFFFFFFFF);
             put32(f.bytes, 80, 0);
         },
         std::nullopt},
        {"one FAT sector more announced", twoStreams, [](CompoundFile& f) { put32(f.bytes, 44, 2); },
         PresentationPDFError::malformed},
        {"one FAT sector fewer announced", twoStreams, [](CompoundFile& f) { put32(f.bytes, 44, 0); },
         PresentationPDFError::malformed},
        {"a FAT sector listed twice",
         twoStreams,
         [](CompoundFile& f) {
             // Sector 0 is named a second time and the announced count is raised to 2 to match.
             // Without the new count the file would already fail for a wrong count, and the
             // duplicate would go untested.
             put32(f.bytes, 80, 0);
             put32(f.bytes, 44, 2);
         },
         PresentationPDFError::malformed},
        {"a FAT sector outside the file", twoStreams, [](CompoundFile& f) { put32(f.bytes, 76, 4000); },
         PresentationPDFError::malformed},
        {"DIFAT count not below the sector count", twoStreams, [](CompoundFile& f) { put32(f.bytes, 72, 100000); },
         PresentationPDFError::malformed},
        {"DIFAT sector outside the file",
         twoStreams,
         [](CompoundFile& f) {
             // The count has to become 1 as well, so that the reader has a reason to go to sector
             // 4000.
             put32(f.bytes, 72, 1);
             put32(f.bytes, 68, 4000);
         },
         PresentationPDFError::malformed},
        {"one DIFAT sector, whatever it points to",
         twoStreams,
         [](CompoundFile& f) {
             // With one DIFAT sector announced, the reader stops after it, so a next pointer of
             // 12345 is never followed. The count ends the walk, not an end marker.
             put32(f.bytes, 68, f.appendDifatSector(12345));
             put32(f.bytes, 72, 1);
         },
         std::nullopt},
        {"a DIFAT sector naming itself as the next",
         twoStreams,
         [](CompoundFile& f) {
             // Announcing two sectors makes the reader follow the next pointer, which leads back
             // to the sector it has just read.
             put32(f.bytes, 68, f.appendDifatSector());
             put32(f.bytes, 72, 2);
         },
         PresentationPDFError::malformed},
        {"directory chain pointing back to itself",
         twoStreams, [](CompoundFile& f) { put32(f.bytes, f.fatOffset(f.directorySector), f.directorySector); },
         PresentationPDFError::malformed},
        {"directory chain leaving the FAT", twoStreams, [](CompoundFile& f) { put32(f.bytes, 48, 5000); },
         PresentationPDFError::malformed},
        {"name length 66",
         twoStreams, [](CompoundFile& f) { put16(f.bytes, f.sectorOffset(f.directorySector) + 128 + 64, 66); },
         PresentationPDFError::malformed},
        {"name length 7",
         twoStreams, [](CompoundFile& f) { put16(f.bytes, f.sectorOffset(f.directorySector) + 128 + 64, 7); },
         PresentationPDFError::malformed},
        {"a lone surrogate in a name",
         twoStreams, [](CompoundFile& f) { put16(f.bytes, f.sectorOffset(f.directorySector) + 128, 0xD800); },
         PresentationPDFError::malformed},
        {"first entry not the root",
         twoStreams, [](CompoundFile& f) { f.bytes[f.sectorOffset(f.directorySector) + 66] = 1; },
         PresentationPDFError::malformed},
        {"no entry at all",
         twoStreams,
         [](CompoundFile& f) {
             // Kind 0 marks a slot as unused. Clearing the root, Small and Large leaves a
             // directory with nothing in it.
             for (int slot = 0; slot < 3; ++slot)
                 f.bytes[f.sectorOffset(f.directorySector) + 128 * slot + 66] = 0;
         },
         PresentationPDFError::malformed},
        {"version 3 size with high bits",
         twoStreams, [](CompoundFile& f) { put32(f.bytes, f.sectorOffset(f.directorySector) + 128 + 124, 1); },
         std::nullopt},
        {"version 4 size with high bits",
         [] { auto b = twoStreams(); b.sectorShift = 12; return b; },
         [](CompoundFile& f) { put32(f.bytes, f.sectorOffset(f.directorySector) + 128 + 124, 1); },
         PresentationPDFError::tooLarge},
        {"mini FAT count not below the sector count", twoStreams, [](CompoundFile& f) { put32(f.bytes, 64, 1000); },
         PresentationPDFError::malformed},
        {"mini stream above 64 MiB",
         twoStreams, [](CompoundFile& f) { put32(f.bytes, f.sectorOffset(f.directorySector) + 120, 67108865); },
         PresentationPDFError::tooLarge},
        {"mini stream chain ending short",
         twoStreams, [](CompoundFile& f) { put32(f.bytes, f.sectorOffset(f.directorySector) + 120, 8192); },
         PresentationPDFError::malformed},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file is built for each row, so one row's damage cannot reach the next.
        CompoundFile file = c.builder().build();
        c.change(file);
        EXPECT_EQ(readError(file.bytes), c.expected);
    }
}

// Runs the same expectations with 512-byte and 4096-byte sectors, since the sector size must not
// change what is listed or read. Entries come back in directory order with the root first, which
// is why Small is at index 1 and the added storage at index 3.
TEST(PresentationPDFCompound, ListsEntriesAndReadsStreamsFromTheMiniStreamAndTheFAT)
{
    for (const int shift : {9, 12}) {
        SCOPED_TRACE(shift);
        CompoundBuilder builder = twoStreams();
        builder.sectorShift = shift;
        // Kind 1 is a storage: it is listed like the others but has no bytes to read.
        builder.entries.append(CompoundEntry{QStringLiteral("Storage"), 1, {}});
        auto read = PresentationPDFCompound::read(builder.build().bytes);
        ASSERT_TRUE(std::holds_alternative<PresentationPDFCompound>(read));
        // This refers into the variant above, so that variant has to outlive it.
        const auto& compound = std::get<PresentationPDFCompound>(read);
        EXPECT_EQ(compound.sectorSize(), 1 << shift);
        ASSERT_EQ(compound.entries().size(), 4);
        EXPECT_EQ(compound.entries()[0].name, "Root Entry");
        EXPECT_EQ(compound.entries()[0].kind, 5);
        EXPECT_EQ(compound.entries()[1].name, "Small");
        EXPECT_EQ(compound.entries()[1].size, 4095);
        EXPECT_EQ(compound.entries()[3].kind, 1);
        // 4095 bytes fill 64 mini sectors.
        EXPECT_EQ(compound.miniStream().size(), 4096);
        EXPECT_EQ(compound.stream("Small"), (PresentationResult<QByteArray>(pattern(4095, 'a'))));
        EXPECT_EQ(compound.stream("Large"), (PresentationResult<QByteArray>(pattern(4096, 'b'))));
        // Names are matched with their case, and a name that belongs to a storage or to the root
        // is refused in the same way as one that does not exist.
        EXPECT_EQ(compound.stream("large"), PresentationResult<QByteArray>(PresentationPDFError::malformed));
        EXPECT_EQ(compound.stream("Storage"), PresentationResult<QByteArray>(PresentationPDFError::malformed));
        EXPECT_EQ(compound.stream("Root Entry"), PresentationResult<QByteArray>(PresentationPDFError::malformed));
    }
}

// The recorded length counts the two-byte terminator, so 2 leaves no characters. It is the low end
// of what is accepted, whereas the odd length 7 and the length 66, beyond the 64-byte name field,
// make the whole file malformed in ReadRules.
TEST(PresentationPDFCompound, NameLengthTwoIsAnEmptyName)
{
    CompoundBuilder builder = twoStreams();
    builder.entries[0].nameLength = 2;
    auto read = PresentationPDFCompound::read(builder.build().bytes);
    ASSERT_TRUE(std::holds_alternative<PresentationPDFCompound>(read));
    EXPECT_EQ(std::get<PresentationPDFCompound>(read).entries()[1].name, QString());
}

// The recorded size must need exactly as many sectors as the chain has. A mismatch spoils that
// stream and not the file, so opening has to succeed in each case before the stream is read.
TEST(PresentationPDFCompound, StreamRules)
{
    struct Case {
        const char* name;
        CompoundEntry entry;
        std::optional<QByteArray> expected;
    };
    const QByteArray large = pattern(8192, 'c');
    // 8192 bytes occupy 16 sectors of 512. A recorded 7680 needs 15 and 8193 needs 17, so both are
    // refused; 8191 still needs 16 and gives the data less its last byte. The same holds for mini
    // sectors of 64: 200 bytes occupy 4, while 136 needs 3 and 257 needs 5. A size of 0 with data
    // behind it is malformed too, not an empty stream.
    const Case cases[] = {
        {"recorded one sector short of its chain", {"S", 2, large, 8192 - 512}, std::nullopt},
        {"recorded one byte short: inside the last sector", {"S", 2, large, 8191}, large.left(8191)},
        {"recorded beyond its chain", {"S", 2, large, 8193}, std::nullopt},
        {"a small stream one mini sector short", {"S", 2, pattern(200, 'd'), 136}, std::nullopt},
        {"a small stream beyond its mini chain", {"S", 2, pattern(200, 'd'), 257}, std::nullopt},
        {"size 0", {"S", 2, pattern(100, 'e'), 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompoundBuilder builder;
        builder.entries = {c.entry};
        auto read = PresentationPDFCompound::read(builder.build().bytes);
        ASSERT_TRUE(std::holds_alternative<PresentationPDFCompound>(read));
        const auto streamed = std::get<PresentationPDFCompound>(read).stream("S");
        if (c.expected)
            EXPECT_EQ(streamed, PresentationResult<QByteArray>(*c.expected));
        else
            EXPECT_EQ(streamed, PresentationResult<QByteArray>(PresentationPDFError::malformed));
    }
}

// Looking up a repeated name is ambiguous, so it fails instead of returning the first match. The
// two streams differ in length and content, and the storage between them keeps the duplicates from
// being neighbours.
TEST(PresentationPDFCompound, ANameTwiceCannotBeReadWhileOthersStillRead)
{
    CompoundBuilder builder;
    builder.entries = {CompoundEntry{"Twice", 2, pattern(100, 'f')}, CompoundEntry{"Storage", 1, {}},
                       CompoundEntry{"Twice", 2, pattern(120, 'g')}, CompoundEntry{"Once", 2, pattern(90, 'h')}};
    auto read = PresentationPDFCompound::read(builder.build().bytes);
    ASSERT_TRUE(std::holds_alternative<PresentationPDFCompound>(read));
    const auto& compound = std::get<PresentationPDFCompound>(read);
    EXPECT_EQ(compound.stream("Twice"), PresentationResult<QByteArray>(PresentationPDFError::malformed));
    EXPECT_EQ(compound.stream("Once"), PresentationResult<QByteArray>(pattern(90, 'h')));
}

TEST(PresentationPDFCompound, ChainRules)
{
    // Four sectors of 64 bytes, numbered 0 to 3.
    const QByteArray buffer = pattern(64 * 4, 'k');
    struct Case {
        const char* name;
        std::vector<quint32> table;
        qint64 maximum;
        std::optional<qint64> expected;
        PresentationResult<QByteArray> result;
    };
    // Entry i of a table names the sector after i; 0xFFFFFFFE ends the chain and 0xFFFFFFFF marks
    // a free sector. {1, 2, end} visits 0, 1 and 2 and gives 192 bytes, or 130 when that length is
    // expected. In the fifth row sector 4 would start at byte 256, where the buffer ends.
    // Outgrowing the maximum during the walk is malformed (192 bytes against 128), but an expected
    // length above it is too large (65 against 64), even though the single sector could not have
    // supplied it.
    const Case cases[] = {
        {"three sectors in order", {1, 2, 0xFFFFFFFE, 0xFFFFFFFF}, 4096, std::nullopt, buffer.left(192)},
        {"cut to the expected length", {1, 2, 0xFFFFFFFE, 0xFFFFFFFF}, 4096, 130, buffer.left(130)},
        {"a loop", {1, 0, 0xFFFFFFFE, 0xFFFFFFFF}, 4096, std::nullopt, PresentationPDFError::malformed},
        {"a free marker mid-chain", {1, 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF}, 4096, std::nullopt,
         PresentationPDFError::malformed},
        {"a sector beyond the buffer", {1, 2, 3, 4, 0xFFFFFFFE}, 4096, std::nullopt, PresentationPDFError::malformed},
        {"reaching the maximum", {1, 2, 0xFFFFFFFE, 0xFFFFFFFF}, 128, std::nullopt, PresentationPDFError::malformed},
        {"expected above the maximum", {0xFFFFFFFE}, 64, 65, PresentationPDFError::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PresentationPDFCompound::chain(0, buffer, 64, c.table, c.maximum, c.expected, false), c.result);
    }
}
