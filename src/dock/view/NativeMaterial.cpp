/*
 * Builds a mouse-transparent DockSurfaceView around an empty widget and hands it the material's
 * three fields; later redraws reuse that view through updateView.
 */
#include "dock/view/NativeMaterial.h"

#include "dock/view/DockSurfaceView.h"

#include <QWidget>

namespace pierlane {

DockSurfaceView* NativeMaterial::makeView(AppNotifications& notifications, QWidget* parent,
                                          WindowCompositing* compositing) const
{
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* view = new DockSurfaceView(notifications, content, compositing, parent);
    view->setObjectName(QStringLiteral("dock-native-material"));
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    updateView(*view);
    // Without a parent the view would open as a window of its own, so it is left hidden.
    if (parent)
        view->show();
    return view;
}

void NativeMaterial::updateView(DockSurfaceView& view) const
{
    view.update(configuration, reduceTransparency, musicSurface);
}

} // namespace pierlane
