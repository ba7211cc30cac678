/*
 * Turns single pointer readings into a smoothed camera centre and zoom. Each call settles the
 * button and click state first, then chooses a target from the options and the times of the last
 * click and activity, and last eases the stored camera towards that target. The state carries over
 * from call to call, so readings must come in time order.
 */
#include "recorder/capture/RecordingMotionFilter.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double clickZoom = 1.65;
constexpr double followZoom = 1.3;
constexpr double clickHold = 1.6;    // seconds a click's zoom holds at least
constexpr double activityHold = 1.2; // seconds movement counts as activity
constexpr double strayDistance = 0.22;
constexpr double movedDistance = 0.003;
constexpr double deadZone = 0.018;

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

RecordingMotionSample RecordingMotionFilter::sample(double t, std::optional<QPointF> point, bool pressed, bool clicked,
                                                    const RecordingMotionOptions& options)
{
    auto output = [this](double time) {
        // Half the width of the view at this zoom: at 1.65 it is about 0.303, so the centre is
        // held between 0.303 and 0.697 and the view stays inside the frame. Only the returned
        // sample is clamped, not the stored centre.
        const double h = 0.5 / zoom;
        return RecordingMotionSample{time, std::clamp(x, h, 1.0 - h), std::clamp(y, h, 1.0 - h), zoom};
    };
    if (!std::isfinite(t) || t < lastTime)
        return output(lastTime);
    const double dt = t - lastTime;
    lastTime = t;

    const bool usable = point && std::isfinite(point->x()) && std::isfinite(point->y()) && point->x() >= 0 &&
                        point->x() <= 1 && point->y() >= 0 && point->y() <= 1;

    auto releaseRule = [&] {
        // Both holds must have run out. After a click at 10 and a last movement at 11, the click
        // is let go at the first reading from 12.2 on with the button up.
        if (t - lastActivity >= activityHold && t - lastClick >= clickHold)
            lastClick = never;
    };
    bool click = false;
    if (clicked) {
        // A counted press is a click even if the button is up again by now. Storing the present
        // state keeps a button still held from counting as a second click at the next reading.
        previousPressed = pressed;
        click = true;
        if (!pressed)
            releaseRule();
    } else if (pressed) {
        click = !previousPressed;
        previousPressed = true;
    } else {
        previousPressed = false;
        releaseRule();
    }

    QPointF targetCentre(0.5, 0.5);
    double targetZoom = 1.0;
    if (!usable) {
        // Forgetting the point, the activity and the click lets the camera ease back to the whole
        // frame, and a returning pointer starts afresh.
        activityPoint.reset();
        lastActivity = never;
        lastClick = never;
    } else {
        const QPointF p = *point;
        auto clickRule = [&] {
            if (click && options.autoZoom) {
                lastClick = t;
                focus = p;
            }
        };
        if (!activityPoint) {
            // The first point has nothing to be compared with, so arriving in the frame is not
            // movement; only a press or click counts as activity here.
            if (pressed || click)
                lastActivity = t;
            activityPoint = p;
            clickRule();
        } else if (distance(p, *activityPoint) >= movedDistance) {
            lastActivity = t;
            // The reference point moves only with counted movement, so slow drift adds up: four
            // steps of 0.001 in one direction count by the last of them.
            activityPoint = p;
            clickRule();
        } else if (click) {
            lastActivity = t;
            clickRule();
        } else if (pressed) {
            lastActivity = t;
        }
        // The pointer has left the clicked spot.
        if (!options.followMouse && distance(p, focus) > strayDistance)
            lastClick = never;

        const QPointF aim = options.followMouse ? p : focus;
        bool aimed = false;
        if (options.autoZoom && t - lastClick < clickHold) {
            targetZoom = clickZoom;
            aimed = true;
        } else if (options.autoZoom && std::isfinite(lastClick) && options.followMouse &&
                   t - lastActivity < activityHold) {
            // A click outlasts its 1.6 seconds while the followed pointer stays active: clicked at
            // 10 and still moving at 15, the zoom holds.
            targetZoom = clickZoom;
            aimed = true;
        } else if (options.autoZoom && std::isfinite(lastClick)) {
            targetZoom = 1.0;
        } else if (options.followMouse && t - lastActivity < activityHold) {
            targetZoom = followZoom;
            aimed = true;
        }
        if (aimed) {
            // Small moves of the pointer do not shift the camera.
            targetCentre = distance(aim, QPointF(x, y)) < deadZone ? QPointF(x, y) : aim;
        }
    }

    // The cap keeps a long gap from making the camera jump: one reading covers at most about 68%
    // of the way to the target centre, against about 20% for a usual step of 0.05.
    const double d = std::min(dt, 0.25);
    const double a = std::exp(-d / 0.22);
    x += (1.0 - a) * (targetCentre.x() - x);
    y += (1.0 - a) * (targetCentre.y() - y);
    const double tau = targetZoom > zoom ? 0.24 : 0.42;
    const double b = std::exp(-d / tau);
    zoom += (1.0 - b) * (targetZoom - zoom);
    // Easing alone only creeps closer to the target; the snap makes the exact comparison with 1.0
    // below dependable.
    if (std::fabs(zoom - targetZoom) < 0.0001)
        zoom = targetZoom;
    if (targetZoom == 1.0 && zoom == 1.0) {
        // At zoom 1 the output is centred whatever x and y hold, so this reset does not show, and
        // the next zoom starts from the middle.
        x = 0.5;
        y = 0.5;
    }
    return output(t);
}

} // namespace pierlane
