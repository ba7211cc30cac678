/*
 * Maps the workflow's enumerators to fixed text, gives each recipe its output format and lists the
 * enumerators of each type. These functions are plain tables that share no state, and the ones
 * returning text give an empty string for a value outside the enumeration. The one computed text
 * is a file's display name, which is filtered first and shortened afterwards.
 */
#include "tools/workflows/WendoTaskValues.h"

#include <QTextBoundaryFinder>

namespace pierlane {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. The return after it is reached only by a value cast from outside the
// enumeration.
QString rawValue(WendoTaskFileKind kind)
{
    switch (kind) {
    case WendoTaskFileKind::image:
        return QStringLiteral("image");
    case WendoTaskFileKind::pdf:
        return QStringLiteral("pdf");
    case WendoTaskFileKind::presentation:
        return QStringLiteral("presentation");
    }
    return {};
}

template <> std::optional<WendoTaskFileKind> fromRawValue<WendoTaskFileKind>(const QString& raw)
{
    return caseWithRawValue<WendoTaskFileKind>(raw);
}

// The vector is built on the first call, once even when several threads arrive together, and
// callers get a reference to that same vector. Nothing ties it to the enum: a new kind has to be
// added here by hand, or code walking the list misses it.
template <> const std::vector<WendoTaskFileKind>& allCases<WendoTaskFileKind>()
{
    static const std::vector<WendoTaskFileKind> cases{WendoTaskFileKind::image, WendoTaskFileKind::pdf,
                                                      WendoTaskFileKind::presentation};
    return cases;
}

QString rawValue(WendoTaskRecipe recipe)
{
    switch (recipe) {
    case WendoTaskRecipe::imagesPNG:
        return QStringLiteral("imagesPNG");
    case WendoTaskRecipe::imagesJPEG:
        return QStringLiteral("imagesJPEG");
    case WendoTaskRecipe::imagesPDF:
        return QStringLiteral("imagesPDF");
    case WendoTaskRecipe::imagesCombinedPDF:
        return QStringLiteral("imagesCombinedPDF");
    case WendoTaskRecipe::combinePDFs:
        return QStringLiteral("combinePDFs");
    case WendoTaskRecipe::presentationsPDF:
        return QStringLiteral("presentationsPDF");
    }
    return {};
}

template <> std::optional<WendoTaskRecipe> fromRawValue<WendoTaskRecipe>(const QString& raw)
{
    return caseWithRawValue<WendoTaskRecipe>(raw);
}

// Repeats the enum's declaration order, which is also the order promised for offered recipes, so a
// new recipe belongs at the same place in both.
template <> const std::vector<WendoTaskRecipe>& allCases<WendoTaskRecipe>()
{
    static const std::vector<WendoTaskRecipe> cases{
        WendoTaskRecipe::imagesPNG,         WendoTaskRecipe::imagesJPEG,  WendoTaskRecipe::imagesPDF,
        WendoTaskRecipe::imagesCombinedPDF, WendoTaskRecipe::combinePDFs, WendoTaskRecipe::presentationsPDF,
    };
    return cases;
}

QString cardTitle(WendoTaskRecipe recipe)
{
    switch (recipe) {
    case WendoTaskRecipe::imagesPNG:
        return QStringLiteral("Make PNG copies");
    case WendoTaskRecipe::imagesJPEG:
        return QStringLiteral("Make JPEG copies");
    case WendoTaskRecipe::imagesPDF:
        return QStringLiteral("Make a PDF for each image");
    case WendoTaskRecipe::imagesCombinedPDF:
        return QStringLiteral("Combine images into one PDF");
    case WendoTaskRecipe::combinePDFs:
        return QStringLiteral("Combine PDFs");
    case WendoTaskRecipe::presentationsPDF:
        return QStringLiteral("Convert presentations to PDF");
    }
    return {};
}

QString cardDetail(WendoTaskRecipe recipe)
{
    switch (recipe) {
    case WendoTaskRecipe::imagesPNG:
        return QStringLiteral("Lossless copies with transparency.");
    case WendoTaskRecipe::imagesJPEG:
        return QStringLiteral("JPEG copies; transparent areas become white.");
    case WendoTaskRecipe::imagesPDF:
        return QStringLiteral("One image per PDF page at 144 dpi.");
    case WendoTaskRecipe::imagesCombinedPDF:
        return QStringLiteral("Convert images to PDF, then combine in the displayed order.");
    case WendoTaskRecipe::combinePDFs:
        return QStringLiteral("Keep every page in the displayed file order.");
    case WendoTaskRecipe::presentationsPDF:
        return QStringLiteral("Export through LibreOffice.");
    }
    return {};
}

// Four recipes share the default, imagesCombinedPDF among them, because its converting step and
// its combining step both give PDF. The default also silences the compiler's warning, so a recipe
// with another output needs its own case or it is reported as PDF.
FileConversionFormat outputFormat(WendoTaskRecipe recipe)
{
    switch (recipe) {
    case WendoTaskRecipe::imagesPNG:
        return FileConversionFormat::png;
    case WendoTaskRecipe::imagesJPEG:
        return FileConversionFormat::jpeg;
    default:
        return FileConversionFormat::pdf;
    }
}

template <> const std::vector<WendoTaskPhase>& allCases<WendoTaskPhase>()
{
    static const std::vector<WendoTaskPhase> cases{
        WendoTaskPhase::selection, WendoTaskPhase::checking,   WendoTaskPhase::review,
        WendoTaskPhase::running,   WendoTaskPhase::cancelling, WendoTaskPhase::finished,
    };
    return cases;
}

template <> const std::vector<WendoTaskError>& allCases<WendoTaskError>()
{
    static const std::vector<WendoTaskError> cases{
        WendoTaskError::selection,   WendoTaskError::unsupported, WendoTaskError::invalidPlan,
        WendoTaskError::destination, WendoTaskError::changedFile, WendoTaskError::invalidOutput,
    };
    return cases;
}

// Removes characters before counting, so the removed ones use up none of the 160. For example "a",
// U+202E, "b.png" becomes "ab.png", six characters. The result is for display; url is left
// untouched.
QString WendoTaskFile::name() const
{
    constexpr int characters = 160;
    const QString component = url.fileName();
    QString kept;
    kept.reserve(component.size());
    // Walking UTF-32 tests a character outside the basic plane by its own category; as QChars it
    // would be seen as two surrogates.
    for (const char32_t c : component.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            kept.append(QString::fromUcs4(&c, 1));
    }
    // Whole characters as the reader sees them, never half a pair.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, kept);
    // Counts grapheme boundaries, not QChars: "e" followed by a combining accent is one.
    // toNextBoundary() starts from position 0 and gives -1 past the end, so an empty or shorter
    // name leaves the loop and is returned whole. At exactly 160 the last boundary is the end of
    // the text, and left() keeps everything.
    int counted = 0;
    while (boundaries.toNextBoundary() >= 0) {
        if (++counted == characters)
            return kept.left(boundaries.position());
    }
    return kept;
}

QString message(WendoTaskError error)
{
    switch (error) {
    case WendoTaskError::selection:
        return QStringLiteral("Choose 1\u201312 regular local files, up to 128 MB in total.");
    case WendoTaskError::unsupported:
        return QStringLiteral("Choose still images, unprotected PDFs, or PPT/PPTX presentations of the same type.");
    case WendoTaskError::invalidPlan:
        return QStringLiteral("Choose an available recipe and review its steps before running.");
    case WendoTaskError::destination:
        return QStringLiteral("Choose a writable local output folder.");
    case WendoTaskError::changedFile:
        return QStringLiteral("The selected files changed. Select them again and review a new plan.");
    case WendoTaskError::invalidOutput:
        return QStringLiteral("The output did not pass format validation. It is not shown as a completed result.");
    }
    return {};
}

} // namespace pierlane
