/*
 * Draws a weather symbol beside a temperature reading, with optional condition and note lines.
 * layout() picks sizes and lines from the given metrics, place() measures the texts and turns that
 * into rectangles for the current size, and paintEvent() runs both on each repaint, so no geometry
 * is kept. New values come in through setValues(), which may start a fade; the animation only
 * triggers repaints, and paintEvent() reads the opacity from it.
 */
#include "widgets/WeatherWidgetFace.h"

#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

WeatherWidgetFace::Layout WeatherWidgetFace::layout(const WidgetMetrics& metrics, bool sample)
{
    Layout shape;
    shape.roomy = metrics.width >= roomyWidth && metrics.height >= roomyHeight;
    shape.spacing = shape.roomy ? 12 : 7;
    shape.markFontSize = shape.roomy ? 30 : 23;
    shape.markFrame = shape.roomy ? QSizeF(44, 44) : QSizeF(25, 28);
    shape.columnSpacing = shape.roomy ? 4 : 3;
    // The middle size of 25 is for faces that are tall enough but miss one of the roomy limits,
    // such as a high, narrow one.
    shape.readingSize = shape.roomy ? 28 : (metrics.height >= tallReadingHeight ? 25 : 18);
    shape.conditionLine = metrics.height >= conditionMinimumHeight && metrics.width >= conditionMinimumWidth;
    shape.sampleNoteLine = sample && metrics.height >= sampleNoteMinimumHeight && metrics.width >= roomyWidth;
    return shape;
}

QString WeatherWidgetFace::reading(std::optional<double> temperature)
{
    if (!temperature || !std::isfinite(*temperature))
        return QStringLiteral("\u2014\u00B0");
    // Bounded first, so the whole number always fits.
    const double bounded = std::clamp(*temperature, -1.0e6, 1.0e6);
    // Rounding to an integer leaves no minus zero: -0.4 gives 0 and 23.5 gives 24. Halves go away
    // from zero, so -2.5 gives -3.
    return QString::number(std::llround(bounded)) + QStringLiteral("\u00B0");
}

QString WeatherWidgetFace::markSymbol(std::optional<double> temperature, const QString& symbol)
{
    return temperature ? symbol : QStringLiteral("cloud");
}

QColor WeatherWidgetFace::skyColor(std::optional<double> temperature, const QString& symbol, bool dark)
{
    if (!temperature)
        return WidgetStyle::secondary(dark);
    if (symbol.contains(QLatin1String("sun")) || symbol.contains(QLatin1String("bolt")))
        return WidgetStyle::orange();
    return WidgetStyle::cyan();
}

QColor WeatherWidgetFace::leadColor(std::optional<double> temperature, const QString& symbol, bool dark)
{
    if (temperature && (symbol.startsWith(QLatin1String("sun.")) || symbol.startsWith(QLatin1String("moon."))))
        return skyColor(temperature, symbol, dark);
    return WidgetStyle::primary(dark);
}

QString WeatherWidgetFace::accessibilityLabel(std::optional<double> temperature, const QString& condition,
                                              bool sample)
{
    // Without a temperature the condition stands alone, and a sample face gets no suffix either.
    if (!temperature)
        return condition;
    QString label = reading(temperature) + QStringLiteral(", ") + condition;
    if (sample)
        label += QStringLiteral(", sample weather");
    return label;
}

WeatherWidgetFace::WeatherWidgetFace(std::optional<double> temperature, const QString& condition,
                                     const QString& symbol, const WidgetMetrics& metrics, bool sample,
                                     QWidget* parent)
    : QWidget(parent)
    , m_temperature(temperature)
    , m_condition(condition)
    , m_symbol(symbol)
    , m_metrics(metrics)
    , m_sample(sample)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_transition = new QVariantAnimation(this);
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    m_transition->setDuration(transitionMilliseconds);
    connect(m_transition, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    refreshAccessibility();
}

void WeatherWidgetFace::setValues(std::optional<double> temperature, const QString& condition,
                                  const QString& symbol)
{
    // Compared as shown and before the members are overwritten: going from 24.1 to 24.3 keeps the
    // reading at 24 degrees, so it repaints without a fade. A changed condition alone does not
    // fade either.
    const bool markChanged = markSymbol(temperature, symbol) != markSymbol(m_temperature, m_symbol);
    const bool readingChanged = reading(temperature) != reading(m_temperature);
    if (temperature == m_temperature && condition == m_condition && symbol == m_symbol)
        return;
    m_temperature = temperature;
    m_condition = condition;
    m_symbol = symbol;
    // start() does nothing on a running animation, so it is stopped first to begin again from 0.
    // When no new fade follows, stopping also brings the face to full opacity.
    m_transition->stop();
    if ((markChanged || readingChanged) && !m_environment.reduceMotion)
        m_transition->start();
    refreshAccessibility();
    update();
}

void WeatherWidgetFace::setMetrics(const WidgetMetrics& metrics)
{
    if (metrics == m_metrics)
        return;
    m_metrics = metrics;
    update();
}

void WeatherWidgetFace::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    // Ends a fade under way; paintEvent() then draws at full opacity.
    if (m_environment.reduceMotion)
        m_transition->stop();
    update();
}

bool WeatherWidgetFace::isTransitionRunning() const
{
    return m_transition->state() == QAbstractAnimation::Running;
}

void WeatherWidgetFace::refreshAccessibility()
{
    setAccessibleName(accessibilityLabel(m_temperature, m_condition, m_sample));
}

WeatherWidgetFace::Placement WeatherWidgetFace::place(const Layout& shape, const QSizeF& size, const QFont& base,
                                                      const QString& readingText, const QString& condition)
{
    // Sizes are device-independent pixels, as every length of the face:
    // point sizes would grow with the screen's font resolution and push the
    // condition line out of a roomy face.
    Placement where;
    where.readingFont = base;
    where.readingFont.setWeight(QFont::Medium);
    where.readingFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.7);
    where.readingFont.setStyleHint(QFont::Monospace);
    where.conditionFont = base;
    where.conditionFont.setPixelSize(10);
    where.conditionFont.setWeight(QFont::Medium);
    where.noteFont = base;
    where.noteFont.setPixelSize(9);

    // The width left for text, for example 100 - 25 - 7 = 68 in a compact face 100 wide.
    const double room = std::max(0.0, size.width() - shape.markFrame.width() - shape.spacing);
    // One line, shrinking to at most three quarters of its size to fit.
    const int largest = int(std::lround(shape.readingSize));
    // Rounded up so that no size below the scale is used: at a scale of 0.75, 18 gives 13.5 and
    // the loop stops at 14.
    const int smallest = int(std::ceil(shape.readingSize * minimumReadingScale));
    // This loop alone gives the reading font its pixel size, so it must run at least once. If
    // nothing fits, the smallest size stays and the reading is drawn without elision.
    for (int pixels = largest; pixels >= smallest; --pixels) {
        where.readingFont.setPixelSize(pixels);
        if (QFontMetricsF(where.readingFont).horizontalAdvance(readingText) <= room)
            break;
    }
    const QFontMetricsF readingMetrics(where.readingFont);
    const QFontMetricsF conditionMetrics(where.conditionFont);
    const QFontMetricsF noteMetrics(where.noteFont);

    // The column is as wide as its widest line and as high as the shown lines with their gaps. The
    // placing of the lines below must step down by the same amounts, or the column is no longer
    // centred.
    double columnWidth = readingMetrics.horizontalAdvance(readingText);
    double columnHeight = readingMetrics.height();
    if (shape.conditionLine) {
        columnWidth = std::max(columnWidth, conditionMetrics.horizontalAdvance(condition));
        columnHeight += shape.columnSpacing + conditionMetrics.height();
    }
    if (shape.sampleNoteLine) {
        columnWidth = std::max(columnWidth, noteMetrics.horizontalAdvance(sampleNote));
        columnHeight += shape.columnSpacing + noteMetrics.height();
    }
    columnWidth = std::min(columnWidth, room);
    const double rowWidth = shape.markFrame.width() + shape.spacing + columnWidth;
    // Mark and text are centred as one row: 150 wide with a mark of 25, a gap of 7 and a column of
    // 60 leaves 58, so x starts at 29 and the text at 61.
    double x = std::max(0.0, (size.width() - rowWidth) / 2);
    where.mark = QRectF(x, (size.height() - shape.markFrame.height()) / 2, shape.markFrame.width(),
                        shape.markFrame.height());
    x += shape.markFrame.width() + shape.spacing;

    double y = (size.height() - columnHeight) / 2;
    where.reading = QRectF(x, y, columnWidth, readingMetrics.height());
    y += readingMetrics.height();
    if (shape.conditionLine) {
        y += shape.columnSpacing;
        where.condition = QRectF(x, y, columnWidth, conditionMetrics.height());
        where.conditionText = conditionMetrics.elidedText(condition, Qt::ElideRight, columnWidth);
        y += conditionMetrics.height();
    }
    if (shape.sampleNoteLine) {
        y += shape.columnSpacing;
        where.note = QRectF(x, y, columnWidth, noteMetrics.height());
    }
    return where;
}

void WeatherWidgetFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const bool dark = m_environment.darkAppearance;
    const Layout shape = layout(m_metrics, m_sample);
    // A stopped animation can hold a value between 0 and 1, so currentValue() counts only while it
    // runs.
    const double fade = isTransitionRunning() ? m_transition->currentValue().toDouble() : 1.0;

    const QString readingText = reading(m_temperature);
    const Placement where = place(shape, QSizeF(size()), font(), readingText, m_condition);

    // The fade covers the mark and the reading; restore() brings back full opacity for the lines
    // below them.
    painter.save();
    painter.setOpacity(fade);
    SymbolCatalog::paint(painter, where.mark, markSymbol(m_temperature, m_symbol), shape.markFontSize,
                         leadColor(m_temperature, m_symbol, dark));
    painter.setFont(where.readingFont);
    painter.setPen(WidgetStyle::primary(dark));
    painter.drawText(where.reading, Qt::AlignLeft | Qt::AlignVCenter, readingText);
    painter.restore();
    if (shape.conditionLine) {
        painter.setFont(where.conditionFont);
        painter.setPen(WidgetStyle::secondary(dark));
        painter.drawText(where.condition, Qt::AlignLeft | Qt::AlignVCenter, where.conditionText);
    }
    if (shape.sampleNoteLine) {
        painter.setFont(where.noteFont);
        painter.setPen(WidgetStyle::secondary(dark));
        // place() has already shortened the condition but gives only a rect for the note, so the
        // note is elided here.
        const QFontMetricsF noteMetrics(where.noteFont);
        painter.drawText(where.note, Qt::AlignLeft | Qt::AlignVCenter,
                         noteMetrics.elidedText(sampleNote, Qt::ElideRight, where.note.width()));
    }
}

} // namespace pierlane
