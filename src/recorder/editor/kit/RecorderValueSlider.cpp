/*
 * Ties an integer slider to a floating-point value held elsewhere, converting between the two in
 * both directions. A user's movement goes through moved(), which writes to the binding and then
 * reads it back for the readout; refresh() goes the other way, from the binding to the slider and
 * readout. The m_refreshing flag keeps the second path from setting off the first. The multiplier
 * and suffix affect only the text.
 */
#include "recorder/editor/kit/RecorderValueSlider.h"

#include "platform/SystemAppearance.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

RecorderValueSlider::RecorderValueSlider(SystemAppearance& appearance, const QString& title, Binding value,
                                         Range range, const QString& suffix, double multiplier,
                                         std::function<void(bool)> editing, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_title(title)
    , m_value(std::move(value))
    , m_range(range)
    , m_suffix(suffix)
    , m_multiplier(multiplier)
    , m_editing(std::move(editing))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);

    const QFont font = NativeTypography::systemFont(fontSize);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setFont(font);
    m_readout = new QLabel(this);
    m_readout->setFont(font);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(m_titleLabel);
    header->addStretch(1);
    header->addWidget(m_readout);
    column->addLayout(header);

    m_slider = new QSlider(Qt::Horizontal, this);
    // Set before the first refresh(), since QSlider clamps its value to the range it has at that
    // moment.
    m_slider->setRange(0, positions);
    // An arrow key moves 1,000 positions, a hundredth of the range; a page step moves a tenth.
    m_slider->setSingleStep(positions / 100);
    m_slider->setPageStep(positions / 10);
    m_slider->setAccessibleName(title);
    column->addWidget(m_slider);

    connect(m_slider, &QSlider::valueChanged, this, &RecorderValueSlider::moved);
    // Press and release come from dragging the handle. Keyboard steps change the value without
    // them, so they reach the binding but not m_editing.
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        if (m_editing)
            m_editing(true);
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        if (m_editing)
            m_editing(false);
    });
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, &RecorderValueSlider::restyle);
    restyle();
    // Comes last, because it needs the slider and the readout in place.
    refresh();
}

QString RecorderValueSlider::readoutText(double value, double multiplier, const QString& suffix)
{
    // A value of 0.5 with multiplier 100 and suffix "%" reads "50%"; 1.5 with multiplier 1 and the
    // times suffix reads "1.50×" in a locale with a decimal point.
    const int digits = suffix == timesSuffix ? 2 : 0;
    return QLocale().toString(value * multiplier, 'f', digits) + suffix;
}

int RecorderValueSlider::position(double value, Range range)
{
    const double span = range.upper - range.lower;
    // Written as !(span > 0) so that a not-a-number span is caught along with an empty or reversed
    // range, before the division.
    if (!(span > 0) || !std::isfinite(value))
        return 0;
    const double fraction = std::clamp((value - range.lower) / span, 0.0, 1.0);
    // In a range of 0.5 to 2, the value 1.25 is 0.75 / 1.5 = 0.5 of the way, position 50,000;
    // value() turns that back into 1.25.
    return int(std::lround(fraction * positions));
}

double RecorderValueSlider::value(int position, Range range)
{
    // The ends are the bounds themselves, not a product that misses them.
    if (position <= 0)
        return range.lower;
    if (position >= positions)
        return range.upper;
    return range.lower + (range.upper - range.lower) * (double(position) / positions);
}

QString RecorderValueSlider::readout() const
{
    return m_readout->text();
}

void RecorderValueSlider::refresh()
{
    const double current = m_value.get ? m_value.get() : m_range.lower;
    // setValue() emits valueChanged at once, which calls moved(). Without the flag, refreshing
    // would write the rounded position back: in a range of 0 to 1, 0.123456 would become 0.12346.
    m_refreshing = true;
    m_slider->setValue(position(current, m_range));
    m_refreshing = false;
    // Uses the value as read, not the slider's rounded or clamped one, so a value outside the
    // range still reads as it is.
    m_readout->setText(readoutText(current, m_multiplier, m_suffix));
}

void RecorderValueSlider::moved(int newPosition)
{
    if (m_refreshing)
        return;
    const double written = value(newPosition, m_range);
    // Either half of the binding may be empty: without a setter nothing is written, and without a
    // getter the readout shows the value just computed.
    if (m_value.set)
        m_value.set(written);
    // Show what the binding holds now, which its owner may have adjusted.
    m_readout->setText(readoutText(m_value.get ? m_value.get() : written, m_multiplier, m_suffix));
}

void RecorderValueSlider::restyle()
{
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, WidgetStyle::secondary(m_appearance.dark()));
    m_titleLabel->setPalette(titlePalette);
    QPalette readoutPalette = m_readout->palette();
    readoutPalette.setColor(QPalette::WindowText, WidgetStyle::primary(m_appearance.dark()));
    m_readout->setPalette(readoutPalette);
    // The well's colour is resolved in paintEvent(), so it changes only with a repaint.
    update();
}

void RecorderValueSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(RecorderStyle::inset().resolve(m_appearance));
    p.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}

} // namespace pierlane
