#include "dock/view/DockHostingView.h"

#include "dock/view/DockView.h"

namespace pierlane {

DockHostingView::DockHostingView(DockView* rootView, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dock-hosting"));
    setAttribute(Qt::WA_TranslucentBackground);
    setRootView(rootView);
}

void DockHostingView::setRootView(DockView* rootView)
{
    if (rootView == m_rootView)
        return;
    delete m_rootView.data();
    m_rootView = rootView;
    if (!rootView)
        return;
    rootView->setParent(this);
    rootView->setGeometry(rect());
    rootView->show();
}

void DockHostingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_rootView)
        m_rootView->setGeometry(rect());
}

} // namespace pierlane
