#pragma once

// The timeline of the notch's music tab: a small slider over 0…1 tinted
// white, and under it the elapsed time at the leading end and the remaining
// time at the trailing end (or "Duration unavailable"). The view shows what
// the tab tells it; a drag on the slider is reported as its start, each new
// position and its end, and the tab decides what they mean.

#include <QString>
#include <QWidget>

namespace pierlane {

class NotchMusicTimeline : public QWidget {
    Q_OBJECT
public:
    static constexpr double sliderHeight = 14;
    static constexpr double trackHeight = 3;
    static constexpr double knobSize = 9;
    static constexpr double tintOpacity = 0.7;
    static constexpr double trackOpacity = 0.2;
    static constexpr int timesFontSize = 9;
    static inline const QString accessibleLabel = QStringLiteral("Playback position");

    explicit NotchMusicTimeline(QWidget* parent = nullptr);

    // The slider's value, 0…1.
    void setPosition(double fraction);
    double position() const { return m_position; }
    // The texts at the two ends of the time row.
    void setTimes(const QString& leading, const QString& trailing);
    QString leadingText() const { return m_leading; }
    QString trailingText() const { return m_trailing; }

    // The value a pointer at `x` picks on a slider `width` wide.
    static double fractionAt(double x, double width);
    // The slider's area (full width, at the top).
    QRectF sliderArea() const;
    bool dragging() const { return m_dragging; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dragStarted();
    void dragMoved(double fraction);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void finishDrag();

    double m_position = 0;
    QString m_leading;
    QString m_trailing;
    bool m_dragging = false;
};

} // namespace pierlane
