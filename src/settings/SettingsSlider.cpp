/*
 * Maps a number kept elsewhere onto whole slider positions, counted in steps from the lower bound.
 * User actions turn a position into a value, write it and emit moved(); sync() goes the other way,
 * from the stored number to a position. The row adds a title and a value text, and refreshes both
 * slider and text after each move.
 */
#include "settings/SettingsSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace pierlane {

SettingsSlider::SettingsSlider(double lower, double upper, double step, Read read, Write write, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , m_lower(lower)
    , m_upper(upper)
    , m_step(step > 0 ? step : 1)
    , m_read(std::move(read))
    , m_write(std::move(write))
{
    setSingleStep(1);
    // A page step is about a tenth of the range, but at least one position: 0 to 96 by 1 gives
    // 9.6, rounded to 10, while 0 to 1 by 0.25 gives 0.4, raised to 1.
    setPageStep(std::max(1, int(std::lround((upper - lower) / m_step / 10))));
    // Each user action: the position already holds the new place here, the
    // value not yet. Programmatic setValue() triggers no action.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) {
        const double value = valueAt(sliderPosition());
        if (m_write)
            m_write(value);
        emit moved(value);
    });
    setBounds(lower, upper);
}

double SettingsSlider::valueAt(int position) const
{
    return std::clamp(m_lower + position * m_step, m_lower, std::max(m_lower, m_upper));
}

void SettingsSlider::setBounds(double lower, double upper)
{
    m_lower = lower;
    m_upper = std::max(lower, upper);
    const QSignalBlocker blocker(this);
    // The small addition absorbs floating-point error: 0.3 / 0.1 comes out just below 3 and would
    // lose its last position. A partial step is dropped, so 0 to 10 by 4 ends at 8.
    setRange(0, int(std::floor((m_upper - m_lower) / m_step + 1e-9)));
    sync();
}

void SettingsSlider::sync()
{
    const double stored = m_read ? m_read() : m_lower;
    const double shown = std::isfinite(stored) ? stored : m_lower;
    const QSignalBlocker blocker(this);
    // Rounds to the nearest position: with 40 to 100 by 5, a stored 52 gives 2.4 and shows at
    // position 2.
    setValue(int(std::lround((std::clamp(shown, m_lower, m_upper) - m_lower) / m_step)));
}

QString wholePoints(double value)
{
    const double whole = std::isfinite(value) ? std::trunc(value) : 0;
    return QString::number(qint64(whole)) + QStringLiteral(" pt");
}

SettingsSliderRow::SettingsSliderRow(const QString& title, double lower, double upper, double step,
                                     SettingsSlider::Read read, SettingsSlider::Write write, Format format,
                                     Frames frames, QWidget* parent)
    : QWidget(parent)
    , m_read(read)
    , m_format(std::move(format))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(title, this);
    m_title->setFixedWidth(frames.title);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_title);
    m_slider = new SettingsSlider(lower, upper, step, std::move(read), std::move(write), this);
    m_slider->setAccessibleName(title);
    row->addWidget(m_slider, 1);
    m_value = new QLabel(this);
    m_value->setFixedWidth(frames.value);
    m_value->setAlignment(frames.valueAlignment);
    QFont digits = m_value->font();
    if (frames.captionFont)
        digits.setPixelSize(11);
    m_value->setFont(digits);
    row->addWidget(m_value);
    // The write comes before moved(), so this reads back what the owner actually stored.
    connect(m_slider, &SettingsSlider::moved, this, [this] { sync(); });
    sync();
}

void SettingsSliderRow::sync()
{
    m_slider->sync();
    // The text shows the stored number unclamped: with an upper end of 100 and 120 stored, the
    // slider sits at its end while the text is made from 120.
    const double stored = m_read ? m_read() : 0;
    m_value->setText(m_format ? m_format(stored) : wholePoints(stored));
}

} // namespace pierlane
