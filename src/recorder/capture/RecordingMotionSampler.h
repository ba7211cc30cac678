#pragma once

// Samples the pointer twenty times a second while a take records, on the
// video's own clock and in its own coordinates, into a camera path that
// follows the pointer and zooms on clicks and the pointer's own path for an
// arrow the editor redraws. Before the first accepted frame there is no video
// time and nothing is recorded, so the sampler may start before the stream.
// Lives on the main thread.

#include "recorder/capture/RecorderCursorSample.h"
#include "recorder/capture/RecordingMotionCaptureState.h"
#include "recorder/capture/RecordingMotionFilter.h"
#include "recorder/capture/RecordingMotionTrack.h"

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

class PointerSampler;

// The count of primary-button presses seen at the previous reading.
struct RecordingMotionClickCounter {
    std::optional<quint32> previous;
};

class RecordingMotionSampler : public QObject {
    Q_OBJECT
public:
    // Host clock seconds: the clock the screen frames are stamped on.
    using HostClock = std::function<double()>;

    // `hostClock` empty: the boot clock (CLOCK_BOOTTIME), as the screen
    // stream stamps its frames. `pointer` must outlive the sampler.
    RecordingMotionSampler(std::shared_ptr<RecordingMotionCaptureState> captureState, RecordingMotionOptions options,
                           PointerSampler& pointer, HostClock hostClock = {}, QObject* parent = nullptr);
    ~RecordingMotionSampler() override;

    // Begins sampling: one reading now, then one every 0.05 seconds. Does
    // nothing once stopped, when already running or when the options ask
    // for no motion at all.
    void start();
    // One reading, as the timer takes it.
    void tick();
    // Appends one reading at video time `time`: a camera sample (after the
    // neutral one at 0 for the first reading) and a pointer sample at the
    // last position seen inside the frame. Dropped when stopped, not later
    // than the last reading, not finite or negative, or beyond 216,000.
    void record(double time, std::optional<QPointF> point, bool pressed, bool clicked);
    // Ends sampling with one last reading and hands the samples over; none
    // when there are none or the sampler had stopped already. The track's
    // sourceCursorHidden is the session's to set.
    std::optional<RecordingMotionTrack> finish();
    // Ends sampling, throws the samples away and cancels the capture state.
    void cancel();

    bool isRunning() const { return m_timer != nullptr; }
    bool isStopped() const { return m_stopped; }
    const std::vector<RecordingMotionSample>& samples() const { return m_samples; }
    const std::vector<RecorderCursorSample>& pointers() const { return m_pointers; }

private:
    void stopTimer();

    std::shared_ptr<RecordingMotionCaptureState> m_captureState;
    RecordingMotionOptions m_options;
    PointerSampler& m_pointer;
    HostClock m_hostClock;
    QTimer* m_timer = nullptr;
    RecordingMotionFilter m_filter;
    std::vector<RecordingMotionSample> m_samples;
    std::vector<RecorderCursorSample> m_pointers;
    QPointF m_lastPoint{0.5, 0.5};
    RecordingMotionClickCounter m_clicks;
    bool m_stopped = false;
};

} // namespace pierlane
