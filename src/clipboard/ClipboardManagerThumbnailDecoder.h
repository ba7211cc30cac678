#pragma once

// The one decoder of stored clipboard thumbnails. A stored thumbnail is a PNG
// of at most 640 by 640 pixels and 1,048,576 bytes; anything outside those
// bounds, damaged or foreign is refused before a pixel is decoded, so a bad
// value can never make the views decode a large image. Decoding runs off the
// main thread, one request at a time for every view of the program.

#include "clipboard/ClipboardManagerImage.h"
#include "foundation/SerialWorker.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class ClipboardManagerThumbnailDecoder {
public:
    // The bounds of a thumbnail as the image preparation makes it.
    static constexpr int inputLimit = ClipboardManagerImage::thumbnailLimit;
    static constexpr int largestSide = ClipboardManagerImage::thumbnailSide;

    // Set by the requester when it no longer wants the result.
    using Cancellation = std::shared_ptr<std::atomic<bool>>;

    ClipboardManagerThumbnailDecoder();
    // Waits for the request that is being decoded; queued ones are dropped.
    ~ClipboardManagerThumbnailDecoder();
    ClipboardManagerThumbnailDecoder(const ClipboardManagerThumbnailDecoder&) = delete;
    ClipboardManagerThumbnailDecoder& operator=(const ClipboardManagerThumbnailDecoder&) = delete;

    // The bitmap of `data` whose longer side is at most `maxPixelSize` (never
    // enlarged), fully decoded, 8 bits per channel; nothing when `cancelled`
    // is set, the data is empty or over 1,048,576 bytes, the bound is outside
    // 1 ... 640, the data is no complete PNG, either side of the image is
    // outside 1 ... 640, or decoding fails. Callable from any thread.
    static std::optional<QImage> decode(const QByteArray& data, int maxPixelSize,
                                        const std::atomic<bool>* cancelled = nullptr);

    // Decodes on this decoder's thread after every earlier request, then
    // calls `deliver` on the application's thread (where `receiver` lives),
    // unless `cancelled` was set by then or `receiver` is gone.
    void image(const QByteArray& data, int maxPixelSize, Cancellation cancelled, QObject* receiver,
               std::function<void(std::optional<QImage>)> deliver);

    // Runs `job` in turn with the decoding requests (it holds the queue while
    // it runs).
    void run(std::function<void()> job);

    // Blocks until every request submitted so far has been decoded; their
    // results still arrive through the receivers' event loops.
    void waitForDone();

private:
    std::unique_ptr<QObject> m_relay;
    // Declared last so that it goes first: the running request still posts to the relay.
    SerialWorker m_queue;
};

} // namespace pierlane
