#pragma once

// What a weather widget shows: the condition symbol, the temperature and,
// when there is room, the condition line and a sample note. A view over plain
// values with no state of its own beyond them; it takes no clicks (the live
// widget wraps it). The whole row is one accessibility element.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace pierlane {

class WeatherWidgetFace : public QWidget {
    Q_OBJECT
public:
    // Room for the large layout: at least this wide and this high.
    static constexpr double roomyWidth = 166;
    static constexpr double roomyHeight = 58;
    static constexpr double conditionMinimumHeight = 48;
    static constexpr double conditionMinimumWidth = 125;
    static constexpr double sampleNoteMinimumHeight = 76;
    static constexpr double tallReadingHeight = 70;
    static constexpr double minimumReadingScale = 0.75;
    static constexpr int transitionMilliseconds = 300;
    static inline const QString sampleNote = QStringLiteral("Sample weather");

    // Sizes in points, all from the metrics and the sample flag.
    struct Layout {
        bool roomy = false;
        double spacing = 7;        // between the mark and the text column
        double markFontSize = 23;
        QSizeF markFrame{25, 28};
        double columnSpacing = 3;
        double readingSize = 18;
        bool conditionLine = false;
        bool sampleNoteLine = false;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    static Layout layout(const WidgetMetrics& metrics, bool sample);

    // Where each piece lands in a face of the given size, with the fonts it
    // is drawn in (sizes in device-independent pixels). A line that is not
    // shown has an empty rectangle.
    struct Placement {
        QRectF mark;
        QFont readingFont;
        QRectF reading;
        QFont conditionFont;
        QRectF condition;
        QString conditionText; // as drawn: elided only when the face is too narrow for it
        QFont noteFont;
        QRectF note;
    };
    static Placement place(const Layout& shape, const QSizeF& size, const QFont& base, const QString& readingText,
                           const QString& condition);

    // "21°", "-1°"; "—°" without a temperature. Halves round away from zero.
    static QString reading(std::optional<double> temperature);
    // The symbol drawn: the condition's, or "cloud" without a temperature.
    static QString markSymbol(std::optional<double> temperature, const QString& symbol);
    static QColor skyColor(std::optional<double> temperature, const QString& symbol, bool dark);
    // The mark's lead colour: the sky colour for a sun or moon symbol with a
    // temperature, else the primary text colour.
    static QColor leadColor(std::optional<double> temperature, const QString& symbol, bool dark);
    static QString accessibilityLabel(std::optional<double> temperature, const QString& condition, bool sample);

    WeatherWidgetFace(std::optional<double> temperature, const QString& condition, const QString& symbol,
                      const WidgetMetrics& metrics, bool sample, QWidget* parent = nullptr);

    // New values; a changed reading or symbol fades in unless reduce motion is on.
    void setValues(std::optional<double> temperature, const QString& condition, const QString& symbol);
    void setMetrics(const WidgetMetrics& metrics);
    void setEnvironment(const WidgetEnvironment& environment);

    std::optional<double> temperature() const { return m_temperature; }
    QString condition() const { return m_condition; }
    QString symbol() const { return m_symbol; }
    bool isSample() const { return m_sample; }
    const WidgetMetrics& metrics() const { return m_metrics; }
    const WidgetEnvironment& environment() const { return m_environment; }
    // Whether a change is fading in now.
    bool isTransitionRunning() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshAccessibility();

    std::optional<double> m_temperature;
    QString m_condition;
    QString m_symbol;
    WidgetMetrics m_metrics;
    bool m_sample = false;
    WidgetEnvironment m_environment;
    QVariantAnimation* m_transition = nullptr;
};

} // namespace pierlane
