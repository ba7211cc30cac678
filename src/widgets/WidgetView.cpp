#include "widgets/WidgetView.h"

#include "dock/model/DockStore.h"
#include "widgets/SymbolCatalog.h"
#include "widgets/WidgetStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierlane {

WidgetView::WidgetView(DockStore& store, const DockWidget& widget, double width, std::optional<double> previewHeight,
                       std::optional<QColor> ambientTint, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_widget(widget)
    , m_width(width)
    , m_previewHeight(previewHeight)
    , m_ambientTint(ambientTint)
{
    setObjectName(QStringLiteral("widget-") + widget.id.toString(QUuid::WithoutBraces).toUpper());
    setAccessibleName(title(widget.kind));
}

void WidgetView::setContentConfiguration(const std::optional<DockConfiguration>& configuration)
{
    m_contentConfiguration = configuration;
    updateGeometry();
    update();
}

DockConfiguration WidgetView::configuration() const
{
    return m_contentConfiguration ? *m_contentConfiguration : m_store.displayedConfiguration();
}

double WidgetView::widgetHeight() const
{
    if (m_previewHeight)
        return *m_previewHeight;
    const DockConfiguration current = configuration();
    const double height = std::isfinite(current.height) ? current.height : 64;
    double padding = std::isfinite(current.padding) ? std::clamp(current.padding, 4.0, 16.0) : 4.0;
    padding = std::min(padding, std::max(4.0, (height - 36) / 2));
    return std::max(0.0, (height - 2 * padding) * m_widget.heightFraction);
}

QSize WidgetView::sizeHint() const
{
    return QSize(int(std::ceil(m_width)), int(std::ceil(widgetHeight())));
}

void WidgetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    const double radius = std::min(14.0, plate.height() / 2);
    path.addRoundedRect(plate, radius, radius);
    painter.fillPath(path, WidgetStyle::surface());
    const QColor ink = WidgetStyle::secondary(true);
    const double glyph = std::min(18.0, plate.height() * 0.4);
    SymbolCatalog::paint(painter, QRectF(plate.left(), plate.top() + 4, plate.width(), plate.height() * 0.55),
                         symbol(m_widget.kind), glyph, ink);
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(plate.left() + 4, plate.center().y(), plate.width() - 8, plate.height() / 2),
                     Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(title(m_widget.kind), Qt::ElideRight, int(plate.width() - 8)));
}

} // namespace pierlane
