#pragma once

// The calendar widget's face on the live dock: a paper day tile, then the
// next event (with a join-meeting button when there is room) or the calendar
// service's status as a button that connects or refreshes. The tile opens
// the calendar application once access is granted and connects otherwise.
//
// In a preview store the same face shows the sample event at the sample
// moment and reads no service. The content is re-evaluated at most once a
// minute while the widget is live and not drawn for a still picture, and at
// once whenever the service publishes. When the tile comes to stand alone or
// gets company again, it glides to its new place (ease-in-out, 0.22 s);
// with Reduce Motion it jumps.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace pierlane {

class CalendarEventFace;
class CalendarService;
class CircularControl;

// The paper-coloured day tile: abbreviated weekday over the day of month.
class CalendarDateTile : public QWidget {
    Q_OBJECT
public:
    CalendarDateTile(const QDate& date, bool tight, QWidget* parent = nullptr);

    void setDate(const QDate& date);
    void setTight(bool tight);
    QDate date() const { return m_date; }
    bool tight() const { return m_tight; }
    QString weekdayText() const;
    QString dayText() const;
    static QSize tileSize(bool tight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDate m_date;
    bool m_tight = false;
};

// A plain button titled with a status line: 11-point regular text in the
// secondary colour, wrapped to at most `maxLines` lines (0: no limit).
class CalendarStatusButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CalendarStatusButton(QWidget* parent = nullptr);

    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    void setDark(bool dark);
    // The lines drawn in `width`.
    QStringList lines(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maxLines = 0;
    bool m_dark = true;
};

// A button that draws nothing itself: its children are its look.
class CalendarPlainButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

class LiveCalendarWidget : public QWidget {
    Q_OBJECT
public:
    // Below this height the tile is the small one.
    static constexpr double tightHeight = 58;
    // The join-meeting button needs at least this much room.
    static constexpr double joinHeight = 70;
    static constexpr double joinWidth = 220;
    static constexpr int tickMs = 60000;
    // The glide between the tile alone and the tile with content.
    static constexpr int dateOnlyTransitionMs = 220;
    static inline const QString openCalendarText = QStringLiteral("Open Calendar");
    static inline const QString joinLabel = QStringLiteral("Join meeting");

    // What the face does outside itself; unset members use the desktop.
    struct Actions {
        std::function<bool(const QUrl&)> openUrl;
        // Opens the default calendar application; answers whether one opened.
        std::function<bool()> openCalendarApp;
    };

    // `service` may be null only for a preview.
    LiveCalendarWidget(CalendarService* service, WidgetMetrics metrics, bool preview, QWidget* parent = nullptr);

    void setEnvironment(const WidgetEnvironment& environment);
    void setActions(Actions actions) { m_actions = std::move(actions); }
    // Where "now" comes from (the system clock by default).
    void setClock(std::function<QDateTime()> clock);

    // A meeting link the join button may open: web addresses only (http and
    // https with a host). Any other scheme could run a local handler or a
    // script, so such links get no button.
    static std::optional<QUrl> joinableLink(const std::optional<QUrl>& link);

    // What is shown now.
    CalendarDateTile* tile() const { return m_tile; }
    CalendarEventFace* eventFace() const { return m_face; }
    CircularControl* joinButton() const { return m_join; }
    QAbstractButton* statusButton() const { return m_status; }
    QAbstractButton* tileButton() const { return m_tileButton; }
    int statusLines() const;
    double spacing() const;
    bool ticking() const { return m_tick.isActive(); }
    // Whether the tile is gliding after a change between alone and with
    // content; settleDateOnlyTransition() puts it at its end at once.
    bool dateOnlyTransitionRunning() const { return m_dateOnlyTransition.state() == QAbstractAnimation::Running; }
    void settleDateOnlyTransition();
    QDateTime now() const;
    // The injected clock, or the system's; a preview's tile reads it too.
    QDateTime wallClock() const;

    // The tile's tooltip: "Open Calendar" with full access, else the status.
    QString tileHelp() const;
    // The join button's action (also for tests).
    void joinMeeting();
    // The tile's action.
    void activateTile();
    // The status button's action.
    void activateStatus();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void layoutContent();
    void dropStatus();
    bool fullAccess() const;

    QPointer<CalendarService> m_service;
    WidgetMetrics m_metrics;
    bool m_preview = false;
    WidgetEnvironment m_environment;
    Actions m_actions;
    std::function<QDateTime()> m_clock;
    QTimer m_tick;
    QVariantAnimation m_dateOnlyTransition; // 0 → 1, linear; eased when read
    double m_tileFromLeft = 0;
    bool m_dateOnlyKnown = false;

    QAbstractButton* m_tileButton = nullptr;
    CalendarDateTile* m_tile = nullptr;
    CalendarEventFace* m_face = nullptr;
    CircularControl* m_join = nullptr;
    QAbstractButton* m_status = nullptr;
    bool m_dateOnly = false;
};

} // namespace pierlane
