// A shelf file's card, its detail and the shelf's status line: what each
// shows, which action a click calls, and what a drag or a copy of the file
// carries (the original's URL, copying only).

#include "clipboard/views/ClipboardDragSource.h"
#include "notch/tabs/NotchDocumentExport.h"
#include "notch/tabs/views/NotchFileCard.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "notch/tabs/views/NotchShelfFileDetail.h"
#include "notch/tabs/views/NotchShelfOperationStatus.h"
#include "platform/memory/MemoryFileReveal.h"
#include "tools/conversion/FileConversionModel.h"
#include "tools/conversion/ScriptedConversionPanels.h"
#include "tools/presentations/PresentationTestFiles.h"
#include "tools/presentations/PresentationWordService.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDrag>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Both flags are true for every format, so an entry or caption missing from the lists below comes
// from the file's type and not from a capability that is off.
QList<FileConversionCapability> everyFormat()
{
    QList<FileConversionCapability> capabilities;
    for (FileConversionFormat format : allCases<FileConversionFormat>())
        capabilities.append({format, true, true});
    return capabilities;
}

// A separator has no text of its own, so it is written as a dash; comparing the list then also
// checks where the separators stand.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// Records the card's callbacks by name, in the order they fire; a file action is recorded by its
// id. The lambdas hold this, so the object must stay in place and outlive the card, which is why
// each test declares it before the card.
struct CardCalls {
    QStringList calls;
    NotchFileCard::Actions actions()
    {
        return {[this] { calls << "open"; }, [this] { calls << "toggle"; }, [this] { calls << "remove"; },
                [this](const NotchFileAction& action) { calls << action.id(); }};
    }
};

} // namespace

TEST(NotchFileCard, TheThumbnailBorderFollowsSelectionAndContrast)
{
    // Increased contrast only touches the unselected border, lifting its alpha from 0.12 to 0.5. A
    // selected one stays at 0.75 and is told apart by its width of 1.5. The alpha is compared with
    // a tolerance because QColor stores it as an integer.
    struct Row {
        bool selected;
        bool contrast;
        double alpha;
        double width;
    };
    const Row rows[] = {{true, false, 0.75, 1.5}, {true, true, 0.75, 1.5}, {false, false, 0.12, 1}, {false, true, 0.5, 1}};
    for (const Row& row : rows) {
        const QColor colour = NotchFileCard::borderColour(row.selected, row.contrast);
        EXPECT_NEAR(colour.alphaF(), row.alpha, 0.01);
        EXPECT_EQ(colour.red(), 255);
        EXPECT_EQ(NotchFileCard::borderWidth(row.selected), row.width);
    }
}

TEST(NotchFileCard, ItsMenuListsTheFilesActionsBetweenViewAndTheFileCommands)
{
    // The test creates neither file, so the menu has to follow from the name. The text file has no
    // conversions, and its menu keeps a single separator instead of two in a row with an empty
    // group between them.
    struct Row {
        const char* path;
        QStringList menu;
    };
    const Row rows[] = {
        {"/tmp/Deck.pptx",
         {"View file actions", "Convert to PDF…", "Export text to Word…", "—", "Copy original file", "Show in Folder",
          "Remove from shelf"}},
        {"/tmp/notes.txt", {"View file actions", "—", "Copy original file", "Show in Folder", "Remove from shelf"}},
    };
    for (const Row& row : rows) {
        CardCalls calls;
        NotchFileCard::Environment environment;
        environment.capabilities = everyFormat;
        NotchFileCard card(QUrl::fromLocalFile(QString::fromUtf8(row.path)), false, calls.actions(), environment);
        // The menu is built without a parent, so nothing else deletes it and the pointer takes
        // ownership.
        std::unique_ptr<QMenu> menu(card.buildMenu(nullptr));
        EXPECT_EQ(menuTexts(menu.get()), row.menu) << row.path;
    }
}

TEST(NotchFileCard, EachPartCallsOnlyItsOwnAction)
{
    CardCalls calls;
    MemoryFileReveal reveal;
    NotchFileCard::Environment environment;
    environment.capabilities = everyFormat;
    environment.reveal = &reveal;
    // The actions and the reveal service go in separately: "Show in Folder" is answered by the
    // environment, the other clicks by the callbacks. Both recorders are declared earlier, so they
    // outlive the card that points at them.
    NotchFileCard card(QUrl::fromLocalFile(QStringLiteral("/tmp/Deck.pptx")), false, calls.actions(), environment);
    EXPECT_EQ(card.objectName(), "PierLane.Notch.File.file:///tmp/Deck.pptx");
    EXPECT_EQ(card.thumbnailButton()->accessibleName(), "Actions for Deck.pptx");
    EXPECT_EQ(card.thumbnailButton()->toolTip(), "Click for actions · Drag the original to another app");
    EXPECT_EQ(card.badge()->accessibleName(), "Select Deck.pptx");
    EXPECT_EQ(card.badge()->accessibleDescription(), "Not selected");

    card.badge()->click();
    EXPECT_EQ(calls.calls, QStringList{"toggle"});
    static_cast<QAbstractButton*>(card.thumbnailButton())->click();
    EXPECT_EQ(calls.calls, (QStringList{"toggle", "open"}));

    std::unique_ptr<QMenu> menu(card.buildMenu(nullptr));
    // The entries fire in menu order. Three are triggered, but the list of calls grows by two,
    // "slides-word" and "remove", because "Show in Folder" reports to the reveal service with a
    // plain path instead of a URL.
    for (QAction* action : menu->actions())
        if (action->text() == "Export text to Word…" || action->text() == "Show in Folder"
            || action->text() == "Remove from shelf")
            action->trigger();
    EXPECT_EQ(calls.calls, (QStringList{"toggle", "open", "slides-word", "remove"}));
    EXPECT_EQ(reveal.revealed(), QStringList{"/tmp/Deck.pptx"});

    // The badge click above only reached the recorder; the selected state is given to the card
    // from outside. The badge's name then tells what the next click does, and its description
    // tells the present state, so the two change together.
    card.setSelected(true);
    EXPECT_EQ(card.badge()->accessibleName(), "Deselect Deck.pptx");
    EXPECT_EQ(card.badge()->accessibleDescription(), "Selected");
}

TEST(NotchFileCard, ADragCarriesTheOriginalOfferingCopyOnly)
{
    CardCalls calls;
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/Plan.pdf"));
    NotchFileCard card(url, false, calls.actions(), {});
    // Left empty until the runner is called, so a drag that never starts fails the comparison
    // below instead of matching a default value.
    std::optional<Qt::DropActions> offered;
    QList<QUrl> carried;
    QWidget* sessionDuringRun = nullptr;
    // The runner stands in for the real drag loop, which would wait for a mouse. Everything is
    // read inside it, while the drag and its data are sure to exist, and the returned copy action
    // plays the part of a target that took the file.
    card.setDragRunner([&](QDrag& drag, Qt::DropActions actions, Qt::DropAction) {
        offered = actions;
        carried = drag.mimeData()->urls();
        sessionDuringRun = ClipboardDragSession::runningIn(&card);
        return Qt::CopyAction;
    });
    card.startDrag();
    // The whole set is compared, not just tested for copying: an added move or link action would
    // fail here, and a move could let the target take the original away.
    EXPECT_EQ(offered, Qt::DropActions(Qt::CopyAction));
    // The notch knows the drag began in it while it runs, and no longer after.
    EXPECT_EQ(sessionDuringRun, &card);
    EXPECT_EQ(ClipboardDragSession::runningIn(&card), nullptr);
    EXPECT_EQ(carried, QList<QUrl>{url});
    // A drag starts on the same card that takes clicks, so it must not also open, tick or remove
    // the file.
    EXPECT_TRUE(calls.calls.isEmpty());

    std::unique_ptr<QMimeData> copied(NotchFileCard::copyData(url));
    EXPECT_EQ(copied->urls(), QList<QUrl>{url});
    // File managers that read this format expect the verb on the first line and the URLs after it.
    // With "cut" in place of "copy", a paste would move the original.
    EXPECT_EQ(copied->data("x-special/gnome-copied-files"), QByteArray("copy\nfile:///tmp/Plan.pdf"));
}

TEST(NotchShelfFileDetail, ShowsTheFilesActionsInOrderOrSaysThereAreNone)
{
    // The captions leave out the file's own format: the PNG row has no "PNG" and the PDF row
    // offers "PDF pages" instead of "PDF". Case in the suffix does not matter, as DECK.PPTX shows,
    // while old.ppt gets the PDF but no Word outline.
    struct Row {
        const char* path;
        QStringList captions;
    };
    const Row rows[] = {
        {"/tmp/photo.png", {"JPEG", "TIFF", "HEIC", "BMP", "GIF", "JPEG 2000", "WebP", "PDF", "Extract text"}},
        {"/tmp/scan.pdf", {"PNG", "JPEG", "TIFF", "HEIC", "BMP", "GIF", "JPEG 2000", "WebP", "PDF pages"}},
        {"/tmp/DECK.PPTX", {"PDF", "Word outline"}},
        {"/tmp/old.ppt", {"PDF"}},
        {"/tmp/notes.txt", {}},
        {"/tmp/image.tif", {}},
    };
    for (const Row& row : rows) {
        QList<QString> performed;
        NotchShelfFileDetail detail(
            QUrl::fromLocalFile(QString::fromUtf8(row.path)),
            [&](const NotchFileAction& action) { performed.append(action.id()); }, {nullptr, nullptr, everyFormat, true});
        QStringList captions;
        for (NotchPressButton* button : detail.actionButtons())
            captions.append(button->text());
        EXPECT_EQ(captions, row.captions) << row.path;
        QStringList texts;
        for (QLabel* label : detail.findChildren<QLabel*>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains("Create a converted copy")) << row.path;
        // Comparing two truth values checks both directions: the sentence must be there when no
        // action is offered, and must be absent as soon as there is one.
        EXPECT_EQ(texts.contains("No conversions available for this file. Use the menu to copy or reveal it."),
                  row.captions.isEmpty())
            << row.path;
        // Only the last button is clicked, and it must report exactly one action. Rows without
        // buttons skip this, since last() may not be called on an empty list.
        if (!detail.actionButtons().isEmpty()) {
            detail.actionButtons().last()->click();
            EXPECT_EQ(performed.size(), 1) << row.path;
        }
    }
    // With no callback and a default environment the file menu is still complete. Unlike the
    // card's menu it has neither "View file actions" nor "Remove from shelf".
    NotchShelfFileDetail detail(QUrl::fromLocalFile("/tmp/x.png"), nullptr, {});
    EXPECT_EQ(detail.fileMenuButton()->accessibleName(), "Original file actions");
    EXPECT_EQ(menuTexts(detail.fileMenu()), (QStringList{"Copy original file", "Show in Folder"}));
}

TEST(NotchShelfFileDetail, SymbolsOfTheActionButtons)
{
    // Both actions that produce text share one symbol and organizing PDF pages has its own; the
    // two conversions checked here, a presentation to PDF and an image to GIF, share the arrow.
    EXPECT_EQ(NotchShelfFileDetail::shelfSymbol(NotchFileAction::wordOutline()), "doc.text");
    EXPECT_EQ(NotchShelfFileDetail::shelfSymbol(NotchFileAction::extractText()), "doc.text");
    EXPECT_EQ(NotchShelfFileDetail::shelfSymbol(NotchFileAction::organizePDF()), "doc.richtext");
    EXPECT_EQ(NotchShelfFileDetail::shelfSymbol(NotchFileAction::presentationPDF()), "arrow.clockwise");
    EXPECT_EQ(NotchShelfFileDetail::shelfSymbol(NotchFileAction::image(FileConversionFormat::gif)), "arrow.clockwise");
}

TEST(NotchShelfOperationStatus, ShowsTheExportsSentenceFirstThenTheConvertersThenNothing)
{
    // Two separate panels let the test answer the export and the conversion independently. They
    // are declared first because the converter and the exporter keep pointers to them.
    ScriptedConversionPanels conversionPanels, exportPanels;
    FileConversionModel converter(FileConversionModelServices{nullptr, nullptr, &conversionPanels, nullptr});
    NotchDocumentExport exporter(nullptr, &exportPanels);
    NotchShelfOperationStatus status(&converter, &exporter);

    // Nothing to report: no line and no room taken.
    EXPECT_TRUE(status.isHidden());
    EXPECT_EQ(status.text(), QString());

    // The converter asks where to save: its status shows.
    ASSERT_TRUE(converter.accept({QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"))}));
    converter.setFormat(FileConversionFormat::pdf);
    converter.chooseDestination();
    ASSERT_TRUE(converter.isBusy());
    EXPECT_FALSE(status.isHidden());
    EXPECT_EQ(status.text(), QStringLiteral("Choosing where to save…"));
    // Waiting for a destination is busy, yet it offers no "Cancel" in the status line.
    EXPECT_TRUE(status.cancelButton()->isHidden());

    // An export's panel is open: no sentence of its own yet.
    exporter.wordOutline(QUrl::fromLocalFile(QStringLiteral("/tmp/Deck.pptx")), nullptr);
    // The exporter has nothing to say while its panel is open, so the line falls through to the
    // converter, which is still waiting for its own answer.
    EXPECT_EQ(status.text(), QStringLiteral("Choosing where to save…"));

    // Confirmed, without a converter behind it: the general failure shows
    // instead of anything the converter says, without "Cancel".
    exportPanels.answer(QUrl::fromLocalFile(QStringLiteral("/tmp/Deck-outline.docx")));
    EXPECT_EQ(status.text(),
              QStringLiteral("The presentation could not be converted. Check the file and destination, then retry."));
    EXPECT_TRUE(status.cancelButton()->isHidden());

    // Answering without a URL ends the converter's wait. The export's sentence must stay, because
    // it is looked at before the converter whatever the latter's state.
    conversionPanels.answer(std::nullopt);
    EXPECT_EQ(status.text(),
              QStringLiteral("The presentation could not be converted. Check the file and destination, then retry."));
}

TEST(NotchShelfOperationStatus, CancelDismissesTheExportsOpenPanel)
{
    ScriptedConversionPanels panels;
    NotchDocumentExport exporter(nullptr, &panels);
    NotchShelfOperationStatus status(nullptr, &exporter);
    exporter.wordOutline(QUrl::fromLocalFile(QStringLiteral("/tmp/Deck.pptx")), nullptr);
    // An open panel already counts as busy, before any work has begun. Cancelling has to end both
    // the busy state and the panel, and it leaves no sentence behind, so the status line stays
    // hidden.
    EXPECT_TRUE(exporter.busy());
    exporter.cancel();
    EXPECT_FALSE(exporter.busy());
    EXPECT_FALSE(exporter.hasPanel());
    EXPECT_TRUE(status.isHidden());
}

TEST(NotchShelfOperationStatus, OffersCancelOnlyWhileTheExportRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("tmp")));
    QFile deck(dir.filePath(QStringLiteral("Deck.pptx")));
    ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
    deck.write(test::deckOf({test::slideXml(test::textParagraph("Agenda"))}).bytes());
    // Closing writes out what is still buffered, so the service finds a complete deck when it
    // opens the file by name.
    deck.close();
    PresentationWordService service({dir.filePath(QStringLiteral("tmp")), [] { return 0.0; }});
    ScriptedConversionPanels panels;
    NotchDocumentExport exporter(&service, &panels);
    NotchShelfOperationStatus status(nullptr, &exporter);

    exporter.wordOutline(QUrl::fromLocalFile(deck.fileName()), nullptr);
    panels.answer(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Deck-outline.docx"))));
    // No events are processed between the answer and this check, so the running state must already
    // be set when the answer returns. This is also what lets the test see it before the export can
    // report its end.
    EXPECT_EQ(status.text(), QStringLiteral("Creating Word outline…"));
    EXPECT_FALSE(status.cancelButton()->isHidden());
    EXPECT_EQ(status.cancelButton()->text(), QStringLiteral("Cancel"));

    QElapsedTimer clock;
    clock.start();
    // The test has no event loop of its own, so it processes events here for the export's result
    // to be delivered. The limit of ten seconds turns a stuck export into a failed comparison
    // below instead of a hanging test.
    while (exporter.busy() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The closing sentence outlasts the work, while "Cancel" goes with it.
    EXPECT_EQ(status.text(), QStringLiteral("Word outline saved."));
    EXPECT_TRUE(status.cancelButton()->isHidden());
}
