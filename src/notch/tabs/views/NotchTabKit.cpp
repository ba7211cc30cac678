/*
 * Holds shared pieces for the notch's tabs: a fixed sample date, a button with its own fill and
 * ink, and a helper that rebuilds a host's content. The button adds its fill beneath the base
 * class's background. The helper gathers bursts of requests into one rebuild on the next pass of
 * the event loop.
 */
#include "notch/tabs/views/NotchTabKit.h"

#include "notch/tabs/views/NotchPressStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>
#include <QVBoxLayout>

namespace pierlane {

QDateTime notchSampleDate()
{
    return QDateTime::fromSecsSinceEpoch(1'790'416'800, QTimeZone::utc());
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
    // A button without text gets an empty accessible name, so its maker must set one afterwards.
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
    // The font size is rounded but the symbol size is cut off: 11.5 gives a 12 px font and an 11
    // px symbol.
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    setFont(font);
    setSymbolSize(int(size));
}

void NotchPressButton::paintBackground(QPainter& painter, const QRectF& bounds)
{
    if (m_fill) {
        // Without a radius the ends are half circles: a height of 24 gives 12.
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
    // now() adds to the host's layout, so one must exist; a layout the host already has is kept.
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
            // A direct now() may have run since the request and cleared the flag; this queued call
            // then does nothing.
            if (m_pending)
                now();
        },
        Qt::QueuedConnection);
}

void NotchRebuild::now()
{
    // Cleared before building, so a request made during the build queues another pass.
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
