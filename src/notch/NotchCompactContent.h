#pragma once

// The small items beside the camera cutout of the resting notch: while a
// recording is in progress a red dot on the left and the recording time on
// the right; otherwise, while a track plays, its artwork tile on the left
// and audio bars on the right. It remembers the last track so the items stay
// while the outline narrows after playback stopped. A click inside the
// resting outline opens the notch.

#include "recorder/capture/RecordingPhase.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace pierlane {

class NotchAudioActivity;
class NowPlayingService;
class RecordingSession;

// The track the resting notch shows: its title and artwork. Artwork is
// compared by identity (the image's cache key), never by content.
struct NotchCompactSnapshot {
    QString title;
    std::optional<QImage> artwork;

    friend bool operator==(const NotchCompactSnapshot& a, const NotchCompactSnapshot& b)
    {
        if (a.title != b.title || a.artwork.has_value() != b.artwork.has_value())
            return false;
        return !a.artwork || a.artwork->cacheKey() == b.artwork->cacheKey();
    }
};

// What the recording side shows besides the phase.
struct NotchCompactRecording {
    QString statusText;
    std::optional<int> countdown;
    double elapsedSeconds = 0;

    // What the recording session publishes now.
    static NotchCompactRecording of(const RecordingSession& recording);
};

class NotchCompactContent : public QWidget {
    Q_OBJECT

public:
    NotchCompactContent(NowPlayingService* service, RecordingSession& recording, double cutoutWidth,
                        double playbackProgress, bool quietActivity, std::function<void()> expand,
                        QWidget* parent = nullptr);
    ~NotchCompactContent() override;

    void setCutoutWidth(double width);
    void setPlaybackProgress(double progress);
    void setQuietActivity(bool quiet);
    void setReduceMotion(bool reduce);
    // Repaints only when what the items show changes: the writer's reports
    // arrive with every frame, the time on the right moves once a second.
    void setRecordingDetails(const NotchCompactRecording& details);
    // The countdown number or the recording time the right side shows.
    QString recordingTimeText() const;
    // The machine saves power or runs hot: the bars stand still.
    void setConstrainedPower(bool constrained);

    // ---- Derived values ----
    static bool recordingInProgress(RecordingPhase phase);
    // The countdown number, else the elapsed time as minutes:seconds with
    // the seconds clamped to 0...359999 (5999:59 at most).
    static QString recordingTime(std::optional<int> countdown, double elapsedSeconds);
    // The playback progress counted for the sides: not finite is 0, capped
    // at 1.
    static double sideProgress(double playbackProgress);

    bool showsPlayback() const;
    std::optional<NotchCompactSnapshot> currentPlayback() const;
    std::optional<NotchCompactSnapshot> visiblePlayback() const;
    std::optional<NotchCompactSnapshot> retainedPlayback() const { return m_retained; }
    std::optional<QString> playbackDescription() const;
    bool barsPaused() const;
    // The audio bars on the right while playback shows.
    NotchAudioActivity* audioActivity() const { return m_bars; }

    enum class Side { empty, recordingDot, artwork, recordingTime, audioBars };
    Side leftSide() const;
    Side rightSide() const;

    // Whether a click at `point` (own coordinates) opens the notch: inside
    // the resting outline.
    bool acceptsPoint(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retain();
    void refresh();
    void syncBars();
    QRectF slot(bool leading) const;

    NowPlayingService* m_service = nullptr;
    RecordingSession& m_recording;
    double m_cutoutWidth = 0;
    double m_playbackProgress = 0;
    bool m_quietActivity = false;
    bool m_reduceMotion = false;
    bool m_constrainedPower = false;
    NotchCompactRecording m_details;
    std::function<void()> m_expand;
    std::optional<NotchCompactSnapshot> m_retained;
    bool m_progressPositive = false;
    bool m_pressed = false;
    NotchAudioActivity* m_bars = nullptr;
};

} // namespace pierlane
