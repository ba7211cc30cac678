/*
 * Implements the sentences shown for failures, the case tables of the two enums, and the edits
 * made to the selected pages. The edits work in place on an ordered list and a set of ids, matched
 * by id at each step, so positions never have to be kept in step with the selection. Among these
 * edits only removal changes the selection; after a move or a turn the same pages can be edited
 * again. Nothing here locks, so one assembly must not be edited from two threads at once.
 */
#include "tools/pdf/PDFWorkbenchValues.h"

#include <QHash>

#include <utility>

namespace pierlane {

QString message(PDFWorkbenchError error)
{
    // The limits stand in these texts as plain numbers and have to follow PDFWorkbenchLimits by
    // hand: 33'554'432 bytes there is the 32 MB named here.
    switch (error) {
    case PDFWorkbenchError::localFile:
        return QStringLiteral("Choose regular local PDF files, not aliases, folders, or symbolic links.");
    case PDFWorkbenchError::readFailed:
        return QStringLiteral("This PDF could not be read. Check its permissions and try again.");
    case PDFWorkbenchError::malformed:
        return QStringLiteral("This file is not a readable PDF, or contains unsupported page dimensions.");
    case PDFWorkbenchError::encrypted:
        return QStringLiteral("Encrypted PDFs are not supported. Export an unprotected copy in the document viewer first.");
    case PDFWorkbenchError::fileLimit:
        return QStringLiteral("A workbench can hold up to 12 PDF files.");
    case PDFWorkbenchError::pageLimit:
        return QStringLiteral("A workbench can hold up to 300 pages.");
    case PDFWorkbenchError::byteLimit:
        return QStringLiteral("Use PDFs up to 32 MB each, and up to 128 MB in total.");
    case PDFWorkbenchError::emptySelection:
        return QStringLiteral("Select at least one page to export.");
    case PDFWorkbenchError::missingPage:
        return QStringLiteral("A selected page could not be read. Import the PDF again.");
    case PDFWorkbenchError::outputExists:
        return QStringLiteral(
            "A file already exists at this destination. Choose a new filename; existing files are never replaced.");
    case PDFWorkbenchError::saveFailed:
        return QStringLiteral("The new PDF could not be saved. Choose a writable local folder.");
    case PDFWorkbenchError::outputLimit:
        return QStringLiteral("The assembled PDF exceeds the 192 MB output limit. Export fewer pages.");
    }
    // Reached only by a value outside the enum, which gets a null string.
    return {};
}

const QList<PDFWorkbenchError>& allPDFWorkbenchErrors()
{
    // Built on the first call and shared afterwards. Nothing ties the list to the enum, so a new
    // enumerator has to be added here too.
    static const QList<PDFWorkbenchError> all{
        PDFWorkbenchError::localFile,      PDFWorkbenchError::readFailed,   PDFWorkbenchError::malformed,
        PDFWorkbenchError::encrypted,      PDFWorkbenchError::fileLimit,    PDFWorkbenchError::pageLimit,
        PDFWorkbenchError::byteLimit,      PDFWorkbenchError::emptySelection, PDFWorkbenchError::missingPage,
        PDFWorkbenchError::outputExists,   PDFWorkbenchError::saveFailed,   PDFWorkbenchError::outputLimit,
    };
    return all;
}

size_t qHash(const PDFWorkbenchPage& page, size_t seed)
{
    // Covers the same fields as the equality, so equal pages hash alike and a turned page is a
    // different key.
    return qHashMulti(seed, page.id, page.sourceID, page.sourceName, page.sourceIndex, page.rotation);
}

qint64 normalizedRotation(qint64 degrees)
{
    // In C++ the remainder takes the sign of the dividend: -90 leaves -90 and becomes 270, while
    // 450 leaves 90.
    const qint64 remainder = degrees % 360;
    return remainder < 0 ? remainder + 360 : remainder;
}

QList<PDFWorkbenchPage> PDFWorkbenchAssembly::selectedPages() const
{
    QList<PDFWorkbenchPage> chosen;
    // Walks the list and not the set, because a QSet has no defined order.
    for (const PDFWorkbenchPage& page : pages) {
        if (selection.contains(page.id))
            chosen.append(page);
    }
    return chosen;
}

void PDFWorkbenchAssembly::removeSelected()
{
    // The predicate reads the selection, so clearing it first would remove nothing.
    pages.removeIf([this](const PDFWorkbenchPage& page) { return selection.contains(page.id); });
    selection.clear();
}

void PDFWorkbenchAssembly::moveSelected(bool up)
{
    const qsizetype count = pages.size();
    if (count < 2)
        return;
    // Each test sees the swaps made earlier in the same pass, so a run of
    // selected pages travels one place as a block.
    if (up) {
        // With A B C D and B, C selected, B swaps with A, then C finds A before it and swaps too:
        // B C A D. A selected first page stays put and holds back a selected page right behind it.
        for (qsizetype i = 1; i < count; ++i) {
            if (selection.contains(pages[i].id) && !selection.contains(pages[i - 1].id))
                pages.swapItemsAt(i, i - 1);
        }
    } else {
        // Runs backwards because a forward pass would meet the page just moved down again at the
        // next index and carry it on past every unselected page behind it.
        for (qsizetype i = count - 2; i >= 0; --i) {
            if (selection.contains(pages[i].id) && !selection.contains(pages[i + 1].id))
                pages.swapItemsAt(i, i + 1);
        }
    }
}

void PDFWorkbenchAssembly::rotateSelected()
{
    for (PDFWorkbenchPage& page : pages) {
        if (selection.contains(page.id))
            page.rotation = (page.rotation + 90) % 360;
    }
}

QString rawValue(PDFWorkbenchAction action)
{
    switch (action) {
    case PDFWorkbenchAction::arrange:
        return QStringLiteral("arrange");
    case PDFWorkbenchAction::extract:
        return QStringLiteral("extract");
    case PDFWorkbenchAction::rotate:
        return QStringLiteral("rotate");
    }
    return {};
}

template <> std::optional<PDFWorkbenchAction> fromRawValue<PDFWorkbenchAction>(const QString& raw)
{
    return caseWithRawValue<PDFWorkbenchAction>(raw);
}

template <> const std::vector<PDFWorkbenchAction>& allCases<PDFWorkbenchAction>()
{
    static const std::vector<PDFWorkbenchAction> all{PDFWorkbenchAction::arrange, PDFWorkbenchAction::extract,
                                                     PDFWorkbenchAction::rotate};
    return all;
}

} // namespace pierlane
