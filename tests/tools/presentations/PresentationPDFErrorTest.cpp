/*
 * Pins what users read when a conversion fails, along with the accepted file extensions and the
 * fixed limits. The table of sentences is compared with the program's own list of error cases by
 * position, so it checks order and completeness as well as wording. Failures that are not one of
 * the listed errors are covered separately, as is equality between failures, which other tests
 * need in order to compare results.
 */
#include "tools/presentations/PresentationPDFError.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Pairs an error with the exact UTF-8 text expected for it.
struct Sentence {
    PresentationPDFError error;
    const char* text;
};

// Rows must stand in the order of allCases(), because the test matches them by index. A new error
// needs its row at the same position here. Some sentences spell out limits as plain text: 12
// files, 64 MB, 256 MB, 128 MB and 2,000 pages. Changing one of those numbers, which are pinned at
// the end of this file, means changing the sentence too.
const Sentence sentences[] = {
    {PresentationPDFError::selection, "Choose up to 12 local PPT or PPTX files."},
    {PresentationPDFError::unsupported, "Choose a PPT or PPTX presentation. Macro-enabled formats are not supported."},
    {PresentationPDFError::protectedFile,
     "This presentation is encrypted or protected. Save an unprotected copy in LibreOffice first."},
    {PresentationPDFError::macros,
     "This presentation contains macros. Save a macro-free PPTX copy in LibreOffice first."},
    {PresentationPDFError::malformed,
     "This file is not a readable PowerPoint presentation. Try saving a new copy in LibreOffice."},
    {PresentationPDFError::tooLarge, "Limit: 64 MB per presentation, 256 MB expanded, and 128 MB or 2,000 pages per PDF."},
    {PresentationPDFError::unavailable, "LibreOffice is required. Install it, then retry."},
    {PresentationPDFError::permission, "LibreOffice could not be used for the conversion. Close its open windows, "
                                       "then retry."},
    {PresentationPDFError::timedOut,
     "LibreOffice did not finish within 90 seconds. Check for a dialog in LibreOffice, then retry."},
    {PresentationPDFError::cancelled, "Cancelled. PDFs already exported have been kept."},
    {PresentationPDFError::exportFailed,
     "LibreOffice could not export this copy. Check for a LibreOffice dialog or save a new copy, then retry."},
    {PresentationPDFError::invalidPDF,
     "LibreOffice did not create a valid PDF with readable pages. No output was published."},
    {PresentationPDFError::destination, "The PDF could not be saved. Choose a writable local folder with available space."},
    {PresentationPDFError::cleanup,
     "Export stopped because LibreOffice could not close its temporary copy. Check LibreOffice, then retry."},
};

} // namespace

TEST(PresentationPDFError, EachCaseInOrderHasItsSentence)
{
    const QList<PresentationPDFError>& cases = PresentationPDFErrors::allCases();
    // This has to stop the test on a mismatch, since the loop indexes the table with positions
    // taken from the list and could otherwise run past its end.
    ASSERT_EQ(cases.size(), qsizetype(std::size(sentences)));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(sentences[i].text);
        EXPECT_EQ(cases[i], sentences[i].error);
        EXPECT_EQ(PresentationPDFErrors::message(sentences[i].error), QString::fromUtf8(sentences[i].text));
        // The same error wrapped as a failure must give the same sentence, so callers may pass
        // either form.
        EXPECT_EQ(PresentationPDFErrors::message(PresentationFailure(sentences[i].error)),
                  QString::fromUtf8(sentences[i].text));
    }
}

// A failure outside the listed errors must not be told to the user as a cancellation, which would
// claim that they had stopped the work themselves.
TEST(PresentationPDFError, AnyOtherFailureGetsTheGeneralSentenceNotTheCancelledOne)
{
    const QString general =
        PresentationPDFErrors::message(PresentationFailure(PresentationOtherFailure{}));
    EXPECT_EQ(general, "The presentation could not be converted. Check the file and destination, then retry.");
    EXPECT_NE(general, PresentationPDFErrors::message(PresentationPDFError::cancelled));
}

// The third comparison sets a listed error against the other kind of failure, so equality has to
// look at which kind is held as well as at the error inside.
TEST(PresentationPDFError, TwoFailuresAreEqualExactlyWhenTheyAreTheSameCase)
{
    EXPECT_EQ(PresentationFailure(PresentationPDFError::macros), PresentationFailure(PresentationPDFError::macros));
    EXPECT_NE(PresentationFailure(PresentationPDFError::macros), PresentationFailure(PresentationPDFError::malformed));
    EXPECT_NE(PresentationFailure(PresentationPDFError::cancelled), PresentationFailure(PresentationOtherFailure{}));
}

// The given extension is lower-cased and then looked up whole: "PpT" becomes "ppt" and passes,
// while "PPTM" becomes "pptm" and is refused although it differs from "pptx" by one letter. The
// set itself must therefore hold lower-case entries, or they could never match.
TEST(PresentationPDFLimits, ExtensionsAreComparedLowerCased)
{
    struct Case {
        const char* extension;
        bool accepted;
    };
    const Case cases[] = {{"ppt", true}, {"pptx", true}, {"PPTX", true}, {"PpT", true},
                          {"pptm", false}, {"PPTM", false}, {"potx", false}, {"", false}, {"pdf", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(PresentationPDFLimits::acceptsExtension(QString::fromUtf8(c.extension)), c.accepted);
    }
    EXPECT_EQ(PresentationPDFLimits::extensions(), (QSet<QString>{"ppt", "pptx"}));
}

// Sizes are counted in binary units, so the 64 MB of the message is 67108864 bytes. The literal
// values are repeated here on purpose: a change to a limit has to be made in two places and cannot
// slip through unnoticed.
TEST(PresentationPDFLimits, TheNumbersTheToolsEnforce)
{
    EXPECT_EQ(PresentationPDFLimits::maximumPresentations, 12);
    EXPECT_EQ(PresentationPDFLimits::maximumPresentationBytes, 64 * 1024 * 1024);
    EXPECT_EQ(PresentationPDFLimits::maximumExpandedPackageBytes, 256 * 1024 * 1024);
    EXPECT_EQ(PresentationPDFLimits::maximumPDFBytes, 128 * 1024 * 1024);
    EXPECT_EQ(PresentationPDFLimits::maximumPDFPages, 2000);
    EXPECT_EQ(PresentationPDFLimits::maximumOutputStemCharacters, 100);
    EXPECT_EQ(PresentationPDFLimits::maximumDisplayNameCharacters, 180);
    // Compares the characters and not the pointers, as both sides are C strings.
    EXPECT_STREQ(PresentationPDFNotifications::didExport, "presentationPDFDidExport");
    EXPECT_STREQ(PresentationPDFNotifications::batchDidComplete, "presentationPDFBatchDidComplete");
}
