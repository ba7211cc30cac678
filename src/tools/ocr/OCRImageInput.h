#pragma once

// Getting an image to recognise from outside: a bounded read of one local
// file and a capped decode of its bytes. Both run on the recognition worker
// and ask `cancellation` (when given) at their checkpoints. Images decode
// only through the converter's image front (ImageCodecs), which takes a
// file's type from its signature; no other decoder sees outside bytes.

#include "foundation/SafeFileRead.h"
#include "foundation/TaskCancellation.h"
#include "tools/conversion/ImageCodecs.h"
#include "tools/ocr/OCRValues.h"

#include <QByteArray>
#include <QImage>
#include <QUrl>

namespace pierlane::OCRImageInput {

// Whether the work `cancellation` follows was given up; never without one.
inline bool cancelled(const TaskCancellation* cancellation)
{
    return cancellation && cancellation->isCancelled();
}

// Bytes read per chunk; cancellation is asked before each.
inline constexpr qint64 chunkBytes = SafeFileRead::boundedReadChunk;

// The bytes of the regular file `url` names, at most `limit` of them. The
// last path component is never followed when it is a link, and opening never
// waits (a FIFO or device is refused, not waited on).
OCROutcome<QByteArray> read(const QUrl& url, qint64 limit, const TaskCancellation* cancellation = nullptr);

// The longest side a decoded image may have under `limits`: the smaller of
// recognitionDimension and √(decodedBytes ÷ 8); 0 when none fits.
qint64 sizeCap(const OCRLimits& limits);

// One still image decoded from `data` through `codecs` (the one image
// front the converter shares), its orientation applied, its longer side no
// larger than sizeCap(limits), in a 32-bit format. Without `codecs`, Qt's
// image plugins alone.
OCROutcome<QImage> decode(const ImageCodecs& codecs, const QByteArray& data, const OCRLimits& limits,
                          const TaskCancellation* cancellation = nullptr);
OCROutcome<QImage> decode(const QByteArray& data, const OCRLimits& limits,
                          const TaskCancellation* cancellation = nullptr);

} // namespace pierlane::OCRImageInput
