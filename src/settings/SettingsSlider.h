#pragma once

// The sliders of the settings pages, over a number their owner keeps. The
// slider only shows the stored number: opening a page or redrawing it sets
// the slider with its signals blocked, so a stored value outside the range
// is shown at the nearest end and kept as it is. Only the user's own moves
// (dragging, keys, the wheel, clicks on the track) write, always a value
// within the range.

#include <QSlider>
#include <QWidget>

#include <functional>

class QLabel;

namespace pierlane {

class SettingsSlider : public QSlider {
    Q_OBJECT
public:
    using Read = std::function<double()>;
    using Write = std::function<void(double)>;

    // Steps of `step` from `lower` to `upper`.
    SettingsSlider(double lower, double upper, double step, Read read, Write write, QWidget* parent = nullptr);

    // A new range (its upper end may follow another setting); shows the
    // stored value again and writes nothing.
    void setBounds(double lower, double upper);
    double lower() const { return m_lower; }
    double upper() const { return m_upper; }
    // Shows the stored value again; writes nothing.
    void sync();

signals:
    // After each write the user made.
    void moved(double value);

private:
    double valueAt(int position) const;

    double m_lower;
    double m_upper;
    double m_step;
    Read m_read;
    Write m_write;
};

// A labelled slider row: the title in a fixed-width leading frame, the slider
// and the stored value as text in a fixed-width frame.
class SettingsSliderRow : public QWidget {
    Q_OBJECT
public:
    using Format = std::function<QString(double)>;

    struct Frames {
        int title = 115;
        int value = 58;
        Qt::Alignment valueAlignment = Qt::AlignRight | Qt::AlignVCenter;
        bool captionFont = true; // the value in the caption font, else the page's
    };

    SettingsSliderRow(const QString& title, double lower, double upper, double step, SettingsSlider::Read read,
                      SettingsSlider::Write write, Format format, Frames frames, QWidget* parent = nullptr);

    SettingsSlider* slider() const { return m_slider; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* valueLabel() const { return m_value; }
    // Shows the stored value again in the slider and the text.
    void sync();

private:
    SettingsSlider::Read m_read;
    Format m_format;
    QLabel* m_title = nullptr;
    SettingsSlider* m_slider = nullptr;
    QLabel* m_value = nullptr;
};

// "64 pt": the value truncated toward zero (a value that is not a number
// shows 0).
QString wholePoints(double value);

} // namespace pierlane
