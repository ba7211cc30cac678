#pragma once

// The notch's Events tab: a month grid of the current month beside the
// upcoming events of the calendar service (already filtered and ordered),
// one row per occurrence with its day word, time and title, and a Join or
// Link button for an event that carries a meeting or web link. A row opens
// the calendar application; while calendar access is missing the list gives
// way to "Connect Calendar". Links come from calendar files, outside input:
// only web addresses (http or https, with a host, without user name or
// password) are ever handed to the desktop.

#include "notch/NotchCompanionAgenda.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace pierlane {

class CalendarService;
class DefaultApplications;
class NotchMonthGrid;
class NotchRebuild;
class SystemAppearance;
class Workspace;

class NotchAgendaContent : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        // Opens a web address with the desktop and answers whether it did;
        // absent: QDesktopServices.
        std::function<bool(const QUrl&)> openURL;
        // Starts the desktop's calendar application; absent ones: it cannot.
        Workspace* workspace = nullptr;
        const DefaultApplications* defaultApplications = nullptr;
    };

    NotchAgendaContent(CalendarService& service, bool preview, SystemAppearance& appearance, Environment environment,
                       QWidget* parent = nullptr);

    // Whether a link may be handed to the desktop at all.
    static bool opensAsLink(const QUrl& url);

    // Not live (a collapsing or preview notch): the month grid stops ticking.
    void setLive(bool live);

    const QList<NotchCompanionAgenda::Row>& rows() const { return m_rows; }
    const std::optional<QString>& actionError() const { return m_actionError; }
    bool visibleNow() const { return m_visible; }
    // The month grid's one-minute tick, while on screen.
    bool ticking() const { return m_minute.isActive(); }

    void openCalendar(const std::optional<CalendarEventSnapshot>& event);
    void open(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* build();
    QWidget* eventRow(const NotchCompanionAgenda::Row& row, QWidget* parent);
    // The height of every row of the list.
    int rowHeight() const;
    void computeRows();
    void setActionError(const std::optional<QString>& error);
    void followTick();

    CalendarService& m_service;
    bool m_preview;
    SystemAppearance& m_appearance;
    Environment m_environment;
    QList<NotchCompanionAgenda::Row> m_rows;
    std::optional<QString> m_actionError;
    bool m_visible = false;
    bool m_live = true;
    // The next list starts at its top (the tab just came on screen).
    bool m_listFresh = true;
    QTimer m_minute{this};
    NotchMonthGrid* m_grid = nullptr;
    NotchRebuild* m_rebuild;
};

} // namespace pierlane
