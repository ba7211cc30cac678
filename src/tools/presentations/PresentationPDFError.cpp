/*
 * Turns each presentation failure into the sentence shown to the user and decides which file
 * extensions are accepted. Both message() overloads end in plain text: the one for
 * PresentationFailure unwraps a PresentationPDFError and passes it to the other, or falls back to
 * a general sentence. The two collections are function-local statics, built on first use and then
 * returned by reference.
 */
#include "tools/presentations/PresentationPDFError.h"

namespace pierlane {

const QList<PresentationPDFError>& PresentationPDFErrors::allCases()
{
    // Written out by hand in the order of the enum. A new enumerator has to be added here as well
    // as in the switch below, since the list is not derived from the enum.
    static const QList<PresentationPDFError> cases{
        PresentationPDFError::selection,    PresentationPDFError::unsupported, PresentationPDFError::protectedFile,
        PresentationPDFError::macros,       PresentationPDFError::malformed,   PresentationPDFError::tooLarge,
        PresentationPDFError::unavailable,  PresentationPDFError::permission,  PresentationPDFError::timedOut,
        PresentationPDFError::cancelled,    PresentationPDFError::exportFailed, PresentationPDFError::invalidPDF,
        PresentationPDFError::destination,  PresentationPDFError::cleanup,
    };
    return cases;
}

QString PresentationPDFErrors::message(PresentationPDFError error)
{
    // Without a default label, a compiler that warns about unhandled enumerators can point out a
    // case that has no sentence.
    switch (error) {
    case PresentationPDFError::selection:
        // The 12 is literal text and has to be kept equal to
        // PresentationPDFLimits::maximumPresentations.
        return QStringLiteral("Choose up to 12 local PPT or PPTX files.");
    case PresentationPDFError::unsupported:
        return QStringLiteral("Choose a PPT or PPTX presentation. Macro-enabled formats are not supported.");
    case PresentationPDFError::protectedFile:
        return QStringLiteral(
            "This presentation is encrypted or protected. Save an unprotected copy in LibreOffice first.");
    case PresentationPDFError::macros:
        return QStringLiteral(
            "This presentation contains macros. Save a macro-free PPTX copy in LibreOffice first.");
    case PresentationPDFError::malformed:
        return QStringLiteral(
            "This file is not a readable PowerPoint presentation. Try saving a new copy in LibreOffice.");
    case PresentationPDFError::tooLarge:
        // These figures restate PresentationPDFLimits in units of 1,048,576 bytes: 67,108,864 is
        // 64 MB, 268,435,456 is 256 MB and 134,217,728 is 128 MB.
        return QStringLiteral(
            "Limit: 64 MB per presentation, 256 MB expanded, and 128 MB or 2,000 pages per PDF.");
    case PresentationPDFError::unavailable:
        return QStringLiteral("LibreOffice is required. Install it, then retry.");
    case PresentationPDFError::permission:
        return QStringLiteral("LibreOffice could not be used for the conversion. Close its open windows, "
                              "then retry.");
    case PresentationPDFError::timedOut:
        return QStringLiteral(
            "LibreOffice did not finish within 90 seconds. Check for a dialog in LibreOffice, then retry.");
    case PresentationPDFError::cancelled:
        return QStringLiteral("Cancelled. PDFs already exported have been kept.");
    case PresentationPDFError::exportFailed:
        return QStringLiteral("LibreOffice could not export this copy. Check for a LibreOffice dialog or save a new "
                              "copy, then retry.");
    case PresentationPDFError::invalidPDF:
        return QStringLiteral(
            "LibreOffice did not create a valid PDF with readable pages. No output was published.");
    case PresentationPDFError::destination:
        return QStringLiteral("The PDF could not be saved. Choose a writable local folder with available space.");
    case PresentationPDFError::cleanup:
        return QStringLiteral("Export stopped because LibreOffice could not close its temporary copy. Check "
                              "LibreOffice, then retry.");
    }
    // Reached only by a value that matches none of the enumerators; the result is then a null
    // string.
    return {};
}

QString PresentationPDFErrors::message(const PresentationFailure& failure)
{
    // get_if gives null when the variant holds PresentationOtherFailure, which carries no detail
    // to show.
    if (const auto* error = std::get_if<PresentationPDFError>(&failure))
        return message(*error);
    return QStringLiteral("The presentation could not be converted. Check the file and destination, then retry.");
}

const QSet<QString>& PresentationPDFLimits::extensions()
{
    // Entries are lower case and have no leading dot, the form acceptsExtension() compares
    // against.
    static const QSet<QString> accepted{QStringLiteral("ppt"), QStringLiteral("pptx")};
    return accepted;
}

bool PresentationPDFLimits::acceptsExtension(const QString& extension)
{
    // "PPTX" is accepted after lower-casing, while "pptm" and ".ppt" are not in the set.
    return extensions().contains(extension.toLower());
}

} // namespace pierlane
