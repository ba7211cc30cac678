#pragma once

// The position slider of the live media face: a thin track that fills as the
// item plays, a round knob, and, when `showTimes` is set, a row with the
// elapsed and the remaining time. Pressing or dragging on the track picks a
// position; letting go asks the now-playing service to seek there. While a
// drag runs the hold function is told true, so the dock stays revealed under
// the widget; it is told false at the end of every gesture (also one that
// never became a drag), when the slider leaves the screen and when the dock
// follows a change of desktop, which abandons the drag without seeking.
//
// The clock ticks once a second, and only while the face is live and the
// item plays; nothing animates between ticks. Assistive technologies see one
// adjustable element whose steps are 5 seconds of the track.

#include "widgets/kit/AlignedTimeline.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace pierlane {

class AppNotifications;
class NowPlayingService;

class MusicScrubber : public QWidget {
    Q_OBJECT
public:
    static constexpr double trackAreaHeight = 14;
    static constexpr double lineHeight = 3;
    static constexpr double knobSize = 5;
    static constexpr double draggingKnobSize = 7;
    static constexpr double timesFontSize = 10;
    static constexpr double timesMinimumGap = 2;
    // One adjustment step, in seconds of the track.
    static constexpr double adjustmentStep = 5;
    static inline const QString accessibleLabel = QStringLiteral("Playback position");

    // A desktop switch, heard on `notifications`, abandons a drag.
    MusicScrubber(NowPlayingService* service, AppNotifications& notifications, bool showTimes,
                  std::function<void(bool)> hold, QWidget* parent = nullptr);
    ~MusicScrubber() override;

    // The host's environment; `widgetLive` decides whether the clock may run.
    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }
    bool widgetLive() const { return m_environment.widgetLive; }
    bool showTimes() const { return m_showTimes; }

    // The drag in progress: whether one runs and the position it chose.
    bool dragging() const { return m_dragging; }
    std::optional<double> fraction() const { return m_fraction; }

    // The shown position, 0…1: the drag's while one runs, else the item's
    // progress at the clock's last date; 0 without an item.
    double displayedFraction() const;
    // The item's duration in seconds; 0 without an item or a duration.
    double duration() const;
    // The date the view was last evaluated at.
    QDateTime evaluationDate() const { return m_date; }
    // The once-a-second clock (its clock source can be replaced).
    AlignedTimeline* timeline() const { return m_timeline; }
    bool clockRunning() const;

    // The area that takes the pointer: full width, 14 points at the top.
    QRectF trackArea() const;
    // The position a pointer at `x` picks on a track `width` wide: x ÷ width
    // (the raw x on a track narrower than 1 point), held to 0…1.
    static double dragFraction(double x, double width);
    // How far right the knob is drawn on a track `width` wide at `fraction`.
    static double knobOffset(double width, double fraction);
    // "m:ss" for a number of seconds: truncated toward zero, negative and
    // non-finite values count as 0, minutes are not folded into hours.
    static QString timeText(double seconds);
    // The remaining time as shown: a minus sign (U+2212) and the time.
    static QString remainingText(double seconds);
    // "1:05 of 3:20": the shown position and the duration.
    QString accessibleValue() const;

    // One adjustment step forward or back from the shown position; seeks
    // unless the duration is unknown.
    void increment();
    void decrement();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The slider asked the service to seek to this fraction of the track.
    void seekRequested(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void dragChanged(double x);
    void gestureEnded();
    // Leaves the dragging state without seeking and lets the dock go.
    void abandon();
    void adjust(double direction);
    void seek(double fraction);
    void refreshClock();
    void evaluate(const QDateTime& date);

    QPointer<NowPlayingService> m_service;
    bool m_showTimes;
    std::function<void(bool)> m_hold;
    WidgetEnvironment m_environment;
    AlignedTimeline* m_timeline = nullptr;
    QDateTime m_date;
    std::optional<double> m_fraction;
    bool m_dragging = false;
    // A left-button gesture on the track is under way.
    bool m_pressed = false;
};

} // namespace pierlane
