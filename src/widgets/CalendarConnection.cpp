/*
 * Builds a settings row with a button and a status caption, both filled by one refresh that asks
 * the access callback and the service anew. Construction, a press, the service's status signal and
 * each show end in that refresh, so no access state is stored here.
 */
#include "widgets/CalendarConnection.h"

#include "widgets/live/CalendarService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pierlane {

CalendarConnection::CalendarConnection(CalendarService* service, std::function<AccessState()> eventAuthorization,
                                       QWidget* parent)
    : SettingsSection(QStringLiteral("Calendar"), parent)
    , m_service(service)
    , m_eventAuthorization(std::move(eventAuthorization))
{
    addContent(settingsCaption(
        QStringLiteral("Optional widget connections. Connect only the sources you want to display."), this));

    auto* row = new QHBoxLayout;
    row->addWidget(settingsInfoLabel(QStringLiteral("Calendar"), QStringLiteral("calendar"), this));
    row->addStretch(1);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("calendar-connect"));
    row->addWidget(m_button);
    addContent(row);

    m_status = settingsCaption(QString(), this);
    addContent(m_status);

    connect(m_button, &QPushButton::clicked, this, [this] {
        // The access may have changed since the row was drawn.
        if (fullAccess())
            m_service->refresh();
        else
            m_service->connectCalendar();
        // Redraws at once, without waiting for the service to signal a status change.
        refresh();
    });
    connect(m_service, &CalendarService::calendarStatusChanged, this, &CalendarConnection::refresh);
    refresh();
}

bool CalendarConnection::fullAccess() const
{
    // With no callback set, access counts as not granted: the button reads "Connect" and a press
    // connects.
    return m_eventAuthorization && m_eventAuthorization() == AccessState::allowed;
}

void CalendarConnection::refresh()
{
    m_button->setText(fullAccess() ? QStringLiteral("Refresh") : QStringLiteral("Connect"));
    m_status->setText(m_service->calendarStatus());
}

void CalendarConnection::showEvent(QShowEvent* event)
{
    // Access can change while the page is hidden without any signal reaching this row, so it is
    // read again on show.
    refresh();
    SettingsSection::showEvent(event);
}

} // namespace pierlane
