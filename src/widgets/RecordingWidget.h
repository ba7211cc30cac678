#pragma once

// The voice memo face: the recording state and time, a strip of level bars
// fed by the productivity service's meter, and round buttons to record,
// pause or resume, and stop. It keeps no state of its own: it redraws when
// the service publishes a change (the meter ten times a second while a take
// runs and this kind of widget is shown).

#include "widgets/kit/WidgetEnvironment.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace pierlane {

class CircularControl;
class ProductivityService;

// The face's level bars, drawn nowhere else. One bar per 4 points of width,
// at most 20, the newest sample trailing.
class RecordingLevelStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxBars = 20;
    static constexpr double barSpacing = 2;

    explicit RecordingLevelStrip(QWidget* parent = nullptr);

    // The number of bars a strip `width` wide holds: width / 4, 1...20.
    static int barCount(double width);
    // The bar heights for the samples in a strip `width` x `height`: flat
    // 2-point bars unless capturing; then max(2, v x (height - 6)) with v the
    // sample at the bar's index of the last n samples, clamped to 0...1 (a
    // missing or negative sample counts 0).
    static QList<double> barHeights(const QList<double>& levels, bool capturing, double width, double height);
    // Each bar's width: (width - 2 (n - 1)) / n.
    static double barWidth(double width, int bars);

    // Sets the samples; with `animated`, the bars ease out to them in 0.1 s.
    void setLevels(const QList<double>& levels, bool capturing, bool animated);
    void setDark(bool dark);
    const QList<double>& levels() const { return m_levels; }
    bool capturing() const { return m_capturing; }
    // The heights drawn now (between two sets while easing).
    QList<double> shownHeights() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<double> m_levels;
    bool m_capturing = false;
    bool m_dark = false;
    QList<double> m_from;
    double m_progress = 1;
    QVariantAnimation* m_animation = nullptr;
};

class RecordingWidget : public QWidget {
    Q_OBJECT
public:
    // Sizes by the face's height.
    struct Layout {
        double stateSpacing = 3;
        double timeSize = 23;
        double stripHeight = 34;
        double recordSize = 30;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(double height);

    static constexpr double rowSpacing = 8;
    static constexpr double controlSpacing = 4;
    static constexpr double stateMinWidth = 48;
    static constexpr double stripMinWidth = 24;
    static constexpr double pauseSize = 26;
    static constexpr double stopSize = 28;

    // "Recording", "Paused", "Last take" or "Ready".
    static QString stateLabel(bool recording, bool paused, double time);
    // Whole seconds as "m:ss"; minutes are not capped ("75:03").
    static QString timeText(double seconds);
    // "63 percent" from the last sample while metering is active, else empty.
    static QString meterValueText(const QList<double>& levels, bool active);
    // The row's help text: the service's status, else where recordings go.
    static QString helpText(const std::optional<QString>& status);

    RecordingWidget(ProductivityService& tools, double width, double height, QWidget* parent = nullptr);
    ~RecordingWidget() override;

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    // Recording and not paused: the bars follow the samples.
    bool meteringActive() const;
    // The meter's changes ease out: live, not a snapshot, no Reduce Motion,
    // metering active.
    bool animatesMeter() const;

    RecordingLevelStrip* levelStrip() const { return m_strip; }
    // While idle: the record button; while recording: pause/resume and stop.
    CircularControl* recordControl() const { return m_record; }
    CircularControl* pauseControl() const { return m_pause; }
    CircularControl* stopControl() const { return m_stop; }
    QWidget* stateColumn() const { return m_state; }
    QRectF stateColumnRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshLevels();
    void rebuildControls();
    void placeChildren();
    double controlsWidth() const;
    double stateColumnWidth() const;

    QPointer<ProductivityService> m_tools;
    double m_width;
    double m_height;
    WidgetEnvironment m_environment;
    QWidget* m_state = nullptr;
    RecordingLevelStrip* m_strip = nullptr;
    CircularControl* m_record = nullptr;
    CircularControl* m_pause = nullptr;
    CircularControl* m_stop = nullptr;
    std::optional<bool> m_controlsShowRecording;
    std::optional<bool> m_controlsShowPaused;
};

} // namespace pierlane
