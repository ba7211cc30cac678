#pragma once

// The files of one presentation conversion: reading an outside file into
// memory under a limit, the private folder its copy is worked on in, the
// check of the PDF the exporter produced, and publishing that PDF beside the
// wanted name without ever replacing a file.

#include "tools/presentations/PresentationPDFError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane {

class PdfDocumentEngine;
class TaskCancellation;

// The private folder of one conversion: `prefix` and a fresh UUID in
// `temporary`, made without parents for the owner alone, holding the copy of
// the presentation that is checked and converted. It goes with everything in
// it when the object goes, on every way out (a link inside is removed, never
// followed).
class PresentationWorkFolder {
public:
    PresentationWorkFolder(const QString& temporary, const char* prefix);
    ~PresentationWorkFolder();
    PresentationWorkFolder(const PresentationWorkFolder&) = delete;
    PresentationWorkFolder& operator=(const PresentationWorkFolder&) = delete;

    // False when the folder could not be made (the system's own failure).
    bool isMade() const { return m_made; }
    const QString& path() const { return m_path; }
    // Writes `bytes` as the new file `name` in the folder, owner only, never
    // through an existing name; its path, or empty when that failed.
    QString writeCopy(const QString& name, const QByteArray& bytes) const;

private:
    QString m_path;
    bool m_made = false;
};

namespace PresentationPDFIO {

// Bytes written per system call when publishing.
inline constexpr qint64 publishChunk = 65'536;
// The highest number tried in a numbered name ("Deck (1000).pdf").
inline constexpr int highestNumber = 1000;
// Private name of a PDF before it is published, in the destination folder
// itself so that the publishing link stays on one volume.
inline constexpr const char* privateTemplate = ".pierlane-slides-XXXXXX";

// The whole regular file at `path`, 1 to `limit` bytes, never through a
// symbolic link at its last name: `malformed` when it cannot be opened, is
// not a regular file, is empty or a read fails; `tooLarge` above the limit
// (also when it grows while read); `cancelled` between two chunks.
PresentationResult<QByteArray> read(const QString& path, qint64 limit, const TaskCancellation* cancellation);

// Nothing when `bytes` is a PDF that opens without a password, is not
// encrypted, has 1 to 2,000 pages and every page a media box of finite
// width and height above 0; `invalidPDF` otherwise.
std::optional<PresentationPDFError> validatePDF(const QByteArray& bytes, const PdfDocumentEngine& engine);

// The name tried at `attempt` for the wanted `destination` path: the path
// itself first, then in its folder the first 100 characters of its name
// without extension, " (", 2, 3 ... highestNumber and ").pdf".
std::optional<QString> candidate(const QString& destination, int attempt);

// Writes `bytes` to a private file in the destination's folder, flushes it
// and links it under the first free candidate name; the path used, or
// `destination` (not a local .pdf file URL, folder not writable, disk full,
// every name taken) or `cancelled`. Only a published name remains.
PresentationResult<QString> publish(const QByteArray& bytes, const QUrl& destination,
                                    const TaskCancellation* cancellation);

} // namespace PresentationPDFIO

} // namespace pierlane
