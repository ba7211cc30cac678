#pragma once

// The "Access on this computer" card, first on the Permissions page: window access
// (Accessibility) and Reminders, each with its live state and one action, a
// line on what window access is for, and a manual re-check. While the card is
// on screen it keeps the permission monitor polling; when a reminders request
// ends the monitor re-reads at once. A preview card polls, reads and requests
// nothing and its buttons are disabled.
//
// A settings pane that does not open says so under its row.

#include "widgets/kit/SettingsSection.h"

#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;

namespace pierlane {

class AppNotifications;
class CalendarService;
class PermissionMonitor;
class PermissionSettingsHandoff;

class PermissionOverview : public SettingsSection {
    Q_OBJECT
public:
    // Asks for window access (the desktop's prompt, then its settings);
    // answers whether a settings pane opened.
    using RequestWindowAccess = std::function<bool()>;

    // `handoff` opens the desktop's settings. Without a request the dock's
    // window-access request through `handoff` is used, which announces its
    // permission focus session on `notifications`.
    PermissionOverview(PermissionSettingsHandoff& handoff, PermissionMonitor* monitor, CalendarService* calendar,
                       AppNotifications& notifications, bool preview, QWidget* parent = nullptr,
                       RequestWindowAccess requestWindowAccess = {});
    ~PermissionOverview() override;

    bool isPreview() const { return m_preview; }
    // True between coming on screen and leaving it (never in a preview).
    bool isPolling() const { return m_polling; }

    QLabel* accessibilityState() const { return m_accessibilityState; }
    QPushButton* accessibilityButton() const { return m_accessibilityButton; }
    QLabel* accessibilityFailure() const { return m_accessibilityFailure; }
    QWidget* remindersDot() const { return m_remindersDot; }
    QLabel* remindersState() const { return m_remindersState; }
    QPushButton* remindersButton() const { return m_remindersButton; }
    QLabel* remindersFailure() const { return m_remindersFailure; }
    QPushButton* checkButton() const { return m_checkButton; }
    // The colour the Reminders dot is drawn in now.
    QColor remindersDotColour() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateRows();
    void pressAccessibility();
    void beginPolling();
    void endPolling();

    PermissionSettingsHandoff& m_handoff;
    QPointer<PermissionMonitor> m_monitor;
    QPointer<CalendarService> m_calendar;
    bool m_preview = false;
    RequestWindowAccess m_requestWindowAccess;
    bool m_polling = false;
    bool m_requestingReminders = false;

    QLabel* m_accessibilityState = nullptr;
    QPushButton* m_accessibilityButton = nullptr;
    QLabel* m_accessibilityFailure = nullptr;
    QWidget* m_remindersDot = nullptr;
    QLabel* m_remindersState = nullptr;
    QPushButton* m_remindersButton = nullptr;
    QLabel* m_remindersFailure = nullptr;
    QPushButton* m_checkButton = nullptr;
};

} // namespace pierlane
