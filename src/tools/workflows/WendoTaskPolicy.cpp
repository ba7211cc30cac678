/*
 * Decides which recipes fit a list of file records and turns a picked one into numbered steps.
 * plan() asks recipes() first, so a plan exists only for a recipe that would be offered for the
 * same files. No state is kept here: files and capabilities come in with each call.
 */
#include "tools/workflows/WendoTaskPolicy.h"

#include "tools/conversion/ImageCodecs.h"

#include <QSet>

#include <algorithm>

namespace pierlane::WendoTaskPolicy {

namespace {

// True for an empty list as well, so recipes() turns that away before asking.
bool allOfKind(const QList<WendoTaskFile>& files, WendoTaskFileKind kind)
{
    return std::all_of(files.begin(), files.end(), [kind](const WendoTaskFile& file) { return file.kind == kind; });
}

// "1 image", "3 images".
QString counted(qsizetype n, const QString& singular)
{
    return QString::number(n) + u' ' + singular + (n == 1 ? QString() : QStringLiteral("s"));
}

QString convertTitle(qsizetype n, FileConversionFormat format)
{
    return QStringLiteral("Convert ") + counted(n, QStringLiteral("image")) + QStringLiteral(" to ") + title(format);
}

// Each plan opens with such a step: index 0, reading the selected files.
WendoTaskStep firstStep(WendoTaskStep::Operation operation, QString title, QString detail)
{
    return {0, operation, WendoTaskStep::Input::selectedURLs, std::move(title), std::move(detail)};
}

} // namespace

// The returned function refers to `codecs`, which must outlive it, and asks for the current
// capabilities at each call rather than once here.
Capabilities capabilitiesOf(const ImageCodecs& codecs)
{
    return [&codecs] { return FileConversionCapability::current(codecs); };
}

QList<WendoTaskRecipe> recipes(const QList<WendoTaskFile>& files, const Capabilities& capabilities)
{
    const qsizetype n = files.size();
    if (n == 0 || n > maximumFiles)
        return {};
    QSet<QUrl> urls;
    for (const WendoTaskFile& file : files)
        urls.insert(file.url);
    // A set drops repeats: three records with one URL twice leave 2 URLs, 2 < 3, and nothing is
    // offered.
    if (urls.size() < n)
        return {};
    if (allOfKind(files, WendoTaskFileKind::image)) {
        // Capabilities matter for images alone; the PDF and presentation branches never ask for
        // them.
        QSet<FileConversionFormat> writable;
        for (const FileConversionCapability& capability : capabilities()) {
            if (capability.canWrite)
                writable.insert(capability.format);
        }
        QList<WendoTaskRecipe> offered;
        // The order of this list is the order in which recipes are offered. One image skips the
        // combined PDF, which needs at least two.
        for (WendoTaskRecipe recipe : {WendoTaskRecipe::imagesPNG, WendoTaskRecipe::imagesJPEG,
                                       WendoTaskRecipe::imagesPDF, WendoTaskRecipe::imagesCombinedPDF}) {
            if (recipe == WendoTaskRecipe::imagesCombinedPDF && n < 2)
                continue;
            if (writable.contains(outputFormat(recipe)))
                offered.append(recipe);
        }
        return offered;
    }
    if (allOfKind(files, WendoTaskFileKind::pdf))
        return n >= 2 ? QList<WendoTaskRecipe>{WendoTaskRecipe::combinePDFs} : QList<WendoTaskRecipe>{};
    if (allOfKind(files, WendoTaskFileKind::presentation))
        return {WendoTaskRecipe::presentationsPDF};
    // Reached by a mixed selection: a single file of another kind fails all three tests.
    return {};
}

WendoTaskOutcome<WendoTaskPlan> plan(WendoTaskRecipe recipe, const QList<WendoTaskFile>& files,
                                     const Capabilities& capabilities)
{
    // Checked again because files or capabilities may have changed since the recipe was offered.
    // It also assures the cases below of 1 to maximumFiles files, and of two or more when
    // combining.
    if (!recipes(files, capabilities).contains(recipe))
        return WendoTaskError::invalidPlan;
    const qsizetype n = files.size();
    QList<WendoTaskStep> steps;
    switch (recipe) {
    case WendoTaskRecipe::imagesPNG:
        steps = {firstStep(WendoTaskStep::Operation::convertPNG, convertTitle(n, FileConversionFormat::png),
                           cardDetail(recipe))};
        break;
    case WendoTaskRecipe::imagesJPEG:
        steps = {firstStep(WendoTaskStep::Operation::convertJPEG, convertTitle(n, FileConversionFormat::jpeg),
                           cardDetail(recipe))};
        break;
    case WendoTaskRecipe::imagesPDF:
        steps = {firstStep(WendoTaskStep::Operation::convertPDF, convertTitle(n, FileConversionFormat::pdf),
                           cardDetail(recipe))};
        break;
    // The one plan with two steps. For three images, step 0 makes three PDFs and step 1 takes
    // those prior outputs, not the selected files, and combines them.
    case WendoTaskRecipe::imagesCombinedPDF:
        steps = {
            firstStep(WendoTaskStep::Operation::convertPDF, convertTitle(n, FileConversionFormat::pdf),
                      QStringLiteral("PDF copies are saved before combining.")),
            {1, WendoTaskStep::Operation::combinePDF, WendoTaskStep::Input::priorOutputs,
             QStringLiteral("Combine the %1 new PDFs").arg(n), QStringLiteral("One PDF, in the file order shown above.")},
        };
        break;
    case WendoTaskRecipe::combinePDFs: {
        // Summed from the inspected records: files of 3 and 5 pages give "Combine 2 PDFs · 8
        // pages".
        qint64 pages = 0;
        for (const WendoTaskFile& file : files)
            pages += file.pages;
        steps = {firstStep(WendoTaskStep::Operation::combinePDF,
                           QStringLiteral("Combine %1 PDFs \u00B7 %2 pages").arg(n).arg(pages),
                           QStringLiteral("Preserve page order within each file; follow the file order shown above."))};
        break;
    }
    case WendoTaskRecipe::presentationsPDF:
        steps = {firstStep(WendoTaskStep::Operation::presentationPDF,
                           QStringLiteral("Export ") + counted(n, QStringLiteral("presentation")) +
                               QStringLiteral(" to PDF"),
                           cardDetail(recipe))};
        break;
    }
    // The records travel with the steps, so the plan keeps the files and order it was made for
    // even if the caller's list changes.
    return WendoTaskPlan{recipe, files, steps};
}

} // namespace pierlane::WendoTaskPolicy
