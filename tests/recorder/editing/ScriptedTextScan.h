#pragma once

// A text scan for tests of the editing model and its views: a recogniser
// that finds, frame by frame, as many lines as the test scripts ("Line 0",
// "Line 1", ... numbered across the whole test, side by side in the frame),
// none once the script runs out, over white frames.

#include "platform/memory/MemoryTextRecognizer.h"
#include "recorder/editing/WhiteTextFrames.h"
#include "recorder/render/RecorderTextAnalysis.h"

#include <atomic>
#include <memory>
#include <vector>

namespace pierlane::test {

class ScriptedTextLines {
public:
    // Scripts `recognizer`, which outlives this.
    explicit ScriptedTextLines(MemoryTextRecognizer& recognizer)
    {
        recognizer.setScript([this](const QImage&) {
            TextRecognitionResult result;
            const int call = m_calls++;
            const int lines = call < int(m_linesPerFrame.size()) ? m_linesPerFrame[std::size_t(call)] : 0;
            for (int i = 0; i < lines; ++i) {
                const int n = m_lineNumber++;
                result.observations.append(
                    {QStringLiteral("Line %1").arg(n), 0.9, QRectF(0.1 + 0.2 * i, 0.2, 0.2, 0.1)});
            }
            return result;
        });
    }

    // Lines the recogniser finds in the frames to come, frame by frame.
    void script(std::vector<int> linesPerFrame)
    {
        m_linesPerFrame = std::move(linesPerFrame);
        m_calls = 0;
    }

    // Frames of white pictures for a RecorderTextAnalysis.
    static RecorderTextFrameSource whiteFrames()
    {
        return [](const QString&, const RecorderTextFrameSettings&) { return std::make_shared<WhiteFrames>(); };
    }

private:
    std::vector<int> m_linesPerFrame;
    std::atomic<int> m_calls{0};
    std::atomic<int> m_lineNumber{0};
};

} // namespace pierlane::test
