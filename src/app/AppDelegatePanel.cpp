// The dock panel's frame and the switch between the replacement dock and the
// system Dock.

#include "app/AppDelegate.h"

#include "app/DockPanelLayout.h"
#include "app/FloatingDockPanel.h"
#include "widgets/OverlayPrivacyController.h"
#include "app/StatusMenu.h"
#include "dock/apps/NativeDockPeek.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/DockComposition.h"
#include "dock/model/DockStore.h"
#include "dock/view/DockHostingView.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/view/DockTheme.h"
#include "dock/model/DockThemeObserver.h"
#include "dock/view/DockView.h"
#include "dock/visibility/DockVisibilityController.h"
#include "notch/NotchPanelController.h"
#include "platform/SystemAppearance.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

namespace pierlane {

void AppDelegate::updatePanel(QScreen* preferred, bool animatedResize, bool liveResize)
{
    if (!m_dock)
        return;
    // The screen: the preferred one, the last one, the main one, any.
    QList<const QScreen*> screens;
    for (QScreen* candidate : QGuiApplication::screens())
        screens.append(candidate);
    QScreen* screen = const_cast<QScreen*>(DockPanelLayout::chooseScreen(
        screens, m_laidOutScreen.data(), preferred, QGuiApplication::primaryScreen()));
    if (!screen)
        return;

    // The configuration as drawn: a shared presentation, when one is set,
    // applied over the store's own.
    DockConfiguration configuration = m_store->configuration();
    if (const std::optional<SharedDockPresentation>& shared = m_store->sharedPresentation())
        configuration = shared->applying(configuration);

    // The composition and the frame resting on the screen's bottom edge.
    const int runningCount =
        m_store->runningApps() ? static_cast<int>(m_store->runningApps()->rightApps(configuration).size()) : 0;
    const DockPanelLayout::ScreenGeometry geometry = DockPanelLayout::geometryOf(*screen);
    const double available = DockPanelLayout::availableWidth(geometry.frame.width());
    const DockComposition composition =
        DockComposition::resolve(configuration, runningCount, available, m_store->layoutContext(), false);
    const QRectF frame = DockPanelLayout::panelFrame(geometry, composition.width, configuration.height).frame;

    // The services follow the widgets that are really laid out.
    const QSet<QUuid> rendered = m_store->renderedContentIDs(composition, frame.height(), frame.width());
    if (!m_store->renderedWidgetIDs() || *m_store->renderedWidgetIDs() != rendered) {
        m_store->setRenderedWidgetIDs(rendered);
        m_store->syncServices();
    }

    // While the dock is between Spaces, asleep or suspended only the
    // frame moves on; no view is touched.
    if (m_visibility
        && (m_visibility->switching() || m_visibility->missionControl() || m_visibility->sleeping()
            || m_visibility->suspended())) {
        m_visibility->layout(screen, frame, false, liveResize);
        return;
    }

    // The hosted dock view is rebuilt only when the available width changes.
    auto makeView = [this, available] {
        return new DockView(*m_store, m_store->runningApps(), m_store->theme(), m_music->nowPlaying(), available,
                            true, nullptr, std::nullopt, std::nullopt, m_environment.motionTrace, m_widgetServices);
    };
    if (!m_hosting) {
        m_hosting = new DockHostingView(makeView());
        m_surface = new DockSurfaceView(*m_environment.notifications, m_hosting, m_environment.compositing, nullptr,
                                        m_environment.motionTrace);
        m_hostedWidth = available;
    } else if (m_hostedWidth != available) {
        m_hosting->setRootView(makeView());
        m_hostedWidth = available;
    }
    // The strip's colours follow the look the surface really draws.
    if (DockView* root = m_hosting->rootView())
        root->setPanelSurface(m_surface);

    // The surface's look.
    const bool systemIsDark = m_store->theme() && m_store->theme()->systemIsDark();
    const DockConfiguration surfaceLook =
        DockTheme(configuration.appearance, systemIsDark).surfaceConfiguration(configuration);
    if (m_surface) {
        m_surface->update(surfaceLook, m_store->appearance().reduceTransparency(), m_store->musicModeVisible());
        m_surface->mount(*m_dock);
    }

    // The panel casts its shadow unless the glass settings turn it off.
    m_dock->setHasShadow(!surfaceLook.glassSettings || surfaceLook.glassSettings->shadow);

    // The visibility controller moves the panel only when something changed.
    if (!m_laidOutFrame || *m_laidOutFrame != frame || m_laidOutScreen != screen) {
        if (m_visibility)
            m_visibility->layout(screen, frame, animatedResize, liveResize);
        m_laidOutFrame = frame;
        m_laidOutScreen = screen;
    }

    // The shadow follows the new frame and look: whoever draws it draws it
    // again.
    m_dock->invalidateShadow();
}

void AppDelegate::applyOriginalDockMode()
{
    auto dockEnabled = [this] { return m_store->surfacePreferences()->dockEnabled(); };

    if (!dockEnabled())
        m_nativeDockPeek->cancel();
    m_store->syncServices();
    if (m_visibility)
        m_visibility->setSuspended(!dockEnabled() || overlayPrivacy().presentationMode());
    if (m_notch)
        m_notch->sync();
    if (m_originalDockItem)
        m_originalDockItem->setChecked(!dockEnabled());
    if (m_resumeDockItem)
        m_resumeDockItem->setVisible(!dockEnabled());
    refreshNotchItem();
    if (!dockEnabled() && m_status)
        m_status->setToolTip(QStringLiteral("System dock active · Enable PierLane from this menu"));
    scheduleSystemDockHandoff();
}

} // namespace pierlane
