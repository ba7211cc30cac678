#pragma once

// The private copies of the pictures that photo widgets show. A chosen picture
// is read once, scaled down to at most 640 pixels on its longer side with its
// orientation applied, and kept as a PNG in the program's own photo folder
// under a fresh identifier; the widget reads only that copy from then on.
//
// Everything here blocks on the file system and may run on any thread.

#include <QByteArray>
#include <QImage>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

namespace pierlane {

enum class PhotoAssetError {
    invalidImage,
    tooLarge,
};

// The sentence shown to the user for an import that failed this way.
QString message(PhotoAssetError error);

struct PhotoAsset {
    QUuid id;        // also the copy's file name
    QString name;    // the chosen file's name with its extension
    QByteArray data; // the PNG bytes of the copy

    bool operator==(const PhotoAsset&) const = default;
};

// Why an import failed: one of the two known reasons, or a file-system error
// in the system's words.
struct PhotoImportFailure {
    std::optional<PhotoAssetError> error;
    QString systemError;

    QString description() const;
    bool operator==(const PhotoImportFailure&) const = default;
};

using PhotoImportResult = std::variant<PhotoAsset, PhotoImportFailure>;

struct PhotoAssets {
    // A chosen file of more bytes than this is refused (decimal, on purpose).
    static constexpr qint64 maximumFileBytes = 100'000'000;
    // The copy's longer side.
    static constexpr int maximumPixelSize = 640;
    // A picture is decoded only when its header names a size and that size
    // stays within these bounds. Without them a tiny file claiming tens of
    // thousands of pixels a side would make the decoder ask for gigabytes.
    static constexpr qint64 maximumSourcePixels = 64'000'000;
    static constexpr int maximumSourceSide = 32'768;
    // A copy read back by the widget; a copy is far smaller than this.
    static constexpr qint64 maximumCopyBytes = 16 * 1024 * 1024;
    static constexpr int maximumCopySide = 4096;

    // The photo folder.
    QString directory;

    // The program's photo folder ("Photos" in the per-user data folder), or
    // nothing when there is no per-user data folder.
    static std::optional<QString> defaultDirectory();
    // "<identifier in upper case, no braces>.png".
    static QString fileName(const QUuid& id);
    // The identifier a copy's file name stands for, or nothing when the name
    // is not exactly the form fileName() writes.
    static std::optional<QUuid> idFromFileName(const QString& name);

    QString path(const QUuid& id) const;

    // Reads, checks, scales and stores the picture at `source`. The old copy
    // of a widget is never touched here.
    PhotoImportResult importImage(const QString& source) const;

    // Decodes a copy's bytes (a picture within the copy bounds), or nothing.
    static std::optional<QImage> decodeCopy(const QByteArray& bytes);

    // Removes the copy of `id` from the photo folder. Only a regular file
    // directly inside the folder goes; a symbolic link in its place, or a
    // folder that is itself a link, is left alone. Answers whether a file was
    // removed.
    bool removeCopy(const QUuid& id) const;
    // Removes every copy in the photo folder whose identifier is not in
    // `inUse`, on the same terms. Names that are not of a copy's form stay.
    // Answers how many files were removed.
    int removeUnusedCopies(const QSet<QUuid>& inUse) const;
};

} // namespace pierlane
