#pragma once

// The stopwatch face: a readout with tenths, a small dial whose hand turns
// once a minute, a state word and two round buttons (reset, start or pause).
// It keeps no state: each redraw reads the productivity service. While the
// stopwatch runs on a live face that is not a snapshot it redraws every 0.1 s
// (every second under Reduce Motion, when the dial also drops its hand).

#include "widgets/kit/WidgetEnvironment.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QTimer;

namespace pierlane {

class CircularControl;
class ProductivityService;

class StopwatchWidget : public QWidget {
    Q_OBJECT
public:
    struct Layout {
        bool tall = false;
        bool dial = false;
        bool stateWord = false;
        bool compactReadout = false;
        double readoutSize = 24; // below one hour

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(double width, double height);

    // "1:02:05", "01:05" (compact), "01:05.9".
    static QString readoutText(double seconds, bool compact);
    // The readout's point size for a reading asked for at `size`.
    static double readoutFontSize(double seconds, double size, double width, double height);
    // "62 minutes, 5 seconds".
    static QString accessibleValueText(double seconds);
    static QString stateWord(bool running, double seconds);
    // The hand as a fraction of a turn; none draws no hand.
    static std::optional<double> dialProgress(double seconds, bool running, bool reduceMotion);
    // Draws the dial into `rect`.
    static void paintDial(QPainter& painter, const QRectF& rect, std::optional<double> progress, bool running,
                          bool dark);

    StopwatchWidget(ProductivityService& tools, double width, double height, QWidget* parent = nullptr);
    ~StopwatchWidget() override;

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    // The moment shown: the sample date in a snapshot, else the service's now.
    QDateTime shownDate() const;
    double reading() const;
    // The redraw interval in milliseconds while the face ticks; none while it
    // redraws only on the service's changes.
    std::optional<int> tickInterval() const;

    CircularControl* resetControl() const { return m_reset; }
    CircularControl* toggleControl() const { return m_toggle; }

    void reset();
    void toggle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void rebuildToggle();
    void placeControls();
    QRectF dialRect() const;

    QPointer<ProductivityService> m_tools;
    double m_width;
    double m_height;
    WidgetEnvironment m_environment;
    CircularControl* m_reset = nullptr;
    CircularControl* m_toggle = nullptr;
    bool m_toggleShowsRunning = false;
    QTimer* m_ticker = nullptr;
};

} // namespace pierlane
