/*
 * Draws a small group of bars that bounce while the widget can be seen and rest at fixed heights
 * otherwise. Events from the widget, its window and the window's native surface start or stop the
 * frame timer. The timer merely asks for repaints; the heights come from a clock started with it,
 * so a late frame shows the right moment instead of slowing the motion. Since the widget watches
 * objects it does not own, its event filters have to move whenever the window or surface changes.
 */
#include "music/views/NotchAudioActivity.h"

#include "foundation/Animation.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

bool validBar(int bar) { return bar >= 0 && bar < NotchAudioActivityBars::count; }

} // namespace

// Periods run from 1.1 s for bar 0 to 1.49 s for bar 3, so the bars drift against each other.
double NotchAudioActivityBars::cycle(int bar) { return 1.1 + 0.13 * bar; }

double NotchAudioActivityBars::lead(int bar) { return 0.23 * bar; }

double NotchAudioActivityBars::scale(int bar, double seconds)
{
    if (!validBar(bar))
        return 0;
    if (!std::isfinite(seconds))
        seconds = 0;
    const double length = cycle(bar);
    // Bar 2 at 1.0 s: (1.0 + 0.46) mod 1.36 leaves 0.10 s, about 0.07 of its cycle.
    double local = std::fmod(seconds + lead(bar), length);
    // fmod keeps the sign of its first operand, so a negative time is lifted back into the cycle.
    if (local < 0)
        local += length;
    const double fraction = local / length;
    for (size_t k = 0; k + 1 < keyTimes.size(); ++k) {
        if (fraction <= keyTimes[k + 1]) {
            const double span = keyTimes[k + 1] - keyTimes[k];
            // Eases in and out between each pair of key values, so the bar slows down at every one
            // of them.
            const double eased = cubicBezierProgress(0.42, 0, 0.58, 1, (fraction - keyTimes[k]) / span);
            return keyValues[k] + (keyValues[k + 1] - keyValues[k]) * eased;
        }
    }
    return keyValues.back();
}

QRectF NotchAudioActivityBars::rect(int bar, double height)
{
    // Centres lie at x = 3, 7, 11 and 15; a bar grows equally up and down from the middle line.
    const double centreX = 3 + 4 * bar;
    return QRectF(centreX - barWidth / 2, side / 2 - height / 2, barWidth, height);
}

NotchAudioActivity::NotchAudioActivity(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PierLane.Notch.AudioActivity"));
    const int side = int(NotchAudioActivityBars::side);
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_frames.setInterval(NotchAudioActivityBars::frameIntervalMs);
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // The window has to be known before the first check, as mayAnimate() refuses without one.
    followWindow();
    reconcileActivity();
}

NotchAudioActivity::~NotchAudioActivity()
{
    unobserve();
    m_frames.stop();
}

void NotchAudioActivity::setPaused(bool paused)
{
    m_paused = paused;
    reconcileActivity();
}

void NotchAudioActivity::dispose()
{
    // Set first and not cleared by any method here: from now on mayAnimate() refuses, and no
    // window or surface is observed again.
    m_disposed = true;
    unobserve();
    stop();
}

void NotchAudioActivity::setPresentation(double opacity, double scale)
{
    opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
    if (!std::isfinite(scale) || scale < 0)
        scale = 0;
    if (opacity == m_opacity && scale == m_scale)
        return;
    m_opacity = opacity;
    m_scale = scale;
    update();
}

double NotchAudioActivity::barHeight(int bar) const
{
    // heightAt() indexes the idle heights unchecked, so the range is tested here; the paint loop
    // stays within it by itself.
    if (bar < 0 || bar >= NotchAudioActivityBars::count)
        return 0;
    return heightAt(bar, clockSeconds());
}

double NotchAudioActivity::clockSeconds() const
{
    return m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0;
}

double NotchAudioActivity::heightAt(int bar, double seconds) const
{
    if (!m_animating)
        return NotchAudioActivityBars::idleHeights[size_t(bar)];
    return NotchAudioActivityBars::scale(bar, seconds) * NotchAudioActivityBars::fullHeight;
}

bool NotchAudioActivity::mayAnimate() const
{
    if (m_disposed || m_paused || m_windowClosing)
        return false;
    // Shown itself, with every ancestor, inside a window of its own owner.
    if (!parentWidget() || !isVisible() || !m_window || m_window != window())
        return false;
    if (!m_window->isVisible() || (m_window->windowState() & Qt::WindowMinimized))
        return false;
    // A window can count as visible while its surface is not on screen, and one without a native
    // surface is treated the same way.
    return m_surface && m_surface->isExposed();
}

void NotchAudioActivity::reconcileActivity()
{
    if (mayAnimate())
        start();
    else
        stop();
}

void NotchAudioActivity::start()
{
    // A repeated check must not restart the clock, or each expose event would throw the bars back
    // to their starting phase.
    if (m_animating)
        return;
    // One clock for all four bars keeps their leads exact.
    m_clock.start();
    m_frames.start();
    m_animating = true;
    update();
}

void NotchAudioActivity::stop()
{
    if (!m_animating)
        return;
    m_frames.stop();
    m_animating = false;
    update();
}

void NotchAudioActivity::followWindow()
{
    QWidget* current = parentWidget() ? window() : nullptr;
    if (current == m_window) {
        // The same window may have gained or replaced its native surface since the last call.
        observeSurface();
        return;
    }
    stop();
    unobserve();
    // Moving into a window starts afresh: a close announced by the old one
    // no longer holds.
    m_windowClosing = false;
    if (!current || m_disposed)
        return;
    m_window = current;
    m_window->installEventFilter(this);
    observeSurface();
}

void NotchAudioActivity::unobserve()
{
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_surface)
        m_surface->removeEventFilter(this);
    m_window = nullptr;
    m_surface = nullptr;
}

void NotchAudioActivity::observeSurface()
{
    if (!m_window || m_disposed)
        return;
    // Null until the window has a native counterpart, which is why the window's Show event comes
    // back here to look again.
    QWindow* surface = m_window->windowHandle();
    if (surface == m_surface)
        return;
    if (m_surface)
        m_surface->removeEventFilter(this);
    m_surface = surface;
    if (m_surface)
        m_surface->installEventFilter(this);
}

bool NotchAudioActivity::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Close:
            // The event comes before the window is hidden, so the flag is what stops the bars at
            // this point.
            m_windowClosing = true;
            reconcileActivity();
            break;
        case QEvent::Show:
            observeSurface();
            reconcileActivity();
            break;
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            reconcileActivity();
            break;
        default:
            break;
        }
    } else if (watched == m_surface && event->type() == QEvent::Expose) {
        // The window's exposure is updated before the event arrives.
        reconcileActivity();
    }
    return QWidget::eventFilter(watched, event);
}

bool NotchAudioActivity::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) {
        // An ancestor moving to another window does not arrive here; showEvent() follows the
        // window for that case.
        followWindow();
        reconcileActivity();
    }
    return handled;
}

void NotchAudioActivity::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followWindow();
    reconcileActivity();
}

void NotchAudioActivity::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    stop();
}

void NotchAudioActivity::paintEvent(QPaintEvent*)
{
    if (!(m_opacity > 0) || !(m_scale > 0))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    if (m_scale != 1) {
        const double middle = NotchAudioActivityBars::side / 2;
        // Scales about the middle of the left edge: at 0.5 the bar centred at x = 15 moves to 7.5,
        // and the group stays vertically centred.
        painter.translate(0, middle);
        painter.scale(m_scale, m_scale);
        painter.translate(0, -middle);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.85f));
    // One clock reading for every bar of the frame.
    const double seconds = clockSeconds();
    for (int bar = 0; bar < NotchAudioActivityBars::count; ++bar) {
        const double height = heightAt(bar, seconds);
        const double radius = NotchAudioActivityBars::cornerRadius;
        painter.drawRoundedRect(NotchAudioActivityBars::rect(bar, height), radius, radius);
    }
}

QSize NotchAudioActivity::sizeHint() const
{
    const int side = int(NotchAudioActivityBars::side);
    return QSize(side, side);
}

QSize NotchAudioActivity::minimumSizeHint() const { return sizeHint(); }

} // namespace pierlane
