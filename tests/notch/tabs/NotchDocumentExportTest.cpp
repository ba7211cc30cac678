// The shelf's Word outline export: the save panel it asks with, the status
// sentences of each ending, and the URL it hands on (the numbered variant
// when the chosen name is taken) only when a document was written.

#include "notch/tabs/NotchDocumentExport.h"
#include "tools/conversion/ScriptedConversionPanels.h"
#include "tools/presentations/PresentationTestFiles.h"
#include "tools/presentations/PresentationWordService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Drives a NotchDocumentExport by hand against a PresentationWordService that works in a temporary
// directory. wordOutline opens a save panel, m_panels.answer plays the user's choice, and
// waitUntilIdle pumps the event loop until the conversion has ended. Each callback appends to
// m_written, so that list shows both whether a URL was handed on and which one. The fixture tests
// follow one export through a waiting panel, a saved document and a failed conversion.
class NotchDocumentExportTest : public ::testing::Test {
protected:
    // The service already holds this path from its member initialiser; the directory itself has to
    // exist before a test starts an export.
    void SetUp() override { ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("tmp"))); }

    // EXPECT instead of ASSERT, because ASSERT returns without a value and would not compile here.
    // The file is closed when the function returns, so the caller's URL names a file with all its
    // bytes flushed.
    QUrl write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    void waitUntilIdle()
    {
        QElapsedTimer clock;
        clock.start();
        // Running out of the ten seconds is not reported here. A caller has to check busy()
        // afterwards, or a hung conversion would look like a finished one.
        while (m_export.busy() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    QTemporaryDir m_dir;
    // Its initialiser reads m_dir, and m_export takes the addresses of the service and the panels.
    // The declaration order is therefore needed, and m_export is also destroyed before the two
    // objects it points to.
    PresentationWordService m_service{{m_dir.filePath(QStringLiteral("tmp")), [] { return 0.0; }}};
    ScriptedConversionPanels m_panels;
    NotchDocumentExport m_export{&m_service, &m_panels};
    QList<QUrl> m_written;
};

} // namespace

TEST(NotchDocumentExportName, ProposesTheNameWithoutItsLastExtension)
{
    struct Row {
        const char* source;
        const char* proposed;
    };
    // Just the last extension goes: "deck.final.pptx" keeps "deck.final". A name without a dot is
    // kept whole.
    const Row rows[] = {
        {"/tmp/Quarterly Review.pptx", "Quarterly Review-outline.docx"},
        {"/tmp/deck.final.pptx", "deck.final-outline.docx"},
        {"/tmp/plain", "plain-outline.docx"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NotchDocumentExport::proposedName(QUrl::fromLocalFile(QString::fromUtf8(row.source))),
                  QString::fromUtf8(row.proposed));
}

TEST_F(NotchDocumentExportTest, AsksWithAFreeStandingSavePanelAndIgnoresASecondRequest)
{
    // One byte of content is enough, since the panel is never answered and no conversion starts.
    const QUrl deck = write(QStringLiteral("Quarterly Review.pptx"), "x");
    m_export.wordOutline(deck, [this](const QUrl& url) { m_written.append(url); });
    ASSERT_EQ(m_panels.saveRequests.size(), 1);
    const FileConversionSavePanelRequest& request = m_panels.saveRequests.first();
    EXPECT_EQ(request.title, QStringLiteral("Export slide text to Word"));
    EXPECT_EQ(request.message,
              QStringLiteral("Creates an editable outline in slide order. Images and slide layout are not included."));
    EXPECT_EQ(request.fileExtension, QStringLiteral("docx"));
    EXPECT_EQ(request.proposedName, QStringLiteral("Quarterly Review-outline.docx"));
    EXPECT_TRUE(request.canCreateDirectories);
    // Waiting for an answer already counts as busy, although there is no sentence to show yet.
    EXPECT_TRUE(m_export.busy());
    EXPECT_TRUE(m_export.hasPanel());
    EXPECT_EQ(m_export.message(), std::nullopt);

    m_export.wordOutline(deck, [this](const QUrl& url) { m_written.append(url); });
    EXPECT_EQ(m_panels.saveRequests.size(), 1);
}

TEST_F(NotchDocumentExportTest, ASavedOutlineIsHandedOnUnderTheNameActuallyWritten)
{
    const QUrl deck = write(QStringLiteral("Deck.pptx"),
                            test::deckOf({test::slideXml(test::textParagraph("Agenda"))}).bytes());
    // The chosen name is taken: the numbered variant is written.
    const QUrl chosen = write(QStringLiteral("Deck-outline.docx"), "kept");
    m_export.wordOutline(deck, [this](const QUrl& url) { m_written.append(url); });
    m_panels.answer(chosen);
    // Checked before waitUntilIdle processes any events, while the task is still under way.
    EXPECT_EQ(m_export.message(), QStringLiteral("Creating Word outline…"));
    EXPECT_TRUE(m_export.hasTask());
    waitUntilIdle();
    EXPECT_FALSE(m_export.busy());
    EXPECT_FALSE(m_export.hasTask());
    EXPECT_EQ(m_export.message(), QStringLiteral("Word outline saved."));
    ASSERT_EQ(m_written.size(), 1);
    // The number goes between the name and the extension. Handing on the chosen URL instead would
    // point the shelf at the old file that holds "kept".
    EXPECT_EQ(m_written.first(), QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("Deck-outline.1.docx"))));
    EXPECT_TRUE(QFile::exists(m_written.first().toLocalFile()));

    // Dismissing the next panel leaves no message at all.
    m_export.wordOutline(deck, [this](const QUrl& url) { m_written.append(url); });
    // Opening the next panel clears "Word outline saved." from the run before.
    EXPECT_EQ(m_export.message(), std::nullopt);
    m_export.cancel();
    EXPECT_FALSE(m_export.busy());
    EXPECT_EQ(m_export.message(), std::nullopt);
    EXPECT_EQ(m_written.size(), 1);
}

TEST_F(NotchDocumentExportTest, AFailedConversionEndsWithItsSentenceAndAddsNothing)
{
    // The extension is right and the contents are not, so the panel still appears and the failure
    // comes from the conversion.
    const QUrl deck = write(QStringLiteral("Broken.pptx"), "not a package at all");
    m_export.wordOutline(deck, [this](const QUrl& url) { m_written.append(url); });
    m_panels.answer(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("Broken-outline.docx"))));
    waitUntilIdle();
    EXPECT_FALSE(m_export.busy());
    EXPECT_EQ(m_export.message(),
              QStringLiteral("This file is not a readable PowerPoint presentation. Try saving a new copy in LibreOffice."));
    EXPECT_TRUE(m_written.isEmpty());
    // A failed run must leave nothing under the chosen name.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("Broken-outline.docx"))));
}
