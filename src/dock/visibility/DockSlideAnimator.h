#pragma once

// The dock panel's slide in and out: one slide at a time, stepped 60 times a
// second on the injected clock, each lane (x, y, width, height) on a cubic
// Hermite curve whose start and end slopes carry the motion of a slide it
// replaces, limited so that no lane ever overshoots its target.

#include "dock/visibility/DockVisibilityEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pierlane {

using DockSlideVelocity = std::array<double, 4>; // points per second: x, y, width, height

struct DockSlide {
    QRectF from;
    QRectF to;
    double start = 0;
    double duration = 0;
    bool revealing = true;
    std::optional<DockSlideVelocity> initialVelocity;
    std::optional<DockSlideVelocity> finalVelocity;

    QRectF frame(double t) const;
    DockSlideVelocity velocity(double t) const;
};

class DockSlideAnimator : public QObject {
    Q_OBJECT
public:
    static constexpr double frameInterval = 1.0 / 60.0;
    static constexpr double inPlaceResizeDuration = 0.38;

    // `schedule` steps the frames (the controller passes its environment's).
    DockSlideAnimator(std::function<double()> now, DockScheduler schedule, QObject* parent = nullptr);

    // Moves `panel` to `target` over `duration` seconds (0: at once, calling
    // `completion` before returning). `resizeImmediately` changes the size
    // and horizontal place at once and slides only the height.
    void move(QWidget* panel, const QRectF& target, double duration, bool revealing, bool resizeImmediately,
              std::function<void()> completion);
    // Cancels the running slide without calling its completion.
    void stop();
    // One frame; the frame timer calls it.
    void tick();

    bool isSliding() const { return m_running; }
    const std::optional<DockSlide>& slide() const { return m_slide; }
    std::optional<QRectF> target() const { return m_target; }
    int generation() const { return m_generation; }

private:
    void scheduleTick();
    void setFrame(QWidget* panel, const QRectF& frame);
    QRectF currentFrame(QWidget* panel) const;

    std::function<double()> m_now;
    DockScheduler m_schedule;
    bool m_running = false; // the frame timer runs
    std::shared_ptr<bool> m_tickToken;
    std::optional<QRectF> m_target;
    QPointer<QWidget> m_panel;
    std::optional<DockSlide> m_slide;
    std::function<void()> m_completion;
    int m_generation = 0;
    // The last frame set, so that fractions of a point are not lost to the
    // window's whole-pixel geometry between frames.
    QPointer<QWidget> m_framePanel;
    QRectF m_lastFrame;
};

} // namespace pierlane
