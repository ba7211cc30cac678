#pragma once

// The small drawing a device notice shows in place of its symbol: a pair of
// earbuds or over-ear headphones in pearl greys. It is drawn on a design
// canvas of 100 x 90 points scaled to fit the offered size from the top-left
// corner (the notice offers 30 x 27, a scale of 0.3). Decorative: hidden from
// accessibility.

#include "music/NotchAudioFeedback.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QWidget>

class QPainter;

namespace pierlane {

class NotchAccessoryIllustration : public QWidget {
    Q_OBJECT

public:
    static constexpr double canvasWidth = 100;
    static constexpr double canvasHeight = 90;

    explicit NotchAccessoryIllustration(NotchAudioAccessory accessory, QWidget* parent = nullptr);

    NotchAudioAccessory accessory() const { return m_accessory; }
    void setAccessory(NotchAudioAccessory accessory);

    // The pearl finish: from the top-left to the bottom-right corner of
    // `rect` through the greys 0.72, 1.0, 0.87 and 0.52, evenly spaced.
    static QLinearGradient pearl(const QRectF& rect);
    // The headphones' band in `rect`: one cubic arch from the bottom-left to
    // the bottom-right corner whose top rises above the rectangle.
    static QPainterPath headphoneBand(const QRectF& rect);
    // The canvas scale for an offered size: the smaller of width / 100 and
    // height / 90 (never negative).
    static double scale(const QSizeF& offered);

    // Draws the accessory's canvas scaled into `rect` from its top-left corner.
    static void paint(QPainter& painter, const QRectF& rect, NotchAudioAccessory accessory);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NotchAudioAccessory m_accessory;
};

} // namespace pierlane
