#pragma once

// The small battery at the top of the battery widget's face: an outline with
// a terminal nub, the charge drawn as a liquid fill, a bolt over it while
// charging, a gentle wave on the liquid while it charges, and a four-second
// rise of the fill when power is connected. The connection is announced in
// process ("PierLane.batteryChargeConnectionChanged"); the cell only listens.
// It is a picture: the face around it speaks for it.

#include "dock/model/BatteryCharge.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/kit/WidgetFaceCache.h"

#include <QColor>
#include <QPainterPath>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QTimer;

namespace pierlane {

class AppNotifications;

class BatteryCell : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 1.5;
    static constexpr double cornerRadius = 3;
    static constexpr double outlineWidth = 1;
    static constexpr double fillInset = 2;
    static constexpr double nubWidth = 2;
    static constexpr double nubHeight = 5;
    static constexpr double boltSize = 9;
    // The moving fill redraws at most this often a second.
    static constexpr double framesPerSecond = 30;

    // Seconds on the system's uptime clock.
    using UptimeClock = std::function<double()>;

    // Notices that the charger was connected or removed are heard on
    // `notifications`.
    BatteryCell(AppNotifications& notifications, double fill, const QColor& accent, bool charging, bool hasReading,
                bool sample, QWidget* parent = nullptr);
    ~BatteryCell() override;

    void setValues(double fill, const QColor& accent, bool charging, bool hasReading, bool sample);
    double fill() const { return m_fill; }
    QColor accent() const { return m_accent; }
    bool charging() const { return m_charging; }
    bool hasReading() const { return m_hasReading; }
    bool sample() const { return m_sample; }

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }
    // The clock "now" is read from (tests hand in one they move).
    void setClock(UptimeClock clock);
    double now() const;

    // Whether the cell is on screen (follows show and hide).
    bool appeared() const { return m_appeared; }
    const BatteryChargePhase& phase() const { return m_phase; }

    // The cell may animate: on screen, live, not for a still picture, not a
    // sample, with a reading and without reduce motion.
    bool animationCondition() const;
    // The surface moves: the animation may run, there is charge to draw and
    // the battery charges or a rise runs.
    bool moving() const;
    // Whether the frame timer runs (only while moving).
    bool ticking() const;
    // What is drawn at `at`: the fill level and the wave's time (absent: a
    // still surface).
    double drawnFill(double at) const;
    std::optional<double> waveTime(double at) const;

    // One connection notice: its object is a BatteryChargeEvent or anything
    // else (ignored).
    void takeConnectionNotice(const QVariant& object);
    // Ends the rise that began at `startedAt`, unless a newer one replaced it.
    void endRise(double startedAt);
    // Milliseconds until the running rise is ended; absent when none runs.
    std::optional<int> riseEndsIn() const;

    // The pieces in a cell of `size`: the body (outline), the fill's frame,
    // the nub and the bolt's outline.
    static QRectF bodyRect(const QSizeF& size);
    static QRectF fillRect(const QSizeF& size);
    static QRectF nubRect(const QSizeF& size);
    static QPainterPath boltPath(const QPointF& centre, double size);
    static void paint(QPainter& painter, const QSizeF& size, double fill, const QColor& accent, bool charging,
                      std::optional<double> waveTime, bool dark);

    // Everything a paint of the cell reads: the picture of the last paint is
    // drawn again while it is unchanged (a still cell is drawn once).
    struct Look {
        QSizeF size;
        double fill = 0;
        QColor accent;
        bool charging = false;
        std::optional<double> waveTime;
        bool dark = false;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // How often the cell was drawn afresh.
    int faceRenders() const { return m_faceCache.renders(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setStartedAt(std::optional<double> startedAt);
    void conditionMayHaveChanged();
    void syncTicking();

    double m_fill;
    QColor m_accent;
    bool m_charging;
    bool m_hasReading;
    bool m_sample;
    WidgetEnvironment m_environment;
    bool m_appeared = false;
    BatteryChargePhase m_phase;
    bool m_lastCondition = false;
    UptimeClock m_clock;
    QTimer* m_frames = nullptr;
    QTimer* m_riseEnd = nullptr;
    KeyedFaceCache<Look> m_faceCache{this};
};

} // namespace pierlane
