#include "recorder/render/RecorderFrameCache.h"

#include <algorithm>

namespace pierlane {

namespace {

// A render shows one look at a time; a few more cover the looks of the
// stretches an edit switches between without ever holding much memory.
constexpr size_t keptPictures = 8;

} // namespace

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
