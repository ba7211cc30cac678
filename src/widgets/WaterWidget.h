#pragma once

// The water face: the whole face is one button that (re)starts the 30-minute
// water reminder; its context menu stops it. Beside a small glass whose level
// sinks with the time left it shows the countdown to the next reminder,
// computed at each redraw from the service's deadline; after the deadline it
// keeps counting the following 30-minute cycles. While a reminder is pending
// on a live face that is not a snapshot it redraws every second.

#include "widgets/kit/WidgetEnvironment.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QMenu;
class QTimer;

namespace pierlane {

class ProductivityService;

class WaterWidget : public QWidget {
    Q_OBJECT
public:
    struct Countdown {
        bool inactive = true;
        int secondsLeft = 0; // 1...1800 while a reminder is pending

        friend bool operator==(const Countdown&, const Countdown&) = default;
    };
    static Countdown countdown(const std::optional<QDateTime>& deadline, const QDateTime& at);

    struct Layout {
        double spacing = 9;
        double glassWidth = 26;
        double glassHeight = 36;
        double mainSize = 22;
        bool caption = true;
        bool shortCaption = false;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(double width, double height);

    // "Water", or the time left as "29:05".
    static QString mainText(const Countdown& countdown);
    static QString captionText(const Countdown& countdown, bool shortCaption);
    static QString accessibleLabel(const Countdown& countdown);
    static QString accessibleValue(const Countdown& countdown);
    static QString helpText(bool pending);
    // The glass, its water at `fraction` of the fillable height.
    static void paintVessel(QPainter& painter, const QRectF& rect, double fraction, bool active, bool dark);

    WaterWidget(ProductivityService& tools, double width, double height, QWidget* parent = nullptr);
    ~WaterWidget() override;

    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    QDateTime shownDate() const;
    Countdown currentCountdown() const;
    // 1000 while the face ticks; none while it redraws only on changes.
    std::optional<int> tickInterval() const;

    // The button's action and the menu's one item.
    void activate();
    void stopReminders();
    // The context menu as it opens (the caller owns it).
    QMenu* makeContextMenu(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    QPointer<ProductivityService> m_tools;
    double m_width;
    double m_height;
    WidgetEnvironment m_environment;
    QTimer* m_ticker = nullptr;
};

} // namespace pierlane
