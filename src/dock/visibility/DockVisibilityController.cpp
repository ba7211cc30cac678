#include "dock/visibility/DockVisibilityController.h"

#include "dock/visibility/SystemDockManager.h"
#include "dock/model/DockStore.h"
#include "platform/AppNotifications.h"

#include <QScreen>
#include <QWidget>

namespace pierlane {

DockVisibilityController::DockVisibilityController(QWidget& panel, DockStore& store,
                                                   DockBehaviorPreferences preferences,
                                                   DockVisibilityEnvironment environment,
                                                   std::function<void(QScreen*)> rebuild, QObject* parent)
    : QObject(parent)
    , m_panel(&panel)
    , m_store(store)
    , m_preferences(preferences)
    , m_environment(environment)
    , m_rebuild(std::move(rebuild))
{
    if (m_environment.observesSystemEvents) {
        SystemDockManager& systemDock = SystemDockManager::shared();
        m_systemDockEnabled = systemDock.enabled();
        // Kept for the screen-edge trigger, which is not built yet.
        m_systemDockObservation = connect(&systemDock, &SystemDockManager::enabledChanged, this,
                                          [this](bool enabled) { m_systemDockEnabled = enabled; });
    }
}

DockVisibilityController::~DockVisibilityController()
{
    disconnect(m_systemDockObservation);
}

void DockVisibilityController::updateMonitors()
{
}

void DockVisibilityController::evaluate()
{
    if (m_manuallyHidden || blocked() || !m_windowGate.ready())
        return;
    if (m_hidden)
        showPanel();
}

void DockVisibilityController::layout(QScreen* screen, const QRectF& frame, bool animatedResize, bool liveResize)
{
    Q_UNUSED(animatedResize);
    Q_UNUSED(liveResize);
    m_targetScreen = screen;
    m_shownFrame = frame;
    m_hasFrame = true;
    if (!m_panel)
        return;
    if (blocked()) {
        // Between transitions only the frame is remembered.
        hidePanel();
        return;
    }
    m_windowGate.accept();
    place();
    if (m_manuallyHidden) {
        hidePanel();
        return;
    }
    // Auto-hide has no slide yet: the dock stays shown.
    showPanel();
}

void DockVisibilityController::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    if (suspended) {
        m_windowGate.invalidate();
        publishCompositorSuspension();
        hidePanel();
        return;
    }
    if (m_hasFrame && m_panel && !blocked()) {
        m_windowGate.accept();
        place();
        if (!m_manuallyHidden)
            showPanel();
    }
    publishCompositorSuspension();
}

void DockVisibilityController::toggleManually()
{
    m_manuallyHidden = !m_manuallyHidden;
    if (m_manuallyHidden) {
        hidePanel();
        return;
    }
    evaluate();
}

void DockVisibilityController::stop()
{
    m_stopped = true;
    disconnect(m_systemDockObservation);
    m_windowGate.invalidate();
}

void DockVisibilityController::place()
{
    m_panel->setGeometry(m_shownFrame.toRect());
}

void DockVisibilityController::showPanel()
{
    if (!m_panel)
        return;
    m_hidden = false;
    m_panel->show();
    synchronizeContentVisibility(true);
}

void DockVisibilityController::hidePanel()
{
    m_hidden = true;
    if (m_panel)
        m_panel->hide();
    synchronizeContentVisibility(false);
}

void DockVisibilityController::synchronizeContentVisibility(bool visible)
{
    if (m_store.dockVisible() == visible)
        return;
    if (visible)
        m_store.refreshDefaultAppOrder(DefaultAppUsageProjection::Boundary::dockRevealed);
    m_store.setDockVisible(visible);
    if (!m_store.isPreview() && m_store.servicesRunning())
        m_store.syncServices();
}

void DockVisibilityController::publishCompositorSuspension()
{
    const bool suspended = blocked();
    if (suspended == m_publishedSuspension || !m_panel)
        return;
    m_publishedSuspension = suspended;
    AppNotifications::instance().post(NotificationName::compositorSuspensionChanged,
                                      QVariant::fromValue<QObject*>(m_panel.data()),
                                      QVariantMap{{QStringLiteral("suspended"), suspended}});
}

} // namespace pierlane
