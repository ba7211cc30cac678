#include "dock/view/DockSurfaceView.h"

#include "dock/view/DockHostingView.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

DockSurfaceView::DockSurfaceView(DockHostingView* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("dock-surface"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
    }
}

DockHostingView* DockSurfaceView::content() const
{
    return m_content;
}

void DockSurfaceView::mount(QWidget& panel)
{
    if (m_panel != &panel) {
        if (m_panel)
            m_panel->removeEventFilter(this);
        m_panel = &panel;
        setParent(&panel);
        panel.installEventFilter(this);
        show();
    }
    synchronizeContentBounds();
}

void DockSurfaceView::synchronizeContentBounds()
{
    if (m_panel)
        setGeometry(m_panel->rect());
    if (m_content)
        m_content->setGeometry(rect());
}

void DockSurfaceView::update(const DockConfiguration& surfaceConfiguration, bool reduceTransparency,
                             bool musicSurface)
{
    m_configuration = surfaceConfiguration;
    m_reduceTransparency = reduceTransparency;
    m_musicSurface = musicSurface;
    QWidget::update();
}

bool DockSurfaceView::drawsSolid() const
{
    return m_configuration && (m_reduceTransparency || m_configuration->material == DockMaterial::solid);
}

QColor DockSurfaceView::fillColor() const
{
    if (!m_configuration)
        return {};
    if (drawsSolid())
        return solidColor;
    QColor color = lightStandInColor;
    const double opacity = m_configuration->opacity;
    color.setAlphaF(std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0);
    return color;
}

bool DockSurfaceView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::Resize)
        synchronizeContentBounds();
    return QWidget::eventFilter(watched, event);
}

void DockSurfaceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}

void DockSurfaceView::paintEvent(QPaintEvent*)
{
    const QColor fill = fillColor();
    if (!fill.isValid())
        return;
    const QRectF bounds = rect();
    const double configured = m_configuration->radius;
    const double radius = std::clamp(std::isfinite(configured) ? configured : 0.0, 0.0,
                                     std::min(bounds.width(), bounds.height()) / 2);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, radius, radius);
}

} // namespace pierlane
