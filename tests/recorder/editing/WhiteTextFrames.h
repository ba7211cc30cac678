#pragma once

// Frames for a text scan in the editing model's tests: white pictures of a
// take, each delivered at the time asked, until the scan cancels them.

#include "recorder/render/RecorderTextAnalysis.h"

#include <QImage>

#include <atomic>

namespace pierlane::test {

class WhiteFrames : public RecorderTextFrameGenerator {
public:
    RecorderTextFrame frame(double seconds) override
    {
        if (m_cancelled)
            return {RecorderTextFrame::Status::cancelled, {}, 0};
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(Qt::white);
        return {RecorderTextFrame::Status::delivered, image, seconds};
    }
    void cancelAllRequests() override { m_cancelled = true; }

private:
    std::atomic<bool> m_cancelled{false};
};

} // namespace pierlane::test
