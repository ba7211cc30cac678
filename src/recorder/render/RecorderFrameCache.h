#pragma once

// Pictures that come out the same in every output frame of a render, kept so
// that each frame does not make them again: today the drop shadow's blurred
// square, which depends only on the framing and the output size, and the
// canvas with its shadow around the video (up to a whole frame). The render
// build makes one cache and shares it between all its instructions; every
// compositor thread reads it at once. A picture is named by a key its maker
// builds from everything the picture depends on, so a different look is a
// different key and never a stale picture.

#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pierlane {

class RecorderFrameCache {
public:
    // The picture kept for `key`, else the one `make` gives, kept unless it
    // is null. The last eight keys asked for are kept; an older one is made
    // again. `make` runs outside the lock, so a slow picture holds up no
    // other frame (two frames missing the same key at once both make it).
    QImage picture(const QByteArray& key, const std::function<QImage()>& make);

    // The same for a picture the size of a whole output frame: only the
    // latest is kept, so a look that changes from frame to frame holds one
    // frame's memory, not eight.
    QImage wholeFramePicture(const QByteArray& key, const std::function<QImage()>& make);

    // A new picture of `size` and `format` for a frame to be drawn into, its
    // pixels as the memory came. The memory is that of frames drawn before
    // it whose pictures (and every copy of them) are gone, and goes back
    // when this one's do: a render's frames, each the size of a whole
    // output frame, are drawn into the same few pieces of memory instead of
    // each asking the allocator for its own, which spreads them over its
    // threads' arenas and keeps them all. Null when out of memory. Any
    // thread; the memory outlives the cache while a picture holds it.
    QImage framePicture(QSize size, QImage::Format format);

    struct FrameMemory;

private:
    std::shared_ptr<FrameMemory> m_frameMemory;
    std::mutex m_lock;
    // Most recently used last.
    std::vector<std::pair<QByteArray, QImage>> m_pictures;
    std::pair<QByteArray, QImage> m_wholeFrame;
};

} // namespace pierlane
