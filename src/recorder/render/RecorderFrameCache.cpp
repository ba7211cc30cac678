#include "recorder/render/RecorderFrameCache.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace pierlane {

namespace {

// A render shows one look at a time; a few more cover the looks of the
// stretches an edit switches between without ever holding much memory.
constexpr size_t keptPictures = 8;
// Frame pictures whose memory is kept for the next: as many as a render
// has frames drawing and waiting at once, with one to spare.
constexpr size_t keptFrameMemory = 4;

} // namespace

// The memory of frame pictures of one size that are gone, for the next.
struct RecorderFrameCache::FrameMemory {
    std::mutex lock;
    qsizetype bytes = 0;
    std::vector<uchar*> free;

    ~FrameMemory()
    {
        for (uchar* memory : free)
            std::free(memory);
    }
};

namespace {

struct LentFrameMemory {
    std::shared_ptr<RecorderFrameCache::FrameMemory> pool;
    uchar* memory = nullptr;
    qsizetype bytes = 0;
};

// The last copy of a frame picture is gone: its memory goes back for the
// next frame, unless frames of another size are drawn now or enough wait.
void giveBackFrameMemory(void* info)
{
    auto* lent = static_cast<LentFrameMemory*>(info);
    {
        std::lock_guard lock(lent->pool->lock);
        if (lent->pool->bytes == lent->bytes && lent->pool->free.size() < keptFrameMemory) {
            lent->pool->free.push_back(lent->memory);
            lent->memory = nullptr;
        }
    }
    std::free(lent->memory);
    delete lent;
}

} // namespace

QImage RecorderFrameCache::framePicture(QSize size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth <= 0 || size.width() > (std::numeric_limits<int>::max() - 31) / depth)
        return {};
    // Rows of whole 32-bit words, as QImage makes its own.
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    {
        std::lock_guard lock(m_lock);
        if (!m_frameMemory)
            m_frameMemory = std::make_shared<FrameMemory>();
    }
    auto lent = std::make_unique<LentFrameMemory>();
    lent->pool = m_frameMemory;
    lent->bytes = bytes;
    {
        std::lock_guard lock(lent->pool->lock);
        if (lent->pool->bytes != bytes) {
            // Frames of another size from now on: the memory kept for the
            // old size goes.
            for (uchar* memory : lent->pool->free)
                std::free(memory);
            lent->pool->free.clear();
            lent->pool->bytes = bytes;
        } else if (!lent->pool->free.empty()) {
            lent->memory = lent->pool->free.back();
            lent->pool->free.pop_back();
        }
    }
    if (!lent->memory)
        lent->memory = static_cast<uchar*>(std::malloc(size_t(bytes)));
    if (!lent->memory)
        return {};
    uchar* memory = lent->memory;
    QImage picture(memory, size.width(), size.height(), bytesPerLine, format, giveBackFrameMemory, lent.get());
    if (picture.isNull()) {
        giveBackFrameMemory(lent.release());
        return {};
    }
    lent.release();
    return picture;
}

QImage RecorderFrameCache::picture(const QByteArray& key, const std::function<QImage()>& make)
{
    {
        std::lock_guard lock(m_lock);
        const auto found = std::find_if(m_pictures.begin(), m_pictures.end(),
                                        [&](const auto& entry) { return entry.first == key; });
        if (found != m_pictures.end()) {
            std::rotate(found, found + 1, m_pictures.end());
            return m_pictures.back().second;
        }
    }
    QImage made = make();
    if (made.isNull())
        return made;
    std::lock_guard lock(m_lock);
    const auto found = std::find_if(m_pictures.begin(), m_pictures.end(),
                                    [&](const auto& entry) { return entry.first == key; });
    if (found == m_pictures.end()) {
        if (m_pictures.size() >= keptPictures)
            m_pictures.erase(m_pictures.begin());
        m_pictures.emplace_back(key, made);
    }
    return made;
}

QImage RecorderFrameCache::wholeFramePicture(const QByteArray& key, const std::function<QImage()>& make)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_wholeFrame.second.isNull() && m_wholeFrame.first == key)
            return m_wholeFrame.second;
    }
    QImage made = make();
    if (made.isNull())
        return made;
    std::lock_guard lock(m_lock);
    m_wholeFrame = {key, made};
    return made;
}

} // namespace pierlane
