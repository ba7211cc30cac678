#pragma once

// A ring gauge: a grey track, an accent arc from the top running clockwise to
// the value's fraction, and the value's text (with an optional symbol above
// it on larger gauges) in the centre.

#include "widgets/kit/WidgetEnvironment.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

namespace pierlane {

class Animator;

class MetricRing : public QWidget {
    Q_OBJECT
public:
    static constexpr double lineWidth = 2.5;
    // From this diameter on the gauge shows its symbol and the larger text.
    static constexpr double largeDiameter = 44;
    // Changes of the fraction ease out over this long.
    static constexpr double changeDuration = 0.22;

    // The widget is larger than the gauge by half a stroke on every side, so
    // the stroke centred on the circle is drawn whole.
    MetricRing(double value, double maximum, const QString& text, const QColor& accent, double diameter,
               const std::optional<QString>& symbol = std::nullopt, QWidget* parent = nullptr);
    ~MetricRing() override;

    // The share of the ring the value fills, 0...1: value / maximum when the
    // maximum is at least 1, else the value itself is the fraction; a value
    // that is not a number fills nothing.
    static double fraction(double value, double maximum);

    double value() const { return m_value; }
    double maximum() const { return m_maximum; }
    void setValue(double value, double maximum);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor accent() const { return m_accent; }
    double diameter() const { return m_diameter; }
    std::optional<QString> symbol() const { return m_symbol; }

    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);

    // The fraction drawn now (moving towards fraction(value, maximum)).
    double displayedFraction() const;
    // Whether the symbol is drawn: it is set and the gauge is large enough.
    bool showsSymbol() const;
    // The centre text's font: 17 points medium, 13 below the large diameter.
    QFont textFont() const;
    // The gauge's square inside the widget.
    QRectF gaugeFrame() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value;
    double m_maximum;
    QString m_text;
    QColor m_accent;
    double m_diameter;
    std::optional<QString> m_symbol;
    WidgetEnvironment m_environment;
    Animator* m_fraction = nullptr;
};

} // namespace pierlane
