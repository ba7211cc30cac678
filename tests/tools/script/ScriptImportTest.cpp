/*
 * Checks how a script file becomes plain text or is refused with a reason. Most import tests write
 * a real file into a temporary folder and pass its path to ScriptImport::read() together with a
 * PDF renderer held in memory, which must be given a document's bytes before a file with those
 * bytes is read. A result carries either a text, which may be empty, or a failure, and the two
 * must not be confused. The RTF reader is also tested directly on bytes, without a file.
 */
#include "tools/script/ScriptImport.h"

#include "platform/memory/MemoryPdfPageRenderer.h"
#include "tools/script/RtfPlainText.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;

namespace {

// gtest builds a new fixture for each test, so files and registered PDF documents do not carry
// over from one to the next.
class ScriptImportTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    MemoryPdfPageRenderer pdf;

    QString write(const QString& name, const QByteArray& bytes)
    {
        return testsupport::writeTestFile(folder, name, bytes);
    }
    QString sized(const QString& name, qint64 size) { return testsupport::sparseTestFile(folder, name, size); }
};

} // namespace

// Only the path is looked at; nothing exists under /a. A name without an extension counts as text.
TEST_F(ScriptImportTest, FormatsFollowTheExtensionInAnyCase)
{
    EXPECT_EQ(ScriptImport::formatOf(QStringLiteral("/a/Talk.PDF")), ScriptImport::Format::pdf);
    EXPECT_EQ(ScriptImport::formatOf(QStringLiteral("/a/talk.Rtf")), ScriptImport::Format::rtf);
    EXPECT_EQ(ScriptImport::formatOf(QStringLiteral("/a/talk.text")), ScriptImport::Format::text);
    EXPECT_EQ(ScriptImport::formatOf(QStringLiteral("/a/talk")), ScriptImport::Format::text);
}

TEST_F(ScriptImportTest, FilesAreReadOrRefusedByKind)
{
    const QByteArray pdfBytes = "%PDF-1.4 two pages";
    const MemoryPdfPageRenderer::Page letter{QSizeF(612, 792), 0, Qt::white};
    // The renderer recognizes a document by its bytes, so the same array is registered here and
    // written to the file in the row below.
    pdf.addDocument(pdfBytes, {{letter, letter}, false},
                    {QStringLiteral("Page one.\n"), QStringLiteral("Page two.")});
    const QByteArray lockedBytes = "%PDF-1.4 locked";
    pdf.addDocument(lockedBytes, {{letter}, true}, {QStringLiteral("Secret")});
    const QByteArray blankBytes = "%PDF-1.4 scanned";
    // Registered without page texts, as a scan would be: the import succeeds with an empty text.
    pdf.addDocument(blankBytes, {{letter}, false});

    struct Row {
        const char* name;
        QString file;
        QByteArray bytes;
        // No value means that the file must be refused. An empty string is a success.
        std::optional<QString> text;
        ScriptImport::Failure failure;
    };
    // The literal for "Grüße" is split before the "e", which the hex escape \x9f would otherwise
    // take as another digit. In "caf\xe9" the last byte opens a UTF-8 sequence that never
    // continues, so the file is refused for its encoding rather than read as Latin-1.
    const Row rows[] = {
        {"utf8", QStringLiteral("a.txt"), "Gr\xc3\xbc\xc3\x9f" "e, world.\n", QStringLiteral("Grüße, world.\n"), {}},
        {"noExtension", QStringLiteral("notes"), "Plain words", QStringLiteral("Plain words"), {}},
        {"empty", QStringLiteral("empty.txt"), "", QString(), {}},
        {"latin1", QStringLiteral("b.txt"), "caf\xe9", std::nullopt, ScriptImport::Failure::encoding},
        {"rtf", QStringLiteral("c.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0 Hello\\par World}",
         QStringLiteral("Hello\nWorld"), {}},
        {"notRtf", QStringLiteral("d.rtf"), "Hello", std::nullopt, ScriptImport::Failure::corrupt},
        {"pdf", QStringLiteral("e.PDF"), pdfBytes, QStringLiteral("Page one.\nPage two."), {}},
        {"lockedPdf", QStringLiteral("f.pdf"), lockedBytes, std::nullopt, ScriptImport::Failure::corrupt},
        {"pdfWithoutText", QStringLiteral("g.pdf"), blankBytes, QString(), {}},
        {"notPdf", QStringLiteral("h.pdf"), "not a pdf", std::nullopt, ScriptImport::Failure::corrupt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScriptImport::Result result = ScriptImport::read(write(row.file, row.bytes), pdf);
        EXPECT_EQ(result.text, row.text);
        // The failure has a meaning only without a text, so rows that succeed leave it at its
        // default and it is not compared.
        if (!row.text) {
            EXPECT_EQ(result.failure, row.failure);
        }
    }
}

// The limit is inclusive: 10,000,000 bytes are read, and one byte more is refused as too large.
TEST_F(ScriptImportTest, TheSizeLimitIsTenMillionBytes)
{
    const ScriptImport::Result atLimit = ScriptImport::read(sized(QStringLiteral("limit.txt"), 10'000'000), pdf);
    ASSERT_TRUE(atLimit.text.has_value());
    // One character for each byte, so nothing was cut off on the way.
    EXPECT_EQ(atLimit.text->size(), 10'000'000);
    const ScriptImport::Result over = ScriptImport::read(sized(QStringLiteral("over.txt"), 10'000'001), pdf);
    EXPECT_FALSE(over.text.has_value());
    EXPECT_EQ(over.failure, ScriptImport::Failure::tooLarge);
}

// Each path ends in .txt, so a refusal comes from what stands there and not from the extension.
TEST_F(ScriptImportTest, AFifoALinkAndAFolderAreRefusedWithoutWaiting)
{
    const QString fifo = folder.filePath(QStringLiteral("script.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nobody writes to the FIFO: a blocking open would never return.
    EXPECT_EQ(ScriptImport::read(fifo, pdf).failure, ScriptImport::Failure::unreadable);

    const QString target = write(QStringLiteral("real.txt"), "Real");
    const QString link = folder.filePath(QStringLiteral("link.txt"));
    // The target is a readable text file, so it is the link itself that is refused.
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(ScriptImport::read(link, pdf).text.has_value());

    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.txt")));
    EXPECT_FALSE(ScriptImport::read(folder.filePath(QStringLiteral("folder.txt")), pdf).text.has_value());
    EXPECT_FALSE(ScriptImport::read(folder.filePath(QStringLiteral("missing.txt")), pdf).text.has_value());
}

TEST_F(ScriptImportTest, AlertsNameTheFile)
{
    EXPECT_EQ(ScriptImport::message(ScriptImport::Failure::tooLarge, QStringLiteral("big.txt")),
              QStringLiteral("The file \u201Cbig.txt\u201D couldn\u2019t be opened because it is too large."));
    EXPECT_EQ(ScriptImport::message(ScriptImport::Failure::corrupt, QStringLiteral("a.pdf")),
              QStringLiteral("The file \u201Ca.pdf\u201D couldn\u2019t be opened because it isn\u2019t in the "
                             "correct format."));
}

// An optional without a value equals only another one without a value, so an empty text cannot
// pass for a refusal in the comparison below.
TEST(RtfPlainTextTest, ReadsTheBodyText)
{
    struct Row {
        const char* name;
        QByteArray rtf;
        std::optional<QString> text;
    };
    const Row rows[] = {
        {"breaksAndTabs", "{\\rtf1 One\\line Two\\tab Three\\par}", QStringLiteral("One\nTwo\tThree\n")},
        {"escapes", "{\\rtf1 a\\{b\\}c\\\\d}", QStringLiteral("a{b}c\\d")},
        {"windows1252", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'93q\\'94}", QStringLiteral("café \u201Cq\u201D")},
        {"unicodeWithFallback", "{\\rtf1\\uc1 \\u8212?x\\u-3913?}", QStringLiteral("\u2014x\uF0B7")},
        {"skippedDestinations",
         "{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator Writer;}{\\info{\\title T}}Body}",
         QStringLiteral("Body")},
        {"binarySkipped", "{\\rtf1 a\\bin3 {}}b}", QStringLiteral("ab")},
        {"fileLineBreaksAreNotText", "{\\rtf1 one\r\ntwo}", QStringLiteral("onetwo")},
        {"notRtf", "plain", std::nullopt},
        {"tooDeep", "{\\rtf1 " + QByteArray(RtfPlainText::maximumDepth + 1, '{') + "x}", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RtfPlainText::read(row.rtf), row.text);
    }
}
