/*
 * Drives PDFWorkbenchModel through imports, drops, exports, previews and closing, with an engine
 * and a renderer in memory but real files in a temporary folder. An import or export sets its
 * status and busy state at once and delivers its result through the event loop, so a test checks
 * the immediate state, calls settle, then checks the result. Tests change the selection by editing
 * a copy of the assembly and handing it back with setAssembly. A last table checks the window
 * frames that PDFWorkbenchLayout works out.
 */
#include "tools/pdf/PDFWorkbenchLayout.h"
#include "tools/pdf/PDFWorkbenchModel.h"

#include "platform/memory/MemoryPdfDocumentEngine.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

class PDFWorkbenchModelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // A file of `count` US Letter pages that the engine reads and the
    // renderer draws.
    QUrl pdf(const QString& name, int count, bool encrypted = false)
    {
        // The labels start with the first letter of the file name, followed by the page's number
        // from 1: "six.pdf" gets s1 to s6. The export test recognises its pages by them.
        MemoryPdfFile file = MemoryPdfDocumentEngine::letterPages(name.left(1), count);
        file.encrypted = encrypted;
        const QByteArray bytes = MemoryPdfDocumentEngine::encode(file);
        MemoryPdfPageRenderer::Document drawing;
        for (int i = 0; i < count; ++i)
            drawing.pages.append({QSizeF(612, 792), 0, Qt::darkGreen});
        // The renderer gets the very bytes that go into the file, so that it has a drawing for
        // what the model reads back from disk.
        m_renderer.addDocument(bytes, drawing);
        QFile out(path(name));
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return url(name);
    }
    // Imports and waits for the import to end.
    void imported(const QList<QUrl>& urls)
    {
        m_model.importFiles(urls);
        // Holds for batches that fail later as well: they too start and go busy first. Imports
        // that are meant to be refused at once can't go through this helper.
        EXPECT_TRUE(m_model.isBusy());
        settle();
    }
    void settle()
    {
        EXPECT_TRUE(testsupport::waitUntil([&] { return !m_model.isBusy(); }));
    }
    // Source name and page index from 0, such as "three.pdf#0". The labels inside the files count
    // from 1.
    QStringList pageLabels() const
    {
        QStringList labels;
        for (const PDFWorkbenchPage& page : m_model.assembly().pages)
            labels.append(page.sourceName + u'#' + QString::number(page.sourceIndex));
        return labels;
    }
    // When the result is used as *dropOf(...) in a call, the data is destroyed at the end of that
    // statement, before an import it started has ended.
    static std::unique_ptr<QMimeData> dropOf(const QList<QUrl>& urls)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    }

    QTemporaryDir m_dir;
    MemoryPdfDocumentEngine m_engine;
    MemoryPdfPageRenderer m_renderer;
    // Declared after the engine and the renderer because it is built from them. Members are
    // destroyed in reverse order, so the model also goes before they do.
    PDFWorkbenchModel m_model{m_engine, m_renderer};
};

TEST_F(PDFWorkbenchModelTest, StartsEmptyAndCalm)
{
    EXPECT_TRUE(m_model.assembly().pages.isEmpty());
    EXPECT_TRUE(m_model.sources().isEmpty());
    EXPECT_FALSE(m_model.isBusy());
    // The model's resting status; clear and windowClosed bring it back.
    EXPECT_EQ(m_model.status(), QStringLiteral("Original PDFs are never changed."));
    EXPECT_EQ(m_model.errorMessage(), std::nullopt);
    EXPECT_EQ(m_model.exportedURL(), std::nullopt);
}

TEST_F(PDFWorkbenchModelTest, ImportAddsEveryPageSelectedInFileOrder)
{
    const QUrl three = pdf(QStringLiteral("three.pdf"), 3);
    const QUrl five = pdf(QStringLiteral("five.pdf"), 5);
    m_model.importFiles({three, five});
    EXPECT_EQ(m_model.status(), QStringLiteral("Reading PDFs…"));
    settle();
    EXPECT_EQ(m_model.status(), QStringLiteral("Added 8 pages. Select pages to export."));
    EXPECT_EQ(pageLabels(), (QStringList{"three.pdf#0", "three.pdf#1", "three.pdf#2", "five.pdf#0", "five.pdf#1",
                                         "five.pdf#2", "five.pdf#3", "five.pdf#4"}));
    // Imported pages arrive selected, which the tests for export, removal and rotation rely on.
    EXPECT_EQ(m_model.assembly().selectedPages().size(), 8);
    ASSERT_EQ(m_model.sources().size(), 2);

    // Deselect the first page; one more file keeps that and selects its own.
    PDFWorkbenchAssembly assembly = m_model.assembly();
    assembly.selection.remove(assembly.pages[0].id);
    m_model.setAssembly(assembly);
    imported({pdf(QStringLiteral("one.pdf"), 1)});
    EXPECT_EQ(m_model.status(), QStringLiteral("Added 1 pages. Select pages to export."));
    EXPECT_EQ(m_model.assembly().pages.size(), 9);
    // Nine pages with eight selected: seven left of the first eight, plus the new one.
    EXPECT_EQ(m_model.assembly().selectedPages().size(), 8);
    EXPECT_FALSE(m_model.assembly().selection.contains(m_model.assembly().pages[0].id));
}

TEST_F(PDFWorkbenchModelTest, AFailedBatchAddsNothing)
{
    imported({pdf(QStringLiteral("held.pdf"), 2)});
    const PDFWorkbenchAssembly before = m_model.assembly();
    // Two pages are held already, so 299 more would make 301, one over the limit. In the encrypted
    // batch the two files before the bad one are readable, yet they must not be added either.
    struct Case {
        const char* what;
        QList<QUrl> urls;
        const char* sentence;
    } cases[] = {
        {"the third file encrypted",
         {pdf(QStringLiteral("a.pdf"), 1), pdf(QStringLiteral("b.pdf"), 1), pdf(QStringLiteral("c.pdf"), 1, true)},
         "Encrypted PDFs are not supported. Export an unprotected copy in the document viewer first."},
        {"pages past 300", {pdf(QStringLiteral("many.pdf"), 299)}, "A workbench can hold up to 300 pages."},
    };
    for (const Case& c : cases) {
        imported(c.urls);
        EXPECT_EQ(m_model.errorMessage(), QString::fromUtf8(c.sentence)) << c.what;
        EXPECT_EQ(m_model.status(), QStringLiteral("No originals were changed.")) << c.what;
        // Compares the whole assembly, so a failed batch may not disturb the pages held before it.
        EXPECT_EQ(m_model.assembly(), before) << c.what;
        EXPECT_EQ(m_model.sources().size(), 1) << c.what;
    }
}

TEST_F(PDFWorkbenchModelTest, DropsAreTakenOrRefusedAsTheyHappen)
{
    // Eleven files of one page each leave room for just one more under the limit of 12.
    QList<QUrl> eleven;
    for (int i = 0; i < 11; ++i)
        eleven.append(pdf(QStringLiteral("f%1.pdf").arg(i), 1));
    imported(eleven);
    ASSERT_EQ(m_model.sources().size(), 11);

    const QUrl twelfth = pdf(QStringLiteral("twelfth.pdf"), 1);
    const QUrl thirteenth = pdf(QStringLiteral("thirteenth.pdf"), 1);
    QMimeData text;
    text.setText(QStringLiteral("not a file"));
    // The rows own their drop data through unique_ptr and can't be copied, so the loop below takes
    // them by reference.
    struct Case {
        const char* what;
        std::unique_ptr<QMimeData> drop;
        const char* sentence;
    } refused[] = {
        {"two files beside eleven", dropOf({twelfth, thirteenth}), "A workbench can hold up to 12 PDF files."},
        {"a file that is not a PDF", dropOf({url(QStringLiteral("notes.txt"))}),
         "Choose regular local PDF files, not aliases, folders, or symbolic links."},
        {"a web address", dropOf({QUrl(QStringLiteral("https://example.com/a.pdf"))}),
         "Choose regular local PDF files, not aliases, folders, or symbolic links."},
    };
    for (Case& c : refused) {
        // A refusal is complete when receiveDrop returns: the error is set, nothing is running,
        // and the status still tells of the last import. "notes.txt" was never written, so it is
        // refused without there being a file.
        EXPECT_FALSE(m_model.receiveDrop(*c.drop)) << c.what;
        EXPECT_EQ(m_model.errorMessage(), QString::fromUtf8(c.sentence)) << c.what;
        EXPECT_FALSE(m_model.isBusy()) << c.what;
        EXPECT_EQ(m_model.status(), QStringLiteral("Added 11 pages. Select pages to export.")) << c.what;
    }
    EXPECT_FALSE(m_model.receiveDrop(text));
    EXPECT_EQ(m_model.errorMessage(), QStringLiteral("Choose regular local PDF files, not aliases, folders, or symbolic links."));
    EXPECT_FALSE(m_model.receiveDrop(QMimeData()));

    // Eleven and one make twelve, so the limit itself is allowed.
    EXPECT_TRUE(m_model.receiveDrop(*dropOf({twelfth})));
    EXPECT_TRUE(m_model.isBusy());
    // Busy: a second drop is refused without a word.
    EXPECT_FALSE(m_model.receiveDrop(*dropOf({thirteenth})));
    settle();
    EXPECT_EQ(m_model.sources().size(), 12);
    // The errors of the refused drops are gone once a drop has been taken, and the silent refusal
    // while busy left none.
    EXPECT_EQ(m_model.errorMessage(), std::nullopt);
}

TEST_F(PDFWorkbenchModelTest, ExportWritesTheSelectedPages)
{
    imported({pdf(QStringLiteral("six.pdf"), 6)});
    PDFWorkbenchAssembly assembly = m_model.assembly();
    // Indices 1 and 4 are the pages labelled s2 and s5, which leaves s1, s3, s4 and s6 to be
    // exported in that order.
    assembly.selection.remove(assembly.pages[1].id);
    assembly.selection.remove(assembly.pages[4].id);
    m_model.setAssembly(assembly);
    m_model.exportTo(url(QStringLiteral("Assembled Pages.pdf")));
    EXPECT_EQ(m_model.status(), QStringLiteral("Creating a new PDF…"));
    settle();
    EXPECT_EQ(m_model.exportedURL(), url(QStringLiteral("Assembled Pages.pdf")));
    EXPECT_EQ(m_model.status(), QStringLiteral("Saved 4 pages as Assembled Pages.pdf."));
    QFile written(path(QStringLiteral("Assembled Pages.pdf")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The engine in memory wrote this file in its own encoding, so its decode is what can read the
    // labels back.
    const auto decoded = MemoryPdfDocumentEngine::decode(written.readAll());
    ASSERT_TRUE(decoded.has_value());
    QStringList labels;
    for (const MemoryPdfPage& page : decoded->pages)
        labels.append(page.label);
    EXPECT_EQ(labels, (QStringList{"s1", "s3", "s4", "s6"}));

    // A second export to the same name is refused; nothing is replaced.
    m_model.exportTo(url(QStringLiteral("Assembled Pages.pdf")));
    settle();
    EXPECT_EQ(m_model.errorMessage(), QStringLiteral("A file already exists at this destination. Choose a new filename; "
                                                     "existing files are never replaced."));
    // The first export's file still exists, but the URL speaks for the latest export, and that one
    // failed.
    EXPECT_EQ(m_model.exportedURL(), std::nullopt);
}

TEST_F(PDFWorkbenchModelTest, ExportWithNothingSelectedOnlySaysSo)
{
    imported({pdf(QStringLiteral("two.pdf"), 2)});
    PDFWorkbenchAssembly assembly = m_model.assembly();
    assembly.selection.clear();
    m_model.setAssembly(assembly);
    // Kept for comparison: an export with nothing selected sets only the error, never goes busy
    // and leaves the status as it was.
    const QString status = m_model.status();
    m_model.exportTo(url(QStringLiteral("out.pdf")));
    EXPECT_FALSE(m_model.isBusy());
    EXPECT_EQ(m_model.errorMessage(), QStringLiteral("Select at least one page to export."));
    EXPECT_EQ(m_model.status(), status);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.pdf"))));
}

TEST_F(PDFWorkbenchModelTest, CancellingReportsACancellationWithoutAnError)
{
    imported({pdf(QStringLiteral("one.pdf"), 1)});
    const PDFWorkbenchAssembly before = m_model.assembly();
    m_model.importFiles({pdf(QStringLiteral("two.pdf"), 2)});
    // Called before the event loop has run, so the import's result can't have been delivered yet.
    // The given text is shown until the operation ends, and the final status then replaces it.
    m_model.cancelOperation(QStringLiteral("Cancelling…"));
    EXPECT_EQ(m_model.status(), QStringLiteral("Cancelling…"));
    settle();
    EXPECT_EQ(m_model.status(), QStringLiteral("Cancelled. No originals were changed."));
    EXPECT_EQ(m_model.errorMessage(), std::nullopt);
    EXPECT_EQ(m_model.assembly(), before);
}

TEST_F(PDFWorkbenchModelTest, ClosingTheWindowDropsTheRunningImport)
{
    imported({pdf(QStringLiteral("one.pdf"), 1)});
    const PDFWorkbenchAssembly before = m_model.assembly();
    m_model.importFiles({pdf(QStringLiteral("two.pdf"), 2)});
    // Results come back through the event loop, so the import's result is
    // still to come here.
    m_model.windowClosed();
    // No settling is needed here, unlike after cancelOperation: closing ends the busy state at
    // once.
    EXPECT_FALSE(m_model.isBusy());
    EXPECT_EQ(m_model.status(), QStringLiteral("Original PDFs are never changed."));
    // Runs the event loop so that a late result has its chance to arrive. The checks that follow
    // would show a second source or a changed status if the model still took it.
    testsupport::spinFor(200);
    EXPECT_EQ(m_model.assembly(), before);
    EXPECT_EQ(m_model.sources().size(), 1);
    EXPECT_EQ(m_model.status(), QStringLiteral("Original PDFs are never changed."));
}

TEST_F(PDFWorkbenchModelTest, RemovingTheLastPageOfASourceFreesItsRoom)
{
    imported({pdf(QStringLiteral("a.pdf"), 2), pdf(QStringLiteral("b.pdf"), 1)});
    PDFWorkbenchAssembly assembly = m_model.assembly();
    // Replaces the full selection left by the import with the two pages of a.pdf, so the page of
    // b.pdf is unselected and stays.
    assembly.selection = {assembly.pages[0].id, assembly.pages[1].id};
    m_model.setAssembly(assembly);
    m_model.removeSelected();
    EXPECT_EQ(pageLabels(), QStringList{"b.pdf#0"});
    ASSERT_EQ(m_model.sources().size(), 1);
    EXPECT_EQ(m_model.sources()[0].url, url(QStringLiteral("b.pdf")));
    // The removed pages leave the selection with them, and no remaining page is selected in their
    // place.
    EXPECT_TRUE(m_model.assembly().selection.isEmpty());

    m_model.clear();
    EXPECT_TRUE(m_model.assembly().pages.isEmpty());
    EXPECT_TRUE(m_model.sources().isEmpty());
    EXPECT_EQ(m_model.status(), QStringLiteral("Original PDFs are never changed."));
}

TEST_F(PDFWorkbenchModelTest, APreviewOfAPageTurnedMeanwhileIsNotKept)
{
    imported({pdf(QStringLiteral("a.pdf"), 1)});
    // A copy, which keeps the rotation the page had on import after the assembly is turned below.
    const PDFWorkbenchPage page = m_model.assembly().pages[0];
    // The outer optional tells whether the callback has run, the inner one whether it brought an
    // image. An answer without an image can thus be told from no answer yet.
    std::optional<std::optional<QImage>> first;
    m_model.thumbnail(page, [&](std::optional<QImage> image) { first = image; });
    PDFWorkbenchAssembly assembly = m_model.assembly();
    assembly.rotateSelected();
    m_model.setAssembly(assembly);
    // The page was turned before the event loop ran, so the preview comes back for a rotation that
    // the assembly no longer has. The caller still gets an answer, but an empty one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.has_value(); }));
    EXPECT_EQ(*first, std::nullopt);
    EXPECT_FALSE(m_model.hasThumbnail(page));

    const PDFWorkbenchPage turned = m_model.assembly().pages[0];
    EXPECT_TRUE(PDFWorkbenchModel::thumbnailKey(turned).endsWith(QStringLiteral("-90")));
    // The key is the page's id in capitals followed by its rotation in degrees. QUuid writes small
    // letters, hence toUpper. With the rotation in the key, a turned page can't be given the
    // picture of its old position.
    EXPECT_EQ(PDFWorkbenchModel::thumbnailKey(turned), turned.id.toString(QUuid::WithoutBraces).toUpper() + "-90");
    std::optional<std::optional<QImage>> second;
    m_model.thumbnail(turned, [&](std::optional<QImage> image) { second = image; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.has_value(); }));
    ASSERT_TRUE(second->has_value());
    EXPECT_EQ((*second)->size(), QSize(176, 176));
    EXPECT_TRUE(m_model.hasThumbnail(turned));
    // From the cache now: answered at once.
    bool answered = false;
    // The callback runs inside the call, so the flag can be checked without running the event
    // loop. A caller must be ready for that as well as for a later answer.
    m_model.thumbnail(turned, [&](std::optional<QImage> image) { answered = image.has_value(); });
    EXPECT_TRUE(answered);

    m_model.removeSelected();
    // Removing a page drops its cached preview too.
    EXPECT_FALSE(m_model.hasThumbnail(turned));
}

// In these frames y grows upwards, so a window's top is y plus height. In the first case the top
// is 370 + 430 = 800, and a height of 680 gives y = 120. The horizontal centre is kept in the same
// way, then the frame is moved into the visible area.
TEST(PDFWorkbenchLayoutTest, TheWindowKeepsItsTopAndCentreWithinTheScreen)
{
    // Where the frame has to give way: at 600 points high the height is cut to 600 and y rises to
    // 0. Near the right edge the centre of 1300 would give x = 1000, but 1440 - 600 allows only
    // 840. On the second screen the centre of 1800 gives 1400, which moves to that screen's left
    // edge at 1440, while the top stays at 700.
    struct Case {
        const char* what;
        QRectF current;
        QSizeF size;
        QRectF visible;
        QRectF expected;
    } cases[] = {
        {"growing from 430 to 680 points high", {400, 370, 600, 430}, {600, 680}, {0, 0, 1440, 900},
         {400, 120, 600, 680}},
        {"taller than a screen 600 points high", {400, 70, 600, 430}, {600, 680}, {0, 0, 1440, 600},
         {400, 0, 600, 600}},
        {"growing wider near the left edge", {10, 370, 600, 430}, {1000, 430}, {0, 0, 1440, 900},
         {0, 370, 1000, 430}},
        {"growing wider near the right edge", {1200, 370, 200, 430}, {600, 430}, {0, 0, 1440, 900},
         {840, 370, 600, 430}},
        {"on a screen beside another, below the menu bar", {1600, 300, 400, 400}, {800, 500}, {1440, 0, 1920, 1050},
         {1440, 200, 800, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PDFWorkbenchLayout::frame(c.current, c.size, c.visible), c.expected) << c.what;
}

} // namespace
