// The workbench over qpdf with real files: sources drawn by Qt's PDF writer
// and changed by the qpdf tool (turned, encrypted), exports checked by
// qpdf --check, qpdf --json (pages and their /Rotate) and pdftotext (the
// order of the pages' words), previews drawn by Poppler, all in a temporary folder of the test's own.

#include "tools/pdf/PDFWorkbenchImport.h"
#include "tools/pdf/PDFWorkbenchService.h"

#include "platform/linux/PopplerPdfPageRenderer.h"
#include "platform/linux/QpdfDocumentEngine.h"
#include "support/TestPdf.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;

namespace {

// The default of -1 stands for a run that gave no usable exit code, so a tool that is missing,
// hangs or crashes can't pass a comparison with 0.
struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};

// Runs the tool and blocks until it ends. The channels stay separate so that warnings on standard
// error don't get mixed into the JSON or page text that callers parse from the output.
ToolRun run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    // The wait fails when the program could not be started or is still running after 60 seconds.
    // The empty result then carries -1, and the QProcess destructor kills whatever still runs.
    if (!process.waitForFinished(60'000))
        return {};
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into
    // -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

class PDFWorkbenchQpdfTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder to write in.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // A PDF of one US Letter page per word, each page showing its word.
    QUrl drawn(const QString& name, const QStringList& words) const
    {
        // Page size and margins are set before the painter starts, since starting it opens the
        // first page. With zero margins, width() and height() span the whole sheet, so each word
        // is centred on the page itself.
        QPdfWriter writer(path(name));
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(48);
        painter.setFont(font);
        for (qsizetype i = 0; i < words.size(); ++i) {
            // The painter has already opened page one, so a new page is started only before the
            // second word and later ones: three words give three pages.
            if (i > 0)
                writer.newPage();
            painter.drawText(QRect(0, 0, writer.width(), writer.height()), Qt::AlignCenter, words[i]);
        }
        // Ending the painter completes the PDF, which callers read as soon as they have the URL.
        painter.end();
        return url(name);
    }
    // Writes the bytes unchanged, replacing a file of that name. The QFile closes on return, so
    // the content is flushed before the caller uses the URL.
    QUrl written(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return url(name);
    }
    // The file `from` passed through the qpdf tool with `options` into `to`.
    QUrl qpdf(const QString& from, const QStringList& options, const QString& to) const
    {
        // The order is input, options, output, as in "qpdf plain.pdf --rotate=90 second.pdf". An
        // empty string among the options is still passed as an argument of its own, which the
        // empty passwords below depend on.
        const ToolRun result = run(QStringLiteral("qpdf"), QStringList{path(from)} + options + QStringList{path(to)});
        EXPECT_EQ(result.exitCode, 0) << "qpdf " << options.join(u' ').toStdString();
        return url(to);
    }

    // Imports into an empty workbench and expects success. A failure is recorded without ending
    // the test and gives an empty result, so tests that index the pages first assert how many
    // there are.
    PDFWorkbenchImported imported(const QList<QUrl>& urls)
    {
        auto outcome = importPDFs(m_engine, urls, {}, {});
        EXPECT_EQ(failureOf(outcome), std::nullopt);
        if (!std::holds_alternative<PDFWorkbenchImported>(outcome))
            return {};
        return std::get<PDFWorkbenchImported>(std::move(outcome));
    }

    // What the tools read in the file: its pages' /Rotate values as qpdf's
    // JSON gives them, and each page's text.
    QList<qint64> rotations(const QString& name) const
    {
        // Two parts of the JSON are needed: "pages" gives the object reference of each page in
        // document order, and "qpdf" holds the objects those references point to.
        const ToolRun json = run(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=pages"),
                                                      QStringLiteral("--json-key=qpdf"), path(name)});
        EXPECT_EQ(json.exitCode, 0);
        const QJsonObject root = QJsonDocument::fromJson(json.output).object();
        // In version 2 of qpdf's JSON this is an array of two: a header at index 0 and the map of
        // objects at index 1.
        const QJsonObject objects = root.value(QStringLiteral("qpdf")).toArray().at(1).toObject();
        QList<qint64> turns;
        for (const QJsonValue page : root.value(QStringLiteral("pages")).toArray()) {
            // A page given as "3 0 R" is looked up under the key "obj:3 0 R", and its dictionary
            // lies under "value".
            const QString object = page.toObject().value(QStringLiteral("object")).toString();
            const QJsonObject dictionary = objects.value(QStringLiteral("obj:") + object)
                                               .toObject()
                                               .value(QStringLiteral("value"))
                                               .toObject();
            // A page without an integer /Rotate yields -1, so a test that expects 0 also requires
            // the key to be present.
            turns.append(dictionary.value(QStringLiteral("/Rotate")).toInteger(-1));
        }
        return turns;
    }
    QStringList texts(const QString& name) const
    {
        // The "-" sends the text to standard output, where pdftotext ends each page with a form
        // feed.
        const ToolRun text = run(QStringLiteral("pdftotext"), {path(name), QStringLiteral("-")});
        EXPECT_EQ(text.exitCode, 0);
        // Two pages arrive as "Alpha\fBravo\f" and split into three pieces, the last one empty.
        // Only that one piece is dropped, so a blank final page would still keep its entry.
        QStringList pages = QString::fromUtf8(text.output).split(u'\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        // Line ends and runs of spaces depend on the layout; collapsing them lets a page compare
        // equal to its bare word.
        for (QString& page : pages)
            page = page.simplified();
        return pages;
    }
    // qpdf --check exits with 0 only when it has neither errors nor warnings, so a file it merely
    // warns about fails here too.
    bool checks(const QString& name) const { return run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path(name)}).exitCode == 0; }

    QTemporaryDir m_dir;
    QpdfDocumentEngine m_engine;
    PopplerPdfPageRenderer m_renderer;
    // Built from the engine and the renderer, so it must stay declared after them: members are
    // initialised in the order of their declaration.
    PDFWorkbenchService m_service{m_engine, m_renderer};
};

TEST_F(PDFWorkbenchQpdfTest, ImportReadsPagesWithTheirOwnRotation)
{
    drawn(QStringLiteral("words.pdf"), {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")});
    // A signed angle is added to the page's present one, and the number after the colon picks the
    // page. Page 1 is left alone as the unturned case.
    const QUrl turned = qpdf(QStringLiteral("words.pdf"), {QStringLiteral("--rotate=+90:2"), QStringLiteral("--rotate=-90:3")},
                             QStringLiteral("turned.pdf"));
    const PDFWorkbenchImported result = imported({turned});
    ASSERT_EQ(result.pages.size(), 3);
    EXPECT_EQ(result.pages[0].rotation, 0);
    EXPECT_EQ(result.pages[1].rotation, 90);
    // The turn of -90 is reported as -90 + 360 = 270: the import gives rotations as clockwise
    // degrees from 0 up.
    EXPECT_EQ(result.pages[2].rotation, 270);
    EXPECT_EQ(result.pages[2].sourceName, QStringLiteral("turned.pdf"));
}

TEST_F(PDFWorkbenchQpdfTest, ExportPutsPagesInTheirNewOrderTurnedAsAsked)
{
    drawn(QStringLiteral("first.pdf"), {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")});
    // The second file's page already carries a quarter turn.
    drawn(QStringLiteral("plain.pdf"), {QStringLiteral("Delta")});
    // Without a page range the option turns every page, here the only one.
    const QUrl second = qpdf(QStringLiteral("plain.pdf"), {QStringLiteral("--rotate=90")}, QStringLiteral("second.pdf"));
    const PDFWorkbenchImported sources = imported({url(QStringLiteral("first.pdf")), second});
    ASSERT_EQ(sources.pages.size(), 4);
    const PDFWorkbenchPage& alpha = sources.pages[0];
    const PDFWorkbenchPage& charlie = sources.pages[2];
    PDFWorkbenchPage delta = sources.pages[3];
    ASSERT_EQ(delta.rotation, 90);
    // A rotation set on a page is the final angle, not an addition to what the source has. The
    // pages are changed as copies, so the unturned originals can go into the same export.
    PDFWorkbenchPage charlieTurned = charlie;
    charlieTurned.rotation = 180;
    PDFWorkbenchPage alphaTurned = alpha;
    alphaTurned.rotation = 270;

    // The same page three times, each with a rotation of its own: the copies
    // must not share one page dictionary.
    const QList<PDFWorkbenchPage> pages{delta, charlieTurned, alpha, charlie, alphaTurned, alpha};
    const auto outcome = m_service.exportNow(pages, sources.sources, url(QStringLiteral("Assembled Pages.pdf")), {});
    ASSERT_EQ(failureOf(outcome), std::nullopt);
    EXPECT_TRUE(checks(QStringLiteral("Assembled Pages.pdf")));
    // Delta stays at 90 although its source already has that turn; adding the two would give 180.
    // Alpha stands at positions 3, 5 and 6 with 0, 270 and 0, so a turn leaking from one copy to
    // another would show up in this list.
    EXPECT_EQ(rotations(QStringLiteral("Assembled Pages.pdf")), (QList<qint64>{90, 180, 0, 0, 270, 0}));
    // The words prove which page sits where, which the rotations alone can't: positions 3, 4 and 6
    // all have 0.
    EXPECT_EQ(texts(QStringLiteral("Assembled Pages.pdf")),
              (QStringList{"Delta", "Charlie", "Alpha", "Charlie", "Alpha", "Alpha"}));

    // Read back through the workbench, the file has the same pages.
    const PDFWorkbenchImported again = imported({url(QStringLiteral("Assembled Pages.pdf"))});
    QList<qint64> turns;
    for (const PDFWorkbenchPage& page : again.pages)
        turns.append(page.rotation);
    EXPECT_EQ(turns, (QList<qint64>{90, 180, 0, 0, 270, 0}));
}

TEST_F(PDFWorkbenchQpdfTest, ExtractKeepsOnlyTheChosenPages)
{
    QStringList words;
    for (int i = 1; i <= 12; ++i)
        words.append(QStringLiteral("Page%1").arg(i));
    const PDFWorkbenchImported sources = imported({drawn(QStringLiteral("twelve.pdf"), words)});
    ASSERT_EQ(sources.pages.size(), 12);
    // Indices count from 0, so 10 and 1 are the pages showing "Page11" and "Page2". They are
    // passed against their source order, which the export has to keep as given.
    const auto outcome = m_service.exportNow({sources.pages[10], sources.pages[1]}, sources.sources,
                                             url(QStringLiteral("two.pdf")), {});
    ASSERT_EQ(failureOf(outcome), std::nullopt);
    EXPECT_TRUE(checks(QStringLiteral("two.pdf")));
    EXPECT_EQ(texts(QStringLiteral("two.pdf")), (QStringList{"Page11", "Page2"}));
    EXPECT_EQ(rotations(QStringLiteral("two.pdf")), (QList<qint64>{0, 0}));
}

TEST_F(PDFWorkbenchQpdfTest, ExportNeverReplacesAFile)
{
    const PDFWorkbenchImported sources = imported({drawn(QStringLiteral("a.pdf"), {QStringLiteral("Alpha")})});
    // The content is no PDF, so the refusal below can't hinge on what the existing file holds.
    written(QStringLiteral("taken.pdf"), "someone's file");
    EXPECT_EQ(failureOf(m_service.exportNow(sources.pages, sources.sources, url(QStringLiteral("taken.pdf")), {})),
              PDFWorkbenchError::outputExists);
    // Here the target is the very file the pages come from; it is refused like any other existing
    // file and must remain a valid PDF.
    EXPECT_EQ(failureOf(m_service.exportNow(sources.pages, sources.sources, url(QStringLiteral("a.pdf")), {})),
              PDFWorkbenchError::outputExists);
    QFile taken(path(QStringLiteral("taken.pdf")));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("someone's file"));
    EXPECT_TRUE(checks(QStringLiteral("a.pdf")));
    // The names looked for begin with a dot, and entryList leaves such files out unless
    // QDir::Hidden is given. Without that flag the list would be empty even if a refused export
    // had left a file behind.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral(".pierlane-pdf-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PDFWorkbenchQpdfTest, ImportRefusesWhatIsNotAPlainLocalPdf)
{
    drawn(QStringLiteral("plain.pdf"), {QStringLiteral("Alpha")});
    // The values after --encrypt are the user password, the owner password and the key length;
    // "--" closes the group. A file with an empty user password opens without asking, yet the
    // import has to refuse it as encrypted.
    const QUrl emptyPassword = qpdf(QStringLiteral("plain.pdf"),
                                    {QStringLiteral("--encrypt"), QString(), QString(), QStringLiteral("256"),
                                     QStringLiteral("--")},
                                    QStringLiteral("empty-password.pdf"));
    const QUrl password = qpdf(QStringLiteral("plain.pdf"),
                               {QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"),
                                QStringLiteral("256"), QStringLiteral("--")},
                               QStringLiteral("password.pdf"));
    // At 128 bits qpdf has to be told to use AES, while 256 bits implies it. This case covers the
    // older scheme with an empty user password.
    const QUrl aes128 = qpdf(QStringLiteral("plain.pdf"),
                             {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"), QStringLiteral("128"),
                              QStringLiteral("--use-aes=y"), QStringLiteral("--")},
                             QStringLiteral("aes128.pdf"));
    QFile plain(path(QStringLiteral("plain.pdf")));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    const QByteArray bytes = plain.readAll();
    // Forty bytes keep the PDF header but lose the pages and the trailer at the end of the file.
    const QUrl truncated = written(QStringLiteral("truncated.pdf"), bytes.left(40));
    const QUrl text = written(QStringLiteral("text.pdf"), "This is not a PDF at all.\n");
    // The link leads to a valid PDF that imports well under its own name, so the refusal can only
    // be due to the link.
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("plain.pdf"))).constData(),
                        QFile::encodeName(path(QStringLiteral("link.pdf"))).constData()),
              0);
    // A plain blocking open of a FIFO waits for a writer, and none ever comes here. An import that
    // opened it that way would hang instead of returning an error.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.pdf"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.pdf")));
    // A hand-made file whose only page inherits a media box 30,000 points
    // wide from its page tree.
    const QUrl wide = written(QStringLiteral("wide.pdf"),
                              "%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
                              "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 30000 500]>> endobj\n"
                              "3 0 obj <</Type /Page /Parent 2 0 R>> endobj\n"
                              "trailer <</Root 1 0 R>>\n%%EOF\n");
    // The second page names the first as its parent and has a media box only
    // through it: a copy of it would have none.
    const QUrl orphan = written(QStringLiteral("orphan.pdf"),
                                "%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
                                "2 0 obj <</Type /Pages /Kids [3 0 R 4 0 R] /Count 2>> endobj\n"
                                "3 0 obj <</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792]>> endobj\n"
                                "4 0 obj <</Type /Page /Parent 3 0 R>> endobj\n"
                                "trailer <</Root 1 0 R>>\n%%EOF\n");

    // Each case pairs a file with the error the import must give; the text names the case when its
    // expectation fails.
    struct Case {
        const char* what;
        QUrl url;
        PDFWorkbenchError error;
    } cases[] = {
        {"a media box only through a page named as parent", orphan, PDFWorkbenchError::malformed},
        {"encrypted with an empty password", emptyPassword, PDFWorkbenchError::encrypted},
        {"encrypted with a password", password, PDFWorkbenchError::encrypted},
        {"encrypted with AES-128 and an empty password", aes128, PDFWorkbenchError::encrypted},
        {"cut short", truncated, PDFWorkbenchError::malformed},
        {"text", text, PDFWorkbenchError::malformed},
        {"a page 30,000 points wide", wide, PDFWorkbenchError::malformed},
        {"a symbolic link", url(QStringLiteral("link.pdf")), PDFWorkbenchError::readFailed},
        {"a FIFO", url(QStringLiteral("pipe.pdf")), PDFWorkbenchError::localFile},
        {"a folder", url(QStringLiteral("folder.pdf")), PDFWorkbenchError::localFile},
    };
    // A good file goes first in every import, so each case also shows that one bad file fails the
    // whole import instead of being left out of the result.
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(importPDFs(m_engine, {url(QStringLiteral("plain.pdf")), c.url}, {}, {})), c.error) << c.what;
}

// A PDF of the given objects (numbered from 1, the catalog first), with
// its cross-reference table.
QByteArray objectsPdf(const QList<QByteArray>& objects)
{
    // Offsets are taken just before each object is appended, so they are exact byte positions. The
    // header is 9 bytes long, which puts object 1 at offset 9 and its table entry at "0000000009
    // 00000 n ".
    QByteArray file = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(file.size());
        file += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype table = file.size();
    // Entry 0 is the head of the free list that the format requires, so the table has one entry
    // more than there are objects: three objects give "0 4". /Size in the trailer follows the same
    // count.
    file += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(table) + "\n%%EOF\n";
    return file;
}

// A page tree of `nodes` nodes under the root (object 2), each holding
// `pages` pages; with `shared`, the root lists one such node `nodes` times.
// The root declares `declared` pages, true or not.
QByteArray treePdf(int nodes, int pages, bool shared, int declared)
{
    // The empty second entry reserves number 2 for the root, whose list of kids is known only once
    // the nodes have their numbers. It is filled in at the end.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray()};
    QByteArray rootKids;
    for (int n = 0; n < (shared ? 1 : nodes); ++n) {
        // Object numbers are list positions plus one, and a node's pages come directly after it.
        // With 75 pages a node, the first node is object 3 with pages 4 to 78, and the next node
        // is object 79.
        const qsizetype node = objects.size() + 1;
        QByteArray kids;
        for (int p = 0; p < pages; ++p)
            kids += QByteArray::number(node + 1 + p) + " 0 R ";
        objects.append("<< /Type /Pages /Parent 2 0 R /Kids [" + kids + "] /Count " + QByteArray::number(pages)
                       + " >>");
        for (int p = 0; p < pages; ++p)
            objects.append("<< /Type /Page /Parent " + QByteArray::number(node)
                           + " 0 R /MediaBox [0 0 612 792] >>");
        rootKids += QByteArray::number(node) + " 0 R ";
    }
    // Repeating the one reference makes a small file with a large count: 5,000 listings of a node
    // with 2 pages need five objects but stand for 10,000 pages.
    if (shared)
        rootKids = rootKids.repeated(nodes);
    objects[1] = "<< /Type /Pages /Kids [" + rootKids + "] /Count " + QByteArray::number(declared) + " >>";
    return objectsPdf(objects);
}

QByteArray letterPages(int count)
{
    return testsupport::testPdf(QList<testsupport::TestPdfPage>(count, {QRectF(0, 0, 612, 792), std::nullopt, 0}));
}

// Asked to take at most so many pages, the engine counts the page tree
// before it loads any page: a document of more is not opened. The pages
// counted are those of the tree, whatever it declares.
TEST_F(PDFWorkbenchQpdfTest, TheEngineRefusesMorePagesThanAskedForBeforeLoadingThem)
{
    using Status = PdfDocumentEngine::OpenStatus;
    // The limit is inclusive: 300 pages open and 301 don't, and a maximum of 0 refuses even one
    // page instead of meaning no limit. Nodes of 75 and 76 pages, four times each, give 300 and
    // 304, just on either side of it. The false declarations of 1 show that /Count is not
    // believed.
    const struct Case {
        const char* what;
        QByteArray bytes;
        qint64 maximum;
        Status status;
        qint64 pages; // when opened
    } cases[] = {
        {"300 pages, at most 300", letterPages(300), 300, Status::opened, 300},
        {"301 pages, at most 300", letterPages(301), 300, Status::tooManyPages, 0},
        {"5,000 pages, at most 300", letterPages(5'000), 300, Status::tooManyPages, 0},
        {"one page, none taken", letterPages(1), 0, Status::tooManyPages, 0},
        {"4 nodes of 75 pages", treePdf(4, 75, false, 300), 300, Status::opened, 300},
        {"4 nodes of 76 pages", treePdf(4, 76, false, 304), 300, Status::tooManyPages, 0},
        {"4 nodes of 76 pages, declaring 1", treePdf(4, 76, false, 1), 300, Status::tooManyPages, 0},
        // qpdf takes no tree that lists a node twice; counted, such a tree
        // holds each listed node's pages each time.
        {"one node of 75 pages listed 4 times", treePdf(4, 75, true, 300), 300, Status::unreadable, 0},
        {"one node of 76 pages listed 4 times", treePdf(4, 76, true, 1), 300, Status::tooManyPages, 0},
        {"one node of 2 pages listed 5,000 times", treePdf(5'000, 2, true, 1), 300, Status::tooManyPages, 0},
    };
    for (const Case& c : cases) {
        const PdfDocumentEngine::Opened opened = m_engine.open(c.bytes, c.maximum);
        EXPECT_EQ(opened.status, c.status) << c.what;
        // A document comes only with the opened status; for any other status the pointer has to be
        // null. The fatal check guards the call through it.
        if (c.status == Status::opened) {
            ASSERT_NE(opened.document, nullptr) << c.what;
            EXPECT_EQ(opened.document->pageCount(), c.pages) << c.what;
        } else {
            EXPECT_EQ(opened.document, nullptr) << c.what;
        }
    }
    // Without a maximum every page is loaded.
    const PdfDocumentEngine::Opened all = m_engine.open(letterPages(301));
    ASSERT_NE(all.document, nullptr);
    EXPECT_EQ(all.document->pageCount(), 301);
}

// A page tree that lists itself is neither counted for ever nor taken.
TEST_F(PDFWorkbenchQpdfTest, APageTreeThatListsItselfEndsTheCount)
{
    // The root, object 2, lists one page and then itself. A count that kept following the kids
    // would gain a page each round and pass 300.
    const QByteArray looping = objectsPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                           "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>",
                                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
    const PdfDocumentEngine::Opened opened = m_engine.open(looping, 300);
    // Running into the limit is the sign of such an endless count, so the test rules out that one
    // status and leaves open which other one is given.
    EXPECT_NE(opened.status, PdfDocumentEngine::OpenStatus::tooManyPages);
}

// The import refuses a file of more pages than the workbench has room for,
// from its count: the room is what the workbench and the files before it in
// the same import left.
TEST_F(PDFWorkbenchQpdfTest, ImportRefusesMorePagesThanThereIsRoomFor)
{
    const QUrl fifty = written(QStringLiteral("fifty.pdf"), letterPages(50));
    const QUrl fiftyOne = written(QStringLiteral("fifty-one.pdf"), letterPages(51));
    const QUrl many = written(QStringLiteral("many.pdf"), letterPages(20'000));
    // Stands for what the workbench already has. With 250 pages held, 50 more make 300 and fit,
    // while 51 make 301 and don't.
    PDFWorkbenchHoldings held;
    held.sources = 1;
    held.pages = 250;
    EXPECT_EQ(failureOf(importPDFs(m_engine, {fifty}, held, {})), std::nullopt);
    EXPECT_EQ(failureOf(importPDFs(m_engine, {fiftyOne}, held, {})), PDFWorkbenchError::pageLimit);
    EXPECT_EQ(failureOf(importPDFs(m_engine, {fifty, fifty}, {}, {})), std::nullopt);
    // Now the files of one import add up: 200 held and 50 from the first file leave room for 50,
    // one fewer than the second file has. Either file alone would fit.
    held.pages = 200;
    EXPECT_EQ(failureOf(importPDFs(m_engine, {fifty, fiftyOne}, held, {})), PDFWorkbenchError::pageLimit);
    EXPECT_EQ(failureOf(importPDFs(m_engine, {many}, {}, {})), PDFWorkbenchError::pageLimit);
}

TEST_F(PDFWorkbenchQpdfTest, InheritedRotationIsThePagesOwn)
{
    // The first page has no /Rotate and takes 90 from the tree; the second overrides that with
    // -180, which the import reports as 180. The file has no cross-reference table and is still
    // imported, so a missing table alone is no ground for refusal.
    const QUrl inherited = written(QStringLiteral("inherited.pdf"),
                                   "%PDF-1.4\n1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n"
                                   "2 0 obj <</Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792]"
                                   " /Rotate 90>> endobj\n"
                                   "3 0 obj <</Type /Page /Parent 2 0 R>> endobj\n"
                                   "4 0 obj <</Type /Page /Parent 2 0 R /Rotate -180>> endobj\n"
                                   "trailer <</Root 1 0 R>>\n%%EOF\n");
    const PDFWorkbenchImported sources = imported({inherited});
    ASSERT_EQ(sources.pages.size(), 2);
    EXPECT_EQ(sources.pages[0].rotation, 90);
    EXPECT_EQ(sources.pages[1].rotation, 180);
    // Exported upright, the inherited turn is replaced too.
    PDFWorkbenchPage upright = sources.pages[0];
    // Upright has to be written out as 0. If the export only left the key away, rotations() would
    // give -1 for this page.
    upright.rotation = 0;
    ASSERT_EQ(failureOf(m_service.exportNow({upright, sources.pages[1]}, sources.sources, url(QStringLiteral("out.pdf")),
                                          {})),
              std::nullopt);
    EXPECT_TRUE(checks(QStringLiteral("out.pdf")));
    EXPECT_EQ(rotations(QStringLiteral("out.pdf")), (QList<qint64>{0, 180}));
}

TEST_F(PDFWorkbenchQpdfTest, PreviewShowsThePageTurnedAsItWillBeExported)
{
    // A page whose top half is black.
    {
        // The inner block matters: at its end the painter and then the writer are destroyed, which
        // completes the file before the import reads it.
        QPdfWriter writer(path(QStringLiteral("top.pdf")));
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.fillRect(QRect(0, 0, writer.width(), writer.height() / 2), Qt::black);
    }
    const PDFWorkbenchImported sources = imported({url(QStringLiteral("top.pdf"))});
    ASSERT_EQ(sources.pages.size(), 1);
    // Only clearly dark pixels count, so light grey from smoothing at the edge of the black area
    // is ignored.
    const auto dark = [](const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 64; };
    // Which half of the preview's central area is the darkest.
    const auto darkestHalf = [&](const QImage& image) {
        // Each dark pixel counts once for up or down and once for left or right. With the top half
        // black, up gets them all, down none, and left and right about half each, so the turned
        // side stands out.
        int up = 0, right = 0, down = 0, left = 0;
        // The loops cover pixels 4 to 171, the area inside the margin, and 88 is its middle, which
        // leaves 84 pixels on each side.
        for (int y = 4; y < 172; ++y) {
            for (int x = 4; x < 172; ++x) {
                if (!dark(image, x, y))
                    continue;
                (y < 88 ? up : down) += 1;
                (x < 88 ? left : right) += 1;
            }
        }
        const int most = std::max({up, right, down, left});
        // Equal counts are settled in the order up, right, down, left.
        return most == up ? "up" : most == right ? "right" : most == down ? "down" : "left";
    };
    PDFWorkbenchPage page = sources.pages[0];
    // Rotation is clockwise, so a quarter turn brings the black top to the right.
    const std::pair<qint64, const char*> cases[] = {{0, "up"}, {90, "right"}, {180, "down"}, {270, "left"}};
    for (const auto& [rotation, side] : cases) {
        page.rotation = rotation;
        const auto outcome = m_service.thumbnailNow(page, sources.sources[0]);
        ASSERT_TRUE(std::holds_alternative<QByteArray>(outcome)) << rotation;
        const QImage image = QImage::fromData(std::get<QByteArray>(outcome), "PNG");
        // The size has to be certain before the loops below read pixels up to 175.
        ASSERT_EQ(image.size(), QSize(176, 176));
        EXPECT_STREQ(darkestHalf(image), side) << rotation;
        // The 4-pixel margin stays white all round.
        for (int i = 0; i < 176; ++i) {
            // These are the outermost and innermost lines of the margin on both sides, 172 being
            // 176 - 4. Each is checked as a row and as a column over the full length, and the
            // first dark pixel ends the test instead of reporting hundreds.
            for (int m : {0, 3, 172, 175}) {
                ASSERT_FALSE(dark(image, i, m) || dark(image, m, i)) << rotation << " at " << i << "," << m;
            }
        }
    }
}

} // namespace
