#pragma once

// Finds the moments of a recording at which readable text is on screen, for
// the editor's assist inspector, which jumps to a picked moment and focuses
// the camera on its text. Up to 18 frames of the first 300 seconds are read
// (one per 3 s, at the centres of equal slices), each is handed to the text
// recogniser, and up to 12 distinct short texts come back with the time of
// their frame and their place in it.
//
// A scan is a blocking call for a worker thread. It stops, throwing, when
// the caller's TaskCancellation is cancelled (RecordingCancelledException)
// or when 12 seconds of wall-clock time have passed
// (RecorderTextAnalysisException with timeLimit); either way the frame being
// read and the recognition under way are cancelled at once, and what was
// found so far is not returned. A frame that cannot be read or recognised
// is skipped.

#include "foundation/TaskCancellation.h"
#include "platform/TextRecognizer.h"
#include "recorder/render/RecorderTextFrames.h"
#include "recorder/render/RecorderTextMoment.h"

#include <QList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace pierlane {

class RecorderTextAnalysisCancellation;

class RecorderTextAnalysis {
public:
    // A running wall-clock limit: destroying it stops it, waiting for an
    // expiry already under way.
    class LimitTimer {
    public:
        virtual ~LimitTimer() = default;
    };
    // Starts a limit that calls `expire` once `limit` has passed, on a
    // thread of its own, unless it is stopped first.
    using StartLimitTimer =
        std::function<std::unique_ptr<LimitTimer>(std::chrono::milliseconds limit, std::function<void()> expire)>;
    // The limit on the steady clock, which no change of the system's time
    // moves.
    static StartLimitTimer steadyClockTimer();

    // `recognizer` outlives the analysis.
    RecorderTextAnalysis(RecorderTextFrameSource frames, TextRecognizer& recognizer,
                         StartLimitTimer startTimer = steadyClockTimer());

    // The moments of the video at `url` whose length the caller knows as
    // `duration` seconds, in the order found: frame by frame, and within a
    // frame in the recogniser's order. Empty, without reading anything, for
    // a URL that is not a local file or a duration that gives no sample
    // times. `task` (optional) is the caller's cancellation; it must outlive
    // the call.
    QList<RecorderTextMoment> analyze(const QUrl& url, double duration, TaskCancellation* task = nullptr) const;

    // The times read: none unless `duration` is a positive finite number;
    // else, for the window W = min(duration, 300), n = ceil(W / 3) clamped
    // to 1...18 times at (j + 0.5) × W / n.
    static QList<double> sampleTimes(double duration);

private:
    QList<RecorderTextMoment> recognize(const QImage& image, double time, RecorderTextAnalysisCancellation& handle,
                                        TaskCancellation* task) const;
    static void appendUnique(const QList<RecorderTextMoment>& found, QList<RecorderTextMoment>& moments);

    RecorderTextFrameSource m_frames;
    TextRecognizer& m_recognizer;
    StartLimitTimer m_startTimer;
};

} // namespace pierlane
