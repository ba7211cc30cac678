/*
 * Draws the whole tab anew whenever something it shows changes: calendar signals, coming on screen
 * and a new or cleared error all go through m_rebuild, which runs build(). That reads m_rows,
 * m_actionError and the service's state, so these must be up to date before a rebuild is asked
 * for. Clicks lead to openCalendar() or open(), whose failures come back as m_actionError and
 * appear in the next body. m_visible gates those actions, and together with m_live it decides
 * whether the minute timer runs.
 */
#include "notch/tabs/views/NotchAgendaContent.h"

#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchLazyStack.h"
#include "notch/tabs/views/NotchMonthGrid.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "platform/DefaultApplications.h"
#include "platform/Workspace.h"
#include "widgets/live/CalendarService.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace pierlane {

namespace {

const QString calendarFailed = QStringLiteral("Calendar could not be opened.");
const QString linkFailed = QStringLiteral("This event link could not be opened.");

} // namespace

bool NotchAgendaContent::opensAsLink(const QUrl& url)
{
    return url.isValid() && NotchCompanionAgenda::isWebURL(url);
}

NotchAgendaContent::NotchAgendaContent(CalendarService& service, bool preview, SystemAppearance& appearance,
                                       Environment environment, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_preview(preview)
    , m_appearance(appearance)
    , m_environment(std::move(environment))
    , m_rebuild(new NotchRebuild(this, [this] { return build(); }))
{
    setObjectName(QStringLiteral("PierLane.Notch.Agenda"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Filled in once here, so open() can call it without testing for an absent function.
    if (!m_environment.openURL)
        m_environment.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_minute.setInterval(60'000);
    // A coarse timer may be off by 5 %, up to 3 seconds in this minute, which is enough for a grid
    // that shows days.
    m_minute.setTimerType(Qt::CoarseTimer);
    connect(&m_minute, &QTimer::timeout, this, [this] {
        if (m_grid)
            m_grid->setDate(QDateTime::currentDateTime());
    });
    // The rows are renewed before the rebuild is requested, because build() reads m_rows and never
    // asks the service for events itself.
    connect(&m_service, &CalendarService::upcomingEventsChanged, this, [this] {
        computeRows();
        m_rebuild->request();
    });
    // These two change only which button or placeholder build() picks, so the rows stay as they
    // are. Both signals need the same signature, or the braced list has no common type.
    for (auto signal : {&CalendarService::requestingCalendarChanged, &CalendarService::refreshingCalendarChanged})
        connect(&m_service, signal, m_rebuild, &NotchRebuild::request);
    computeRows();
    m_rebuild->now();
}

void NotchAgendaContent::computeRows()
{
    // A preview keeps an empty list whatever the service holds.
    m_rows = m_preview ? QList<NotchCompanionAgenda::Row>() : NotchCompanionAgenda::rows(m_service.upcomingEvents());
}

void NotchAgendaContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A second show event without a hide in between is ignored; otherwise it would send the list
    // back to its top under the user.
    if (m_visible)
        return;
    m_visible = true;
    computeRows();
    // The tick rests while the tab is hidden, so the grid's date may be hours old by now.
    if (m_grid)
        m_grid->setDate(QDateTime::currentDateTime());
    followTick();
    // Each time on screen the list starts at its top.
    m_listFresh = true;
    m_rebuild->request();
}

void NotchAgendaContent::setLive(bool live)
{
    m_live = live;
    followTick();
}

void NotchAgendaContent::followTick()
{
    if (m_visible && m_live) {
        // Starting a running timer begins its minute again: setLive(true) called every 30 seconds
        // would then keep the tick from ever coming.
        if (!m_minute.isActive())
            m_minute.start();
    } else {
        m_minute.stop();
    }
}

void NotchAgendaContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!m_visible)
        return;
    // Cleared before followTick(), which reads it to stop the timer. From here on a late failure
    // from openCalendar() is dropped too.
    m_visible = false;
    followTick();
    // A failure never outlives the tab.
    setActionError(std::nullopt);
}

void NotchAgendaContent::setActionError(const std::optional<QString>& error)
{
    // An unchanged error asks for no rebuild, so the clearing at the start of each openCalendar()
    // leaves the widgets alone when no message is shown.
    if (error == m_actionError)
        return;
    m_actionError = error;
    m_rebuild->request();
}

void NotchAgendaContent::openCalendar(const std::optional<CalendarEventSnapshot>& event)
{
    // The buttons are disabled in a preview, but this method is public and can be called without
    // them, so it checks for itself.
    if (m_preview || !m_visible)
        return;
    setActionError(std::nullopt);
    // The desktop has no link that shows one occurrence in a calendar
    // application: with or without an event, the application opens.
    Q_UNUSED(event);
    const QString entry = m_environment.defaultApplications
                              ? m_environment.defaultApplications->entryPath(DefaultApplicationRole::calendar)
                              : QString();
    // No application lookup, no calendar application found and no workspace all end in the same
    // message.
    if (entry.isEmpty() || !m_environment.workspace) {
        setActionError(calendarFailed);
        return;
    }
    // The answer may come after the tab has been destroyed, so the callback holds a guarded
    // pointer. It also drops a failure that arrives while the tab is hidden, since hideEvent() has
    // already cleared the message and nothing would clear this one before the next hide.
    QPointer<NotchAgendaContent> self(this);
    m_environment.workspace->openApplication(entry, {}, [self](const std::optional<QString>& error) {
        if (self && error && self->m_visible)
            self->setActionError(calendarFailed);
    });
}

void NotchAgendaContent::open(const QUrl& url)
{
    if (m_preview || !m_visible)
        return;
    // The order matters: openURL runs only for a link that opensAsLink() has passed. A refused
    // link and a desktop that could not open it give the same message.
    if (opensAsLink(url) && m_environment.openURL(url))
        setActionError(std::nullopt);
    else
        setActionError(linkFailed);
}

QWidget* NotchAgendaContent::build()
{
    // Taken and reset at once, so only the first build after the tab appears starts at the top;
    // later ones keep the scroll offset.
    const bool fresh = std::exchange(m_listFresh, false);
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->setAlignment(Qt::AlignTop);
    // Each build makes a new grid and moves m_grid to it, so the minute tick and showEvent() reach
    // the one in the newest body.
    m_grid = new NotchMonthGrid(QDateTime::currentDateTime(), false, body);
    m_grid->setFixedWidth(148);
    row->addWidget(m_grid, 0, Qt::AlignTop);
    auto* divider = new QWidget(body);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, 0.09f));
    divider->setPalette(palette);
    auto* dividerBox = new QVBoxLayout;
    dividerBox->setContentsMargins(0, 4, 0, 4);
    dividerBox->addWidget(divider);
    row->addLayout(dividerBox);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(notchText(QStringLiteral("Upcoming"), 12, QFont::DemiBold, Qt::white, body));
    header->addStretch();
    auto* openCalendarButton = new NotchPressButton(m_appearance, QString(), QStringLiteral("arrow.up.right"), body);
    openCalendarButton->setObjectName(QStringLiteral("PierLane.Notch.Agenda.OpenCalendar"));
    openCalendarButton->setSymbolSize(11);
    openCalendarButton->setFixedSize(24, 24);
    openCalendarButton->setToolTip(QStringLiteral("Open Calendar"));
    openCalendarButton->setAccessibleName(QStringLiteral("Open Calendar"));
    openCalendarButton->setEnabled(!m_preview);
    connect(openCalendarButton, &QAbstractButton::clicked, this, [this] { openCalendar(std::nullopt); });
    header->addWidget(openCalendarButton);
    column->addLayout(header);

    const bool access = m_service.calendarAccess() == CalendarStore::Access::full;
    auto emptyLine = [body] {
        QLabel* none = notchText(QStringLiteral("No upcoming events"), 12, QFont::Normal, NotchStyle::secondary(), body);
        none->setObjectName(QStringLiteral("PierLane.Notch.Agenda.Empty"));
        return none;
    };
    // The order of the cases is the rule. A preview comes first and ignores access. Rows win over
    // a running refresh, so a filled list stays in place while the service reloads; the "…"
    // appears only when there is nothing to show yet. Without full access the connect button is
    // shown even if m_rows still holds events.
    if (m_preview) {
        column->addWidget(emptyLine());
    } else if (access && !m_rows.isEmpty()) {
        // A redraw keeps the list where the user scrolled it.
        int offset = 0;
        // The previous body is still reachable here and gives its scroll value. On the first build
        // there is none, and a body that showed another case has no list; the offset then stays 0.
        if (QWidget* drawn = m_rebuild->content(); drawn && !fresh)
            if (auto* list = drawn->findChild<QScrollArea*>(QStringLiteral("PierLane.Notch.Agenda.List")))
                offset = list->verticalScrollBar()->value();
        auto* scroll = new QScrollArea(body);
        scroll->setObjectName(QStringLiteral("PierLane.Notch.Agenda.List"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A hidden scroll bar still keeps its range and value, which is what reading and restoring
        // the offset relies on.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setAutoFillBackground(false);
        // Every event of the week may be listed: only the rows on screen
        // are made, each as it scrolls into view.
        NotchLazyStack::Layout list;
        list.orientation = Qt::Vertical;
        list.extent = rowHeight();
        list.spacing = 12;
        list.fillAcross = true;
        // Rows are made later, while scrolling, when computeRows() may already have replaced
        // m_rows with a shorter list. The stack therefore works on its own copy, in which each
        // index stays valid; QList shares its data, so the copy is cheap.
        const QList<NotchCompanionAgenda::Row> rows = m_rows;
        auto* stack = new NotchLazyStack(*scroll, list, [this, rows](int index, QWidget* parent) {
            return eventRow(rows.at(index), parent);
        });
        stack->setAttribute(Qt::WA_TranslucentBackground);
        QStringList keys;
        keys.reserve(rows.size());
        // Positions serve as keys and are unique even for events that look alike. They need not
        // follow an event from one list to another, because changed rows bring a new build with a
        // new stack.
        for (int i = 0; i < rows.size(); ++i)
            keys.append(QString::number(i));
        stack->setKeys(keys, false);
        if (offset > 0) {
            // The range is known only once the new list is laid out.
            QScrollBar* bar = scroll->verticalScrollBar();
            // The handler must end its own connection, which exists only once connect() has
            // returned; the shared pointer lets it see the value assigned afterwards.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = connect(bar, &QScrollBar::rangeChanged, bar, [bar, offset, once](int, int maximum) {
                // With an offset of 200, a first range up to 120 puts the bar at 120 and keeps
                // listening; a later range up to 480 puts it at 200 and disconnects.
                bar->setValue(std::min(offset, maximum));
                if (maximum >= offset)
                    QObject::disconnect(*once);
            });
        }
        column->addWidget(scroll, 1);
    } else if (access && m_service.refreshingCalendar()) {
        column->addWidget(notchText(QStringLiteral("…"), 12, QFont::Normal, NotchStyle::secondary(), body));
    } else if (access) {
        column->addWidget(emptyLine());
    } else {
        const bool requesting = m_service.requestingCalendar();
        auto* connectButton = new NotchPressButton(
            m_appearance, requesting ? QStringLiteral("Connecting…") : QStringLiteral("Connect Calendar"), QString(), body);
        connectButton->setObjectName(QStringLiteral("PierLane.Notch.Agenda.Connect"));
        connectButton->setFontSize(12);
        // Disabled while a request runs, so a second click cannot start another. The change signal
        // of the request rebuilds the tab and settles what replaces the button.
        connectButton->setEnabled(!requesting);
        connect(connectButton, &QAbstractButton::clicked, this, [this] {
            if (m_visible && !m_preview)
                m_service.connectCalendar();
        });
        column->addWidget(connectButton, 0, Qt::AlignLeft);
    }
    if (m_actionError) {
        QLabel* message = notchText(*m_actionError, 10, QFont::Normal, NotchStyle::secondary(), body, 2);
        message->setObjectName(QStringLiteral("PierLane.Notch.Agenda.Message"));
        column->addWidget(message);
    }
    // Pushes the short cases to the top. Beside the list it takes no room, since the list has
    // stretch factor 1 and this has 0.
    column->addStretch();
    row->addLayout(column, 1);
    return body;
}

int NotchAgendaContent::rowHeight() const
{
    // The event button's two lines, 4 apart, or the row's least height.
    QFont first = font();
    first.setPixelSize(10);
    first.setWeight(QFont::Medium);
    QFont second = font();
    second.setPixelSize(12);
    second.setWeight(QFont::Medium);
    // Font heights of 12 and 15 give 12 + 4 + 15 = 31, so the row stays at 36; larger fonts of 16
    // and 20 give 40. The pixel sizes, weights and gap must match those in eventRow(), or the list
    // reserves the wrong height.
    return std::max(36, QFontMetrics(first).height() + 4 + QFontMetrics(second).height());
}

QWidget* NotchAgendaContent::eventRow(const NotchCompanionAgenda::Row& entry, QWidget* parent)
{
    const QString title = NotchCompanionAgenda::title(entry.event);
    auto* rowWidget = new QWidget(parent);
    rowWidget->setMinimumHeight(36);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* eventButton = new NotchPressButton(m_appearance, QString(), QString(), rowWidget);
    eventButton->setObjectName(QStringLiteral("PierLane.Notch.Agenda.Event"));
    auto* lines = new QVBoxLayout(eventButton);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    QLabel* first = notchText(NotchCalendarWords::agendaFirstLine(entry.event, QDateTime::currentDateTime()), 10,
                              QFont::Medium, NotchStyle::secondary(), eventButton);
    QLabel* second = notchText(title, 12, QFont::Medium, Qt::white, eventButton);
    for (QLabel* label : {first, second}) {
        // The labels cover the button, so the mouse has to pass through them for the button to get
        // hover and clicks over its text.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(label);
    }
    eventButton->setMinimumHeight(36);
    eventButton->setToolTip(QStringLiteral("Open ") + title + QStringLiteral(" in Calendar"));
    eventButton->setAccessibleName(QStringLiteral("Open ") + title + QStringLiteral(" in Calendar"));
    eventButton->setEnabled(!m_preview);
    // Copied for the handler, because `entry` is only a reference and the click comes after this
    // call has returned.
    const CalendarEventSnapshot event = entry.event;
    connect(eventButton, &QAbstractButton::clicked, this, [this, event] { openCalendar(event); });
    row->addWidget(eventButton, 1);
    if (entry.action) {
        const NotchCompanionAgenda::Link link = *entry.action;
        auto* linkButton = new NotchPressButton(m_appearance, link.meeting ? QStringLiteral("Join") : QStringLiteral("Link"),
                                                link.meeting ? QStringLiteral("video") : QStringLiteral("link"), rowWidget);
        linkButton->setObjectName(QStringLiteral("PierLane.Notch.Agenda.Link"));
        linkButton->setFontSize(11);
        linkButton->setMinimumHeight(32);
        // The tooltip names the link's host, so the user can see where it leads before clicking.
        linkButton->setToolTip((link.meeting ? QStringLiteral("Join meeting") : QStringLiteral("Open event link"))
                               + QStringLiteral(": ") + link.url.host());
        linkButton->setAccessibleName((link.meeting ? QStringLiteral("Join") : QStringLiteral("Open link for"))
                                      + QLatin1Char(' ') + title);
        linkButton->setEnabled(!m_preview);
        const QUrl url = link.url;
        // Goes through open(), so the address is checked at the click, whatever the row was built
        // from.
        connect(linkButton, &QAbstractButton::clicked, this, [this, url] { open(url); });
        row->addWidget(linkButton);
    }
    return rowWidget;
}

} // namespace pierlane
