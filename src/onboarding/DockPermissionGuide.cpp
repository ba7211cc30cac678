/*
 * Connects a permission guide view to the services that can grant each permission. The constructor
 * builds one of two views, linear when compact and a walkthrough otherwise, and gives it a table
 * of access states from connections(). When a source signals a change, refreshConnections() builds
 * the whole table again and hands it to the view. A press in the view comes back to connect(),
 * which passes the permission to its own service. The monitor's active polling is on only between
 * show and hide.
 */
#include "onboarding/DockPermissionGuide.h"

#include "platform/ScreenCapturePermission.h"
#include "dock/model/DockStore.h"
#include "dock/visibility/WindowAccess.h"
#include "foundation/SerialWorker.h"
#include "permissions/NotificationPermission.h"
#include "platform/PermissionFocusSession.h"
#include "permissions/PermissionGuideRecording.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/PermissionSettingsHandoff.h"
#include "permissions/PermissionWalkthrough.h"
#include "permissions/LinearPermissionGuide.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/live/CalendarService.h"
#include "widgets/live/WeatherService.h"

#include <QVBoxLayout>

#include <type_traits>

namespace pierlane {

// The hand-off, notifications, appearance and permission monitor in `services` are dereferenced
// during construction and must be set. Calendar and weather are tested before use and may be null.
DockPermissionGuide::DockPermissionGuide(DockStore& store, bool compact, std::function<void()> onFinish,
                                         QWidget* parent, DockPermissionServices services)
    : QWidget(parent)
    , m_store(&store)
    , m_permissions(services.permissions)
    , m_handoff(*services.permissionHandoff)
    , m_appNotifications(*services.notifications)
    , m_calendar(services.calendar)
    , m_weather(services.weather)
    , m_compact(compact)
    , m_onFinish(std::move(onFinish))
    , m_worker(std::make_unique<SerialWorker>())
{
    setObjectName(QStringLiteral("dock-permission-guide"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_worker->begin();
    PermissionMonitor* monitor = services.permissions;
    // Created before the view, because connections() reads its requesting state while the view is
    // being built.
    m_notifications = new NotificationPermission(m_handoff, m_appNotifications, monitor->provider(), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The one-argument connect() of this class hides QObject::connect, which is why the signal
    // connections below are written with their full name.
    const auto connectAction = [this](OnboardingPermission permission) { connect(permission); };
    if (m_compact) {
        // Only this compact view is given the finish callback, which may be empty. It starts with
        // a complete table, so it has states to show before any source signals.
        m_linear = new LinearPermissionGuide(
            m_handoff, *services.appearance, connections(), store.dockVisible(), connectAction,
            [this] {
                if (m_onFinish)
                    m_onFinish();
            },
            this);
        layout->addWidget(m_linear);
    } else {
        m_walkthrough = new PermissionWalkthrough(m_handoff, *services.appearance,
                                                  OnboardingPermission::accessibility,
                                                  PermissionGuideRecording::bundled(), this);
        m_walkthrough->setConnections(connections());
        m_walkthrough->setOnConnect(connectAction);
        m_walkthrough->setGuideVisible(store.dockVisible());
        layout->addWidget(m_walkthrough);
    }

    // The table is rebuilt whenever one of its sources publishes.
    QObject::connect(monitor, &PermissionMonitor::snapshotChanged, this, &DockPermissionGuide::refreshConnections);
    // Checking and detail are read from this object and not from the snapshot, so they need
    // connections of their own besides snapshotChanged.
    ScreenCapturePermission* capture = monitor->screenCapture();
    QObject::connect(capture, &ScreenCapturePermission::checkingChanged, this,
                     &DockPermissionGuide::refreshConnections);
    QObject::connect(capture, &ScreenCapturePermission::detailChanged, this,
                     &DockPermissionGuide::refreshConnections);
    QObject::connect(m_notifications, &NotificationPermission::requestingChanged, this,
                     &DockPermissionGuide::refreshConnections);
    // An error that has become empty is passed over; only a present text is sent to the view.
    QObject::connect(m_notifications, &NotificationPermission::errorChanged, this, [this] {
        if (m_notifications->error())
            showFailure(OnboardingPermission::notifications, *m_notifications->error());
    });
    QObject::connect(&store, &DockStore::dockVisibleChanged, this, [this] {
        if (!m_store)
            return;
        // The constructor makes just one of the two views, so one of these branches applies.
        if (m_linear)
            m_linear->setGuideVisible(m_store->dockVisible());
        if (m_walkthrough)
            m_walkthrough->setGuideVisible(m_store->dockVisible());
    });
}

// Ends the polling when the guide is destroyed without a hide event first, so that each begin has
// its end.
DockPermissionGuide::~DockPermissionGuide()
{
    if (m_polling && m_permissions)
        m_permissions->endActivePolling();
}

PermissionGuideConnections DockPermissionGuide::connections() const
{
    // Each row holds the access state, whether a request or check is running, and an optional
    // detail text. Without a monitor the states come from a default snapshot.
    PermissionGuideConnections table;
    PermissionMonitor* monitor = m_permissions.data();
    const PermissionSnapshot snapshot = monitor ? monitor->snapshot() : PermissionSnapshot{};
    ScreenCapturePermission* capture = monitor ? monitor->screenCapture() : nullptr;
    // A bool cannot tell a refusal from a question never asked, so false becomes `notRequested`
    // and never `denied`.
    const auto granted = [](bool allowed) { return allowed ? AccessState::allowed : AccessState::notRequested; };

    table.insert(OnboardingPermission::accessibility, {granted(snapshot.accessibility), false, std::nullopt});
    std::optional<QString> captureDetail;
    // An empty detail is left out of the row instead of being passed on as an empty text.
    if (capture && !capture->detail().isEmpty())
        captureDetail = capture->detail();
    table.insert(OnboardingPermission::screenRecording,
                 {granted(snapshot.screenRecording), capture && capture->checking(), captureDetail});
    table.insert(OnboardingPermission::reminders, {snapshot.reminders, false, std::nullopt});
    // The running mark comes from `m_requesting`, which connectMicrophone() sets and its
    // completion clears; the snapshot knows only the access state.
    table.insert(OnboardingPermission::microphone,
                 {snapshot.microphone, m_requesting == OnboardingPermission::microphone, std::nullopt});
    table.insert(OnboardingPermission::notifications,
                 {snapshot.notifications, m_notifications && m_notifications->requesting(), std::nullopt});
    // Automation and weather location have no state in the snapshot, so their rows carry a fixed
    // detail text and no state.
    table.insert(OnboardingPermission::automation, {std::nullopt, false, automationDetail});
    table.insert(OnboardingPermission::weatherLocation, {std::nullopt, false, weatherLocationDetail});
    return table;
}

void DockPermissionGuide::refreshConnections()
{
    const PermissionGuideConnections table = connections();
    if (m_linear)
        m_linear->setConnections(table);
    if (m_walkthrough)
        m_walkthrough->setConnections(table);
}

void DockPermissionGuide::showFailure(OnboardingPermission permission, const QString& text)
{
    if (m_linear)
        m_linear->showFailure(permission, text);
}

// A permission whose rule has a settings target gets the general failure text; one without a
// target gets the check text for that permission.
void DockPermissionGuide::reportHandoff(OnboardingPermission permission, bool opened)
{
    if (opened)
        return;
    // Without a settings program to open, the guide says what PierLane
    // needs instead.
    showFailure(permission, permissionGuideRule(permission, m_handoff).target
                                ? PermissionSettingsHandoff::failedText
                                : checkText(permission));
}

// Does nothing for a preview store. No result is returned to the view: a new access state reaches
// it when one of the sources connected in the constructor signals.
void DockPermissionGuide::connect(OnboardingPermission permission)
{
    if (!m_store || m_store->isPreview())
        return;
    DockStore& store = *m_store;
    switch (permission) {
    case OnboardingPermission::accessibility:
        // The request brackets its own prompt and settings trip.
        reportHandoff(permission, WindowAccess::request(m_handoff, m_appNotifications));
        break;
    case OnboardingPermission::screenRecording:
        if (m_permissions)
            m_permissions->screenCapture()->verify();
        break;
    case OnboardingPermission::reminders:
        if (m_calendar)
            m_calendar->connectReminders();
        break;
    case OnboardingPermission::microphone:
        connectMicrophone();
        break;
    case OnboardingPermission::notifications:
        m_notifications->connect();
        break;
    case OnboardingPermission::automation:
        // Browser access is connected on the Permissions page.
        if (store.showSettings)
            store.showSettings(SettingsPage::permissions);
        break;
    case OnboardingPermission::weatherLocation:
        if (m_weather)
            m_weather->connect();
        break;
    }
}

void DockPermissionGuide::connectMicrophone()
{
    // One request at a time: further presses are ignored until the completion has cleared the
    // mark.
    if (m_requesting)
        return;
    PermissionMonitor* monitor = m_permissions.data();
    if (!monitor)
        return;
    const AccessState state = monitor->snapshot().microphone;
    // This path returns before `m_requesting` is set, so after a trip to the settings the row is
    // not left marked as running.
    if (state == AccessState::denied || state == AccessState::restricted) {
        // Asking again would be refused: the pane is where it is changed.
        reportHandoff(OnboardingPermission::microphone,
                      openPermissionSettings(OnboardingPermission::microphone, m_handoff));
        return;
    }
    // Must be set before the refresh, since connections() reads it to mark the microphone row as
    // running.
    m_requesting = OnboardingPermission::microphone;
    refreshConnections();
    // Shared, because the completion below has to finish the session after this method has
    // returned.
    auto session = std::make_shared<PermissionFocusSession>(m_handoff, m_appNotifications,
                                                            PermissionFocusSession::focusWindow());
    // The job holds its own reference to the provider, so it does not depend on the guide or the
    // monitor staying alive.
    std::shared_ptr<PermissionProvider> provider = monitor->provider();
    // The guide or the monitor may be destroyed before the answer comes. These pointers then read
    // as null, and the completion checks each one separately: the session is finished in either
    // case, and the monitor is refreshed even when the guide is gone.
    QPointer<DockPermissionGuide> self(this);
    QPointer<PermissionMonitor> watched(monitor);
    // The answer itself is not used: the monitor's next reading shows it.
    m_worker->submit([provider] { return provider->requestMicrophone(); },
                     [self, session, watched](PermissionProvider::Status) {
                         session->finish();
                         if (self) {
                             self->m_requesting.reset();
                             self->refreshConnections();
                         }
                         if (watched)
                             watched->refresh(false);
                     });
}

void DockPermissionGuide::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag pairs each begin with one end, so a second show without a hide does not begin
    // polling twice.
    if (m_polling || !m_permissions)
        return;
    m_polling = true;
    m_permissions->beginActivePolling();
}

void DockPermissionGuide::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_polling && m_permissions)
        m_permissions->endActivePolling();
    // Cleared even if the monitor is gone, so that the destructor does not end the polling a
    // second time.
    m_polling = false;
    // Runs on every hide, whether or not polling was on.
    m_notifications->stop();
}

} // namespace pierlane
