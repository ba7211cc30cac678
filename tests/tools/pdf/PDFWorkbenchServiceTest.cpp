/*
 * Checks how PDF pages are accepted, imported, previewed and exported, with an in-memory engine
 * and renderer in place of real PDF code. A test builds a small file model, encodes it to bytes
 * and wraps those bytes as a source; pages then point at the source by id and index. Service calls
 * return either a value, an error or a cancelled mark, and exports land in a temporary folder that
 * the tests read back. The engine and renderer are shared with the service under test, so their
 * open counters and failure switches show or steer what the service does. Imports go the other
 * way, from files on disk to sources and pages.
 */
#include "tools/pdf/PDFWorkbenchImport.h"
#include "tools/pdf/PDFWorkbenchService.h"

#include "platform/memory/MemoryPdfDocumentEngine.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unistd.h>

using namespace pierlane;

namespace {

// The bytes travel inside the source, so export and preview work although the default path names
// no file the test has written. Each call draws a new id, so two sources made from the same file
// model still count as two.
PDFWorkbenchSource sourceOf(const MemoryPdfFile& file, const QString& path = QStringLiteral("/nowhere/source.pdf"))
{
    return {QUuid::createUuid(), QUrl::fromLocalFile(path), MemoryPdfDocumentEngine::encode(file)};
}

// The page is tied to its source by id alone, so a copied source with other bytes still matches
// it. The rotation is the final one wanted for the page, not a turn added to what the file says.
// The index is not checked here, which lets tests ask for -1 or for one past the end.
PDFWorkbenchPage pageOf(const PDFWorkbenchSource& source, qint64 index, qint64 rotation = 0)
{
    return {QUuid::createUuid(), source.id, source.url.fileName(), index, rotation};
}

// Gives each test a fresh folder, engine, renderer and service, so open counts start at zero and
// no published file leaks from one test into the next.
class PDFWorkbenchServiceTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test writes to paths under a
    // folder that was never created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QUrl url(const QString& name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The labels and rotations of the pages of the published file `name`.
    QStringList exported(const QString& name) const
    {
        // A missing or undecodable file becomes a one-entry marker list instead of a failure of
        // its own, so the caller's comparison prints what went wrong. Decoding goes through the
        // static function, not through m_engine, so reading a result back does not raise the open
        // count that tests check afterwards.
        QFile file(path(name));
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing>")};
        const auto decoded = MemoryPdfDocumentEngine::decode(file.readAll());
        if (!decoded)
            return {QStringLiteral("<unreadable>")};
        QStringList pages;
        // Label and rotation are joined with an at sign: the second page of a "b" file, turned a
        // quarter, reads as b2@90.
        for (const MemoryPdfPage& page : decoded->pages)
            pages.append(page.label + u'@' + QString::number(page.geometry.rotation));
        return pages;
    }
    QStringList folderEntries() const
    {
        // Hidden and system entries are listed too, so a temporary file left behind by a failed
        // export shows up just like a finished one.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
    MemoryPdfDocumentEngine m_engine;
    MemoryPdfPageRenderer m_renderer;
    // Must stay below the engine and renderer: members are built in declaration order and
    // destroyed in reverse, so the service never outlives the two objects it works with. Switches
    // set on m_engine later in a test take effect in this service.
    PDFWorkbenchService m_service{m_engine, m_renderer};
};

// The table keeps apart an encoded file without pages and an input without bytes; both are
// malformed. An encrypted file is refused even if it opens without a password, and a locked one
// gives the same error.
TEST(PDFWorkbenchAcceptanceTest, DocumentsNeedPagesAndNoEncryption)
{
    MemoryPdfDocumentEngine engine;
    MemoryPdfFile encrypted = MemoryPdfDocumentEngine::letterPages(QStringLiteral("e"), 1);
    encrypted.encrypted = true;
    MemoryPdfFile locked = MemoryPdfDocumentEngine::letterPages(QStringLiteral("l"), 1);
    locked.locked = true;
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<PDFWorkbenchError> error;
    } cases[] = {
        {"one page", MemoryPdfDocumentEngine::encode(MemoryPdfDocumentEngine::letterPages(QStringLiteral("p"), 1)),
         std::nullopt},
        {"no page", MemoryPdfDocumentEngine::encode({}), PDFWorkbenchError::malformed},
        {"not a PDF", "plain text", PDFWorkbenchError::malformed},
        {"no bytes", {}, PDFWorkbenchError::malformed},
        {"encrypted, opening without a password", MemoryPdfDocumentEngine::encode(encrypted),
         PDFWorkbenchError::encrypted},
        {"locked by a password", MemoryPdfDocumentEngine::encode(locked), PDFWorkbenchError::encrypted},
    };
    // A success has no failure, so the expected value for the accepted document is an empty
    // optional.
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(PDFWorkbenchService::document(engine, c.bytes)), c.error) << c.what;
}

// Either box is judged by itself: the too wide media box comes with a crop box of 10 by 10, and
// the too high crop box with a plain Letter media box. The tested edges are inclusive, so a side
// of 20,000 passes and 20,001 fails, and an origin of 100,000 either way passes and 100,001 fails.
// Rotations may be negative or beyond a full turn as long as they are whole quarters: 450 is five
// of them, 90.5 is none.
TEST(PDFWorkbenchAcceptanceTest, PagesMustHaveRealBoxesAndQuarterTurns)
{
    const QRectF letter(0, 0, 612, 792);
    // Infinity and NaN need cases of their own, since every ordered comparison with NaN is false
    // and a plain range check written as "too large" would let it through.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        PdfPageGeometry page;
        bool accepted;
    } cases[] = {
        {"US Letter", {letter, letter, 0}, true},
        {"turned back a quarter", {letter, letter, -90}, true},
        {"turned five quarters", {letter, letter, 450}, true},
        {"turned 45 degrees", {letter, letter, 45}, false},
        {"turned by a fraction", {letter, letter, 90.5}, false},
        {"a media box 20,000 points wide", {QRectF(0, 0, 20'000, 10), QRectF(0, 0, 10, 10), 0}, true},
        {"a media box 30,000 points wide", {QRectF(0, 0, 30'000, 10), QRectF(0, 0, 10, 10), 0}, false},
        {"a crop box 20,001 points high", {letter, QRectF(0, 0, 10, 20'001), 0}, false},
        {"a media box without width", {QRectF(0, 0, 0, 792), letter, 0}, false},
        {"a crop box without height", {letter, QRectF(0, 0, 612, 0), 0}, false},
        {"an origin 100,000 points out", {QRectF(-100'000, 100'000, 612, 792), letter, 0}, true},
        {"an origin 100,001 points out", {QRectF(100'001, 0, 612, 792), letter, 0}, false},
        {"an endless box", {QRectF(0, 0, inf, 792), letter, 0}, false},
        {"a box of no number", {letter, QRectF(nan, 0, 612, 792), 0}, false},
        {"an endless rotation", {letter, letter, inf}, false},
    };
    for (const Case& c : cases) {
        // The result is the reason for refusal, so an empty optional means the page was accepted.
        const auto refused = PDFWorkbenchService::validate(c.page);
        EXPECT_EQ(refused, c.accepted ? std::nullopt : std::optional(PDFWorkbenchError::malformed)) << c.what;
    }
}

TEST_F(PDFWorkbenchServiceTest, ExportPutsPagesInOrderWithTheirOwnRotation)
{
    const PDFWorkbenchSource a = sourceOf(MemoryPdfDocumentEngine::letterPages(QStringLiteral("a"), 3));
    // The source's pages already carry a quarter turn: the wanted rotation
    // replaces it.
    const PDFWorkbenchSource b = sourceOf(MemoryPdfDocumentEngine::letterPages(QStringLiteral("b"), 2, 90));
    // The order mixes both sources and uses the third page of a twice with different rotations, so
    // neither grouping by source nor dropping duplicates would pass. Indices start at 0 and labels
    // at 1: index 1 of b comes out as b2.
    const QList<PDFWorkbenchPage> pages{pageOf(b, 1, 90), pageOf(a, 2), pageOf(a, 0, 270), pageOf(b, 0, 0),
                                        pageOf(a, 2, 180)};
    const auto outcome = m_service.exportNow(pages, {a, b}, url(QStringLiteral("Assembled Pages.pdf")), {});
    ASSERT_EQ(failureOf(outcome), std::nullopt);
    EXPECT_EQ(std::get<QUrl>(outcome), url(QStringLiteral("Assembled Pages.pdf")));
    // b1 was turned by 90 in its file and asked for at 0, so it must come out at 0; adding the two
    // rotations would leave it at 90, and would make b2 come out at 180.
    EXPECT_EQ(exported(QStringLiteral("Assembled Pages.pdf")),
              (QStringList{"b2@90", "a3@0", "a1@270", "b1@0", "a3@180"}));
    // Each used source is parsed once, however many of its pages go out.
    EXPECT_EQ(m_engine.openCount(), 2);
}

// The broken source comes first in the list, so a service that parsed sources in the order passed
// would fail on it before reaching the used one. One open in all shows that just the source with a
// wanted page was read.
TEST_F(PDFWorkbenchServiceTest, UnusedSourcesCountButAreNotParsed)
{
    const PDFWorkbenchSource used = sourceOf(MemoryPdfDocumentEngine::letterPages(QStringLiteral("u"), 1));
    const PDFWorkbenchSource unusedBroken{QUuid::createUuid(), url(QStringLiteral("broken.pdf")), "not a PDF"};
    const auto outcome = m_service.exportNow({pageOf(used, 0)}, {unusedBroken, used}, url(QStringLiteral("o.pdf")), {});
    EXPECT_EQ(failureOf(outcome), std::nullopt);
    EXPECT_EQ(m_engine.openCount(), 1);
}

// Each limit is tried at its last allowed value and one step beyond, except for the source count,
// which is tried at 13. Sources that no page uses still count towards the number of files and the
// total bytes.
TEST_F(PDFWorkbenchServiceTest, ExportRefusesWhatTheLimitsDoNotAllow)
{
    const PDFWorkbenchSource source = sourceOf(MemoryPdfDocumentEngine::letterPages(QStringLiteral("s"), 1));
    QList<PDFWorkbenchPage> threeHundred;
    for (int i = 0; i < 300; ++i)
        threeHundred.append(pageOf(source, 0));
    // The list is a copy, so appending here leaves threeHundred at exactly 300 pages.
    QList<PDFWorkbenchPage> threeHundredOne = threeHundred;
    threeHundredOne.append(pageOf(source, 0));
    // One used source and twelve others, one more than the twelve files allowed.
    QList<PDFWorkbenchSource> thirteen{source};
    for (int i = 0; i < 12; ++i)
        thirteen.append(sourceOf(MemoryPdfDocumentEngine::letterPages(QStringLiteral("x"), 1)));

    // A used source padded to exactly 32 MiB, three unused ones of that size:
    // 128 MiB in all passes the byte checks.
    const qint64 mebibytes32 = 32LL * 1024 * 1024;
    PDFWorkbenchSource full = source;
    // Line feeds after the encoded data fill the source up to the limit, and the file must still
    // be readable, since this case is expected to export. The count is positive because the
    // encoded one-page file is far smaller than 32 MiB. The copy keeps its id, so pages of either
    // one point to both.
    full.data.append(QByteArray(mebibytes32 - full.data.size(), '\n'));
    QList<PDFWorkbenchSource> fourFull{full};
    // These bytes are no PDF. They can stand in the list because unused sources are measured but
    // not parsed.
    for (int i = 0; i < 3; ++i)
        fourFull.append({QUuid::createUuid(), QUrl::fromLocalFile(QStringLiteral("/n/%1.pdf").arg(i)),
                         QByteArray(mebibytes32, 'z')});
    QList<PDFWorkbenchSource> overTotal = fourFull;
    // A single byte on top of 4 times 32 MiB breaks the total while every source stays within its
    // own limit.
    overTotal.append({QUuid::createUuid(), QUrl::fromLocalFile(QStringLiteral("/n/extra.pdf")), "z"});
    PDFWorkbenchSource overOne = full;
    // Here it is the other way round: 32 MiB and one byte is far below 128 MiB in total, so the
    // limit for a single file must be what refuses it.
    overOne.data.append('\n');

    struct Case {
        const char* what;
        QList<PDFWorkbenchPage> pages;
        QList<PDFWorkbenchSource> sources;
        std::optional<PDFWorkbenchError> error;
    } cases[] = {
        {"exactly 300 pages", threeHundred, {source}, std::nullopt},
        {"301 pages", threeHundredOne, {source}, PDFWorkbenchError::pageLimit},
        {"no page", {}, {source}, PDFWorkbenchError::emptySelection},
        {"13 sources, one used", {pageOf(source, 0)}, thirteen, PDFWorkbenchError::fileLimit},
        {"four sources of 32 MiB", {pageOf(full, 0)}, fourFull, std::nullopt},
        {"one byte over 128 MiB in all", {pageOf(full, 0)}, overTotal, PDFWorkbenchError::byteLimit},
        {"a source of 32 MiB and a byte", {pageOf(overOne, 0)}, {overOne}, PDFWorkbenchError::byteLimit},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case writes to a name of its own. With a shared name, the file from the first
        // successful case would turn later ones into outputExists.
        const QString name = QStringLiteral("out%1.pdf").arg(n++);
        EXPECT_EQ(failureOf(m_service.exportNow(c.pages, c.sources, url(name), {})), c.error) << c.what;
        // A file must exist exactly when no error was expected, so a refusal that still leaves
        // output behind fails too.
        EXPECT_EQ(QFile::exists(path(name)), !c.error) << c.what;
    }
}

// One file holds a good page at index 0, one that is too wide at 1 and one that cannot be read at
// 2. Several cases put the good page first, so the failure comes when a page has already been
// accepted and the export must still give up as a whole.
TEST_F(PDFWorkbenchServiceTest, PagesThatCannotBeFoundOrPlacedFailTheWholeExport)
{
    MemoryPdfFile file = MemoryPdfDocumentEngine::letterPages(QStringLiteral("m"), 3);
    file.pages[1].geometry.mediaBox = QRectF(0, 0, 30'000, 792);
    file.pages[2].unreadable = true;
    const PDFWorkbenchSource source = sourceOf(file);
    // This source is valid but left out of the list passed to the export, so its page refers to an
    // id that cannot be resolved.
    const PDFWorkbenchSource elsewhere = sourceOf(MemoryPdfDocumentEngine::letterPages(QStringLiteral("e"), 1));
    MemoryPdfFile encryptedFile = MemoryPdfDocumentEngine::letterPages(QStringLiteral("c"), 1);
    encryptedFile.encrypted = true;
    const PDFWorkbenchSource encrypted = sourceOf(encryptedFile);
    struct Case {
        const char* what;
        QList<PDFWorkbenchPage> pages;
        QList<PDFWorkbenchSource> sources;
        PDFWorkbenchError error;
    } cases[] = {
        {"a page of a source not passed", {pageOf(source, 0), pageOf(elsewhere, 0)}, {source},
         PDFWorkbenchError::missingPage},
        {"an index past the last page", {pageOf(source, 0), pageOf(source, 3)}, {source},
         PDFWorkbenchError::missingPage},
        {"a negative index", {pageOf(source, -1)}, {source}, PDFWorkbenchError::missingPage},
        {"a page that cannot be read", {pageOf(source, 0), pageOf(source, 2)}, {source},
         PDFWorkbenchError::missingPage},
        {"a page 30,000 points wide", {pageOf(source, 0), pageOf(source, 1)}, {source}, PDFWorkbenchError::malformed},
        {"an encrypted source", {pageOf(encrypted, 0)}, {encrypted}, PDFWorkbenchError::encrypted},
    };
    // All cases can share one output name because none of them may publish anything.
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(m_service.exportNow(c.pages, c.sources, url(QStringLiteral("out.pdf")), {})), c.error)
            << c.what;
    // Checked once after the loop: neither out.pdf nor a partial file may remain from any of the
    // refusals.
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(u' ').toStdString();
}

// Writes a real file, makes a source of the same path and bytes, and then tries to export onto it.
// Existing destinations are refused, whether they are named directly or reached through a link, so
// the original cannot be overwritten.
TEST_F(PDFWorkbenchServiceTest, AnOriginalIsNeverTheDestination)
{
    const QString sourcePath = path(QStringLiteral("original.pdf"));
    const QByteArray original = MemoryPdfDocumentEngine::encode(MemoryPdfDocumentEngine::letterPages(QStringLiteral("o"), 1));
    {
        // The inner block closes the file on leaving, which flushes its bytes to disk before the
        // exports and the final comparison.
        QFile file(sourcePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    // The first argument is what the link points to, the second the link itself. Names are
    // converted to the file system's encoding because this is a plain system call.
    ASSERT_EQ(::symlink(QFile::encodeName(sourcePath).constData(),
                        QFile::encodeName(path(QStringLiteral("alias.pdf"))).constData()),
              0);
    const PDFWorkbenchSource source{QUuid::createUuid(), QUrl::fromLocalFile(sourcePath), original};
    // The three names are the file itself, a link to it, and a spelling with a dot segment, which
    // QDir::filePath keeps as it is. A plain comparison of path strings would catch just the
    // first.
    for (const QString& name : {QStringLiteral("original.pdf"), QStringLiteral("alias.pdf"),
                                QStringLiteral("./original.pdf")}) {
        EXPECT_EQ(failureOf(m_service.exportNow({pageOf(source, 0)}, {source}, url(name), {})),
                  PDFWorkbenchError::outputExists)
            << name.toStdString();
    }
    // Refused before anything was parsed.
    EXPECT_EQ(m_engine.openCount(), 0);
    QFile file(sourcePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The error alone would not show that the file was left alone, so its bytes are compared as
    // well.
    EXPECT_EQ(file.readAll(), original);
}

// Failures at three stages give three different errors: serializing gives saveFailed, adding a
// page gives missingPage, and a result that is too large gives outputLimit. Each switch is turned
// off again before the next export so that one cause is tested at a time.
TEST_F(PDFWorkbenchServiceTest, FailuresToBuildOrWriteAreSaveFailures)
{
    const PDFWorkbenchSource source = sourceOf(MemoryPdfDocumentEngine::letterPages(QStringLiteral("s"), 1));
    m_engine.setSerializeFails(true);
    EXPECT_EQ(failureOf(m_service.exportNow({pageOf(source, 0)}, {source}, url(QStringLiteral("a.pdf")), {})),
              PDFWorkbenchError::saveFailed);
    m_engine.setSerializeFails(false);
    m_engine.setAppendFails(true);
    EXPECT_EQ(failureOf(m_service.exportNow({pageOf(source, 0)}, {source}, url(QStringLiteral("b.pdf")), {})),
              PDFWorkbenchError::missingPage);
    m_engine.setAppendFails(false);
    PDFWorkbenchLimits tiny;
    // Ten bytes are too few for any encoded page here. The other limits keep their defaults, so
    // the input checks pass and the size of the output is what fails.
    tiny.outputBytes = 10;
    EXPECT_EQ(failureOf(m_service.exportNow({pageOf(source, 0)}, {source}, url(QStringLiteral("c.pdf")), tiny)),
              PDFWorkbenchError::outputLimit);
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(u' ').toStdString();
}

// The token is cancelled before the export starts, so the outcome does not depend on timing. The
// callback is still expected to run, and cancellation arrives as an alternative of its own, not as
// an error.
TEST_F(PDFWorkbenchServiceTest, CancelledExportPublishesNothing)
{
    const PDFWorkbenchSource source = sourceOf(MemoryPdfDocumentEngine::letterPages(QStringLiteral("s"), 1));
    auto cancellation = std::make_shared<TaskCancellation>();
    cancellation->cancel();
    std::optional<PDFWorkbenchOutcome<QUrl>> delivered;
    m_service.exportPages({pageOf(source, 0)}, {source}, url(QStringLiteral("out.pdf")), {}, cancellation,
                          [&](PDFWorkbenchOutcome<QUrl> outcome) { delivered = outcome; });
    // The outcome arrives through the callback, so the test must wait for it before looking at the
    // folder.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivered.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<PDFWorkbenchCancelled>(*delivered));
    EXPECT_TRUE(folderEntries().isEmpty());
}

// Unlike exportNow, exportPages hands its outcome to a callback. Index 1 is the second page, hence
// the label s2 in the result.
TEST_F(PDFWorkbenchServiceTest, ExportOnTheWorkerDeliversTheDestination)
{
    const PDFWorkbenchSource source = sourceOf(MemoryPdfDocumentEngine::letterPages(QStringLiteral("s"), 2));
    std::optional<PDFWorkbenchOutcome<QUrl>> delivered;
    m_service.exportPages({pageOf(source, 1)}, {source}, url(QStringLiteral("one.pdf")), {},
                          std::make_shared<TaskCancellation>(),
                          [&](PDFWorkbenchOutcome<QUrl> outcome) { delivered = outcome; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivered.has_value(); }));
    ASSERT_EQ(failureOf(*delivered), std::nullopt);
    EXPECT_EQ(std::get<QUrl>(*delivered), url(QStringLiteral("one.pdf")));
    EXPECT_EQ(exported(QStringLiteral("one.pdf")), QStringList{"s2@0"});
}

// Adds sources that the engine can read and the renderer can draw, and helpers that turn a preview
// into a short pattern of probe points.
class PDFWorkbenchThumbnailTest : public PDFWorkbenchServiceTest {
protected:
    // A source of US Letter pages in `colours` whose structure and drawing
    // agree; `rotation` is every page's own.
    PDFWorkbenchSource colouredSource(const QList<QColor>& colours, int rotation = 0)
    {
        const MemoryPdfFile file = MemoryPdfDocumentEngine::letterPages(QStringLiteral("c"), int(colours.size()), rotation);
        const PDFWorkbenchSource source = sourceOf(file);
        MemoryPdfPageRenderer::Document drawing;
        // The renderer is told the size as seen after the file's own rotation. At 90 the remainder
        // by 180 is not zero and the sides are swapped to 792 by 612; at 180 it is zero and they
        // stay.
        const QSizeF shown = rotation % 180 ? QSizeF(792, 612) : QSizeF(612, 792);
        for (const QColor& colour : colours)
            drawing.pages.append({shown, rotation, colour});
        // The drawing is registered under the very bytes of the source. Changing source.data
        // afterwards would leave the renderer without a match.
        m_renderer.addDocument(source.data, drawing);
        return source;
    }
    QImage preview(const PDFWorkbenchPage& page, const PDFWorkbenchSource& source)
    {
        const auto outcome = m_service.thumbnailNow(page, source);
        // This check does not stop the helper, as fatal checks cannot be used in a function that
        // returns a value. After a failure the caller gets a null image.
        EXPECT_EQ(failureOf(outcome), std::nullopt);
        if (!std::holds_alternative<QByteArray>(outcome))
            return {};
        const QByteArray& png = std::get<QByteArray>(outcome);
        EXPECT_TRUE(png.startsWith("\x89PNG"));
        return QImage::fromData(png, "PNG");
    }
    // Which of the probe points show the page's colour rather than white.
    static QString covered(const QImage& image, QColor colour)
    {
        // Left margin, left of a portrait page, centre, top margin, above a
        // landscape page, right of a portrait page.
        const QPoint probes[] = {{2, 88}, {12, 88}, {88, 88}, {88, 2}, {88, 12}, {164, 88}};
        // One character is added per probe, in the order of the points above. The colour must
        // match exactly, so a blended edge pixel reads as a dot.
        QString seen;
        for (QPoint probe : probes)
            seen += image.pixelColor(probe).rgb() == colour.rgb() ? u'x' : u'.';
        return seen;
    }
};

// The preview is a 176 pixel square with the page centred on white. Even if 792 points filled all
// 176 pixels, 612 points would take 136, from 20 to 156. An upright page therefore misses the
// probes at x 12 and 164 but covers y 12; after a quarter turn it is the reverse.
TEST_F(PDFWorkbenchThumbnailTest, PreviewFitsThePageTurnedAsItWillBeExported)
{
    const PDFWorkbenchSource source = colouredSource({Qt::red});
    const QImage upright = preview(pageOf(source, 0, 0), source);
    ASSERT_EQ(upright.size(), QSize(176, 176));
    EXPECT_EQ(covered(upright, Qt::red), QStringLiteral("..x.x."));
    EXPECT_EQ(upright.pixelColor(2, 2).rgb(), QColor(Qt::white).rgb());
    const QImage quarter = preview(pageOf(source, 0, 90), source);
    EXPECT_EQ(covered(quarter, Qt::red), QStringLiteral(".xx..x"));
}

TEST_F(PDFWorkbenchThumbnailTest, APageTurnedInItsFileIsTurnedOnlyByTheDifference)
{
    // The file already turns the page a quarter: asked for 90 it shows as the
    // renderer draws it, asked for 0 it is turned back.
    const PDFWorkbenchSource source = colouredSource({Qt::blue}, 90);
    // The service has to turn the drawing by the wanted rotation less the file's own: 90 - 90 = 0
    // leaves it lying, and 0 - 90 = -90 stands it up. The page is one flat colour, so the pattern
    // tells upright from lying, not which way it was turned.
    EXPECT_EQ(covered(preview(pageOf(source, 0, 90), source), Qt::blue), QStringLiteral(".xx..x"));
    EXPECT_EQ(covered(preview(pageOf(source, 0, 0), source), Qt::blue), QStringLiteral("..x.x."));
}

// Three different colours prove that each index yields its own page. With one open each in
// renderer and engine, the parsed source must be kept between calls instead of being read again
// for every preview.
TEST_F(PDFWorkbenchThumbnailTest, PreviewsOfOneSourceParseItOnce)
{
    const PDFWorkbenchSource source = colouredSource({Qt::red, Qt::green, Qt::blue});
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(preview(pageOf(source, i), source).pixelColor(88, 88).rgb(), colours[i].rgb()) << i;
    EXPECT_EQ(m_renderer.openCount(), 1);
    EXPECT_EQ(m_engine.openCount(), 1);
}

TEST_F(PDFWorkbenchThumbnailTest, PreviewFailuresAreReported)
{
    const PDFWorkbenchSource source = colouredSource({Qt::red});
    MemoryPdfFile wideFile = MemoryPdfDocumentEngine::letterPages(QStringLiteral("w"), 1);
    wideFile.pages[0].geometry.mediaBox = QRectF(0, 0, 30'000, 792);
    const PDFWorkbenchSource wide = sourceOf(wideFile);
    // The renderer knows this wide page as well, so the refusal has to come from the page's
    // dimensions and not from a drawing that cannot be found.
    m_renderer.addDocument(wide.data, {{{QSizeF(30'000, 792), 0, Qt::red}}, false});
    // Structure the engine reads but the renderer cannot draw.
    const PDFWorkbenchSource undrawable = sourceOf(MemoryPdfDocumentEngine::letterPages(QStringLiteral("u"), 1));
    struct Case {
        const char* what;
        PDFWorkbenchPage page;
        PDFWorkbenchSource source;
        PDFWorkbenchError error;
    } cases[] = {
        {"an index past the last page", pageOf(source, 1), source, PDFWorkbenchError::missingPage},
        {"a page 30,000 points wide", pageOf(wide, 0), wide, PDFWorkbenchError::malformed},
        {"a source the renderer cannot read", pageOf(undrawable, 0), undrawable, PDFWorkbenchError::malformed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(m_service.thumbnailNow(c.page, c.source)), c.error) << c.what;
    // The page is a valid one that would otherwise give a preview, so the cancelled token alone
    // decides the outcome. It is passed as a pointer that the other calls leave out.
    TaskCancellation cancellation;
    cancellation.cancel();
    EXPECT_TRUE(std::holds_alternative<PDFWorkbenchCancelled>(m_service.thumbnailNow(pageOf(source, 0), source, &cancellation)));
}

TEST_F(PDFWorkbenchThumbnailTest, PreviewOnTheWorkerIsDelivered)
{
    const PDFWorkbenchSource source = colouredSource({Qt::green});
    std::optional<PDFWorkbenchOutcome<QByteArray>> delivered;
    m_service.thumbnail(pageOf(source, 0), source, std::make_shared<TaskCancellation>(),
                        [&](PDFWorkbenchOutcome<QByteArray> outcome) { delivered = outcome; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return delivered.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<QByteArray>(*delivered));
    // The centre pixel is covered by the page whatever its orientation, so it is enough to show
    // that the right picture arrived.
    EXPECT_EQ(QImage::fromData(std::get<QByteArray>(*delivered), "PNG").pixelColor(88, 88).rgb(),
              QColor(Qt::green).rgb());
}

// Import starts from URLs, so this fixture writes encoded files into the temporary folder first.
class PDFWorkbenchImportTest : public PDFWorkbenchServiceTest {
protected:
    QUrl file(const QString& name, const MemoryPdfFile& pdf) const
    {
        // The file is closed when this local goes out of scope, so its bytes are on disk by the
        // time the caller can import the returned URL. Writing an existing name again replaces its
        // content.
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(MemoryPdfDocumentEngine::encode(pdf));
        return url(name);
    }
};

// Sources follow the order of the URLs, and pages follow the sources, 3 + 2 + 3 = 8 in all.
// Rotations are stored reduced to one turn: -90 becomes 270 and 540 becomes 180.
TEST_F(PDFWorkbenchImportTest, FilesBecomeSourcesAndPagesInFileOrder)
{
    const QUrl three = file(QStringLiteral("three.pdf"), MemoryPdfDocumentEngine::letterPages(QStringLiteral("t"), 3, -90));
    const QUrl two = file(QStringLiteral("two.pdf"), MemoryPdfDocumentEngine::letterPages(QStringLiteral("w"), 2, 540));
    const auto outcome = importPDFs(m_engine, {three, two, three}, {}, {});
    ASSERT_EQ(failureOf(outcome), std::nullopt);
    const PDFWorkbenchImported& imported = std::get<PDFWorkbenchImported>(outcome);
    ASSERT_EQ(imported.sources.size(), 3);
    EXPECT_EQ(imported.sources[0].url, three);
    EXPECT_EQ(imported.sources[1].url, two);
    // The same file twice is two sources with ids of their own.
    EXPECT_EQ(imported.sources[2].url, three);
    EXPECT_NE(imported.sources[0].id, imported.sources[2].id);
    ASSERT_EQ(imported.pages.size(), 8);
    // Each row gives the position of the source in the imported list, the file name, the page
    // index within that file and the reduced rotation. Rows with source 0 and source 2 look alike
    // but must carry different source ids.
    const std::tuple<int, const char*, qint64, qint64> expected[] = {
        {0, "three.pdf", 0, 270}, {0, "three.pdf", 1, 270}, {0, "three.pdf", 2, 270}, {1, "two.pdf", 0, 180},
        {1, "two.pdf", 1, 180},   {2, "three.pdf", 0, 270}, {2, "three.pdf", 1, 270}, {2, "three.pdf", 2, 270},
    };
    for (int i = 0; i < 8; ++i) {
        const auto& [source, name, index, rotation] = expected[i];
        EXPECT_EQ(imported.pages[i].sourceID, imported.sources[source].id) << i;
        EXPECT_EQ(imported.pages[i].sourceName, QString::fromLatin1(name)) << i;
        EXPECT_EQ(imported.pages[i].sourceIndex, index) << i;
        EXPECT_EQ(imported.pages[i].rotation, rotation) << i;
    }
}

// Bad files come after good ones in most cases, so an import that kept what it had read so far
// would not pass.
TEST_F(PDFWorkbenchImportTest, OneBadFileOrExceededLimitFailsTheBatch)
{
    const QUrl one = file(QStringLiteral("one.pdf"), MemoryPdfDocumentEngine::letterPages(QStringLiteral("o"), 1));
    const QUrl hundred = file(QStringLiteral("hundred.pdf"), MemoryPdfDocumentEngine::letterPages(QStringLiteral("h"), 100));
    MemoryPdfFile encryptedPdf = MemoryPdfDocumentEngine::letterPages(QStringLiteral("e"), 1);
    encryptedPdf.encrypted = true;
    const QUrl encrypted = file(QStringLiteral("encrypted.pdf"), encryptedPdf);
    MemoryPdfFile turnedPdf = MemoryPdfDocumentEngine::letterPages(QStringLiteral("t"), 2);
    turnedPdf.pages[1].geometry.rotation = 45;
    const QUrl turned = file(QStringLiteral("turned.pdf"), turnedPdf);
    MemoryPdfFile gapPdf = MemoryPdfDocumentEngine::letterPages(QStringLiteral("g"), 2);
    // An unreadable page makes the file malformed on import, whereas export reports the same flaw
    // as missingPage.
    gapPdf.pages[1].unreadable = true;
    const QUrl gap = file(QStringLiteral("gap.pdf"), gapPdf);
    const QUrl broken = url(QStringLiteral("broken.pdf"));
    {
        QFile out(path(QStringLiteral("broken.pdf")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The data begins like a PDF, but a matching header is not enough to be accepted.
        out.write("%PDF-1.4 and nothing more");
    }
    const qint64 mebibytes = 1024 * 1024;
    // Holdings are files, pages and bytes already in the workbench, and new files are added to
    // them before comparing: 11 + 2 = 13 files, 200 + 100 + 1 = 301 pages, or 128 MiB plus the
    // bytes of one more file. Without holdings, three files of 100 pages and one more page also
    // make 301.
    struct Case {
        const char* what;
        QList<QUrl> urls;
        PDFWorkbenchHoldings held;
        PDFWorkbenchError error;
    } cases[] = {
        {"the third file encrypted", {one, one, encrypted}, {}, PDFWorkbenchError::encrypted},
        {"a page turned 45 degrees", {one, turned}, {}, PDFWorkbenchError::malformed},
        {"a page that cannot be read", {gap}, {}, PDFWorkbenchError::malformed},
        {"a file that is not a PDF", {one, broken}, {}, PDFWorkbenchError::malformed},
        {"a missing file", {one, url(QStringLiteral("missing.pdf"))}, {}, PDFWorkbenchError::readFailed},
        {"two files beside eleven held", {one, one}, {11, 11, 0}, PDFWorkbenchError::fileLimit},
        {"pages past 300 in all", {hundred, hundred, hundred, one}, {}, PDFWorkbenchError::pageLimit},
        {"one page past 300 with pages held", {hundred, one}, {1, 200, 0}, PDFWorkbenchError::pageLimit},
        {"bytes past 128 MiB in all", {one}, {1, 1, 128 * mebibytes}, PDFWorkbenchError::byteLimit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(importPDFs(m_engine, c.urls, c.held, {})), c.error) << c.what;

    // What still fits is taken.
    EXPECT_EQ(failureOf(importPDFs(m_engine, {one}, {11, 299, 128 * mebibytes - 1000}, {})), std::nullopt);
    // Exactly 300 pages pass, the same three files that fail above once a single page is added.
    EXPECT_EQ(failureOf(importPDFs(m_engine, {hundred, hundred, hundred}, {}, {})), std::nullopt);
}

// Bytes are summed over the sources, 10 + 32 = 42, and not over pages: b has two pages in the
// assembly but counts once.
TEST_F(PDFWorkbenchImportTest, HoldingsCountSourcesPagesAndBytes)
{
    const PDFWorkbenchSource a{QUuid::createUuid(), url(QStringLiteral("a.pdf")), QByteArray(10, 'a')};
    const PDFWorkbenchSource b{QUuid::createUuid(), url(QStringLiteral("b.pdf")), QByteArray(32, 'b')};
    PDFWorkbenchAssembly assembly;
    assembly.pages = {pageOf(a, 0), pageOf(b, 0), pageOf(b, 1)};
    EXPECT_EQ(holdingsOf({a, b}, assembly), (PDFWorkbenchHoldings{2, 3, 42}));
}

// The file itself is valid, so the token cancelled beforehand is the one reason why no import
// comes back.
TEST_F(PDFWorkbenchImportTest, CancelledImportKeepsNothing)
{
    const QUrl one = file(QStringLiteral("one.pdf"), MemoryPdfDocumentEngine::letterPages(QStringLiteral("o"), 1));
    TaskCancellation cancellation;
    cancellation.cancel();
    EXPECT_TRUE(std::holds_alternative<PDFWorkbenchCancelled>(importPDFs(m_engine, {one}, {}, {}, &cancellation)));
}

} // namespace
