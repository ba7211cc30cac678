#pragma once

// The "Calendar" row of the Connections page: connects the calendar source
// or, once full access is granted, refreshes it now.

#include "dock/model/PermissionSnapshot.h"
#include "widgets/kit/SettingsSection.h"

#include <functional>

class QLabel;
class QPushButton;

namespace pierlane {

class CalendarService;

class CalendarConnection : public SettingsSection {
    Q_OBJECT

public:
    // `eventAuthorization` reads the calendar's current event access; it is
    // read again for every redraw and every press (absent: not decided).
    explicit CalendarConnection(CalendarService* service, std::function<AccessState()> eventAuthorization = {},
                                QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }
    QLabel* statusLabel() const { return m_status; }

    // Re-reads the access state and the service's status text.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool fullAccess() const;

    CalendarService* m_service = nullptr;
    std::function<AccessState()> m_eventAuthorization;
    QPushButton* m_button = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace pierlane
