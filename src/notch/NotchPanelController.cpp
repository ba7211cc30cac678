#include "notch/NotchPanelController.h"

#include "dock/model/DockStore.h"

namespace pierlane {

NotchPanelController::NotchPanelController(DockStore& store, QWidget& dock, NotchPreferences& preferences,
                                           QWidget* panel, NotchFrameAnimator frameAnimator, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_dock(&dock)
    , m_preferences(preferences)
    , m_panel(panel)
    , m_frameAnimator(frameAnimator)
{
    QPointer<NotchPanelController> self(this);
    m_store.companionOpenHandler = [self](NotchActivity activity, bool transferMusic) {
        return self && self->requestOpen(activity, transferMusic);
    };
}

bool NotchPanelController::requestOpen(NotchActivity activity, bool transferMusic)
{
    Q_UNUSED(activity);
    Q_UNUSED(transferMusic);
    return false;
}

void NotchPanelController::sync()
{
}

void NotchPanelController::close()
{
    m_closed = true;
    if (m_panel)
        m_panel->hide();
    m_store.companionOpenHandler = nullptr;
}

} // namespace pierlane
