#pragma once

// One staged file of a take or an export, from its creation to its
// publication. The file is written in a private hidden folder
// (".pierlane-recording-XXXXXX", mode 0700) inside the destination folder,
// so it shares a volume with its final name and half-written data never
// appears under the name the user chose; publish() then gives it that name,
// or the first free numbered variant, without replacing anything. The
// staging folder goes with the object unless the staged file was kept for
// the user.
//
// There is no lock: the object is made on the main thread, writers on other
// threads get only the path of temporary(), and publish() runs once, off the
// main thread, after the file is closed.

#include "recorder/capture/NoReplacePublish.h"
#include "recorder/capture/RecordingError.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane {

class RecordingOutputFile {
public:
    static inline const QString stagingFolderPrefix = QStringLiteral(".pierlane-recording-");
    static inline const QString stagedFileName = QStringLiteral("video.mp4");

    // Stages a new output for `chosen`: throws RecordingException(save) when
    // it is not a file URL or the staging folder cannot be made. The staged
    // file itself is not created here; its writer creates it.
    explicit RecordingOutputFile(const QUrl& chosen, NoReplacePublish::Linker linker = NoReplacePublish::hardLink);
    // Removes the staging folder with everything in it unless the staged
    // file was kept; a failure to remove is ignored.
    ~RecordingOutputFile();
    RecordingOutputFile(const RecordingOutputFile&) = delete;
    RecordingOutputFile& operator=(const RecordingOutputFile&) = delete;

    // The staged file ("video.mp4" in the staging folder); writers write here.
    const QUrl& temporary() const { return m_temporary; }
    QString temporaryPath() const { return m_temporary.toLocalFile(); }
    // The chosen URL with its extension made "mp4".
    const QUrl& preferred() const { return m_preferred; }
    // The private staging folder.
    const QUrl& directory() const { return m_directory; }
    // The destination folder.
    const QUrl& scope() const { return m_scope; }
    bool kept() const { return m_kept; }

    // Publishes the staged file under `preferred` or its first free numbered
    // variant (NoReplacePublish::publish) and answers the final URL. Blocks
    // on the disk; throws as NoReplacePublish::publish does.
    QUrl publish(const NoReplacePublish::Cancelled& cancelled = {});

    // Hands a usable staged file (a regular file of at least one byte,
    // links followed) to the user: the staging folder then survives this
    // object. Answers the file, or nothing (and keeps nothing) when there is
    // no usable file.
    std::optional<QUrl> keepStagedTake();

private:
    QUrl m_temporary;
    QUrl m_preferred;
    QUrl m_directory;
    QUrl m_scope;
    NoReplacePublish::Linker m_linker;
    bool m_kept = false;
};

// The free space the recorder checks before a take.
namespace RecordingDiskSpace {

// The least free space a take starts with: decimal 600 MB.
inline constexpr qint64 neededBytes = 600'000'000;

// The bytes available to this user on the volume of `path` (a folder or a
// file in it), or nothing when that cannot be told (no such folder, a volume
// that does not answer).
std::optional<qint64> availableBytes(const QString& path);

// The low-disk rule: lowDiskSpace (with the space, or 0 below 1 byte, and
// the bytes needed) when the space is known and below neededBytes; nothing
// when it is enough or unknown.
std::optional<RecordingError> check(std::optional<qint64> available);

} // namespace RecordingDiskSpace

} // namespace pierlane
