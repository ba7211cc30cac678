/*
 * Shows the accessibility and reminders rows with a button to connect each, and a footer button
 * that checks again. The constructor builds the widgets with empty texts, and updateRows() fills
 * them from the monitor and the calendar service; signals, clicks and show events lead back to it,
 * so the row state is written in one place. The failure captions are apart from this: the press
 * handlers and the calendar's failure signal turn them on and off. While the section is shown it
 * also keeps the monitor's active polling running, with one end for each begin.
 */
#include "permissions/PermissionOverview.h"

#include "dock/model/OnboardingPermission.h"
#include "dock/visibility/WindowAccess.h"
#include "permissions/PermissionGuideConnection.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/PermissionSettingsHandoff.h"
#include "permissions/PermissionViewParts.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/live/CalendarService.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

#include <type_traits>
#include <utility>

namespace pierlane {

namespace {

constexpr int stateSize = 10;
constexpr int symbolFrame = 16;

// A filled 4-point circle in the colour its owner reads when it paints.
class Dot : public QWidget {
public:
    Dot(std::function<QColor()> colour, QWidget* parent)
        : QWidget(parent)
        , m_colour(std::move(colour))
    {
        setFixedSize(4, 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    std::function<QColor()> m_colour;
};

} // namespace

PermissionOverview::PermissionOverview(PermissionSettingsHandoff& handoff, PermissionMonitor* monitor,
                                       CalendarService* calendar, AppNotifications& notifications, bool preview,
                                       QWidget* parent,
                                       RequestWindowAccess requestWindowAccess)
    : SettingsSection(QStringLiteral("Access on this computer"), parent)
    , m_handoff(handoff)
    , m_monitor(monitor)
    , m_calendar(calendar)
    , m_preview(preview)
    , m_requestWindowAccess(requestWindowAccess ? std::move(requestWindowAccess)
                                                : RequestWindowAccess([handoff = &handoff, centre = &notifications] {
                                                      return WindowAccess::request(*handoff, *centre);
                                                  }))
    , m_requestingReminders(calendar && calendar->requestingReminders())
{
    const QColor muted = SettingsStyle::muted();

    // Window access.
    auto* accessibility = new QHBoxLayout;
    accessibility->setSpacing(8);
    accessibility->addWidget(PermissionViewParts::symbol(QStringLiteral("accessibility"), 14, muted, symbolFrame, this),
                             0, Qt::AlignVCenter);
    accessibility->addWidget(new QLabel(QStringLiteral("Accessibility"), this), 0, Qt::AlignVCenter);
    accessibility->addStretch(1);
    m_accessibilityState = PermissionViewParts::text(QString(), stateSize, muted, this);
    accessibility->addWidget(m_accessibilityState, 0, Qt::AlignVCenter);
    m_accessibilityButton = PermissionViewParts::smallButton(QString(), this);
    m_accessibilityButton->setObjectName(QStringLiteral("permission-overview.accessibility"));
    accessibility->addWidget(m_accessibilityButton, 0, Qt::AlignVCenter);
    addContent(accessibility);
    // The wording is set once here; pressAccessibility() only shows or hides the caption.
    m_accessibilityFailure = PermissionViewParts::failureCaption(this);
    // Window access has no settings program to open: when the request
    // opens nothing, the row says what PierLane needs.
    m_accessibilityFailure->setText(checkText(OnboardingPermission::accessibility));
    addContent(m_accessibilityFailure);

    QLabel* explanation = new QLabel(
        QStringLiteral("Optional window access for fullscreen detection and window actions you choose. The system grants "
                       "broad access to other apps’ interfaces; the basic dock and music work without it."),
        this);
    explanation->setFont(NativeTypography::label());
    explanation->setWordWrap(true);
    PermissionViewParts::setTextColour(explanation, muted);
    addContent(explanation);

    // Reminders.
    auto* reminders = new QHBoxLayout;
    reminders->setSpacing(8);
    reminders->addWidget(PermissionViewParts::symbol(QStringLiteral("checklist"), 14, muted, symbolFrame, this), 0,
                         Qt::AlignVCenter);
    reminders->addWidget(new QLabel(QStringLiteral("Reminders"), this), 0, Qt::AlignVCenter);
    reminders->addStretch(1);
    m_remindersDot = new Dot([this] { return remindersDotColour(); }, this);
    m_remindersDot->setObjectName(QStringLiteral("permission-overview.reminders-dot"));
    reminders->addWidget(m_remindersDot, 0, Qt::AlignVCenter);
    m_remindersState = PermissionViewParts::text(QString(), stateSize, muted, this);
    reminders->addWidget(m_remindersState, 0, Qt::AlignVCenter);
    m_remindersButton = PermissionViewParts::smallButton(QString(), this);
    m_remindersButton->setObjectName(QStringLiteral("permission-overview.reminders"));
    reminders->addWidget(m_remindersButton, 0, Qt::AlignVCenter);
    addContent(reminders);
    m_remindersFailure = PermissionViewParts::failureCaption(this);
    addContent(m_remindersFailure);

    // Footer.
    auto* footer = new QHBoxLayout;
    QLabel* note = PermissionViewParts::text(
        QStringLiteral("Rechecks when you return to PierLane. Access is requested only when you connect a feature."),
        stateSize, muted, this, QFont::Normal, true);
    footer->addWidget(note, 1, Qt::AlignVCenter);
    footer->addSpacing(8);
    m_checkButton = PermissionViewParts::smallButton(QString(), this);
    m_checkButton->setObjectName(QStringLiteral("permission-overview.check"));
    footer->addWidget(m_checkButton, 0, Qt::AlignVCenter);
    addContent(footer);

    connect(m_accessibilityButton, &QPushButton::clicked, this, &PermissionOverview::pressAccessibility);
    connect(m_remindersButton, &QPushButton::clicked, this, [this] {
        if (m_preview || !m_calendar)
            return;
        // The old failure is cleared before the call, not after it, so that a failure signalled
        // while connectReminders() runs stays on screen.
        PermissionViewParts::showFailure(m_remindersFailure, false);
        m_calendar->connectReminders();
        // Shows the state the call has left behind at once, such as a request now in progress.
        updateRows();
    });
    connect(m_checkButton, &QPushButton::clicked, this, [this] {
        if (!m_preview && m_monitor)
            m_monitor->refresh(true);
    });

    if (m_monitor) {
        connect(m_monitor, &PermissionMonitor::snapshotChanged, this, &PermissionOverview::updateRows);
        connect(m_monitor, &PermissionMonitor::checkingChanged, this, &PermissionOverview::updateRows);
    }
    if (m_calendar) {
        connect(m_calendar, &CalendarService::requestingRemindersChanged, this, [this](bool requesting) {
            // Compares with the previous value, so this has to come before the member is
            // overwritten. Only true followed by false counts as an end; false followed by false
            // redraws the rows without a refresh.
            const bool ended = m_requestingReminders && !requesting;
            m_requestingReminders = requesting;
            // The answer shows at once rather than at the next poll.
            if (ended && !m_preview && m_monitor)
                m_monitor->refresh(false);
            updateRows();
        });
        // The caption stays until the next press of the reminders button clears it.
        connect(m_calendar, &CalendarService::remindersSettingsFailed, this,
                [this] { PermissionViewParts::showFailure(m_remindersFailure, true); });
    }
    updateRows();
}

// Ends polling for a section destroyed while still shown. By the time the base destructor runs, a
// hide event would no longer reach this class's hideEvent().
PermissionOverview::~PermissionOverview()
{
    endPolling();
}

// Green stands for the authorized status alone; any other status, or no calendar service, gives
// the tertiary colour. The status comes from the calendar service, while the word beside the dot
// comes from the monitor's snapshot.
QColor PermissionOverview::remindersDotColour() const
{
    const bool full = m_calendar && m_calendar->remindersAuthorization() == PermissionProvider::Status::authorized;
    return full ? WidgetStyle::green() : WidgetStyle::tertiary(true);
}

// Writes every value afresh from the current state, so it can be called at any time and in any
// number. A missing monitor reads as not connected and not requested, and a missing calendar
// service leaves the reminders button disabled.
void PermissionOverview::updateRows()
{
    const bool accessibility = m_monitor && m_monitor->snapshot().accessibility;
    m_accessibilityState->setText(accessibility ? QStringLiteral("Allowed") : QStringLiteral("Not connected"));
    // Once a window manager answers there is nothing to open: the window
    // manager is no settings program, and Check again re-reads it.
    m_accessibilityButton->setText(QStringLiteral("Connect Accessibility…"));
    // The visible text does not always name its row. With the prefix, a screen reader gets
    // "Reminders: Requesting…" for the other button instead of a bare "Requesting…".
    m_accessibilityButton->setAccessibleName(QStringLiteral("Accessibility: ") + m_accessibilityButton->text());
    m_accessibilityButton->setVisible(!accessibility);
    m_accessibilityButton->setEnabled(!m_preview);

    const AccessState reminders = m_monitor ? m_monitor->snapshot().reminders : AccessState::notRequested;
    // A preview shows the not-requested label even when its monitor holds another state.
    m_remindersState->setText(m_preview ? accessStateLabel(AccessState::notRequested) : accessStateLabel(reminders));
    const bool requesting = m_calendar && m_calendar->requestingReminders();
    // A running request wins over the service's own label. Without a service the static label for
    // an undetermined status is used, so the button still has a text although it cannot be
    // pressed.
    m_remindersButton->setText(requesting ? QStringLiteral("Requesting…")
                                          : (m_calendar ? m_calendar->remindersActionLabel()
                                                        : CalendarService::remindersActionLabel(
                                                              PermissionProvider::Status::notDetermined)));
    m_remindersButton->setAccessibleName(QStringLiteral("Reminders: ") + m_remindersButton->text());
    m_remindersButton->setEnabled(!m_preview && !requesting && m_calendar);
    // The dot reads its colour only when painted, so a changed authorization would not show
    // without this.
    m_remindersDot->update();

    const bool checking = m_monitor && m_monitor->checking();
    m_checkButton->setText(checking ? QStringLiteral("Checking…") : QStringLiteral("Check again"));
    m_checkButton->setEnabled(!m_preview && !checking);
}

// The caption from an earlier press is hidden first, then shown again only if this request reports
// that it opened nothing. A request that returns true therefore leaves the row without a caption.
void PermissionOverview::pressAccessibility()
{
    if (m_preview)
        return;
    PermissionViewParts::showFailure(m_accessibilityFailure, false);
    const bool opened = m_requestWindowAccess();
    PermissionViewParts::showFailure(m_accessibilityFailure, !opened);
}

// The flag makes repeated calls harmless: two show events with no hide between them begin polling
// once, which the single end in endPolling() matches.
void PermissionOverview::beginPolling()
{
    if (m_preview || m_polling || !m_monitor)
        return;
    m_polling = true;
    m_monitor->beginActivePolling();
}

// Does nothing unless this section began polling, so a hide followed by destruction ends it once.
// The monitor is tested again because the flag has to be cleared even when there is no monitor
// left to tell.
void PermissionOverview::endPolling()
{
    if (!m_polling)
        return;
    m_polling = false;
    if (m_monitor)
        m_monitor->endActivePolling();
}

void PermissionOverview::showEvent(QShowEvent* event)
{
    SettingsSection::showEvent(event);
    beginPolling();
    // Catches what changed without a signal connected here, such as an authorization the calendar
    // service now reports differently.
    updateRows();
}

// A hidden section does not need fresh states, so its share of the polling ends here and the next
// show event begins it again.
void PermissionOverview::hideEvent(QHideEvent* event)
{
    SettingsSection::hideEvent(event);
    endPolling();
}

} // namespace pierlane
