#pragma once

// The plain values every piece of the converter shares, and that the notch's
// file cards and the batch workflows use as well: the nine formats with
// their names, extensions and MIME types, what this machine's image codecs
// can read and write, the limits of one conversion, the failures with the
// sentences the panel shows unchanged, the progress stages whose raw values
// are status texts, and the request and result of one conversion. Safe to
// create and copy on any thread.

#include "foundation/RawValue.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace pierlane {

class ImageCodecs;

// In the order of every list of formats.
enum class FileConversionFormat {
    png,
    jpeg,
    tiff,
    heic,
    bmp,
    gif,
    jpeg2000,
    webp,
    pdf,
};

QString rawValue(FileConversionFormat format);
template <> std::optional<FileConversionFormat> fromRawValue<FileConversionFormat>(const QString& raw);
template <> const std::vector<FileConversionFormat>& allCases<FileConversionFormat>();

// "PNG", "JPEG 2000", "WebP" ...
QString title(FileConversionFormat format);
// Without the dot: "png", "jpg", "jp2" ...
QString fileExtension(FileConversionFormat format);
// The format's MIME type name as the shared MIME database spells it
// ("image/png", "image/heif", "application/pdf" ...).
QString mimeType(FileConversionFormat format);
// Whether the format cannot keep an alpha channel, so that a copy in it is
// drawn over opaque white first: jpeg, bmp and gif.
bool flattensTransparency(FileConversionFormat format);

enum class FileConversionStage {
    reading,
    decoding,
    encoding,
    saving,
};

// The progress text: "Reading source", "Rendering image" ...
QString rawValue(FileConversionStage stage);
template <> std::optional<FileConversionStage> fromRawValue<FileConversionStage>(const QString& raw);
template <> const std::vector<FileConversionStage>& allCases<FileConversionStage>();

enum class FileConversionError {
    localFileRequired,
    unsupportedSource,
    unavailableDestination,
    malformedImage,
    multipleImages,
    inputLimit,
    pixelLimit,
    outputLimit,
    invalidLimits,
    readFailed,
    encodeFailed,
    saveFailed,
    protectedPDF,
};

template <> const std::vector<FileConversionError>& allCases<FileConversionError>();

// The user (or whoever owns the conversion) gave up: never a failure.
struct FileConversionCancelled {
    friend bool operator==(FileConversionCancelled, FileConversionCancelled) { return true; }
};

// What a step of conversion ends with: its value, a failure or the
// cancellation.
template <typename T>
using FileConversionOutcome = std::variant<T, FileConversionError, FileConversionCancelled>;

// The failure or the cancellation `outcome` ended with, as an outcome of
// another step; nothing when it holds its value.
template <typename To, typename From>
std::optional<FileConversionOutcome<To>> stopOf(const FileConversionOutcome<From>& outcome)
{
    if (const FileConversionError* error = std::get_if<FileConversionError>(&outcome))
        return FileConversionOutcome<To>(*error);
    if (std::holds_alternative<FileConversionCancelled>(outcome))
        return FileConversionOutcome<To>(FileConversionCancelled{});
    return std::nullopt;
}

struct FileConversionLimits {
    // A value made without arguments holds the one set every caller
    // passes: the upper end of every accepted range.
    qint64 inputBytes = 67'108'864;
    qint64 outputBytes = 134'217'728;
    qint64 pixels = 24'000'000;
    qint64 dimension = 16'384;
    qint64 decodedBytes = 100'663'296;

    // Every field within its accepted range.
    bool isValid() const;
    // Whether an image of `width` × `height` pixels may be decoded or drawn:
    // both sides positive and within `dimension`, at most `pixels` pixels
    // and at most `decodedBytes` at 4 bytes a pixel. Products are never
    // formed, so no size can overflow. pixelLimit when not.
    std::optional<FileConversionError> check(qint64 width, qint64 height) const;

    friend bool operator==(const FileConversionLimits&, const FileConversionLimits&) = default;
};

// One format and whether this machine can read it as a source and write it
// as a copy.
struct FileConversionCapability {
    FileConversionFormat format = FileConversionFormat::png;
    bool canRead = false;
    bool canWrite = false;

    friend bool operator==(const FileConversionCapability&, const FileConversionCapability&) = default;

    // The nine capabilities in format order, for codecs that read the MIME
    // types in `readers` and write those in `writers`. PDF is read and
    // written whatever the sets hold (its pages are drawn and written apart
    // from the image codecs).
    static QList<FileConversionCapability> supported(const QSet<QString>& readers, const QSet<QString>& writers);
    // What this machine's codecs (the image front `codecs`) read and write
    // now: supported() over the types they list, asked anew on every call.
    static QList<FileConversionCapability> current(const ImageCodecs& codecs);
    // The titles of the readable formats in format order, joined by ", ".
    static QString sourceSummary(const QList<FileConversionCapability>& capabilities);
};

// The sentence shown for `error`, word for word; `capabilities` gives the
// inputs that unsupportedSource lists.
QString message(FileConversionError error, const QList<FileConversionCapability>& capabilities);

struct FileConversionRequest {
    // Where the copy goes: into a folder, named after the source, or at a
    // file the user chose, whose extension becomes the format's.
    struct Destination {
        enum class Kind { directory, file };
        Kind kind = Kind::directory;
        QUrl url;

        static Destination directory(QUrl folder) { return {Kind::directory, std::move(folder)}; }
        static Destination file(QUrl location) { return {Kind::file, std::move(location)}; }

        friend bool operator==(const Destination&, const Destination&) = default;
    };

    QUrl source;
    FileConversionFormat format = FileConversionFormat::png;
    Destination destination;
    FileConversionLimits limits;

    friend bool operator==(const FileConversionRequest&, const FileConversionRequest&) = default;
};

struct FileConversionResult {
    QUrl output;
    FileConversionFormat sourceFormat = FileConversionFormat::png;
    FileConversionFormat format = FileConversionFormat::png;
    qint64 width = 0;
    qint64 height = 0;

    friend bool operator==(const FileConversionResult&, const FileConversionResult&) = default;
};

} // namespace pierlane
