/*
 * Builds small ZIP archives in memory, damages one property at a time and checks which error the
 * archive reader reports. There are two levels: entries reads the directory and returns the member
 * names, while validate also applies the presentation rules and inflates the members. An archive
 * can therefore pass the first and fail the second, which the inflation test shows on the same
 * bytes. Faults are planted either in the ZipArchive before it is serialised or in the finished
 * bytes afterwards. The last test reads archives written by Python, so the reader is not only
 * checked against the test's own writer.
 */
#include "dock/model/presentation/PresentationPDFArchive.h"

#include "dock/model/presentation/PresentationLyingPackage.h"
#include "dock/model/presentation/PresentationTestFiles.h"
#include "foundation/TaskCancellation.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// Keeps only the error of a listing and drops the names, so a table can hold nullopt for success.
std::optional<PresentationPDFError> entriesError(const QByteArray& bytes)
{
    auto listed = PresentationPDFArchive::entries(bytes);
    if (auto* error = std::get_if<PresentationPDFError>(&listed))
        return *error;
    return std::nullopt;
}

// The sound archive that the directory cases start from. The second name has upper-case letters
// and a folder, which the lower-casing test relies on.
ZipArchive twoMembers()
{
    ZipArchive archive;
    archive.members = {ZipMember{"a.xml", "alpha"}, ZipMember{"Folder/B.xml", "beta"}};
    return archive;
}

// The end record's fields sit at fixed places from the archive's end.
void patchEnd16(QByteArray& bytes, qsizetype commentLength, qsizetype field, quint32 value)
{
    // The end record is 22 bytes long without its comment, so it starts at the size less the
    // comment less 22. Field 8 holds the records on this disk and field 10 the total.
    put16(bytes, bytes.size() - commentLength - 22 + field, value);
}

} // namespace

TEST(PresentationPDFArchive, CentralDirectoryRules)
{
    // A case can break the archive in two places: archive sets fields before the bytes are
    // written, and change patches the finished bytes, for faults that the writer's fields do not
    // express. Both run anew for each case, so no damage carries over to the next one.
    struct Case {
        const char* name;
        std::function<ZipArchive()> archive;
        std::function<void(QByteArray&)> change;
        std::optional<PresentationPDFError> expected;
    };
    const auto none = [](QByteArray&) {};
    // The returned function is called only when its case runs, long after this one has returned,
    // so the edit is captured by value.
    const auto with = [](std::function<void(ZipArchive&)> edit) {
        return [edit] {
            ZipArchive a = twoMembers();
            edit(a);
            return a;
        };
    };
    const Case cases[] = {
        {"a sound archive", twoMembers, none, std::nullopt},
        {"21 bytes", twoMembers, [](QByteArray& b) { b = b.right(21); }, PresentationPDFError::malformed},
        {"a comment of 65,535 bytes", with([](ZipArchive& a) { a.comment = QByteArray(65535, 'c'); }), none,
         std::nullopt},
        {"trailing bytes after the comment", twoMembers, [](QByteArray& b) { b += "x"; },
         PresentationPDFError::malformed},
        {"a split archive", with([](ZipArchive& a) { a.diskNumber = 1; }), none, PresentationPDFError::malformed},
        {"records on disk differ from the total", with([](ZipArchive& a) { a.recordsOnDisk = 1; }), none,
         PresentationPDFError::malformed},
        {"no records", twoMembers,
         [](QByteArray& b) {
             // Both counts are patched together. Changing one alone would make them disagree,
             // which is the separate case above.
             patchEnd16(b, 0, 8, 0);
             patchEnd16(b, 0, 10, 0);
         },
         PresentationPDFError::malformed},
        {"directory size off by one", twoMembers,
         [](QByteArray& b) { put32(b, b.size() - 22 + 12, quint32(quint8(b[b.size() - 22 + 12])) + 1); },
         PresentationPDFError::malformed},
        {"a zip64 end record before the end", with([](ZipArchive& a) { a.beforeEnd = le32(0x06064B50) + QByteArray(52, '\0'); }),
         none, PresentationPDFError::malformed},
        {"encrypted member", with([](ZipArchive& a) { a.members[1].flags = 1; }), none,
         PresentationPDFError::protectedFile},
        {"strongly encrypted member", with([](ZipArchive& a) { a.members[0].flags = 0x40; }), none,
         PresentationPDFError::protectedFile},
        {"method 12", with([](ZipArchive& a) { a.members[0].method = 12; }), none, PresentationPDFError::malformed},
        {"disk number start 1", with([](ZipArchive& a) { a.members[0].diskStart = 1; }), none,
         PresentationPDFError::malformed},
        {"local flags differ", with([](ZipArchive& a) { a.members[0].localFlags = 8; }), none,
         PresentationPDFError::malformed},
        {"local method differs", with([](ZipArchive& a) { a.members[0].localMethod = 8; }), none,
         PresentationPDFError::malformed},
        {"local name length differs", with([](ZipArchive& a) { a.members[0].localName = "ab.xml"; }), none,
         PresentationPDFError::malformed},
        {"local name bytes differ", with([](ZipArchive& a) { a.members[0].localName = "b.xml"; }), none,
         PresentationPDFError::malformed},
        {"names differing only in case", with([](ZipArchive& a) { a.members[1].name = "A.XML"; a.members[1].localName = "A.XML"; }),
         none, PresentationPDFError::malformed},
        {"a leading slash", with([](ZipArchive& a) { a.members[0].name = a.members[0].localName.emplace("/a.xml"); }),
         none, PresentationPDFError::malformed},
        {"a backslash", with([](ZipArchive& a) { a.members[0].name = a.members[0].localName.emplace("a\\b.xml"); }),
         none, PresentationPDFError::malformed},
        {"a dot-dot component", with([](ZipArchive& a) { a.members[0].name = a.members[0].localName.emplace("a//../b"); }),
         none, PresentationPDFError::malformed},
        {"a dot-dot inside a component is a name",
         with([](ZipArchive& a) { a.members[0].name = a.members[0].localName.emplace("a/..b/c"); }), none,
         std::nullopt},
        {"a NUL in a name", with([](ZipArchive& a) { a.members[0].name = a.members[0].localName.emplace(QByteArray("a\0b", 3)); }),
         none, PresentationPDFError::malformed},
        {"invalid UTF-8", with([](ZipArchive& a) { a.members[0].name = a.members[0].localName.emplace("a\xC3"); }),
         none, PresentationPDFError::malformed},
        {"exactly 256 MiB declared",
         with([](ZipArchive& a) {
             // The limit is 256 times 1,048,576, or 268,435,456 bytes, and the declared sizes are
             // added up: all but 100 in one member and 100 in the other reach it exactly. The
             // members really hold a few bytes each, so entries goes by the declared sizes here
             // and does not compare them with the data.
             a.members[0].uncompressedSize = 268435456 - 100;
             a.members[1].uncompressedSize = 100;
         }),
         none, std::nullopt},
        {"one byte more than 256 MiB declared",
         with([](ZipArchive& a) {
             // The sum is now 268,435,457. Neither member is over the limit alone, so only adding
             // them up finds it.
             a.members[0].uncompressedSize = 268435456 - 100;
             a.members[1].uncompressedSize = 101;
         }),
         none, PresentationPDFError::tooLarge},
        {"a local header past the end", twoMembers,
         [](QByteArray& b) {
             // The first central record's local header offset.
             const qsizetype directory = qsizetype(quint8(b[b.size() - 6])) | (qsizetype(quint8(b[b.size() - 5])) << 8);
             // The directory offset is field 16 of the end record, six bytes from the end, and its
             // two low bytes are enough for so small an archive. Field 42 of a central record
             // points to the local header. A header has 30 fixed bytes, and this offset leaves
             // only 29.
             put32(b, directory + 42, quint32(b.size() - 29));
         },
         PresentationPDFError::malformed},
        {"a central signature broken", twoMembers,
         [](QByteArray& b) {
             const qsizetype directory = qsizetype(quint8(b[b.size() - 6])) | (qsizetype(quint8(b[b.size() - 5])) << 8);
             // A central record starts with a signature of four bytes. Clearing the last one
             // leaves the sizes and offsets intact, so the signature itself has to be checked.
             b[directory + 3] = 0;
         },
         PresentationPDFError::malformed},
        {"more records announced than present", twoMembers,
         [](QByteArray& b) {
             // Both counts say three, so they agree with each other, but the directory holds two
             // records and reading a third would run into the end record.
             patchEnd16(b, 0, 8, 3);
             patchEnd16(b, 0, 10, 3);
         },
         PresentationPDFError::malformed},
        {"fewer records announced than present", twoMembers,
         [](QByteArray& b) {
             // Again both counts agree, this time on one. The directory then has a second record
             // that the count does not cover, and it must not be silently ignored.
             patchEnd16(b, 0, 8, 1);
             patchEnd16(b, 0, 10, 1);
         },
         PresentationPDFError::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive is serialised first and patched second, because the changes work on offsets
        // in the finished bytes.
        QByteArray bytes = c.archive().bytes();
        c.change(bytes);
        EXPECT_EQ(entriesError(bytes), c.expected);
    }
}

TEST(PresentationPDFArchive, NamesAreKeptInLowerCase)
{
    // The file "Folder/B.xml" is listed as "folder/b.xml". Two names that differ only in case
    // would become one entry in this set, which is the pair refused in the table above.
    EXPECT_EQ(PresentationPDFArchive::entries(twoMembers().bytes()),
              (PresentationResult<QSet<QString>>(QSet<QString>{"a.xml", "folder/b.xml"})));
}

TEST(PresentationPDFArchive, MoreThanTwentyThousandMembersAreRefused)
{
    // The limit is inclusive: 20,000 members pass and 20,001 do not. Both counts still fit the
    // 16-bit fields of the end record.
    for (const int count : {20000, 20001}) {
        SCOPED_TRACE(count);
        ZipArchive archive;
        // The running number makes each name unique, so the refusal cannot come from duplicates,
        // and the empty contents keep the declared total at zero.
        for (int i = 0; i < count; ++i)
            archive.members.append(ZipMember{QByteArray::number(i), {}});
        EXPECT_EQ(entriesError(archive.bytes()),
                  count == 20000 ? std::nullopt : std::optional(PresentationPDFError::malformed));
    }
}

TEST(PresentationPDFArchive, PackageRules)
{
    struct Case {
        const char* name;
        std::function<ZipArchive()> archive;
        std::optional<PresentationPDFError> expected;
    };
    // Makes a function that builds a minimal package with the given content types and then applies
    // the edit. The edit is optional and tested before use, because calling an empty std::function
    // throws.
    const auto package = [](QByteArray types, std::function<void(ZipArchive&)> edit = {}) {
        return [types, edit] {
            ZipArchive a = minimalPackage(types);
            if (edit)
                edit(a);
            return a;
        };
    };
    // The content types part is the first member, so removeFirst drops it and members[0] edits it;
    // the presentation part is the last. The VBA rows carry content types that would be malformed
    // on their own, so the expected macros error shows that member names are judged first. The
    // size limit for content types is inclusive: padding with 1,048,576 less the text's length
    // gives exactly 1 MiB and passes, while adding a full 1,048,576 spaces goes over it.
    const Case cases[] = {
        {"a presentation", package(presentationContentTypes()), std::nullopt},
        {"no content types", package(presentationContentTypes(), [](ZipArchive& a) { a.members.removeFirst(); }),
         PresentationPDFError::malformed},
        {"no presentation part", package(presentationContentTypes(), [](ZipArchive& a) { a.members.removeLast(); }),
         PresentationPDFError::malformed},
        {"a VBA project member in any case",
         package("not even read", [](ZipArchive& a) { a.members.append(ZipMember{"ppt/VbaProject.BIN", "x"}); }),
         PresentationPDFError::macros},
        {"a vba.bin member", package("not read", [](ZipArchive& a) { a.members.append(ZipMember{"ppt/x/vba.bin", "x"}); }),
         PresentationPDFError::macros},
        {"a macro-enabled content type",
         package("<Types ContentType=\"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml\"/>"),
         PresentationPDFError::macros},
        {"a content type of another kind",
         package("<Types ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"),
         PresentationPDFError::malformed},
        {"an empty content types part", package(""), PresentationPDFError::malformed},
        {"content types that are not UTF-8", package("presentationml.presentation.main+xml\xFF"),
         PresentationPDFError::malformed},
        {"content types over 1 MiB",
         package(presentationContentTypes() + QByteArray(1048576, ' ')), PresentationPDFError::malformed},
        {"content types at 1 MiB",
         package(presentationContentTypes() + QByteArray(1048576 - presentationContentTypes().size(), ' ')),
         std::nullopt},
        {"a part whose CRC-32 does not match",
         package(presentationContentTypes(), [](ZipArchive& a) { a.members[0].crc = 0x12345678; }),
         PresentationPDFError::malformed},
        {"a stored part claiming another size",
         package(presentationContentTypes(), [](ZipArchive& a) { a.members[0].uncompressedSize = 10; }),
         PresentationPDFError::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No cancellation is passed; a null pointer means that the walk runs to its end.
        EXPECT_EQ(PresentationPDFArchive::validate(c.archive().bytes(), nullptr), c.expected);
    }
}

// The directory's sizes are the archive's claim: every member is inflated
// once, keeping nothing, and held to its recorded size and to the package's
// 256 MiB expanded limit. A slide recorded as 400 bytes that inflates to 300
// MiB passed every rule of the directory and reached the office suite.
TEST(PresentationPDFArchive, MembersAreHeldToWhatTheyInflateTo)
{
    // The slide holds zero bytes and its checksum is made for the recorded size, so 400 inflated
    // against 400 recorded is sound throughout. The last row breaks two rules at once, the
    // recorded 400 and the total limit: 300 MiB is 314,572,800 bytes against 268,435,456. There
    // tooLarge is expected, not malformed.
    const struct Case {
        const char* name;
        qint64 inflated;
        quint32 recorded;
        std::optional<PresentationPDFError> expected;
    } cases[] = {
        {"a slide as large as it says", 400, 400, std::nullopt},
        {"a slide larger than it says", 5'000, 400, PresentationPDFError::malformed},
        {"a slide smaller than it says", 100, 400, PresentationPDFError::malformed},
        {"a slide inflating past 256 MiB", 300 * 1'048'576LL, 400, PresentationPDFError::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = lyingPackage(c.inflated, c.recorded).bytes();
        // The directory only shows the recorded 400 bytes, so listing must succeed. That ties a
        // failure of the next check to inflating the member, not to a badly built archive.
        EXPECT_EQ(entriesError(bytes), std::nullopt) << "the directory itself is sound";
        EXPECT_EQ(PresentationPDFArchive::validate(bytes, nullptr), c.expected);
    }
}

TEST(PresentationPDFArchive, ACancelledWalkStops)
{
    TaskCancellation cancellation;
    // Cancelled before the walk begins, on a package that is otherwise accepted, so the request
    // itself is the only cause for an error.
    cancellation.cancel();
    EXPECT_EQ(PresentationPDFArchive::validate(minimalPackage(presentationContentTypes()).bytes(), &cancellation),
              PresentationPDFError::cancelled);
}

// Deflated packages as another ZIP writer makes them, read back in process.
TEST(PresentationPDFArchive, DeflatedPackagesFromPythonsZipWriter)
{
    // The folder and the files written into it are removed when this object goes out of scope,
    // also after a failed assertion.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The raw string passes the backslashes on, so Python itself reads the \xff escape. In
    // bomb.pptx the 2,000,000 added spaces deflate to very little but inflate past the 1 MiB
    // allowed for content types. For damaged.pptx the script skips the 30-byte local header, the
    // name and the extra field, then overwrites the first eight bytes of the deflate stream. Their
    // low bits announce block type 3, which deflate reserves, so inflating fails at once.
    const QString script = QStringLiteral(R"(
import sys, zipfile, zlib
folder = sys.argv[1]
types = '<Types><Override ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/></Types>' + ' ' * 5000
def write(name, members):
    with zipfile.ZipFile(folder + '/' + name, 'w', zipfile.ZIP_DEFLATED) as z:
        for member, text in members:
            z.writestr(member, text)
write('good.pptx', [('[Content_Types].xml', types), ('ppt/presentation.xml', '<p/>')])
write('macro.pptx', [('[Content_Types].xml', types.replace('presentationml.presentation', 'presentation.macroEnabled')), ('ppt/presentation.xml', '<p/>')])
write('bomb.pptx', [('[Content_Types].xml', types + ' ' * 2000000), ('ppt/presentation.xml', '<p/>')])
# A member whose deflate stream is cut short.
data = bytearray(open(folder + '/good.pptx', 'rb').read())
with zipfile.ZipFile(folder + '/good.pptx') as z:
    info = z.getinfo('[Content_Types].xml')
start = info.header_offset + 30 + len(info.filename) + len(info.extra)
data[start:start + 8] = b'\xff' * 8
open(folder + '/damaged.pptx', 'wb').write(bytes(data))
)");
    QProcess python;
    python.start("python3", {"-c", script, folder.path()});
    // This also fails when python3 cannot be started, so the test needs it on the machine. The
    // files below exist only once the script has ended.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    struct Case {
        const char* file;
        std::optional<PresentationPDFError> expected;
    };
    // macro.pptx differs from good.pptx only in its content type, so the refusal rests on text
    // that had to be inflated first. The other two are refused while their content types are being
    // read.
    const Case cases[] = {{"good.pptx", std::nullopt},
                          {"macro.pptx", PresentationPDFError::macros},
                          {"bomb.pptx", PresentationPDFError::malformed},
                          {"damaged.pptx", PresentationPDFError::malformed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile file(folder.filePath(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(PresentationPDFArchive::validate(file.readAll(), nullptr), c.expected);
    }
}
