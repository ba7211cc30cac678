/*
 * Checks which lists of URLs may be chosen and which file contents may go on to the export, using
 * files built in memory. The helpers make single records, nested containers and long runs of empty
 * records; pptFile wraps them in a compound file whose bytes are then validated. The tables pair
 * each input with an expected error, where no value means accepted. Limits are probed on both
 * sides where that matters, for instance 200,000 records against 200,001. The last test calls the
 * record walk directly to see its budget, then goes through the full validation with a cancelled
 * token.
 */
#include "tools/presentations/PresentationPDFValidation.h"

#include "foundation/TaskCancellation.h"
#include "tools/presentations/PresentationTestFiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// The body is three little-endian 32-bit words, 12 bytes, with the macro flag in the second. A
// smaller bodySize cuts the end off, so 11 gives a record too short to be believed even though its
// flag is intact.
QByteArray vbaInfo(quint32 hasMacros, int bodySize = 12)
{
    QByteArray body = le32(0) + le32(hasMacros) + le32(2);
    return pptRecord(0x0400, body.left(bodySize));
}

// Containers nested so that the innermost records lie at `depth`.
QByteArray nested(int depth, const QByteArray& innermost)
{
    // Each pass wraps the result once more, so depth 32 means 32 containers around the innermost
    // record. An atom there is still allowed, but a container is not, even an empty one, as its
    // contents would lie at depth 33.
    QByteArray body = innermost;
    for (int level = 0; level < depth; ++level)
        body = pptRecord(0x03E8, body, true);
    return body;
}

QByteArray atoms(int count)
{
    QByteArray bytes;
    // An empty record is just its 8-byte header, so 200,000 of them take 1,600,000 bytes;
    // reserving once avoids repeated growth.
    bytes.reserve(count * 8);
    for (int i = 0; i < count; ++i)
        bytes += pptRecord(0x0FBA, {});
    return bytes;
}

} // namespace

// One bad URL refuses the whole list. The twelve entries alternate between only two URLs, so
// repeats count towards the limit here; folding them is left to the model.
TEST(PresentationPDFSelection, WhichListsMayBeChosen)
{
    const QUrl ppt = QUrl::fromLocalFile("/home/u/Deck.ppt");
    const QUrl pptx = QUrl::fromLocalFile("/home/u/Deck.PPTX");
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool accepted;
    };
    QList<QUrl> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(i % 2 ? ppt : pptx);
    const Case cases[] = {
        {"none", {}, false},
        {"twelve in mixed cases", twelve, true},
        {"thirteen", twelve + QList<QUrl>{ppt}, false},
        {"localhost", {QUrl("file://localhost/home/u/a.pptx")}, true},
        {"another host", {ppt, QUrl("file://server/home/u/a.pptx")}, false},
        {"a folder URL", {QUrl("file:///home/u/folder.pptx/")}, false},
        {"a web URL", {QUrl("https://example.com/a.pptx")}, false},
        {"another extension in the list", {ppt, QUrl::fromLocalFile("/home/u/Deck.pptm")}, false},
        {"a URL over 16,384 bytes", {QUrl::fromLocalFile("/" + QString(16400, 'a') + ".ppt")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PresentationPDFSelection::accepts(c.urls), c.accepted);
    }
}

TEST(PresentationPDFValidation, LegacyPresentationRules)
{
    struct Case {
        const char* name;
        // A function rather than a finished file, so each compound file is built only when its
        // case runs.
        std::function<CompoundBuilder()> file;
        const char* extension;
        std::optional<PresentationPDFError> expected;
    };
    const QByteArray plain = pptRecord(0x03E8, pptRecord(0x03E9, QByteArray(40, 'x')), true);
    // The default token marks an unencrypted file. The document and token are captured by value
    // because the returned lambda runs long after this call.
    const auto ppt = [](QByteArray document, quint32 token = 0xE391C05F) {
        return [document, token] { return pptFile(document, token); };
    };
    // A shift of 12 gives sectors of 4096 bytes. One FAT sector then holds 1024 entries and covers
    // 4 MiB, whereas with 512-byte sectors it covers only 64 KiB.
    const auto wide = [](QByteArray document) {
        return [document] {
            CompoundBuilder b = pptFile(document);
            b.sectorShift = 12;
            return b;
        };
    };
    // Adds one entry to an otherwise valid file, so the entry alone must decide the result. Type 1
    // is a storage and type 2 a stream.
    const auto extra = [plain](CompoundEntry entry) {
        return [plain, entry] {
            CompoundBuilder b = pptFile(plain);
            b.entries.append(entry);
            return b;
        };
    };
    // The literal for the data spaces name is split after \x06 because "Da" are hex digits and
    // would join the escape. The overlong body declares 16 bytes while the record inside needs 8 +
    // 20 = 28. Seven zero bytes are one short of a record header.
    const Case cases[] = {
        {"a plain presentation", ppt(plain), "ppt", std::nullopt},
        {"the same named pptx", ppt(plain), "pptx", PresentationPDFError::protectedFile},
        {"an encryption stream", extra({"EncryptionInfo", 2, QByteArray(10, 'e')}), "ppt",
         PresentationPDFError::protectedFile},
        {"a data spaces storage", extra({"\x06" "DataSpaces", 1, {}}), "ppt", PresentationPDFError::protectedFile},
        {"a VBA storage", extra({"VBA", 1, {}}), "ppt", PresentationPDFError::macros},
        {"a VBA project stream", extra({"_VBA_PROJECT", 2, QByteArray(10, 'v')}), "ppt", PresentationPDFError::macros},
        {"the encrypted user token", ppt(plain, 0xF3D1C4DF), "ppt", PresentationPDFError::protectedFile},
        {"another user token", ppt(plain, 0x12345678), "ppt", PresentationPDFError::malformed},
        {"a short current user",
         [plain] {
             CompoundBuilder b = pptFile(plain);
             // Relies on pptFile putting the current user stream first; the case without a
             // document likewise relies on the document stream being last.
             b.entries[0].data = b.entries[0].data.left(19);
             return b;
         },
         "ppt", PresentationPDFError::malformed},
        {"no document stream",
         [plain] {
             CompoundBuilder b = pptFile(plain);
             b.entries.removeLast();
             return b;
         },
         "ppt", PresentationPDFError::malformed},
        {"VBA info without macros", ppt(plain + vbaInfo(0)), "ppt", std::nullopt},
        {"VBA info with macros", ppt(nested(2, vbaInfo(1))), "ppt", PresentationPDFError::macros},
        {"a short VBA info", ppt(vbaInfo(0, 11)), "ppt", PresentationPDFError::malformed},
        {"a crypt session container", ppt(plain + pptRecord(0x2F14, {}, true)), "ppt",
         PresentationPDFError::protectedFile},
        {"a truncated record header", ppt(plain + QByteArray(7, '\0')), "ppt", PresentationPDFError::malformed},
        {"a body longer than its container",
         ppt(le16(0x000F) + le16(0x03E8) + le32(16) + pptRecord(0x03E9, QByteArray(20, 'x'))), "ppt",
         PresentationPDFError::malformed},
        {"deepest atoms at depth 32", ppt(nested(32, pptRecord(0x0FBA, {}))), "ppt", std::nullopt},
        {"an empty container at depth 32", ppt(nested(32, pptRecord(0x03E8, {}, true))), "ppt",
         PresentationPDFError::malformed},
        // 4096-byte sectors keep a 1.6 MB stream within one FAT sector.
        {"200,000 records", wide(atoms(200000)), "ppt", std::nullopt},
        {"200,001 records", wide(atoms(200001)), "ppt", PresentationPDFError::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PresentationPDFValidation::validate(c.file().build().bytes, c.extension, nullptr), c.expected);
    }
}

TEST(PresentationPDFValidation, FrontRules)
{
    const QByteArray package = minimalPackage(presentationContentTypes()).bytes();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* extension;
        std::optional<PresentationPDFError> expected;
    };
    // The damaged file has the compound signature followed by zeros, so it is recognised and then
    // fails on its header. The last case is one byte over 64 MiB and no presentation either, yet
    // the answer is tooLarge: size is judged before content.
    const Case cases[] = {
        {"empty", {}, "pptx", PresentationPDFError::malformed},
        {"a package", package, "pptx", std::nullopt},
        {"a package named ppt", package, "ppt", PresentationPDFError::malformed},
        {"a damaged compound file", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'), "ppt",
         PresentationPDFError::malformed},
        {"over 64 MiB", QByteArray(67108865, 'z'), "pptx", PresentationPDFError::tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PresentationPDFValidation::validate(c.bytes, c.extension, nullptr), c.expected);
    }
}

TEST(PresentationPDFValidation, ACancelledRecordWalkStopsWhileAnUncancelledOneRunsToItsEnd)
{
    const QByteArray document = pptRecord(0x03E8, atoms(10), true);
    TaskCancellation running;
    // Passed by reference and lowered by one for each record visited, containers included: 100 -
    // 11 = 89.
    int budget = 100;
    EXPECT_EQ(PresentationPDFValidation::checkRecords(document, 0, document.size(), 0, budget, &running), std::nullopt);
    // The container and its ten atoms.
    EXPECT_EQ(budget, 89);
    // The same document passes the walk above, so the only reason for an error here is the token,
    // cancelled before validation begins.
    TaskCancellation cancelled;
    cancelled.cancel();
    EXPECT_EQ(PresentationPDFValidation::validate(pptFile(document).build().bytes, "ppt", &cancelled),
              PresentationPDFError::cancelled);
}
