// The status item's menu and the delegate's action methods behind it.

#include "app/AppDelegate.h"
#include "app/DockFirstExposure.h"

#include "widgets/OverlayPrivacyController.h"
#include "app/StatusMenu.h"
#include "app/DeskToolsHost.h"
#include "dock/model/DockStore.h"
#include "dock/services/DockLiveServices.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/visibility/DockBehaviorPreferences.h"
#include "dock/visibility/DockVisibilityController.h"
#include "dock/model/NotchPreferences.h"
#include "platform/LoginItem.h"
#include "platform/UserDefaults.h"
#include "support/UpdateService.h"
#include "widgets/live/FocusService.h"
#include "widgets/utility/UtilityKit.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace pierlane {

// Wraps the delegate's methods as callbacks, reads the starting check marks, constructs the menu
// and then keeps pointers to the items that change later. The store, both OCR hot keys, the update
// service, the defaults and the login item are dereferenced unchecked, so they must exist by now.
void AppDelegate::buildStatusMenu()
{
    QPointer<AppDelegate> self(this);
    // Every action holds the delegate weakly.
    auto call = [self](void (AppDelegate::*method)()) {
        return [self, method] {
            if (self)
                (self.data()->*method)();
        };
    };
    // For entries with a check mark: the action travels along, so the method can set the mark to
    // the state that was really reached.
    auto callWithSender = [self](void (AppDelegate::*method)(QAction*)) {
        return [self, method](QAction* sender) {
            if (self)
                (self.data()->*method)(sender);
        };
    };

    StatusMenuActions actions;
    actions.openEditor = call(&AppDelegate::openEditor);
    actions.toggleDock = call(&AppDelegate::toggleDock);
    actions.toggleAutohide = callWithSender(&AppDelegate::toggleAutohide);
    actions.toggleLogin = callWithSender(&AppDelegate::toggleLogin);
    actions.useOriginalDock = call(&AppDelegate::useOriginalDock);
    actions.enablePierLane = call(&AppDelegate::enablePierLane);
    actions.copyLatestClip = call(&AppDelegate::copyLatestClip);
    actions.openFileShelf = call(&AppDelegate::openFileShelf);
    actions.toggleStayAwake = callWithSender(&AppDelegate::toggleStayAwake);
    actions.sampleColor = call(&AppDelegate::sampleColor);
    actions.cleanCopiedLink = call(&AppDelegate::cleanCopiedLink);
    actions.openPresentationPDF = call(&AppDelegate::openPresentationPDF);
    actions.openRecorder = call(&AppDelegate::openRecorder);
    actions.openOCR = call(&AppDelegate::openOCR);
    actions.openLocalUtilities = call(&AppDelegate::openLocalUtilities);
    actions.openPDFWorkbench = call(&AppDelegate::openPDFWorkbench);
    actions.openTeleprompter = call(&AppDelegate::openTeleprompter);
    actions.copyScreenText = call(&AppDelegate::copyScreenText);
    actions.copySelectedAreaText = call(&AppDelegate::copySelectedAreaText);
    actions.toggleNotch = call(&AppDelegate::toggleNotch);
    actions.togglePresentation = call(&AppDelegate::togglePresentation);
    actions.showWelcome = call(&AppDelegate::showWelcome);
    actions.quit = call(&AppDelegate::applicationShouldTerminate);

    StatusMenuChecks checks;
    // Without a visibility controller auto-hide shows as off, whatever the defaults hold; a key
    // never written counts as off too.
    checks.autoHide = m_visibility && m_environment.defaults->boolValue(StatusMenu::autoHideKey).value_or(false);
    // An answer recorded at launch wins over the login item's own status, and of the statuses only
    // enabled counts as on.
    checks.loginEnabled = m_loginCheckedAtLaunch.value_or(m_environment.loginItem->status() == LoginItemStatus::enabled);
    checks.stayAwake = m_utilityServices->utilities() && m_utilityServices->utilities()->stayAwake();
    checks.notchEnabled = m_store->notchPreferences().enabled();

    StatusItemPlace place;
    place.trayAvailable = m_environment.trayAvailable;
    place.trayWatch = m_environment.trayWatch.get();
    place.buttonRole = m_environment.statusWindowRole.get();
    m_status = std::make_unique<StatusMenu>(std::move(actions), checks, *m_ocrHotKey, *m_ocrAreaHotKey,
                                            *m_environment.updates, nullptr, std::move(place));
    // applyOriginalDockMode() updates the first two of these items and tests them for null,
    // because it can run while there is no menu yet.
    m_originalDockItem = m_status->originalDockItem();
    m_resumeDockItem = m_status->resumeDockItem();
    m_notchItem = m_status->notchItem();
    m_presentationItem = m_status->presentationItem();

    // The items the launch and the subscriptions have set so far.
    m_presentationItem->setChecked(overlayPrivacy().presentationMode());
    // Repeats what applyOriginalDockMode() does to the items, for a mode settled before they
    // existed. With the dock disabled, the original-dock item is checked, the resume item is
    // visible and the tooltip names the system dock; with it enabled, the first is unchecked and
    // the second hidden.
    const bool dockEnabled = m_store->surfacePreferences()->dockEnabled();
    m_originalDockItem->setChecked(!dockEnabled);
    m_resumeDockItem->setVisible(!dockEnabled);
    if (!dockEnabled)
        m_status->setToolTip(QStringLiteral("System dock active · Enable PierLane from this menu"));
}

StatusMenu* AppDelegate::status()
{
    return ensureStatusMenu();
}

// Builds the menu on the first call and returns that same one afterwards. Several routes lead
// here, so the test of m_status is what keeps the menu single. Once the delegate has terminated no
// menu is built any more, and the result is null if there was none, which callers have to check.
StatusMenu* AppDelegate::ensureStatusMenu()
{
    if (!m_status && !m_terminated) {
        // Whichever route came first, the wait for the dock's first exposure ends here.
        m_dockShownWatch.reset();
        // The menu claims the hot keys as it is built: their display is
        // opened first, so each claim answers at once.
        connectSessionBackends();
        buildStatusMenu();
    }
    return m_status.get();
}

void AppDelegate::connectSessionBackends()
{
    // The list is moved out before it runs, so each connection is made once: a second call finds
    // it empty, and a connection that adds another does not disturb this loop.
    std::vector<std::function<void()>> connections = std::move(m_environment.connectOnceDockShows);
    m_environment.connectOnceDockShows.clear();
    for (const std::function<void()>& connection : connections)
        connection();
    // Asked after the loop, because the notification backend is opened by one of those
    // connections. The exchange leaves null behind, so the question is put once, and its answer
    // replaces the estimate made at launch. A focus service that already exists is told the new
    // answer.
    if (std::function<bool()> reach = std::exchange(m_environment.focusNotificationsReachBus, nullptr)) {
        m_environment.focusNotificationsInstalled = reach();
        if (FocusService* focus = m_liveServices->focus())
            focus->setNotifications(m_environment.focusNotifications.get(), m_environment.focusNotificationsInstalled);
    }
}

// Sets up the triggers for the menu: a context-menu request on the dock, the dock's first exposure
// and a one-second timer. The earliest builds it and the others then find it built. Without a dock
// only the timer is left.
void AppDelegate::buildStatusMenuAfterDockShows()
{
    QPointer<AppDelegate> self(this);
    // Without a system tray the same menu opens from the dock itself too (a
    // tray may come or go later, so the question is asked at each request).
    if (m_dock) {
        // With this policy Qt emits customContextMenuRequested instead of calling the widget's own
        // context menu handler.
        m_dock->setContextMenuPolicy(Qt::CustomContextMenu);
        // The request itself may build the menu, and only then is it known whether there is a tray
        // icon; with one, no popup opens here. The position arrives in the dock's coordinates,
        // while popup() expects global ones.
        connect(m_dock, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
            StatusMenu* status = ensureStatusMenu();
            if (status && m_dock && !status->trayIcon())
                status->menu()->popup(m_dock->mapToGlobal(position));
        });
        // The callback does nothing after ensureStatusMenu(), since the call that builds the menu
        // also destroys this watch.
        m_dockShownWatch = std::make_unique<DockFirstExposure>(*m_dock, [self] {
            if (self)
                self->ensureStatusMenu();
        });
    }
    // A dock the window manager never puts on screen must not leave the
    // desktop without the status item.
    QTimer::singleShot(1000, this, &AppDelegate::ensureStatusMenu);
}

// Nothing is lost when there is no menu yet: buildStatusMenu() reads the same preference for its
// first check mark.
void AppDelegate::refreshNotchItem()
{
    if (m_status)
        m_status->refreshNotchItem(m_store->notchPreferences().enabled());
}

// Ignored in presentation mode, during which applyOriginalDockMode() keeps the visibility
// controller suspended.
void AppDelegate::toggleDock()
{
    if (overlayPrivacy().presentationMode())
        return;
    if (m_visibility)
        m_visibility->toggleManually();
}

// StatusMenu does the toggling on the defaults; the two callbacks tell it whether a visibility
// controller exists and bring that controller up to date.
void AppDelegate::toggleAutohide(QAction* sender)
{
    const bool checked = StatusMenu::toggleAutohide(
        *m_environment.defaults, [this] { return m_visibility != nullptr; },
        [this] {
            if (!m_visibility)
                return;
            // The preferences are read afresh from the defaults, so the new value has to be stored
            // before this callback runs. Monitors are updated before the evaluation, which then
            // works under the new setting.
            m_visibility->setPreferences(DockBehaviorPreferences(*m_environment.defaults));
            m_visibility->updateMonitors();
            m_visibility->evaluate();
        });
    // The mark is set from the outcome, not from the click: without a controller it ends up
    // unchecked even if the toggle answered true.
    if (sender)
        sender->setChecked(checked && m_visibility);
}

void AppDelegate::toggleLogin(QAction* sender)
{
    const std::optional<bool> checked = StatusMenu::toggleLogin(
        *m_environment.loginItem, [this](const QString& message) { m_store->setMessage(message); });
    // No value means there is no state to show, so the item's mark is left as it is.
    if (checked && sender)
        sender->setChecked(*checked);
}

// Writes the preference and nothing else; the suspension of the dock and the menu marks are the
// work of applyOriginalDockMode().
void AppDelegate::useOriginalDock()
{
    m_store->surfacePreferences()->setDockEnabled(false);
}

void AppDelegate::enablePierLane()
{
    m_store->surfacePreferences()->setDockEnabled(true);
}

void AppDelegate::showWelcome()
{
    // The replacement dock is switched back on first if the system dock is in use. Expansion is
    // cleared before the onboarding is made visible, so it appears collapsed whatever state it was
    // left in.
    if (!m_store->surfacePreferences()->dockEnabled())
        enablePierLane();
    m_store->setOnboardingExpanded(false);
    m_store->setOnboardingVisible(true);
}

void AppDelegate::checkForUpdates()
{
    m_environment.updates->checkForUpdates();
}

// Opens the clipboard history; no clip is copied by this method itself.
void AppDelegate::copyLatestClip()
{
    m_deskTools->showClipboardHistory();
}

void AppDelegate::openFileShelf()
{
    // Both conditions must hold, otherwise the request is dropped without a message.
    if (m_store->canUseCompanion() && m_store->surfacePreferences()->dockEnabled())
        m_deskTools->showFileShelf(m_store.get());
}

// Without a utility kit nothing is toggled and the item's mark is not touched. Otherwise the mark
// takes the state StatusMenu returns after working through the kit's getter and setter.
void AppDelegate::toggleStayAwake(QAction* sender)
{
    UtilityKit* kit = m_utilityServices->utilities();
    if (!kit)
        return;
    const bool checked = StatusMenu::toggleStayAwake([kit] { return kit->stayAwake(); },
                                                     [kit](bool on) { kit->setStayAwake(on); });
    if (sender)
        sender->setChecked(checked);
}

void AppDelegate::sampleColor()
{
    if (UtilityKit* kit = m_utilityServices->utilities())
        kit->captureColor();
}

void AppDelegate::cleanCopiedLink()
{
    if (UtilityKit* kit = m_utilityServices->utilities())
        kit->cleanCurrentLink();
}

void AppDelegate::openPresentationPDF()
{
    m_deskTools->showPresentationPDF({});
}

void AppDelegate::openRecorder()
{
    m_deskTools->showRecorder();
}

void AppDelegate::openOCR()
{
    m_deskTools->showTextRecognition();
}

void AppDelegate::openLocalUtilities()
{
    m_deskTools->showLocalUtilities();
}

void AppDelegate::openPDFWorkbench()
{
    m_deskTools->showPDFWorkbench();
}

void AppDelegate::openTeleprompter()
{
    m_deskTools->showTeleprompter(false);
}

void AppDelegate::copyScreenText()
{
    m_deskTools->captureFullScreenText();
}

void AppDelegate::copySelectedAreaText()
{
    m_deskTools->captureSelectedAreaText();
}

// Flips only the preference; the menu item's mark is brought in line separately, by
// refreshNotchItem().
void AppDelegate::toggleNotch()
{
    NotchPreferences& preferences = m_store->notchPreferences();
    preferences.setEnabled(!preferences.enabled());
}

void AppDelegate::togglePresentation()
{
    OverlayPrivacyController& privacy = overlayPrivacy();
    privacy.setPresentationMode(!privacy.presentationMode());
}

} // namespace pierlane
