/*
 * Checks the plain values behind the workbench: limits, error sentences, actions, rotations, and
 * the assembly of pages with its selection. No PDF is read; the assembly tests build pages named
 * by letters, apply one operation and read the new order back as a word. The selection is a set of
 * page ids separate from the page list, so it has no order and may hold ids that no page has. Much
 * of what is tested here follows from that split.
 */
#include "tools/pdf/PDFWorkbenchValues.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Pages named by one letter each; the letter is the page's source name, so
// an order reads as a word.
PDFWorkbenchAssembly assemblyOf(const QString& letters, const QString& selected)
{
    // All pages share one source but have ids of their own, and the selection is filled by
    // matching letters. Letters should therefore differ within a word, or a selected letter would
    // select every page that bears it.
    PDFWorkbenchAssembly assembly;
    const QUuid source = QUuid::createUuid();
    for (qsizetype i = 0; i < letters.size(); ++i) {
        PDFWorkbenchPage page{QUuid::createUuid(), source, letters.mid(i, 1), i, 0};
        if (selected.contains(letters[i]))
            assembly.selection.insert(page.id);
        assembly.pages.append(page);
    }
    return assembly;
}

QString order(const PDFWorkbenchAssembly& assembly)
{
    // Reads just the names in list order, so rotation and selection need checks of their own.
    QString letters;
    for (const PDFWorkbenchPage& page : assembly.pages)
        letters += page.sourceName;
    return letters;
}

// These numbers also appear in the sentences tested below, so a changed limit needs a changed
// message.
TEST(PDFWorkbenchValuesTest, DefaultLimitsAreTheWorkbenchsOwn)
{
    const PDFWorkbenchLimits limits;
    EXPECT_EQ(limits.files, 12);
    EXPECT_EQ(limits.pages, 300);
    EXPECT_EQ(limits.fileBytes, 32LL * 1024 * 1024);
    EXPECT_EQ(limits.totalBytes, 128LL * 1024 * 1024);
    EXPECT_EQ(limits.outputBytes, 192LL * 1024 * 1024);
}

TEST(PDFWorkbenchValuesTest, EachFailureHasItsSentence)
{
    const std::pair<PDFWorkbenchError, const char*> cases[] = {
        {PDFWorkbenchError::localFile, "Choose regular local PDF files, not aliases, folders, or symbolic links."},
        {PDFWorkbenchError::readFailed, "This PDF could not be read. Check its permissions and try again."},
        {PDFWorkbenchError::malformed, "This file is not a readable PDF, or contains unsupported page dimensions."},
        {PDFWorkbenchError::encrypted, "Encrypted PDFs are not supported. Export an unprotected copy in the document viewer first."},
        {PDFWorkbenchError::fileLimit, "A workbench can hold up to 12 PDF files."},
        {PDFWorkbenchError::pageLimit, "A workbench can hold up to 300 pages."},
        {PDFWorkbenchError::byteLimit, "Use PDFs up to 32 MB each, and up to 128 MB in total."},
        {PDFWorkbenchError::emptySelection, "Select at least one page to export."},
        {PDFWorkbenchError::missingPage, "A selected page could not be read. Import the PDF again."},
        {PDFWorkbenchError::outputExists,
         "A file already exists at this destination. Choose a new filename; existing files are never replaced."},
        {PDFWorkbenchError::saveFailed, "The new PDF could not be saved. Choose a writable local folder."},
        {PDFWorkbenchError::outputLimit, "The assembled PDF exceeds the 192 MB output limit. Export fewer pages."},
    };
    // The errors are collected in table order and compared with the full list, so an error added
    // without a sentence here, or listed in another place, fails the test.
    QList<PDFWorkbenchError> declared;
    for (const auto& [error, sentence] : cases) {
        EXPECT_EQ(message(error), QString::fromUtf8(sentence));
        declared.append(error);
    }
    EXPECT_EQ(allPDFWorkbenchErrors(), declared);
}

// A selected page moves by one place past an unselected neighbour, and a run moves as a block. In
// ABCDE with B and D moving up, B passes A and D passes C, giving BADCE. A run already at the edge
// stays put: A and B cannot move up in ABC, and with A and C selected just C moves, giving ACB.
TEST(PDFWorkbenchValuesTest, MovingSelectedPagesKeepsRunsTogether)
{
    struct Case {
        const char* pages;
        const char* selected;
        bool up;
        const char* expected;
    } cases[] = {
        {"ABCDE", "BD", true, "BADCE"},
        {"ABCDE", "BD", false, "ACBED"},
        {"ABC", "AB", true, "ABC"},
        {"ABC", "AB", false, "CAB"},
        {"ABC", "AC", true, "ACB"},
        {"ABC", "AC", false, "BAC"},
        {"ABC", "BC", false, "ABC"},
        {"ABCD", "BC", true, "BCAD"},
        {"A", "A", true, "A"},
        {"A", "A", false, "A"},
        {"", "", true, ""},
        {"ABC", "", true, "ABC"},
        {"ABC", "", false, "ABC"},
    };
    for (const Case& c : cases) {
        PDFWorkbenchAssembly assembly = assemblyOf(QString::fromLatin1(c.pages), QString::fromLatin1(c.selected));
        // Copied before the move, since moving must change places but leave the same ids selected.
        const QSet<QUuid> selection = assembly.selection;
        assembly.moveSelected(c.up);
        EXPECT_EQ(order(assembly), QString::fromLatin1(c.expected))
            << c.pages << " with " << c.selected << (c.up ? " up" : " down");
        EXPECT_EQ(assembly.selection, selection);
    }
}

TEST(PDFWorkbenchValuesTest, SelectionOfVanishedPagesMovesAndTurnsNothing)
{
    PDFWorkbenchAssembly assembly = assemblyOf(QStringLiteral("ABC"), QString());
    // Neither id belongs to a page, so the selection is not empty and yet matches nothing. Code
    // that tests for an empty selection alone would not cover this.
    assembly.selection = {QUuid::createUuid(), QUuid::createUuid()};
    const PDFWorkbenchAssembly before = assembly;
    EXPECT_TRUE(assembly.selectedPages().isEmpty());
    assembly.moveSelected(true);
    assembly.moveSelected(false);
    assembly.rotateSelected();
    EXPECT_EQ(assembly, before);
}

TEST(PDFWorkbenchValuesTest, SelectedPagesFollowTheAssemblyOrder)
{
    PDFWorkbenchAssembly assembly = assemblyOf(QStringLiteral("ABCD"), QString());
    // Selected last page first.
    assembly.selection.insert(assembly.pages[3].id);
    // Insertion order cannot matter because the selection is a set; the result has to be taken
    // from the page list, ACD.
    assembly.selection.insert(assembly.pages[0].id);
    assembly.selection.insert(assembly.pages[2].id);
    QString names;
    for (const PDFWorkbenchPage& page : assembly.selectedPages())
        names += page.sourceName;
    EXPECT_EQ(names, QStringLiteral("ACD"));
}

// C starts at 270 so that its first turn wraps to 0 instead of reaching 360. Three more turns
// complete a full circle, bringing A back to 0 and C back to 270.
TEST(PDFWorkbenchValuesTest, RotatingTurnsOnlySelectedPagesAQuarterClockwise)
{
    PDFWorkbenchAssembly assembly = assemblyOf(QStringLiteral("ABC"), QStringLiteral("AC"));
    assembly.pages[2].rotation = 270;
    assembly.rotateSelected();
    EXPECT_EQ(assembly.pages[0].rotation, 90);
    EXPECT_EQ(assembly.pages[1].rotation, 0);
    EXPECT_EQ(assembly.pages[2].rotation, 0);
    EXPECT_EQ(order(assembly), QStringLiteral("ABC"));
    for (int i = 0; i < 3; ++i)
        assembly.rotateSelected();
    EXPECT_EQ(assembly.pages[0].rotation, 0);
    EXPECT_EQ(assembly.pages[2].rotation, 270);
}

TEST(PDFWorkbenchValuesTest, RemovingKeepsTheRestInOrderAndClearsTheSelection)
{
    PDFWorkbenchAssembly assembly = assemblyOf(QStringLiteral("ABCDE"), QStringLiteral("BD"));
    // This id has no page. Removal must drop it as well, so the selection is emptied completely
    // and not just of the pages found.
    assembly.selection.insert(QUuid::createUuid());
    assembly.removeSelected();
    EXPECT_EQ(order(assembly), QStringLiteral("ACE"));
    EXPECT_TRUE(assembly.selection.isEmpty());

    // Removing with nothing selected must leave the pages as they are, not take the empty
    // selection to mean all.
    PDFWorkbenchAssembly nothingSelected = assemblyOf(QStringLiteral("AB"), QString());
    nothingSelected.removeSelected();
    EXPECT_EQ(order(nothingSelected), QStringLiteral("AB"));
    EXPECT_TRUE(nothingSelected.selection.isEmpty());
}

TEST(PDFWorkbenchValuesTest, PagesAreEqualByAllFields)
{
    const QUuid id = QUuid::createUuid();
    const QUuid source = QUuid::createUuid();
    const PDFWorkbenchPage page{id, source, QStringLiteral("a.pdf"), 2, 90};
    const PDFWorkbenchPage sameFields{id, source, QStringLiteral("a.pdf"), 2, 90};
    PDFWorkbenchPage turned = page;
    turned.rotation = 180;
    EXPECT_EQ(page, sameFields);
    // Equal pages must have equal hashes, or hashed containers would treat them as different. The
    // reverse is not required, so the turned page is compared for inequality alone.
    EXPECT_EQ(qHash(page), qHash(sameFields));
    EXPECT_NE(page, turned);
}

TEST(PDFWorkbenchValuesTest, RotationsReduceIntoOneTurn)
{
    // The negative values matter because the C++ remainder keeps the sign: -450 % 360 is -90, and
    // a full turn must be added to reach 270.
    const std::pair<qint64, qint64> cases[] = {{0, 0}, {90, 90}, {360, 0}, {450, 90}, {-90, 270}, {-360, 0}, {-450, 270}};
    for (const auto& [degrees, expected] : cases)
        EXPECT_EQ(normalizedRotation(degrees), expected) << degrees;
}

TEST(PDFWorkbenchValuesTest, ActionsHaveExactRawValues)
{
    EXPECT_EQ(allCases<PDFWorkbenchAction>(),
              (std::vector<PDFWorkbenchAction>{PDFWorkbenchAction::arrange, PDFWorkbenchAction::extract,
                                               PDFWorkbenchAction::rotate}));
    // Raw values must match exactly, so a capital letter, an empty string or an unknown word gives
    // no action.
    const std::pair<const char*, std::optional<PDFWorkbenchAction>> cases[] = {
        {"arrange", PDFWorkbenchAction::arrange}, {"extract", PDFWorkbenchAction::extract},
        {"rotate", PDFWorkbenchAction::rotate},   {"Arrange", std::nullopt},
        {"", std::nullopt},                       {"merge", std::nullopt},
    };
    for (const auto& [raw, expected] : cases) {
        EXPECT_EQ(fromRawValue<PDFWorkbenchAction>(QString::fromLatin1(raw)), expected) << raw;
        // Just the valid rows can be turned back into text; reading an empty optional here would
        // be undefined.
        if (expected) {
            EXPECT_EQ(rawValue(*expected), QString::fromLatin1(raw));
        }
    }
}

} // namespace
