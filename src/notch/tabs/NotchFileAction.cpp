/*
 * Decides which actions a file gets and hands the file to the matching tool. available maps the
 * name's extension to a list of actions, with presentations settled first and the codec
 * capabilities consulted for the rest. perform then works from the context it is given: it checks
 * the gate, the tool's presence and whether it is busy, and only then passes the URL on. The
 * actions themselves are small values without a link to a file or tool, so the same one can be
 * performed on different URLs.
 */
#include "notch/tabs/NotchFileAction.h"

#include "notch/tabs/NotchDocumentExport.h"
#include "tools/conversion/FileConversionModel.h"

#include <QFileInfo>

namespace pierlane {

namespace {

// Expects `extension` in lower case, as available passes it. A format may be known by its file
// extension or by its raw value, and either matches.
bool recognises(FileConversionFormat format, const QString& extension)
{
    return extension == fileExtension(format) || extension == rawValue(format);
}

} // namespace

QString NotchFileAction::id() const
{
    switch (m_kind) {
    case Kind::image:
        // The format is part of the id, so that several image actions in one menu stay distinct.
        return QStringLiteral("image-") + rawValue(m_format);
    case Kind::presentationPDF:
        return QStringLiteral("slides-pdf");
    case Kind::wordOutline:
        return QStringLiteral("slides-word");
    case Kind::extractText:
        return QStringLiteral("text");
    case Kind::organizePDF:
        return QStringLiteral("pages");
    }
    // Each Kind returns above; only a value outside the enum gets here.
    return {};
}

QString NotchFileAction::title() const
{
    switch (m_kind) {
    case Kind::image:
        return QStringLiteral("Convert to ") + pierlane::title(m_format) + QStringLiteral("…");
    case Kind::presentationPDF:
        return QStringLiteral("Convert to PDF…");
    case Kind::wordOutline:
        return QStringLiteral("Export text to Word…");
    case Kind::extractText:
        return QStringLiteral("Extract text…");
    case Kind::organizePDF:
        return QStringLiteral("Arrange PDF pages…");
    }
    return {};
}

QList<NotchFileAction> NotchFileAction::available(const QUrl& url, const QList<FileConversionCapability>& capabilities)
{
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    // Presentations are settled before the capabilities are looked at, so their actions do not
    // depend on the codecs. The older ppt gets no Word outline.
    if (extension == QLatin1String("pptx"))
        return {presentationPDF(), wordOutline()};
    if (extension == QLatin1String("ppt"))
        return {presentationPDF()};
    std::optional<FileConversionFormat> source;
    for (const FileConversionCapability& capability : capabilities) {
        if (capability.canRead && recognises(capability.format, extension)) {
            source = capability.format;
            break;
        }
    }
    // A file that no codec here reads offers nothing, not even text extraction.
    if (!source)
        return {};
    // The source's own format is left out as a target. With png and pdf both readable and
    // writable, "photo.PNG" gets the conversion to pdf and then text extraction, while a PDF gets
    // the conversion to png and then the page arrangement.
    QList<NotchFileAction> actions;
    for (const FileConversionCapability& capability : capabilities)
        if (capability.canWrite && capability.format != *source)
            actions.append(image(capability.format));
    actions.append(*source == FileConversionFormat::pdf ? organizePDF() : extractText());
    return actions;
}

// A tool is tested for being busy before it is handed anything, so a running job is not disturbed.
// An empty answer means handed over, not finished: the tool's later result does not come back
// through here.
std::optional<QString> NotchFileAction::perform(const QUrl& url, const NotchFileActionContext& context) const
{
    const QString unavailable = QStringLiteral("File actions are unavailable right now.");
    if (!context.canUseCompanion)
        return unavailable;
    switch (m_kind) {
    case Kind::image: {
        FileConversionModel* converter = context.conversion;
        if (!converter)
            return unavailable;
        if (converter->isBusy())
            return QStringLiteral("Finish or cancel the current conversion first.");
        const QString cannot = QStringLiteral("This conversion is unavailable on this computer.");
        // The format is tested first, so that a target the converter lacks does not leave the file
        // in it.
        if (!converter->destinations().contains(m_format) || !converter->accept({url}))
            return cannot;
        converter->setFormat(m_format);
        converter->chooseDestination();
        return std::nullopt;
    }
    case Kind::presentationPDF:
        if (!context.tools)
            return unavailable;
        if (context.tools->presentationPDFBusy())
            return QStringLiteral("Presentation export is already running.");
        // Accepted before the window is shown, so a refused file opens no window; text extraction
        // below does it the other way round.
        if (!context.tools->presentationPDFAccept({url}))
            return QStringLiteral("This presentation could not be opened.");
        // The file is already in the window's list.
        context.tools->showPresentationPDF({});
        return std::nullopt;
    case Kind::wordOutline: {
        NotchDocumentExport* exporter = context.documentExport;
        if (!exporter)
            return unavailable;
        if (exporter->busy())
            return QStringLiteral("A document export is already running.");
        // The callback runs after this call has returned and `context` may be gone by then, so it
        // keeps its own copy of retainSharedFiles.
        exporter->wordOutline(url, [retain = context.retainSharedFiles](const QUrl& written) {
            if (retain)
                retain({written});
        });
        return std::nullopt;
    }
    case Kind::extractText:
        if (!context.tools)
            return unavailable;
        if (context.tools->textRecognitionBusy())
            return QStringLiteral("Text extraction is already running.");
        // The window shows the recogniser's own error for a refused file.
        context.tools->showTextRecognition();
        if (!context.tools->textRecognitionAccept({url}))
            return QStringLiteral("This file could not be opened.");
        return std::nullopt;
    case Kind::organizePDF:
        if (!context.tools)
            return unavailable;
        if (context.tools->pdfWorkbenchBusy())
            return QStringLiteral("PDF Workbench is already busy.");
        context.tools->showPDFWorkbench();
        context.tools->pdfWorkbenchImport({url});
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace pierlane
