#pragma once

// Four small white bars that bounce beside the camera cutout of the resting
// notch while music plays. They move only while someone can see them: the
// owner does not hold them still, nothing has disposed of them, their window
// is not closing, they and every ancestor are shown, and their window is
// shown, not minimised and exposed. Otherwise each bar stands still at its
// resting height. The view is 18 x 18 points whatever it is offered, takes
// no clicks and is only drawn; the owner leaves it out of the accessibility
// tree.

#include <QElapsedTimer>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <array>

class QWindow;

namespace pierlane {

namespace NotchAudioActivityBars {

inline constexpr int count = 4;
// The view's side in points.
inline constexpr double side = 18;
// The full bar: 2 points wide, 14 high, corner radius 1.
inline constexpr double barWidth = 2;
inline constexpr double fullHeight = 14;
inline constexpr double cornerRadius = 1;
// Resting heights, left to right.
inline constexpr std::array<double, count> idleHeights{7, 12, 9, 5};
// The vertical scale of a bar through one cycle, at these fractions of it,
// each stretch eased in and out.
inline constexpr std::array<double, 5> keyValues{0.3, 0.95, 0.45, 0.75, 0.3};
inline constexpr std::array<double, 5> keyTimes{0, 0.3, 0.55, 0.8, 1};
// Frames while the bars move: 30 a second is smooth for cycles of over a
// second and halves the wake-ups of a display-rate timer.
inline constexpr int frameIntervalMs = 33;

// Seconds of one cycle of bar i: 1.1 + 0.13 i.
double cycle(int bar);
// How far bar i's cycle has already run when the bars start: 0.23 i seconds.
double lead(int bar);
// The vertical scale of bar i `seconds` after the bars started (0 for an
// undefined time); the bar's height is the scale times 14 points.
double scale(int bar, double seconds);
// The bar's rectangle in the view at a height: centred on x = 3 + 4 i and on
// the view's middle line.
QRectF rect(int bar, double height);

} // namespace NotchAudioActivityBars

class NotchAudioActivity : public QWidget {
    Q_OBJECT

public:
    explicit NotchAudioActivity(QWidget* parent = nullptr);
    ~NotchAudioActivity() override;

    // The owner's wish to hold the bars still (true at first). Setting it
    // checks again whether the bars may move.
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    // The owner is done with the view: the bars stop and never move again.
    void dispose();
    bool isDisposed() const { return m_disposed; }
    // The window announced that it closes; cleared when the view next moves
    // into a window.
    bool windowClosing() const { return m_windowClosing; }
    bool isAnimating() const { return m_animating; }
    // When the running animation started (the clock's reference, in
    // milliseconds); -1 while the bars stand still.
    qint64 startedAt() const { return m_animating ? m_clock.msecsSinceReference() : -1; }

    // How the owner presents the bars: drawn at `opacity`, scaled by `scale`
    // about the view's leading edge on its middle line.
    void setPresentation(double opacity, double scale);

    // The height each bar is drawn at now.
    double barHeight(int bar) const;

    // Starts the bars when everything lets them move, else stops them.
    void reconcileActivity();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Seconds on the bars' clock; 0 before it first starts.
    double clockSeconds() const;
    // The height of `bar` (within range) with the clock at `seconds`.
    double heightAt(int bar, double seconds) const;

    bool mayAnimate() const;
    void start();
    void stop();
    // Follows the window the view is in now: forgets the old one's events and
    // watches the new one's.
    void followWindow();
    void unobserve();
    void observeSurface();

    bool m_paused = true;
    bool m_disposed = false;
    bool m_windowClosing = false;
    bool m_animating = false;
    double m_opacity = 1;
    double m_scale = 1;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_surface;
    QTimer m_frames;
    QElapsedTimer m_clock;
};

} // namespace pierlane
