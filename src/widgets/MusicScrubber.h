#pragma once

// The playback position line of the media face: how far the item has
// played, with the elapsed and remaining times beside it when `showTimes` is
// set. Holding it down reports true through the hold function and letting go
// reports false, so the dock stays up while the user drags.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pierlane {

class NowPlayingService;

class MusicScrubber : public QWidget {
    Q_OBJECT
public:
    MusicScrubber(NowPlayingService* service, bool showTimes, std::function<void(bool)> hold, bool widgetLive,
                  QWidget* parent = nullptr);
    ~MusicScrubber() override;

    bool showTimes() const { return m_showTimes; }
    bool widgetLive() const { return m_widgetLive; }
    bool holding() const { return m_holding; }
    // "m:ss" for a number of seconds (negative and non-finite count as 0).
    static QString timeText(double seconds);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setHolding(bool holding);

    QPointer<NowPlayingService> m_service;
    bool m_showTimes;
    std::function<void(bool)> m_hold;
    bool m_widgetLive;
    bool m_holding = false;
};

} // namespace pierlane
