#include "tools/ocr/OCRValues.h"
#include "tools/ocr/OCRTestValues.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::ocrtest;

namespace {

TEST(OCRLimits, TheStandardSetIsTheUpperEndOfEveryRange)
{
    EXPECT_EQ(OCRLimits{}, standardLimits());
}

TEST(OCRLimits, AnyFieldOutOfItsRangeMakesTheLimitsInvalidWhateverTheSize)
{
    struct Case {
        const char* name;
        qint64 OCRLimits::*field;
        qint64 value;
    };
    const Case cases[] = {
        {"inputBytes 0", &OCRLimits::inputBytes, 0},
        {"inputBytes above 32 MiB", &OCRLimits::inputBytes, 33'554'433},
        {"sourceDimension negative", &OCRLimits::sourceDimension, -1},
        {"sourceDimension above", &OCRLimits::sourceDimension, 32'769},
        {"sourcePixels 0", &OCRLimits::sourcePixels, 0},
        {"sourcePixels above", &OCRLimits::sourcePixels, 24'000'001},
        {"recognitionDimension 0", &OCRLimits::recognitionDimension, 0},
        {"recognitionDimension above", &OCRLimits::recognitionDimension, 4'097},
        {"decodedBytes 0", &OCRLimits::decodedBytes, 0},
        {"decodedBytes above 64 MiB", &OCRLimits::decodedBytes, 67'108'865},
        {"textBytes 0", &OCRLimits::textBytes, 0},
        {"textBytes above 2 MiB", &OCRLimits::textBytes, 2'097'153},
    };
    for (const Case& c : cases) {
        OCRLimits limits = standardLimits();
        limits.*c.field = c.value;
        for (auto [w, h] : {std::pair<qint64, qint64>{1, 1}, {0, 0}, {100'000, 1}})
            EXPECT_EQ(limits.validate(w, h), OCRError::invalidLimits) << c.name << " at " << w << "x" << h;
    }
}

TEST(OCRLimits, SizesAgainstTheStandardLimits)
{
    struct Case {
        qint64 width, height;
        std::optional<OCRError> expected;
    };
    const Case cases[] = {
        {1, 1, std::nullopt},
        {32'768, 732, std::nullopt},              // 23,986,176 pixels
        {32'768, 733, OCRError::imageTooLarge},   // 24,018,944 pixels
        {4'898, 4'898, std::nullopt},             // 23,990,404
        {4'899, 4'899, OCRError::imageTooLarge},  // 24,000,201
        {6'000, 4'000, std::nullopt},             // exactly 24,000,000
        {6'000, 4'001, OCRError::imageTooLarge},
        {32'769, 1, OCRError::imageTooLarge},     // a side above the largest
        {1, 32'769, OCRError::imageTooLarge},
        {0, 10, OCRError::imageTooLarge},
        {10, 0, OCRError::imageTooLarge},
        {-5, 10, OCRError::imageTooLarge},
    };
    for (const Case& c : cases)
        EXPECT_EQ(standardLimits().validate(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST(OCRError, EachCaseHasItsSentence)
{
    const std::pair<OCRError, const char*> sentences[] = {
        {OCRError::invalidLimits, "The image processing limits are invalid."},
        {OCRError::localImageRequired, "Choose or drop one local image file."},
        {OCRError::unreadableImage, "The image could not be read. Check its file permissions and try again."},
        {OCRError::malformedImage, "This is not a complete supported image. Try a PNG, JPEG, HEIC, or TIFF."},
        {OCRError::imageTooLarge, "This image exceeds the safety limit. Use an image under 32 MB and 24 megapixels."},
        {OCRError::multipleImages, "Choose a single still image, not an animation or multi-page image."},
        {OCRError::recognitionFailed, "Text recognition could not finish. Try a clearer or smaller image."},
        {OCRError::textTooLarge, "The recognized text exceeds the 2 MB safety limit. Try a smaller region."},
        {OCRError::screenPermission, "Screen Recording access is required. Verify access or open System Settings."},
        {OCRError::captureFailed, "The system could not capture the screen. Verify access and try again."},
        {OCRError::captureTimedOut, "Screen capture timed out. Try capturing again."},
        {OCRError::saveFailed, "The text could not be saved. Choose a writable destination and try again."},
    };
    ASSERT_EQ(allOCRErrors().size(), qsizetype(std::size(sentences)));
    for (qsizetype i = 0; i < allOCRErrors().size(); ++i) {
        EXPECT_EQ(allOCRErrors()[i], sentences[i].first) << "declaration order at " << i;
        EXPECT_EQ(message(sentences[i].first), QString::fromUtf8(sentences[i].second));
    }
}

TEST(OCRStage, RawValuesAreTheStatusTextsAndNothingElseMakesAStage)
{
    const std::pair<OCRStage, QString> raws[] = {
        {OCRStage::reading, QStringLiteral("Reading image\u2026")},
        {OCRStage::recognizing, QStringLiteral("Recognizing text on this computer\u2026")},
        {OCRStage::capturing, QStringLiteral("Select a screen region. Press Escape to cancel.")},
    };
    for (const auto& [stage, raw] : raws) {
        EXPECT_EQ(rawValue(stage), raw);
        EXPECT_EQ(ocrStageFromRawValue(raw), stage);
    }
    for (const QString& other : {QStringLiteral("reading"), QStringLiteral("Reading image..."), QString()})
        EXPECT_EQ(ocrStageFromRawValue(other), std::nullopt) << other.toStdString();
}

TEST(OCRResult, EqualTextWithADifferentSizeIsADifferentResult)
{
    EXPECT_EQ((OCRResult{QStringLiteral("a"), 10, 20}), (OCRResult{QStringLiteral("a"), 10, 20}));
    EXPECT_NE((OCRResult{QStringLiteral("a"), 10, 20}), (OCRResult{QStringLiteral("a"), 10, 21}));
    EXPECT_NE((OCRResult{QStringLiteral("a"), 10, 20}), (OCRResult{QStringLiteral("a"), 11, 20}));
}

} // namespace
