#include "notch/tabs/views/NotchTabKit.h"

#include "notch/tabs/NotchPressStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

QDateTime notchSampleDate()
{
    return QDateTime::fromSecsSinceEpoch(1'790'416'800, QTimeZone::utc());
}

namespace {

void styleText(QLabel* label, double size, QFont::Weight weight, const QColor& color)
{
    QFont font = label->font();
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setTextFormat(Qt::PlainText);
}

double widestDigit(const QFontMetricsF& metrics)
{
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

} // namespace

double NotchDigitsLabel::digitsWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double cell = widestDigit(metrics);
    double width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

NotchDigitsLabel::NotchDigitsLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

void NotchDigitsLabel::setCountingText(const QString& text, bool countsDown, bool reduceMotion)
{
    if (text == this->text())
        return;
    const QString leaving = this->text();
    setText(text);
    if (reduceMotion || leaving.isEmpty() || leaving.size() != text.size()) {
        if (m_roll)
            m_roll->stop();
        m_leaving.clear();
        m_progress = 1;
        update();
        return;
    }
    if (!m_roll) {
        m_roll = new QVariantAnimation(this);
        m_roll->setStartValue(0.0);
        m_roll->setEndValue(1.0);
        m_roll->setDuration(int(transitionDuration * 1000));
        m_roll->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_roll, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_progress = value.toDouble();
            update();
        });
        connect(m_roll, &QVariantAnimation::finished, this, [this] {
            m_leaving.clear();
            m_progress = 1;
            update();
        });
    }
    m_roll->stop();
    m_leaving = leaving;
    m_countsDown = countsDown;
    m_progress = 0;
    m_roll->start();
}

QSize NotchDigitsLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(digitsWidth(font(), text()))) + margins.left() + margins.right(),
                 int(std::ceil(QFontMetricsF(font()).height())) + margins.top() + margins.bottom());
}

namespace {

// Each digit centred in the widest digit's cell; while `progress` < 1 the
// digits that differ from `leaving` roll from the old to the new value.
void drawDigits(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& shown,
                const QString& leaving, double progress, bool countsDown)
{
    const QFontMetricsF metrics(painter.font());
    const double cell = widestDigit(metrics);
    const double width = NotchDigitsLabel::digitsWidth(painter.font(), shown);
    double x = box.left();
    if (alignment & Qt::AlignHCenter)
        x += (box.width() - width) / 2;
    else if (alignment & Qt::AlignRight)
        x += box.width() - width;
    const int flags = int(Qt::AlignHCenter | (alignment & Qt::AlignVertical_Mask)) | Qt::TextSingleLine;
    const bool rolling = progress < 1 && leaving.size() == shown.size();
    // Counting down, the new digit comes from above and the old one leaves
    // downward.
    const double travel = box.height() * (countsDown ? 1 : -1);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        const double advance = c.isDigit() ? cell : metrics.horizontalAdvance(c);
        const QRectF slot(x, box.top(), advance, box.height());
        if (rolling && leaving.at(i) != c) {
            const double opacity = painter.opacity();
            painter.setOpacity(opacity * (1 - progress));
            painter.drawText(slot.translated(0, travel * progress), flags, QString(leaving.at(i)));
            painter.setOpacity(opacity * progress);
            painter.drawText(slot.translated(0, -travel * (1 - progress)), flags, QString(c));
            painter.setOpacity(opacity);
        } else {
            painter.drawText(slot, flags, QString(c));
        }
        x += advance;
    }
}

} // namespace

void NotchDigitsLabel::paintDigits(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text)
{
    drawDigits(painter, box, alignment, text, QString(), 1, true);
}

void NotchDigitsLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRectF box = QRectF(contentsRect());
    painter.setClipRect(box);
    drawDigits(painter, box, alignment(), text(), m_leaving, m_progress, m_countsDown);
}

NotchDigitsLabel* notchDigits(const QString& text, double size, QFont::Weight weight, const QColor& color,
                              QWidget* parent)
{
    auto* label = new NotchDigitsLabel(text, parent);
    styleText(label, size, weight, color);
    return label;
}

QLabel* notchText(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent,
                  int lines)
{
    auto* label = new QLabel(text, parent);
    styleText(label, size, weight, color);
    if (lines > 1) {
        label->setWordWrap(true);
        label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines + 2);
    }
    return label;
}

NotchPressButton::NotchPressButton(SystemAppearance& appearance, const QString& text, const QString& symbol,
                                   QWidget* parent)
    : CompanionButton(appearance, NotchPressStyle::style(), parent)
{
    setLabel(text, symbol);
}

NotchPressButton::NotchPressButton(const QString& text, const QString& symbol, QWidget* parent)
    : CompanionButton(NotchPressStyle::style(), parent)
{
    setLabel(text, symbol);
}

NotchPressButton* NotchPressButton::make(SystemAppearance* appearance, const QString& text, const QString& symbol,
                                         QWidget* parent)
{
    if (appearance)
        return new NotchPressButton(*appearance, text, symbol, parent);
    return new NotchPressButton(text, symbol, parent);
}

void NotchPressButton::setLabel(const QString& text, const QString& symbol)
{
    setText(text);
    setAccessibleName(text);
    if (!symbol.isEmpty())
        setSymbol(symbol);
    setInk(Qt::white);
}

void NotchPressButton::setInk(const QColor& ink)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::ButtonText, ink);
    setPalette(palette);
}

void NotchPressButton::setFill(const QColor& fill, std::optional<double> radius)
{
    m_fill = fill;
    m_radius = radius;
    update();
}

void NotchPressButton::setFontSize(double size, QFont::Weight weight)
{
    QFont font = this->font();
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    setFont(font);
    setSymbolSize(int(size));
}

void NotchPressButton::paintBackground(QPainter& painter, const QRectF& bounds)
{
    if (m_fill) {
        const double radius = m_radius.value_or(bounds.height() / 2);
        QPainterPath path;
        path.addRoundedRect(bounds, radius, radius);
        painter.fillPath(path, *m_fill);
    }
    CompanionButton::paintBackground(painter, bounds);
}

NotchRebuild::NotchRebuild(QWidget* host, std::function<QWidget*()> build)
    : QObject(host)
    , m_host(host)
    , m_build(std::move(build))
{
    if (!host->layout()) {
        auto* layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
}

void NotchRebuild::request()
{
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_pending)
                now();
        },
        Qt::QueuedConnection);
}

void NotchRebuild::now()
{
    m_pending = false;
    if (m_content) {
        // Out of the tab at once; deleted once control is back in the loop,
        // since the change may come from one of its own buttons.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    m_content = m_build();
    m_host->layout()->addWidget(m_content);
}

} // namespace pierlane
