// The shelf's file actions: which a file offers by its extension and this
// computer's formats, their ids and titles, and how performing one checks
// the gate and each tool's busy state before it hands the file over.

#include "notch/tabs/NotchDocumentExport.h"
#include "notch/tabs/NotchFileAction.h"
#include "tools/conversion/FileConversionModel.h"
#include "tools/conversion/ScriptedConversionPanels.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Checks what NotchFileAction offers for a file and what it does when performed. available() is
// compared through short lists of ids, with everyFormat giving each format the same read and write
// flags. perform() gets its gate and its tools from a NotchFileActionContext and returns nothing
// on success or a sentence for the user. RecordingTools stands in for the tool windows and logs
// what reaches them, while the last two tests put a FileConversionModel and a NotchDocumentExport
// behind scripted panels.
QList<FileConversionCapability> everyFormat(bool read = true, bool write = true)
{
    QList<FileConversionCapability> capabilities;
    for (FileConversionFormat format : allCases<FileConversionFormat>())
        capabilities.append({format, read, write});
    return capabilities;
}

// Keeps the order of the actions, so comparing two lists of ids checks the display order too.
QStringList ids(const QList<NotchFileAction>& actions)
{
    QStringList result;
    for (const NotchFileAction& action : actions)
        result.append(action.id());
    return result;
}

// Skipping empty parts turns "" into an empty list instead of a list with one empty string; that
// is how a row says "no actions".
QStringList split(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Logs the calls that show a window or hand over a file, and answers from its flags. The busy
// questions are not logged, so an empty log means that perform stopped before it touched a tool.
// The flags start as idle and accepting, and a row changes just the one it is about.
class RecordingTools : public NotchFileActionTools {
public:
    bool presentationPDFBusy() const override { return presentationBusy; }
    bool presentationPDFAccept(const QList<QUrl>& urls) override
    {
        // Logged before the answer is given, so a refused file still leaves its entry. value(0)
        // yields an empty URL for an empty list, where indexing would go out of bounds.
        calls << QStringLiteral("presentation accept ") + urls.value(0).fileName();
        return presentationAccepts;
    }
    void showPresentationPDF(const QList<QUrl>& urls) override
    {
        // Records the number of files, not their names: "presentation show 0" proves that a file
        // already taken by accept is not passed a second time.
        calls << QStringLiteral("presentation show %1").arg(urls.size());
    }
    bool textRecognitionBusy() const override { return recognitionBusy; }
    void showTextRecognition() override { calls << QStringLiteral("text show"); }
    bool textRecognitionAccept(const QList<QUrl>& urls) override
    {
        calls << QStringLiteral("text accept ") + urls.value(0).fileName();
        return recognitionAccepts;
    }
    bool pdfWorkbenchBusy() const override { return workbenchBusy; }
    void showPDFWorkbench() override { calls << QStringLiteral("pages show"); }
    // Returns nothing, unlike the two accept calls, so page arrangement has no "refused" row
    // below.
    void pdfWorkbenchImport(const QList<QUrl>& urls) override
    {
        calls << QStringLiteral("pages import ") + urls.value(0).fileName();
    }

    bool presentationBusy = false, presentationAccepts = true;
    bool recognitionBusy = false, recognitionAccepts = true;
    bool workbenchBusy = false;
    QStringList calls;
};

} // namespace

TEST(NotchFileAction, OffersActionsByExtensionInDisplayOrder)
{
    struct Row {
        const char* name;
        QList<FileConversionCapability> capabilities;
        const char* actions;
    };
    const auto everything = everyFormat();
    // A file is never offered its own format: "Photo.JPG" lacks image-jpeg and "scan.pdf" lacks
    // image-pdf. Case does not matter, but the spelling of the extension does: tif, jpe, heif and
    // jfif offer nothing even with every format readable. Images end with text, PDFs with pages.
    const Row rows[] = {
        {"Photo.JPG", everything,
         "image-png image-tiff image-heic image-bmp image-gif image-jpeg2000 image-webp image-pdf text"},
        {"photo.jpeg", everything,
         "image-png image-tiff image-heic image-bmp image-gif image-jpeg2000 image-webp image-pdf text"},
        {"scan.pdf", everything,
         "image-png image-jpeg image-tiff image-heic image-bmp image-gif image-jpeg2000 image-webp pages"},
        {"IMAGE.HEIC", everything,
         "image-png image-jpeg image-tiff image-bmp image-gif image-jpeg2000 image-webp image-pdf text"},
        {"art.jp2", everything,
         "image-png image-jpeg image-tiff image-heic image-bmp image-gif image-webp image-pdf text"},
        {"art.jpeg2000", everything,
         "image-png image-jpeg image-tiff image-heic image-bmp image-gif image-webp image-pdf text"},
        {"Deck.pptx", everything, "slides-pdf slides-word"},
        {"Old.PPT", everything, "slides-pdf"},
        {"notes.txt", everything, ""},
        {"image.tif", everything, ""},
        {"photo.jpe", everything, ""},
        {"photo.heif", everything, ""},
        {"photo.jfif", everything, ""},
        {"README", everything, ""},
        // Nothing readable: images and PDFs offer nothing, presentations
        // keep their actions.
        {"Photo.png", everyFormat(false, true), ""},
        {"scan.pdf", everyFormat(false, true), ""},
        {"Deck.pptx", everyFormat(false, false), "slides-pdf slides-word"},
        // Readable but not writable: still a source, never a target.
        {"Photo.png", everyFormat(true, false), "text"},
    };
    for (const Row& row : rows) {
        // None of these files is created; the name and the capabilities alone decide the result.
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/") + QString::fromUtf8(row.name));
        EXPECT_EQ(ids(NotchFileAction::available(url, row.capabilities)), split(row.actions)) << row.name;
    }
}

TEST(NotchFileAction, TitlesEndInOneEllipsis)
{
    struct Row {
        NotchFileAction action;
        const char* id;
        const char* title;
    };
    // Titles are not unique: an image and a presentation both read "Convert to PDF…", and only the
    // ids image-pdf and slides-pdf tell them apart.
    const Row rows[] = {
        {NotchFileAction::image(FileConversionFormat::jpeg2000), "image-jpeg2000", "Convert to JPEG 2000…"},
        {NotchFileAction::image(FileConversionFormat::webp), "image-webp", "Convert to WebP…"},
        {NotchFileAction::image(FileConversionFormat::png), "image-png", "Convert to PNG…"},
        {NotchFileAction::image(FileConversionFormat::pdf), "image-pdf", "Convert to PDF…"},
        {NotchFileAction::presentationPDF(), "slides-pdf", "Convert to PDF…"},
        {NotchFileAction::wordOutline(), "slides-word", "Export text to Word…"},
        {NotchFileAction::extractText(), "text", "Extract text…"},
        {NotchFileAction::organizePDF(), "pages", "Arrange PDF pages…"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.action.id(), QString::fromUtf8(row.id));
        EXPECT_EQ(row.action.title(), QString::fromUtf8(row.title));
    }
    // Actions compare by value, so two made separately for the same format are equal.
    EXPECT_EQ(NotchFileAction::image(FileConversionFormat::gif), NotchFileAction::image(FileConversionFormat::gif));
    EXPECT_NE(NotchFileAction::image(FileConversionFormat::gif), NotchFileAction::image(FileConversionFormat::bmp));
    // Unequal values may share a hash in general. This pair is checked because a hash that left
    // out the format would be the same for all image actions.
    EXPECT_NE(qHash(NotchFileAction::image(FileConversionFormat::gif)),
              qHash(NotchFileAction::image(FileConversionFormat::bmp)));
}

TEST(NotchFileAction, PerformChecksTheGateThenTheToolThenHandsTheFileOver)
{
    const QUrl deck = QUrl::fromLocalFile(QStringLiteral("/tmp/Deck.pptx"));
    const QUrl photo = QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"));
    const QUrl scan = QUrl::fromLocalFile(QStringLiteral("/tmp/scan.pdf"));
    struct Row {
        const char* what;
        NotchFileAction action;
        QUrl url;
        // Runs after the defaults are set and before perform, so a row states only how it departs
        // from an idle tool and an open gate.
        std::function<void(RecordingTools&, NotchFileActionContext&)> arrange;
        std::optional<QString> sentence;
        // Entries are joined with "|" because they contain spaces themselves.
        const char* calls;
    };
    const auto none = [](RecordingTools&, NotchFileActionContext&) {};
    // The order of the calls is part of what is expected. A presentation is accepted first and its
    // window shown afterwards, so a refused one opens no window. Text recognition and the page
    // tool are shown first and then given the file. A busy tool or a closed gate leaves no call at
    // all.
    const Row rows[] = {
        {"presentation export", NotchFileAction::presentationPDF(), deck, none, std::nullopt,
         "presentation accept Deck.pptx|presentation show 0"},
        {"presentation export busy", NotchFileAction::presentationPDF(), deck,
         [](RecordingTools& t, NotchFileActionContext&) { t.presentationBusy = true; },
         QStringLiteral("Presentation export is already running."), ""},
        {"presentation refused", NotchFileAction::presentationPDF(), deck,
         [](RecordingTools& t, NotchFileActionContext&) { t.presentationAccepts = false; },
         QStringLiteral("This presentation could not be opened."), "presentation accept Deck.pptx"},
        {"text recognition", NotchFileAction::extractText(), photo, none, std::nullopt,
         "text show|text accept photo.png"},
        {"text recognition busy", NotchFileAction::extractText(), photo,
         [](RecordingTools& t, NotchFileActionContext&) { t.recognitionBusy = true; },
         QStringLiteral("Text extraction is already running."), ""},
        // The window stays open and shows the recogniser's own error.
        {"text recognition refused", NotchFileAction::extractText(), photo,
         [](RecordingTools& t, NotchFileActionContext&) { t.recognitionAccepts = false; },
         QStringLiteral("This file could not be opened."), "text show|text accept photo.png"},
        {"page arrangement", NotchFileAction::organizePDF(), scan, none, std::nullopt,
         "pages show|pages import scan.pdf"},
        {"page arrangement busy", NotchFileAction::organizePDF(), scan,
         [](RecordingTools& t, NotchFileActionContext&) { t.workbenchBusy = true; },
         QStringLiteral("PDF Workbench is already busy."), ""},
        {"the gate closed, the tool idle", NotchFileAction::organizePDF(), scan,
         [](RecordingTools&, NotchFileActionContext& c) { c.canUseCompanion = false; },
         QStringLiteral("File actions are unavailable right now."), ""},
        {"the gate closed for a presentation", NotchFileAction::presentationPDF(), deck,
         [](RecordingTools&, NotchFileActionContext& c) { c.canUseCompanion = false; },
         QStringLiteral("File actions are unavailable right now."), ""},
    };
    for (const Row& row : rows) {
        // Fresh for each row, so neither the flags nor the log carry over from the one before.
        RecordingTools tools;
        NotchFileActionContext context;
        context.canUseCompanion = true;
        context.tools = &tools;
        row.arrange(tools, context);
        // The action returns its sentence directly; std::nullopt means the file was handed over.
        EXPECT_EQ(row.action.perform(row.url, context), row.sentence) << row.what;
        EXPECT_EQ(tools.calls, QString::fromUtf8(row.calls).split(QLatin1Char('|'), Qt::SkipEmptyParts)) << row.what;
    }
}

TEST(NotchFileAction, AnImageCopyGoesToTheConverterOnlyInAFormatThisComputerWrites)
{
    // Declared before the converter, which keeps a pointer to it.
    ScriptedConversionPanels panels;
    // Without codecs the converter writes PDF alone.
    FileConversionModel converter(FileConversionModelServices{nullptr, nullptr, &panels, nullptr});
    NotchFileActionContext context;
    context.canUseCompanion = true;
    // context.tools stays unset here: an image action goes to the converter and to none of the
    // recording tools.
    context.conversion = &converter;
    const QUrl photo = QUrl::fromLocalFile(QStringLiteral("/tmp/photo.png"));

    EXPECT_EQ(NotchFileAction::image(FileConversionFormat::webp).perform(photo, context),
              QStringLiteral("This conversion is unavailable on this computer."));
    // The refusal comes before the converter is given anything, so it has no source and no panel
    // was opened.
    EXPECT_FALSE(converter.source());
    EXPECT_TRUE(panels.saveRequests.isEmpty());

    context.canUseCompanion = false;
    // PDF is the one format this converter can write, so the refusal can come only from the gate.
    EXPECT_EQ(NotchFileAction::image(FileConversionFormat::pdf).perform(photo, context),
              QStringLiteral("File actions are unavailable right now."));
    EXPECT_FALSE(converter.source());

    context.canUseCompanion = true;
    // The same call as before with the gate open. It sets the source and the format and asks for
    // the save panel, all before perform returns.
    EXPECT_EQ(NotchFileAction::image(FileConversionFormat::pdf).perform(photo, context), std::nullopt);
    EXPECT_EQ(converter.source(), photo);
    EXPECT_EQ(converter.format(), FileConversionFormat::pdf);
    EXPECT_EQ(panels.saveRequests.size(), 1);
    // Its save panel is open: the converter is busy.
    EXPECT_EQ(NotchFileAction::image(FileConversionFormat::pdf).perform(photo, context),
              QStringLiteral("Finish or cancel the current conversion first."));
}

TEST(NotchFileAction, AWordOutlineIsRefusedWhileAnotherExportIsUnderWay)
{
    ScriptedConversionPanels panels;
    // No service is needed, because the panel is dismissed below and no conversion ever starts.
    NotchDocumentExport exporter(nullptr, &panels);
    QList<QList<QUrl>> retained;
    NotchFileActionContext context;
    context.canUseCompanion = true;
    context.documentExport = &exporter;
    // Would collect files handed on after an export. It captures by reference, so the list is
    // declared before the context that holds the function.
    context.retainSharedFiles = [&](const QList<QUrl>& urls) { retained.append(urls); };
    const QUrl deck = QUrl::fromLocalFile(QStringLiteral("/tmp/Deck.pptx"));

    EXPECT_EQ(NotchFileAction::wordOutline().perform(deck, context), std::nullopt);
    EXPECT_TRUE(exporter.busy());
    // Called directly, the exporter ignores a second request without a word. perform has to look
    // at busy() itself to give the user a sentence, and the panel count stays at one.
    EXPECT_EQ(NotchFileAction::wordOutline().perform(deck, context),
              QStringLiteral("A document export is already running."));
    EXPECT_EQ(panels.saveRequests.size(), 1);
    // Plays the user dismissing the panel: the exporter is free again and no file is retained.
    panels.answer(std::nullopt);
    EXPECT_FALSE(exporter.busy());
    EXPECT_TRUE(retained.isEmpty());
}
