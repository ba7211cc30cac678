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

private:
    std::mutex m_lock;
    // Most recently used last.
    std::vector<std::pair<QByteArray, QImage>> m_pictures;
    std::pair<QByteArray, QImage> m_wholeFrame;
};

} // namespace pierlane
