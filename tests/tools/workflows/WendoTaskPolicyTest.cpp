// The workflow vocabulary and the rules that pick recipes and build plans,
// over selections of inspected files written out in each case and over
// converters that can write every format, some or none.

#include "tools/workflows/WendoTaskPolicy.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

using Kind = WendoTaskFileKind;
using Recipe = WendoTaskRecipe;
using Operation = WendoTaskStep::Operation;
using Input = WendoTaskStep::Input;

// The format text follows from the kind. A presentation gets 0 pages whatever is passed, so the
// pages argument matters for images and PDFs only. Different names give different urls, which the
// policy needs to tell files apart.
WendoTaskFile file(const QString& name, Kind kind, qint64 pages = 1)
{
    const QString format = kind == Kind::image ? QStringLiteral("PNG")
                           : kind == Kind::pdf ? QStringLiteral("PDF")
                                               : QStringLiteral("PPTX");
    return {QUrl::fromLocalFile(QStringLiteral("/chosen/") + name), kind, format,
            kind == Kind::presentation ? 0 : pages, 1'000};
}

// Names are file-0, file-1 and so on, so the urls in one list differ, and two calls with the same
// arguments give equal lists. The names have no extension: a recipe can be picked only by the kind
// in the value. With n as 0 the list is empty.
QList<WendoTaskFile> files(qsizetype n, Kind kind)
{
    QList<WendoTaskFile> list;
    for (qsizetype i = 0; i < n; ++i)
        list.append(file(QStringLiteral("file-%1").arg(i), kind));
    return list;
}

// A converter that writes exactly the formats named (by MIME type; PDF is
// always writable in the converter's list, so "none" leaves it out by hand).
WendoTaskPolicy::Capabilities writing(const QSet<QString>& writers, bool pdf = true)
{
    // Both values are captured by copy, because writers is a reference to an argument that may be
    // a temporary and the lambda is called later.
    return [writers, pdf] {
        QList<FileConversionCapability> list = FileConversionCapability::supported(writers, writers);
        // Sets the PDF entry to the given value either way. So writing({}) means that PDF alone
        // can be written, and writing({}, false) that nothing can.
        for (FileConversionCapability& capability : list) {
            if (capability.format == FileConversionFormat::pdf)
                capability.canWrite = pdf;
        }
        return list;
    };
}

// Only the lambda and its set are built at program start; the converter's list is made anew at
// each call.
const WendoTaskPolicy::Capabilities everything =
    writing({QStringLiteral("image/png"), QStringLiteral("image/jpeg")});

} // namespace

// Raw values are checked in both directions, to text and back, so a renamed or swapped value fails
// even if one direction still agrees with itself.
TEST(WendoTaskValuesTest, RawValuesAndCardsAreExact)
{
    struct Case {
        Recipe recipe;
        const char* raw;
        const char* title;
        const char* detail;
    };
    // The rows stand in the order of the enumeration, because the recipes collected from them are
    // compared with allCases at the end.
    const Case cases[] = {
        {Recipe::imagesPNG, "imagesPNG", "Make PNG copies", "Lossless copies with transparency."},
        {Recipe::imagesJPEG, "imagesJPEG", "Make JPEG copies", "JPEG copies; transparent areas become white."},
        {Recipe::imagesPDF, "imagesPDF", "Make a PDF for each image", "One image per PDF page at 144 dpi."},
        {Recipe::imagesCombinedPDF, "imagesCombinedPDF", "Combine images into one PDF",
         "Convert images to PDF, then combine in the displayed order."},
        {Recipe::combinePDFs, "combinePDFs", "Combine PDFs", "Keep every page in the displayed file order."},
        {Recipe::presentationsPDF, "presentationsPDF", "Convert presentations to PDF",
         "Export through LibreOffice."},
    };
    std::vector<Recipe> order;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        order.push_back(c.recipe);
        EXPECT_EQ(rawValue(c.recipe), QString::fromUtf8(c.raw));
        EXPECT_EQ(fromRawValue<Recipe>(QString::fromUtf8(c.raw)), c.recipe);
        EXPECT_EQ(cardTitle(c.recipe), QString::fromUtf8(c.title));
        EXPECT_EQ(cardDetail(c.recipe), QString::fromUtf8(c.detail));
    }
    // Also catches a recipe added to the enumeration without a row here, whose texts would
    // otherwise go unchecked.
    EXPECT_EQ(allCases<Recipe>(), order);
    // A raw value must match exactly: a capital first letter gives no recipe and no fallback.
    EXPECT_EQ(fromRawValue<Recipe>(QStringLiteral("ImagesPNG")), std::nullopt);

    const std::vector<Kind> kinds{Kind::image, Kind::pdf, Kind::presentation};
    EXPECT_EQ(allCases<Kind>(), kinds);
    EXPECT_EQ(rawValue(Kind::image), QStringLiteral("image"));
    EXPECT_EQ(rawValue(Kind::pdf), QStringLiteral("pdf"));
    EXPECT_EQ(rawValue(Kind::presentation), QStringLiteral("presentation"));
    EXPECT_EQ(fromRawValue<Kind>(QStringLiteral("presentation")), Kind::presentation);
}

// Compares full sentences, first for the workflow's own errors and then for errors that an outcome
// carries over from the image, PDF and presentation tools.
TEST(WendoTaskValuesTest, EveryErrorHasItsOneSentence)
{
    // The first literal is split after \x93 because a hexadecimal escape takes all hexadecimal
    // digits that follow; joined to "12" it would be read as \x9312. fromUtf8 then turns the three
    // bytes into one dash.
    const std::pair<WendoTaskError, QString> cases[] = {
        {WendoTaskError::selection, QString::fromUtf8("Choose 1\xE2\x80\x93" "12 regular local files, up to 128 MB in total.")},
        {WendoTaskError::unsupported,
         QStringLiteral("Choose still images, unprotected PDFs, or PPT/PPTX presentations of the same type.")},
        {WendoTaskError::invalidPlan, QStringLiteral("Choose an available recipe and review its steps before running.")},
        {WendoTaskError::destination, QStringLiteral("Choose a writable local output folder.")},
        {WendoTaskError::changedFile,
         QStringLiteral("The selected files changed. Select them again and review a new plan.")},
        {WendoTaskError::invalidOutput,
         QStringLiteral("The output did not pass format validation. It is not shown as a completed result.")},
    };
    std::vector<WendoTaskError> order;
    for (const auto& [error, sentence] : cases) {
        order.push_back(error);
        EXPECT_EQ(message(error), sentence);
    }
    // The table must name all errors in their declared order, so a new one cannot be added without
    // its sentence.
    EXPECT_EQ(allCases<WendoTaskError>(), order);
    // The dash of the first sentence is an en dash.
    EXPECT_EQ(message(WendoTaskError::selection).at(8), QChar(0x2013));

    // The failures of the neighbours keep their own sentences.
    const WendoTaskOutcome<int> pixel = FileConversionError::pixelLimit;
    EXPECT_EQ(failureMessage(pixel, {}),
              QStringLiteral("The image exceeds the dimension or decoded pixel limit (up to 24 megapixels)."));
    const WendoTaskOutcome<int> pages = PDFWorkbenchError::pageLimit;
    EXPECT_EQ(failureMessage(pages, {}), QStringLiteral("A workbench can hold up to 300 pages."));
    const WendoTaskOutcome<int> office = PresentationPDFError::timedOut;
    EXPECT_EQ(failureMessage(office, {}),
              QStringLiteral("LibreOffice did not finish within 90 seconds. Check for a dialog in LibreOffice, then retry."));
    // A failure of the system beneath the presentation exporter gets the
    // presentation tools' general sentence.
    const WendoTaskOutcome<int> system = PresentationOtherFailure{};
    EXPECT_EQ(failureMessage(system, {}),
              QStringLiteral("The presentation could not be converted. Check the file and destination, then retry."));
    // A cancellation and a success both give an empty text, so an empty message alone does not
    // tell whether the work succeeded.
    EXPECT_EQ(failureMessage(WendoTaskOutcome<int>(WendoTaskCancelled{}), {}), QString());
    EXPECT_EQ(failureMessage(WendoTaskOutcome<int>(3), {}), QString());
}

// Compares the complete list, so a phase that is added, removed or moved fails here.
TEST(WendoTaskValuesTest, PhasesComeInTheirOrder)
{
    const std::vector<WendoTaskPhase> phases{WendoTaskPhase::selection, WendoTaskPhase::checking,
                                             WendoTaskPhase::review,    WendoTaskPhase::running,
                                             WendoTaskPhase::cancelling, WendoTaskPhase::finished};
    EXPECT_EQ(allCases<WendoTaskPhase>(), phases);
}

// Each selection is put to the policy with a converter of known abilities, and the recipes must
// come in the exact order shown, not merely as a set.
TEST(WendoTaskPolicyTest, SelectionsGetTheRecipesTheyAllow)
{
    // The combined recipe is missing for a single image, as it needs at least two.
    const QList<Recipe> images3 = {Recipe::imagesPNG, Recipe::imagesJPEG, Recipe::imagesPDF};
    const QList<Recipe> images4 = {Recipe::imagesPNG, Recipe::imagesJPEG, Recipe::imagesPDF,
                                   Recipe::imagesCombinedPDF};
    // Only the format text differs; both files remain images, so the mix must not reduce the
    // offer.
    QList<WendoTaskFile> pngAndJpeg = files(2, Kind::image);
    pngAndJpeg[1].format = QStringLiteral("JPEG");
    // Giving the second file the first one's url makes a duplicate. The url decides, and one
    // repeated file empties the offer for the whole selection.
    QList<WendoTaskFile> twice = files(2, Kind::image);
    twice[1].url = twice[0].url;
    QList<WendoTaskFile> twicePDF = files(2, Kind::pdf);
    twicePDF[1].url = twicePDF[0].url;

    struct Case {
        const char* name;
        QList<WendoTaskFile> selection;
        WendoTaskPolicy::Capabilities capabilities;
        QList<Recipe> expected;
    };
    // Twelve files are accepted and thirteen are not. For images a recipe depends on its target
    // being writable: with only PDF, both PDF recipes remain, and with nothing writable none does.
    // Combining PDFs is offered even then, because it does not depend on the converter's list.
    const Case cases[] = {
        {"no files", {}, everything, {}},
        {"one image", files(1, Kind::image), everything, images3},
        {"two images", files(2, Kind::image), everything, images4},
        {"a PNG and a JPEG", pngAndJpeg, everything, images4},
        {"twelve images", files(12, Kind::image), everything, images4},
        {"thirteen images", files(13, Kind::image), everything, {}},
        {"the same image twice", twice, everything, {}},
        {"the same PDF twice", twicePDF, everything, {}},
        {"one PDF", files(1, Kind::pdf), everything, {}},
        {"two PDFs", files(2, Kind::pdf), everything, {Recipe::combinePDFs}},
        {"twelve PDFs", files(12, Kind::pdf), everything, {Recipe::combinePDFs}},
        {"one presentation", files(1, Kind::presentation), everything, {Recipe::presentationsPDF}},
        {"twelve presentations", files(12, Kind::presentation), everything, {Recipe::presentationsPDF}},
        {"a PDF and an image", {file("a.pdf", Kind::pdf), file("b.png", Kind::image)}, everything, {}},
        {"a presentation and a PDF", {file("a.pptx", Kind::presentation), file("b.pdf", Kind::pdf)}, everything, {}},
        {"images, only PDF writable", files(2, Kind::image), writing({}), {Recipe::imagesPDF, Recipe::imagesCombinedPDF}},
        {"images, only PNG writable", files(2, Kind::image), writing({QStringLiteral("image/png")}, false),
         {Recipe::imagesPNG}},
        {"one image, only JPEG and PDF", files(1, Kind::image), writing({QStringLiteral("image/jpeg")}),
         {Recipe::imagesJPEG, Recipe::imagesPDF}},
        {"images, nothing writable", files(3, Kind::image), writing({}, false), {}},
        {"PDFs, nothing writable", files(2, Kind::pdf), writing({}, false), {Recipe::combinePDFs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WendoTaskPolicy::recipes(c.selection, c.capabilities), c.expected);
    }
}

// The counting wrapper answers like the full converter, so the number of questions is the only
// thing that differs from other tests.
TEST(WendoTaskPolicyTest, OnlyImageSelectionsAskTheConverter)
{
    int asked = 0;
    const WendoTaskPolicy::Capabilities counting = [&asked] {
        ++asked;
        return everything();
    };
    // Covers the selections settled without the converter: empty, too many, PDFs, presentations
    // and mixed. Thirteen images show that the count is checked before the question is asked.
    const QList<QList<WendoTaskFile>> others = {
        {}, files(13, Kind::image), files(2, Kind::pdf), files(1, Kind::presentation),
        {file("a.pdf", Kind::pdf), file("b.png", Kind::image)},
    };
    for (const QList<WendoTaskFile>& selection : others)
        WendoTaskPolicy::recipes(selection, counting);
    EXPECT_EQ(asked, 0);
    WendoTaskPolicy::recipes(files(2, Kind::image), counting);
    // One question serves all four recipes of the two images; it is not repeated for each.
    EXPECT_EQ(asked, 1);
}

// Compares complete plans, so step numbers, operations, inputs and both texts must all match.
TEST(WendoTaskPolicyTest, PlansHaveTheirTitledSteps)
{
    // Unequal page counts, so that the title has to add them up: 2 + 5 + 5 = 12 for three files.
    QList<WendoTaskFile> pdfs = {file("a.pdf", Kind::pdf, 2), file("b.pdf", Kind::pdf, 5),
                                 file("c.pdf", Kind::pdf, 5)};
    struct Case {
        const char* name;
        Recipe recipe;
        QList<WendoTaskFile> selection;
        QList<WendoTaskStep> steps;
    };
    // Titles take the singular for one file. Only the combined recipe has two steps: step 0 makes
    // the PDF copies and step 1 takes those outputs, not the chosen files, so the order of the two
    // matters. Its first step has the same title as the plain PDF recipe but another detail.
    const Case cases[] = {
        {"three images to PNG", Recipe::imagesPNG, files(3, Kind::image),
         {{0, Operation::convertPNG, Input::selectedURLs, "Convert 3 images to PNG",
           "Lossless copies with transparency."}}},
        {"one image to JPEG", Recipe::imagesJPEG, files(1, Kind::image),
         {{0, Operation::convertJPEG, Input::selectedURLs, "Convert 1 image to JPEG",
           "JPEG copies; transparent areas become white."}}},
        {"two images to PDF", Recipe::imagesPDF, files(2, Kind::image),
         {{0, Operation::convertPDF, Input::selectedURLs, "Convert 2 images to PDF",
           "One image per PDF page at 144 dpi."}}},
        {"four images combined", Recipe::imagesCombinedPDF, files(4, Kind::image),
         {{0, Operation::convertPDF, Input::selectedURLs, "Convert 4 images to PDF",
           "PDF copies are saved before combining."},
          {1, Operation::combinePDF, Input::priorOutputs, "Combine the 4 new PDFs",
           "One PDF, in the file order shown above."}}},
        {"two images combined", Recipe::imagesCombinedPDF, files(2, Kind::image),
         {{0, Operation::convertPDF, Input::selectedURLs, "Convert 2 images to PDF",
           "PDF copies are saved before combining."},
          {1, Operation::combinePDF, Input::priorOutputs, "Combine the 2 new PDFs",
           "One PDF, in the file order shown above."}}},
        {"three PDFs of 2, 5 and 5 pages", Recipe::combinePDFs, pdfs,
         {{0, Operation::combinePDF, Input::selectedURLs, QString::fromUtf8("Combine 3 PDFs \xC2\xB7 12 pages"),
           "Preserve page order within each file; follow the file order shown above."}}},
        {"one presentation", Recipe::presentationsPDF, files(1, Kind::presentation),
         {{0, Operation::presentationPDF, Input::selectedURLs, "Export 1 presentation to PDF",
           "Export through LibreOffice."}}},
        {"two presentations", Recipe::presentationsPDF, files(2, Kind::presentation),
         {{0, Operation::presentationPDF, Input::selectedURLs, "Export 2 presentations to PDF",
           "Export through LibreOffice."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WendoTaskOutcome<WendoTaskPlan> plan = WendoTaskPolicy::plan(c.recipe, c.selection, everything);
        // Checked first because std::get throws when the outcome holds an error, and the row would
        // then end in an exception without a clear failure.
        ASSERT_TRUE(std::holds_alternative<WendoTaskPlan>(plan));
        // The expected plan holds the selection itself, so the policy must not sort, drop or alter
        // files.
        const WendoTaskPlan expected{c.recipe, c.selection, c.steps};
        EXPECT_EQ(std::get<WendoTaskPlan>(plan), expected);
    }
}

// plan() accepts only a recipe that recipes() would offer for the same selection and converter, so
// a caller cannot get round the offer by asking for a plan directly.
TEST(WendoTaskPolicyTest, RecipesNotOfferedGiveNoPlan)
{
    struct Case {
        const char* name;
        Recipe recipe;
        QList<WendoTaskFile> selection;
        WendoTaskPolicy::Capabilities capabilities;
    };
    // The rows fail for different reasons: wrong kind, too few files, a format that cannot be
    // written, or no files. All of them give the same invalidPlan, so the error does not tell
    // which.
    const Case cases[] = {
        {"combining PDFs of three images", Recipe::combinePDFs, files(3, Kind::image), everything},
        {"combining one image", Recipe::imagesCombinedPDF, files(1, Kind::image), everything},
        {"combining one PDF", Recipe::combinePDFs, files(1, Kind::pdf), everything},
        {"PNG copies where PNG cannot be written", Recipe::imagesPNG, files(2, Kind::image), writing({})},
        {"presentations of PDFs", Recipe::presentationsPDF, files(2, Kind::pdf), everything},
        {"no files", Recipe::presentationsPDF, {}, everything},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WendoTaskOutcome<WendoTaskPlan> plan = WendoTaskPolicy::plan(c.recipe, c.selection, c.capabilities);
        ASSERT_TRUE(std::holds_alternative<WendoTaskError>(plan));
        EXPECT_EQ(std::get<WendoTaskError>(plan), WendoTaskError::invalidPlan);
    }
}

// The order of the files is part of a plan's identity, which matters most for a combined PDF,
// where it decides the order of the pages.
TEST(WendoTaskPolicyTest, APlanKeepsTheOrderItWasGiven)
{
    const QList<WendoTaskFile> selection = files(3, Kind::image);
    QList<WendoTaskFile> moved = selection;
    // Takes the last file to the front: file-2, file-0, file-1.
    moved.move(2, 0);
    const auto before = WendoTaskPolicy::plan(Recipe::imagesCombinedPDF, selection, everything);
    const auto after = WendoTaskPolicy::plan(Recipe::imagesCombinedPDF, moved, everything);
    ASSERT_TRUE(std::holds_alternative<WendoTaskPlan>(before));
    ASSERT_TRUE(std::holds_alternative<WendoTaskPlan>(after));
    EXPECT_EQ(std::get<WendoTaskPlan>(after).files, moved);
    // The steps of both plans read the same, since their texts name only the count of 3; the plans
    // differ in their file order alone.
    EXPECT_NE(std::get<WendoTaskPlan>(before), std::get<WendoTaskPlan>(after));
    // Planning the same selection again gives the same plan.
    EXPECT_EQ(WendoTaskPolicy::plan(Recipe::imagesCombinedPDF, moved, everything), after);
}
