/*
 * Gives the conversion's formats, stages, errors and limits their texts and rules. The MIME type
 * of a format is the link to the image codecs: a capability list is made by looking each format's
 * type up in the sets of readable and writable types. That list then supplies the input names
 * shown in the unsupported source message. Size limits are checked in two separate steps, first
 * the limits themselves and then an image's width and height against them.
 */
#include "dock/model/conversion/FileConversionValues.h"

#include "dock/model/conversion/ImageCodecs.h"

#include <QStringList>

namespace pierlane {

QString rawValue(FileConversionFormat format)
{
    // Without a default label the compiler can warn when a new format has no case. The return
    // after the switch is reached only by a value outside the enum and gives a null string.
    switch (format) {
    case FileConversionFormat::png:
        return QStringLiteral("png");
    case FileConversionFormat::jpeg:
        return QStringLiteral("jpeg");
    case FileConversionFormat::tiff:
        return QStringLiteral("tiff");
    case FileConversionFormat::heic:
        return QStringLiteral("heic");
    case FileConversionFormat::bmp:
        return QStringLiteral("bmp");
    case FileConversionFormat::gif:
        return QStringLiteral("gif");
    case FileConversionFormat::jpeg2000:
        return QStringLiteral("jpeg2000");
    case FileConversionFormat::webp:
        return QStringLiteral("webp");
    case FileConversionFormat::pdf:
        return QStringLiteral("pdf");
    }
    return {};
}

template <> std::optional<FileConversionFormat> fromRawValue<FileConversionFormat>(const QString& raw)
{
    return caseWithRawValue<FileConversionFormat>(raw);
}

template <> const std::vector<FileConversionFormat>& allCases<FileConversionFormat>()
{
    // The order matters beyond this list: supported() walks it, so it also sets the order of
    // capabilities and of the titles in sourceSummary().
    static const std::vector<FileConversionFormat> cases{
        FileConversionFormat::png,  FileConversionFormat::jpeg,     FileConversionFormat::tiff,
        FileConversionFormat::heic, FileConversionFormat::bmp,      FileConversionFormat::gif,
        FileConversionFormat::jpeg2000, FileConversionFormat::webp, FileConversionFormat::pdf,
    };
    return cases;
}

QString title(FileConversionFormat format)
{
    switch (format) {
    case FileConversionFormat::jpeg2000:
        return QStringLiteral("JPEG 2000");
    case FileConversionFormat::webp:
        return QStringLiteral("WebP");
    // The remaining titles are the raw value in capitals, such as "PNG" or "HEIC". The two cases
    // above exist because capitals alone would give "JPEG2000" and "WEBP".
    default:
        return rawValue(format).toUpper();
    }
}

// Returned without a leading dot. Only two formats differ from their raw value, so tiff keeps the
// four-letter "tiff".
QString fileExtension(FileConversionFormat format)
{
    switch (format) {
    case FileConversionFormat::jpeg:
        return QStringLiteral("jpg");
    case FileConversionFormat::jpeg2000:
        return QStringLiteral("jp2");
    default:
        return rawValue(format);
    }
}

// supported() compares these strings exactly with the types the codecs report, so a different
// spelling makes a format appear unavailable. Note that heic maps to "image/heif", not to a type
// spelled like its raw value.
QString mimeType(FileConversionFormat format)
{
    switch (format) {
    case FileConversionFormat::png:
        return QStringLiteral("image/png");
    case FileConversionFormat::jpeg:
        return QStringLiteral("image/jpeg");
    case FileConversionFormat::tiff:
        return QStringLiteral("image/tiff");
    case FileConversionFormat::heic:
        return QStringLiteral("image/heif");
    case FileConversionFormat::bmp:
        return QStringLiteral("image/bmp");
    case FileConversionFormat::gif:
        return QStringLiteral("image/gif");
    case FileConversionFormat::jpeg2000:
        return QStringLiteral("image/jp2");
    case FileConversionFormat::webp:
        return QStringLiteral("image/webp");
    case FileConversionFormat::pdf:
        return QStringLiteral("application/pdf");
    }
    return {};
}

// GIF is in this group along with JPEG and BMP, although the GIF format itself can mark pixels as
// transparent. A format added to the enum counts as keeping transparency until it is named here.
bool flattensTransparency(FileConversionFormat format)
{
    return format == FileConversionFormat::jpeg || format == FileConversionFormat::bmp
        || format == FileConversionFormat::gif;
}

// The raw value of a stage is a whole phrase, not the case name: decoding gives "Rendering image".
// Rewording a phrase therefore changes the raw value too.
QString rawValue(FileConversionStage stage)
{
    switch (stage) {
    case FileConversionStage::reading:
        return QStringLiteral("Reading source");
    case FileConversionStage::decoding:
        return QStringLiteral("Rendering image");
    case FileConversionStage::encoding:
        return QStringLiteral("Encoding copy");
    case FileConversionStage::saving:
        return QStringLiteral("Saving copy");
    }
    return {};
}

template <> std::optional<FileConversionStage> fromRawValue<FileConversionStage>(const QString& raw)
{
    return caseWithRawValue<FileConversionStage>(raw);
}

template <> const std::vector<FileConversionStage>& allCases<FileConversionStage>()
{
    static const std::vector<FileConversionStage> cases{FileConversionStage::reading, FileConversionStage::decoding,
                                                        FileConversionStage::encoding, FileConversionStage::saving};
    return cases;
}

template <> const std::vector<FileConversionError>& allCases<FileConversionError>()
{
    static const std::vector<FileConversionError> cases{
        FileConversionError::localFileRequired, FileConversionError::unsupportedSource,
        FileConversionError::unavailableDestination, FileConversionError::malformedImage,
        FileConversionError::multipleImages, FileConversionError::inputLimit,
        FileConversionError::pixelLimit, FileConversionError::outputLimit,
        FileConversionError::invalidLimits, FileConversionError::readFailed,
        FileConversionError::encodeFailed, FileConversionError::saveFailed,
        FileConversionError::protectedPDF,
    };
    return cases;
}

// Both ends of each range are allowed. The byte ceilings are 64, 128 and 96 times 1,048,576 for
// input, output and decoded data. Decoded data starts at 4 because check() counts four bytes per
// pixel, so anything less would leave no room for a single pixel.
bool FileConversionLimits::isValid() const
{
    const auto within = [](qint64 value, qint64 low, qint64 high) { return value >= low && value <= high; };
    return within(inputBytes, 1, 67'108'864) && within(outputBytes, 1, 134'217'728) && within(pixels, 1, 24'000'000)
        && within(dimension, 1, 16'384) && within(decodedBytes, 4, 100'663'296);
}

// Dividing instead of multiplying keeps width x height from overflowing, and the tests for zero
// and below come first so that the division by height is never reached with 0. With 24,000,000
// pixels allowed and the other limits at their maximum, 6000 x 4000 passes, since 24,000,000 /
// 4000 = 6000, while 6001 x 4000 is refused. Each failed test gives the same pixelLimit error.
std::optional<FileConversionError> FileConversionLimits::check(qint64 width, qint64 height) const
{
    if (width <= 0 || height <= 0 || width > dimension || height > dimension || pixels / height < width
        || (decodedBytes / 4) / height < width)
        return FileConversionError::pixelLimit;
    return std::nullopt;
}

QList<FileConversionCapability> FileConversionCapability::supported(const QSet<QString>& readers,
                                                                     const QSet<QString>& writers)
{
    QList<FileConversionCapability> capabilities;
    for (FileConversionFormat format : allCases<FileConversionFormat>()) {
        // PDF is marked readable and writable whatever the two sets contain; the other formats
        // depend on them. A format found in neither set still gets an entry, with both flags
        // false. If only "image/png" is readable and nothing is writable, PNG can be read, PDF can
        // do both and the rest can do neither.
        if (format == FileConversionFormat::pdf)
            capabilities.append({format, true, true});
        else
            capabilities.append({format, readers.contains(mimeType(format)), writers.contains(mimeType(format))});
    }
    return capabilities;
}

QList<FileConversionCapability> FileConversionCapability::current(const ImageCodecs& codecs)
{
    return supported(codecs.readableTypes(), codecs.writableTypes());
}

// Keeps the order of the given list and skips formats that cannot be read; the example in
// supported() gives "PNG, PDF". An empty list gives an empty string.
QString FileConversionCapability::sourceSummary(const QList<FileConversionCapability>& capabilities)
{
    QStringList titles;
    for (const FileConversionCapability& capability : capabilities) {
        if (capability.canRead)
            titles.append(title(capability.format));
    }
    return titles.join(QStringLiteral(", "));
}

// `capabilities` matters for unsupportedSource alone; the other errors have fixed texts and ignore
// it.
QString message(FileConversionError error, const QList<FileConversionCapability>& capabilities)
{
    switch (error) {
    case FileConversionError::localFileRequired:
        return QStringLiteral("Choose a regular local file, not a folder or symbolic link.");
    case FileConversionError::unsupportedSource:
        return QStringLiteral("Choose one still image or a single-page PDF. Available inputs: ")
            + FileConversionCapability::sourceSummary(capabilities) + QLatin1Char('.');
    case FileConversionError::unavailableDestination:
        return QStringLiteral("This computer does not provide the selected encoder.");
    case FileConversionError::malformedImage:
        return QStringLiteral("The image is incomplete, damaged or unreadable.");
    case FileConversionError::multipleImages:
        return QStringLiteral(
            "Choose one still image or one PDF page. Animations and multipage files are not supported.");
    case FileConversionError::inputLimit:
        // The 64 MB here and the 24 megapixels below repeat the ceilings in isValid(), so they
        // have to change together. "Up to" covers limits set lower than the ceiling.
        return QStringLiteral("The source exceeds the input size limit (up to 64 MB).");
    case FileConversionError::pixelLimit:
        return QStringLiteral("The image exceeds the dimension or decoded pixel limit (up to 24 megapixels).");
    case FileConversionError::outputLimit:
        return QStringLiteral("The converted image exceeds the output size limit.");
    case FileConversionError::invalidLimits:
        return QStringLiteral("The conversion size limits are invalid.");
    case FileConversionError::readFailed:
        return QStringLiteral("The source could not be read. Check file access.");
    case FileConversionError::encodeFailed:
        return QStringLiteral("The native encoder could not create this copy in the selected format.");
    case FileConversionError::saveFailed:
        return QStringLiteral("The copy could not be saved safely. Choose a writable local folder.");
    case FileConversionError::protectedPDF:
        return QStringLiteral("Encrypted or password-protected PDFs are not supported.");
    }
    return {};
}

} // namespace pierlane
