/*
 * Builds two permission rows and keeps them in step with the microphone state held here and the
 * notification state held by NotificationPermission. Changes from either side end in updateRows(),
 * which rewrites both rows from the current state, so no other method sets a button's title or
 * enabled flag. Microphone reads and requests are submitted to the worker with a callback that
 * takes the answer. m_requesting marks a microphone request in flight: it blocks a second press,
 * disables both buttons and makes plain reads drop their result.
 */
#include "permissions/PermissionGuide.h"

#include "foundation/SerialWorker.h"
#include "dock/model/OnboardingPermission.h"
#include "permissions/NotificationPermission.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "permissions/PermissionViewParts.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "widgets/kit/SettingsStyle.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHideEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace pierlane {

namespace {

const QString requestingTitle = QStringLiteral("Requesting…");

} // namespace

QString PermissionGuide::microphoneStateText(Status status)
{
    switch (status) {
    case Status::authorized: return QStringLiteral("Allowed");
    case Status::denied: return QStringLiteral("Denied");
    default: return QStringLiteral("Not connected");
    }
}

QString PermissionGuide::microphoneButtonTitle(Status status)
{
    switch (status) {
    case Status::denied:
    case Status::restricted: return QStringLiteral("Open Settings");
    default: return QStringLiteral("Connect");
    }
}

QString PermissionGuide::notificationStateText(Status status)
{
    switch (status) {
    case Status::notDetermined: return QStringLiteral("Not connected");
    case Status::denied: return QStringLiteral("Not allowed");
    default: return QStringLiteral("Allowed");
    }
}

QString PermissionGuide::notificationButtonTitle(Status status)
{
    // Once asked there is no settings program to open for notifications:
    // the button is hidden then (see updateRows()).
    Q_UNUSED(status);
    return QStringLiteral("Connect notifications…");
}

// A null provider is replaced by an in-memory one, so the rest of the class can use m_provider
// without a null check. The permission object is created before the signal connections and before
// updateRows(), which both dereference it.
PermissionGuide::PermissionGuide(PermissionSettingsHandoff& handoff, bool preview,
                                 std::shared_ptr<PermissionProvider> provider, AppNotifications& notifications,
                                 QWidget* parent)
    : SettingsSection(QStringLiteral("Set up only what you use"), parent)
    , m_handoff(handoff)
    , m_preview(preview)
    , m_provider(provider ? std::move(provider) : std::make_shared<MemoryPermissionProvider>())
    , m_notificationCentre(notifications)
    , m_worker(std::make_unique<SerialWorker>())
{
    m_worker->begin();
    m_notifications = new NotificationPermission(m_handoff, m_notificationCentre, m_provider, this);

    addContent(PermissionViewParts::text(
        QStringLiteral("Pinned apps, running apps, notes, timers and system readings work without extra access. "
                       "Connect optional widgets below when you need them."),
        12, PermissionViewParts::secondaryText(), this, QFont::Normal, true));

    // Adds one line with the label, a stretch, the state text and the button, and hands the two
    // new widgets back through the pointers. Their texts stay empty until updateRows() runs.
    const auto row = [this](const QString& title, const QString& symbol, QLabel** state, QPushButton** button) {
        auto* layout = new QHBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(settingsInfoLabel(title, symbol, this), 0, Qt::AlignVCenter);
        layout->addStretch(1);
        *state = new QLabel(this);
        PermissionViewParts::setTextColour(*state, SettingsStyle::muted());
        layout->addWidget(*state, 0, Qt::AlignVCenter);
        *button = new QPushButton(this);
        layout->addWidget(*button, 0, Qt::AlignVCenter);
        addContent(layout);
    };

    row(QStringLiteral("Microphone"), QStringLiteral("mic"), &m_microphoneState, &m_microphoneButton);
    m_microphoneButton->setObjectName(QStringLiteral("permission-guide.microphone"));
    m_microphoneFailure = PermissionViewParts::failureCaption(this);
    addContent(m_microphoneFailure);
    addContent(settingsCaption(
        QStringLiteral("Used only when you start a voice recording. Recordings stay in your Music folder."), this));

    row(QStringLiteral("Notifications"), QStringLiteral("bell"), &m_notificationState, &m_notificationButton);
    m_notificationButton->setObjectName(QStringLiteral("permission-guide.notifications"));
    addContent(settingsCaption(QStringLiteral("Connect to request system alerts for focus and water reminders. Nothing "
                                              "is scheduled until you enable a reminder."),
                               this));
    m_notificationError = settingsCaption(QString(), this);
    m_notificationError->setObjectName(QStringLiteral("permission-guide.notifications-error"));
    addContent(m_notificationError);

    connect(m_microphoneButton, &QPushButton::clicked, this, &PermissionGuide::pressMicrophone);
    // The button is already disabled in a preview; the test also holds for a click signal that
    // arrives by another way.
    connect(m_notificationButton, &QPushButton::clicked, this, [this] {
        if (!m_preview)
            m_notifications->connect();
    });
    connect(m_notifications, &NotificationPermission::statusChanged, this, &PermissionGuide::updateRows);
    connect(m_notifications, &NotificationPermission::requestingChanged, this, &PermissionGuide::updateRows);
    connect(m_notifications, &NotificationPermission::errorChanged, this, &PermissionGuide::updateRows);

    if (!m_preview) {
        // The user may come back from the settings with a new answer.
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                refresh();
        });
        // The microphone's first state, as the section is built.
        QPointer<PermissionGuide> self(this);
        // The task holds its own share of the provider and does not touch the section, so the
        // provider outlives a read that is still running when the section is destroyed.
        std::shared_ptr<PermissionProvider> source = m_provider;
        m_worker->submit([source] { return source->microphone(); },
                         [self](Status status) {
                             if (self && !self->m_requesting)
                                 self->setMicrophone(status);
                         });
    }
    // Must come last, since it writes to all the labels and buttons created above.
    updateRows();
}

// Defined here because the header only declares SerialWorker, and destroying the unique_ptr needs
// the complete type.
PermissionGuide::~PermissionGuide() = default;

// The new microphone state arrives later through the callback, so microphone() still gives the old
// value right after this returns.
void PermissionGuide::refresh()
{
    if (m_preview)
        return;
    QPointer<PermissionGuide> self(this);
    std::shared_ptr<PermissionProvider> source = m_provider;
    m_worker->submit([source] { return source->microphone(); },
                     [self](Status status) {
                         // A request in flight writes its own answer when it ends.
                         if (self && !self->m_requesting)
                             self->setMicrophone(status);
                     });
    m_notifications->refresh();
}

// Takes one of two ways. A denied or restricted microphone leads to the desktop's settings and
// leaves the state as it is, so a new answer is picked up by a later refresh(). Other states start
// a request through the provider.
void PermissionGuide::pressMicrophone()
{
    if (m_preview || m_requesting)
        return;
    // Clears the caption of an earlier attempt, so it does not stay beside a new request or a
    // settings pane that now opens.
    PermissionViewParts::showFailure(m_microphoneFailure, false);
    if (m_microphone == Status::denied || m_microphone == Status::restricted) {
        // Without a sound settings program the caption says what PierLane
        // needs instead.
        const bool there = permissionGuideRule(OnboardingPermission::microphone, m_handoff).target.has_value();
        m_microphoneFailure->setText(there ? PermissionSettingsHandoff::failedText
                                           : checkText(OnboardingPermission::microphone));
        // The caption appears only when opening the settings fails; its text was chosen just
        // before, by whether a settings target exists at all.
        PermissionViewParts::showFailure(m_microphoneFailure,
                                         !openPermissionSettings(OnboardingPermission::microphone, m_handoff));
        return;
    }
    // Set before updateRows(), so both buttons are disabled and this one shows the requesting
    // title before the work is submitted.
    m_requesting = true;
    updateRows();
    // Shared because the delivery callback below keeps it alive after this method returns. Held as
    // a local object, it would end before the user had answered.
    auto session = std::make_shared<PermissionFocusSession>(m_handoff, m_notificationCentre,
                                                            PermissionFocusSession::focusWindow());
    QPointer<PermissionGuide> self(this);
    std::shared_ptr<PermissionProvider> source = m_provider;
    // When the section goes before the answer, the worker drops the
    // delivery and the session ends with it.
    m_worker->submit([source] { return source->requestMicrophone(); },
                     [self, session](Status status) {
                         if (self) {
                             // Cleared first, so that the rows are drawn for the finished state.
                             // updateRows() is then called directly because setMicrophone()
                             // returns early on an unchanged status: if the prompt is dismissed
                             // and the status stays notDetermined, the button would otherwise keep
                             // its requesting title and stay disabled.
                             self->m_requesting = false;
                             self->setMicrophone(status);
                             self->updateRows();
                         }
                         // Outside the test above, so the session ends at the answer whether or
                         // not the section still exists.
                         session->finish();
                     });
}

void PermissionGuide::setMicrophone(Status status)
{
    if (status == m_microphone)
        return;
    m_microphone = status;
    updateRows();
}

// Safe to repeat, as it derives each text and flag from the current state. Each button is also
// disabled while the other permission is being requested, so two requests cannot be started side
// by side from here.
void PermissionGuide::updateRows()
{
    const bool notificationsRequesting = m_notifications->requesting();

    m_microphoneState->setText(microphoneStateText(m_microphone));
    m_microphoneButton->setText(m_requesting ? requestingTitle : microphoneButtonTitle(m_microphone));
    // An allowed microphone leaves nothing to do, so its button stays visible but disabled.
    m_microphoneButton->setEnabled(!m_preview && !m_requesting && !notificationsRequesting
                                   && m_microphone != Status::authorized);
    m_microphoneButton->setAccessibleName(QStringLiteral("Microphone: ") + m_microphoneButton->text());

    const Status notifications = m_notifications->status();
    m_notificationState->setText(notificationStateText(notifications));
    m_notificationButton->setText(notificationsRequesting ? requestingTitle : notificationButtonTitle(notifications));
    m_notificationButton->setEnabled(!m_preview && !notificationsRequesting && !m_requesting);
    // Shown before the first answer and while a request runs; after that the state text stands
    // alone in the row.
    m_notificationButton->setVisible(notificationsRequesting || notifications == Status::notDetermined);
    m_notificationButton->setAccessibleName(QStringLiteral("Notifications: ") + m_notificationButton->text());

    const std::optional<QString>& error = m_notifications->error();
    m_notificationError->setText(error.value_or(QString()));
    m_notificationError->setVisible(error.has_value());
}

void PermissionGuide::showEvent(QShowEvent* event)
{
    SettingsSection::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. Only a show made by the application itself, such as a change of page, triggers a
    // read here; a return to the application is handled by the state connection in the
    // constructor.
    if (!event->spontaneous())
        refresh();
}

void PermissionGuide::hideEvent(QHideEvent* event)
{
    SettingsSection::hideEvent(event);
    // The counterpart of showEvent(): minimising the window does not stop the notification
    // permission, while leaving the page does.
    if (!event->spontaneous())
        m_notifications->stop();
}

} // namespace pierlane
