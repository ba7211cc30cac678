#include "onboarding/DockPermissionNotice.h"

#include "dock/model/DockStore.h"
#include "widgets/WidgetStyle.h"

#include <QPainter>

namespace pierlane {

DockPermissionNotice::DockPermissionNotice(DockStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
{
    setObjectName(QStringLiteral("dock-permission-notice"));
}

DockStore* DockPermissionNotice::store() const
{
    return m_store;
}

void DockPermissionNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), WidgetStyle::surface());
}

} // namespace pierlane
