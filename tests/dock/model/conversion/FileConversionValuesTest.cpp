/*
 * Pins down the value types of a file conversion: formats, progress stages, size limits,
 * capabilities and error sentences. The enum tests walk a table and collect its rows, then compare
 * the result with allCases, which ties both the completeness and the order of the table to the
 * enum. Capabilities are derived from two sets of MIME type names, one for reading and one for
 * writing, and they feed both the source summary and the sentence for an unsupported source. The
 * limits are tested on both sides of their bounds.
 */
#include "dock/model/conversion/FileConversionValues.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(FileConversionFormat, EachFormatHasItsNameExtensionTypeAndTransparencyRule)
{
    struct Case {
        FileConversionFormat format;
        const char* raw;
        const char* title;
        const char* extension;
        const char* mime;
        bool flattens;
    };
    // The rows stand in the order of the enum, because they are compared with allCases below. Raw
    // value, extension and type are separate columns because they can differ: jpeg has the
    // extension jpg, jpeg2000 has jp2, and heic has the type image/heif.
    const Case cases[] = {
        {FileConversionFormat::png, "png", "PNG", "png", "image/png", false},
        {FileConversionFormat::jpeg, "jpeg", "JPEG", "jpg", "image/jpeg", true},
        {FileConversionFormat::tiff, "tiff", "TIFF", "tiff", "image/tiff", false},
        {FileConversionFormat::heic, "heic", "HEIC", "heic", "image/heif", false},
        {FileConversionFormat::bmp, "bmp", "BMP", "bmp", "image/bmp", true},
        {FileConversionFormat::gif, "gif", "GIF", "gif", "image/gif", true},
        {FileConversionFormat::jpeg2000, "jpeg2000", "JPEG 2000", "jp2", "image/jp2", false},
        {FileConversionFormat::webp, "webp", "WebP", "webp", "image/webp", false},
        {FileConversionFormat::pdf, "pdf", "PDF", "pdf", "application/pdf", false},
    };
    std::vector<FileConversionFormat> order;
    for (const Case& c : cases) {
        order.push_back(c.format);
        EXPECT_EQ(rawValue(c.format), QString::fromLatin1(c.raw));
        // Reading the raw value back must give the same format, so a stored value survives a round
        // trip.
        EXPECT_EQ(fromRawValue<FileConversionFormat>(QString::fromLatin1(c.raw)), c.format) << c.raw;
        EXPECT_EQ(title(c.format), QString::fromLatin1(c.title)) << c.raw;
        EXPECT_EQ(fileExtension(c.format), QString::fromLatin1(c.extension)) << c.raw;
        EXPECT_EQ(mimeType(c.format), QString::fromLatin1(c.mime)) << c.raw;
        EXPECT_EQ(flattensTransparency(c.format), c.flattens) << c.raw;
    }
    // A format added to the enum without a row here, or a changed order, fails at this comparison
    // even though each row passed on its own.
    EXPECT_EQ(allCases<FileConversionFormat>(), order);
}

TEST(FileConversionFormat, TheTypesAreTheSharedMimeDatabasesOwnNamesAndKnowTheExtensions)
{
    // The lookup uses the MIME database available on the machine that runs the test, so the result
    // depends on that database as well as on the code.
    const QMimeDatabase database;
    for (FileConversionFormat format : allCases<FileConversionFormat>()) {
        const QMimeType type = database.mimeTypeForName(mimeType(format));
        // An unknown name gives an invalid type, which has nothing to compare, so the test ends
        // here instead of adding follow-up failures.
        ASSERT_TRUE(type.isValid()) << rawValue(format).toStdString();
        // mimeTypeForName also resolves aliases and then returns the type under its main name.
        // Comparing the names therefore rejects a mimeType that is merely an alias.
        EXPECT_EQ(type.name(), mimeType(format)) << rawValue(format).toStdString();
        EXPECT_TRUE(type.suffixes().contains(fileExtension(format))) << rawValue(format).toStdString();
    }
}

TEST(FileConversionFormat, OnlyExactRawValuesMakeAFormat)
{
    struct Case {
        const char* raw;
        std::optional<FileConversionFormat> expected;
    };
    // Extensions and upper-case spellings are not raw values: jpg and jp2 are refused although
    // fileExtension returns them, and JPEG is refused although it is a title. The empty text makes
    // no format either.
    const Case cases[] = {
        {"jpeg", FileConversionFormat::jpeg},   {"jpg", std::nullopt}, {"JPEG", std::nullopt},
        {"jpeg2000", FileConversionFormat::jpeg2000}, {"jp2", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fromRawValue<FileConversionFormat>(QString::fromLatin1(c.raw)), c.expected) << c.raw;
}

TEST(FileConversionStage, TheRawValuesAreTheProgressTexts)
{
    struct Case {
        FileConversionStage stage;
        const char* text;
    };
    // The raw value of a stage is the text itself, so rewording a text also changes what
    // fromRawValue accepts. The enumerator names differ from the wording, as with decoding and
    // "Rendering image".
    const Case cases[] = {
        {FileConversionStage::reading, "Reading source"},
        {FileConversionStage::decoding, "Rendering image"},
        {FileConversionStage::encoding, "Encoding copy"},
        {FileConversionStage::saving, "Saving copy"},
    };
    std::vector<FileConversionStage> order;
    for (const Case& c : cases) {
        order.push_back(c.stage);
        EXPECT_EQ(rawValue(c.stage), QString::fromUtf8(c.text));
        EXPECT_EQ(fromRawValue<FileConversionStage>(QString::fromUtf8(c.text)), c.stage);
    }
    EXPECT_EQ(allCases<FileConversionStage>(), order);
    // The enumerator's own name is not a raw value; only the full text "Reading source" gives this
    // stage.
    EXPECT_EQ(fromRawValue<FileConversionStage>(QStringLiteral("reading")), std::nullopt);
}

TEST(FileConversionLimits, ASizePassesWhenItsSidesPixelsAndDecodedBytesAreWithinTheLimits)
{
    // Only the decoded bytes are lowered, so they become the bound that decides. At four bytes a
    // pixel, 400 bytes hold 100 pixels: 10 by 10 needs exactly 400 and passes, 10 by 11 needs 440
    // and fails.
    FileConversionLimits bytesBound;
    bytesBound.decodedBytes = 400;
    struct Case {
        const char* name;
        FileConversionLimits limits;
        qint64 width;
        qint64 height;
        bool passes;
    };
    // The default pixel limit is 24,000,000. A strip of 16,384 by 1,464 has 23,986,176 pixels and
    // passes; a square of 4,898 has 23,990,404 and passes, while 4,899 gives 24,000,201 and fails.
    // The 16,385 by 1 row has few pixels, so only the side limit can refuse it. The product of the
    // two largest sides does not fit in 64 bits, so the check must refuse them without relying on
    // that product.
    const Case cases[] = {
        {"widest strip within the pixels", {}, 16'384, 1'464, true},
        {"one row more: 24,002,560 pixels", {}, 16'384, 1'465, false},
        {"largest square", {}, 4'898, 4'898, true},
        {"next square", {}, 4'899, 4'899, false},
        {"a side over the dimension", {}, 16'385, 1, false},
        {"no width", {}, 0, 10, false},
        {"no height", {}, 10, 0, false},
        {"negative", {}, -5, 10, false},
        {"hundred pixels in 400 decoded bytes", bytesBound, 10, 10, true},
        {"one row over the decoded bytes", bytesBound, 10, 11, false},
        {"huge sides do not overflow", {}, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
         false},
    };
    for (const Case& c : cases) {
        // Each refusal carries the same error, whether the cause is a side, the pixel count, the
        // decoded bytes, or a zero or negative side.
        const std::optional<FileConversionError> expected =
            c.passes ? std::nullopt : std::optional(FileConversionError::pixelLimit);
        EXPECT_EQ(c.limits.check(c.width, c.height), expected) << c.name;
    }
}

TEST(FileConversionLimits, LimitsAreValidOnlyWithinTheirRanges)
{
    // Starts from the default limits and changes what the given function touches, so in the rows
    // below a single field is out of range and the refusal can be put down to it.
    const auto with = [](auto change) {
        FileConversionLimits limits;
        change(limits);
        return limits;
    };
    struct Case {
        const char* name;
        FileConversionLimits limits;
        bool valid;
    };
    // The braced rows give input bytes, output bytes, pixels, dimension and decoded bytes, in that
    // order. The upper ends are inclusive, and the rows just past them add one: 67,108,864 is 64
    // MiB and valid, 67,108,865 is not. Four of the fields start at 1, but decoded bytes start at
    // 4, which is one pixel at four bytes, so 3 is refused.
    const Case cases[] = {
        {"what every caller passes", {}, true},
        {"the upper ends spelled out", {67'108'864, 134'217'728, 24'000'000, 16'384, 100'663'296}, true},
        {"the lower ends", {1, 1, 1, 1, 4}, true},
        {"decoded bytes 3", with([](auto& l) { l.decodedBytes = 3; }), false},
        {"dimension 16,385", with([](auto& l) { l.dimension = 16'385; }), false},
        {"input 0", with([](auto& l) { l.inputBytes = 0; }), false},
        {"output 0", with([](auto& l) { l.outputBytes = 0; }), false},
        {"pixels 0", with([](auto& l) { l.pixels = 0; }), false},
        {"dimension 0", with([](auto& l) { l.dimension = 0; }), false},
        {"decoded bytes 0", with([](auto& l) { l.decodedBytes = 0; }), false},
        {"input over 64 MiB", with([](auto& l) { l.inputBytes = 67'108'865; }), false},
        {"output over 128 MiB", with([](auto& l) { l.outputBytes = 134'217'729; }), false},
        {"pixels over 24 million", with([](auto& l) { l.pixels = 24'000'001; }), false},
        {"decoded bytes over 96 MiB", with([](auto& l) { l.decodedBytes = 100'663'297; }), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.limits.isValid(), c.valid) << c.name;
}

TEST(FileConversionCapability, WithoutImageCodecsOnlyPdfIsReadAndWritten)
{
    // Both sets are empty, yet the list still has one entry for each format. A missing codec shows
    // as false flags, not as a missing entry, and PDF needs no listed type.
    const QList<FileConversionCapability> capabilities = FileConversionCapability::supported({}, {});
    // The loop below indexes both lists by position, so a wrong size has to end the test before
    // it.
    ASSERT_EQ(capabilities.size(), 9);
    for (qsizetype i = 0; i < capabilities.size(); ++i) {
        const bool pdf = capabilities.at(i).format == FileConversionFormat::pdf;
        EXPECT_EQ(capabilities.at(i).format, allCases<FileConversionFormat>().at(size_t(i)));
        EXPECT_EQ(capabilities.at(i).canRead, pdf);
        EXPECT_EQ(capabilities.at(i).canWrite, pdf);
    }
    EXPECT_EQ(FileConversionCapability::sourceSummary(capabilities), QStringLiteral("PDF"));
    // The sentence takes its list of inputs from the capabilities passed in, so it must name the
    // same formats as the summary above.
    EXPECT_EQ(message(FileConversionError::unsupportedSource, capabilities),
              QStringLiteral("Choose one still image or a single-page PDF. Available inputs: PDF."));
}

TEST(FileConversionCapability, EachFormatIsReadAndWrittenExactlyWhenItsTypeIsListed)
{
    // Two of these types match no format. The portable pixmap has no counterpart in the enum, and
    // image/heic is not the name that mimeType gives for heic; it is image/heif that makes HEIC
    // readable.
    const QSet<QString> readers{QStringLiteral("image/png"), QStringLiteral("image/heif"), QStringLiteral("image/gif"),
                                QStringLiteral("image/x-portable-pixmap"), QStringLiteral("image/heic")};
    // JPEG 2000 is listed here but not among the readers, and GIF the other way round, so swapping
    // the two arguments would be noticed.
    const QSet<QString> writers{QStringLiteral("image/png"), QStringLiteral("image/jp2")};
    const QList<FileConversionCapability> expected{
        {FileConversionFormat::png, true, true},       {FileConversionFormat::jpeg, false, false},
        {FileConversionFormat::tiff, false, false},    {FileConversionFormat::heic, true, false},
        {FileConversionFormat::bmp, false, false},     {FileConversionFormat::gif, true, false},
        {FileConversionFormat::jpeg2000, false, true}, {FileConversionFormat::webp, false, false},
        {FileConversionFormat::pdf, true, true},
    };
    const QList<FileConversionCapability> capabilities = FileConversionCapability::supported(readers, writers);
    EXPECT_EQ(capabilities, expected);
    // The summary names only what can be read, in the order of the enum. JPEG 2000 can be written
    // but not read here, so it is absent.
    EXPECT_EQ(FileConversionCapability::sourceSummary(capabilities), QStringLiteral("PNG, HEIC, GIF, PDF"));
}

TEST(FileConversionCapability, AMachineThatReadsEveryFormatListsAllNineTitles)
{
    // The types come from mimeType itself, so a new format joins the set on its own, while the
    // expected text below has to be extended by hand. The writers stay empty because the summary
    // depends on reading alone.
    QSet<QString> all;
    for (FileConversionFormat format : allCases<FileConversionFormat>())
        all.insert(mimeType(format));
    EXPECT_EQ(FileConversionCapability::sourceSummary(FileConversionCapability::supported(all, {})),
              QStringLiteral("PNG, JPEG, TIFF, HEIC, BMP, GIF, JPEG 2000, WebP, PDF"));
}

TEST(FileConversionError, EachFailureHasItsSentence)
{
    // PDF is not in the set of readers but is still named in the sentence for an unsupported
    // source. The other sentences in the table list no inputs.
    const QList<FileConversionCapability> pngAndPdf =
        FileConversionCapability::supported({QStringLiteral("image/png")}, {});
    struct Case {
        FileConversionError error;
        const char* sentence;
    };
    const Case cases[] = {
        {FileConversionError::localFileRequired, "Choose a regular local file, not a folder or symbolic link."},
        {FileConversionError::unsupportedSource,
         "Choose one still image or a single-page PDF. Available inputs: PNG, PDF."},
        {FileConversionError::unavailableDestination, "This computer does not provide the selected encoder."},
        {FileConversionError::malformedImage, "The image is incomplete, damaged or unreadable."},
        {FileConversionError::multipleImages,
         "Choose one still image or one PDF page. Animations and multipage files are not supported."},
        {FileConversionError::inputLimit, "The source exceeds the input size limit (up to 64 MB)."},
        {FileConversionError::pixelLimit,
         "The image exceeds the dimension or decoded pixel limit (up to 24 megapixels)."},
        {FileConversionError::outputLimit, "The converted image exceeds the output size limit."},
        {FileConversionError::invalidLimits, "The conversion size limits are invalid."},
        {FileConversionError::readFailed, "The source could not be read. Check file access."},
        {FileConversionError::encodeFailed, "The native encoder could not create this copy in the selected format."},
        {FileConversionError::saveFailed, "The copy could not be saved safely. Choose a writable local folder."},
        {FileConversionError::protectedPDF, "Encrypted or password-protected PDFs are not supported."},
    };
    std::vector<FileConversionError> order;
    for (const Case& c : cases) {
        order.push_back(c.error);
        EXPECT_EQ(message(c.error, pngAndPdf), QString::fromUtf8(c.sentence));
    }
    // Comparing the order with allCases makes a new error without a sentence in the table fail the
    // test.
    EXPECT_EQ(allCases<FileConversionError>(), order);
}
