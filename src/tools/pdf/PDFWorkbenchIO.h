#pragma once

// The workbench's only contacts with the file system and with drops: reading
// one local PDF whole into memory under a byte limit, publishing the bytes
// of a new PDF beside its destination without ever replacing a file, and
// turning the URLs of a drop into PDF file URLs.
//
// read and publish block and belong on the export service's worker; a
// cancellation (any thread) is honoured between chunks.

#include "foundation/TaskCancellation.h"
#include "tools/pdf/PDFWorkbenchValues.h"

#include <QByteArrayView>
#include <QList>
#include <QUrl>

namespace pierlane::PDFWorkbenchIO {

// Bytes moved by one read or write call.
inline constexpr qint64 chunkBytes = 65'536;
// Whether the work that passed `cancellation` (or none) was cancelled.
inline bool cancelled(const TaskCancellation* cancellation)
{
    return cancellation && cancellation->isCancelled();
}

// The template of the hidden temporary file in the destination's folder,
// and its name without the six letters or digits that make it unique.
inline constexpr const char* temporaryTemplate = ".pierlane-pdf-XXXXXX";
inline constexpr QByteArrayView temporaryPrefix = ".pierlane-pdf-";

// The whole regular file at `url`, at most `limit` bytes. A symbolic link at
// the final name is refused (readFailed), a folder, FIFO or device too
// (localFile), without ever waiting on it; an empty file is malformed.
PDFWorkbenchOutcome<QByteArray> read(const QUrl& url, qint64 limit, const TaskCancellation* cancellation = nullptr);

// Writes `data` to a private (0600) temporary file in the destination's
// folder, flushes it to the device and gives it the destination's name
// without replacing anything: a taken name is outputExists and stays as it
// was. The temporary name never outlives the call; those of saves that were
// killed are cleared from the folder first (once a minute old, see
// AtomicFile::removeStaleStaging).
PDFWorkbenchOutcome<PDFWorkbenchDone> publish(const QByteArray& data, const QUrl& destination, qint64 limit,
                                              const TaskCancellation* cancellation = nullptr);

} // namespace pierlane::PDFWorkbenchIO

namespace pierlane::PDFWorkbenchDrop {

// The largest encoded URL a dropped item may carry.
inline constexpr qsizetype urlBytes = 16'384;

// One URL per dropped item, in order, each a file URL whose last extension
// is "pdf" in any case; the first item that is not fails the whole drop
// with localFile. Taken from the drop's data at once, so the drop is
// accepted or refused while it happens. Nothing on disk is examined.
PDFWorkbenchOutcome<QList<QUrl>> urls(const QList<QUrl>& items);

} // namespace pierlane::PDFWorkbenchDrop
