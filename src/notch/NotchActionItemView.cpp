/*
 * Paints one action item and turns presses and menu choices into calls on the store, the focus
 * service, the recording and the preferences, none of which it owns. A click runs open, while the
 * context menu is built afresh for each request from the state of that moment. For the focus item,
 * session changes arrive in focusChanged, which starts or stops a one-second timer whose timeouts
 * merely ask for a repaint. The painting reads the time left from the service, so a late or lost
 * tick does not make the countdown drift.
 */
#include "notch/NotchActionItemView.h"

#include "dock/model/DockStore.h"
#include "notch/NotchActionItemsController.h"
#include "recorder/capture/RecordingSession.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/live/FocusService.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pierlane {

// 119 gives "1", 60 gives "1", 59 gives "59s" and -5 gives "0s".
QString NotchFocusCountdown::label(int seconds)
{
    const int value = std::max(0, seconds);
    if (value >= 60)
        return QString::number(value / 60);
    return QString::number(value) + QLatin1Char('s');
}

NotchActionItemView::NotchActionItemView(DockStore& store, RecordingSession& recording, FocusService* focus,
                                         NotchActionItem item, NotchPreferences& preferences, bool live,
                                         QWidget* parent)
    : QAbstractButton(parent)
    , m_store(store)
    , m_focus(focus)
    , m_recording(recording)
    , m_item(item)
    , m_preferences(preferences)
    , m_live(live)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setFixedSize(32, 32);
    setToolTip(title());
    setAccessibleName(QStringLiteral("Open ") + title() + QStringLiteral(" in notch"));
    setObjectName(QStringLiteral("PierLane.Notch.Action.") + rawValue(item));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &NotchActionItemView::open);
    // The timer exists only for a focus item built with a service; for the others m_tick stays
    // null, which ticking checks for.
    if (m_item == NotchActionItem::focus && m_focus) {
        m_tick = new QTimer(this);
        m_tick->setInterval(1000);
        connect(m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        connect(m_focus, &FocusService::sessionChanged, this, &NotchActionItemView::focusChanged);
        // Picks up a session that is already running, which would otherwise not tick until its
        // next change.
        focusChanged();
    }
}

QString NotchActionItemView::title() const
{
    // The name is that of the tab, not of the item, so the tooltip and the menu name what a press
    // opens.
    return rawValue(NotchActionItemsController::activity(m_item));
}

void NotchActionItemView::open()
{
    if (!m_store.canUseCompanion() || !m_store.companionOpenHandler)
        return;
    m_store.companionOpenHandler(NotchActionItemsController::activity(m_item), false);
}

std::unique_ptr<QMenu> NotchActionItemView::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("PierLane.Notch.Action.Menu"));
    // The caller owns the menu and may keep it longer than the view. The view is the context of
    // the menu's connections, so they end with it, and the guarded pointer covers the call itself.
    QPointer<NotchActionItemView> self(this);
    connect(menu->addAction(QStringLiteral("Open ") + title()), &QAction::triggered, this, [self] {
        if (self)
            self->open();
    });
    switch (m_item) {
    case NotchActionItem::focus:
        // If the service is gone, the menu still offers opening the tab and changing sides. The
        // toggle's wording is fixed when the menu is built and does not follow later changes.
        if (FocusService* focus = m_focus) {
            QPointer<FocusService> service(focus);
            const QString toggle = focus->running() ? QStringLiteral("Pause timer") : QStringLiteral("Resume timer");
            connect(menu->addAction(toggle), &QAction::triggered, this, [service] {
                if (!service)
                    return;
                service->toggle();
            });
            connect(menu->addAction(QStringLiteral("Reset timer")), &QAction::triggered, this, [service] {
                if (service)
                    service->reset();
            });
        }
        break;
    case NotchActionItem::recording:
        connect(menu->addAction(QStringLiteral("Stop recording")), &QAction::triggered, this,
                [this] { m_recording.stop(); });
        break;
    case NotchActionItem::files: {
        DockStore* store = &m_store;
        connect(menu->addAction(QStringLiteral("Clear shelf")), &QAction::triggered, this,
                [store] { store->setShelf({}); });
        break;
    }
    }
    menu->addSeparator();
    // Read once and used for both the wording and the action, so "Move to left" sets the left side
    // even if the preference changes while the menu is open.
    const bool onRight = m_preferences.side(m_item) == NotchActionSide::right;
    NotchPreferences* preferences = &m_preferences;
    const NotchActionItem item = m_item;
    connect(menu->addAction(onRight ? QStringLiteral("Move to left") : QStringLiteral("Move to right")),
            &QAction::triggered, this, [preferences, item, onRight] {
                preferences->setSide(onRight ? NotchActionSide::left : NotchActionSide::right, item);
            });
    return menu;
}

QString NotchActionItemView::countdownText(const QDateTime& date) const
{
    const FocusService* focus = m_focus;
    // Without a service the text reads "0s".
    return NotchFocusCountdown::label(focus ? focus->session().seconds(date) : 0);
}

bool NotchActionItemView::ticking() const
{
    return m_tick && m_tick->isActive();
}

void NotchActionItemView::focusChanged()
{
    // The ring ticks every second only for a live item whose timer runs; a
    // paused or still item is drawn once per change.
    const bool run = m_live && m_focus && m_focus->running();
    // Starting an active QTimer restarts its interval, so a run of session changes would keep
    // pushing the next tick back. m_tick needs no null check, since this method is reached only
    // from the constructor's focus branch and the connection made there.
    if (run && !m_tick->isActive())
        m_tick->start();
    else if (!run)
        m_tick->stop();
    update();
}

void NotchActionItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The notch controls' press feedback: the item dims while held.
    if (isDown())
        painter.setOpacity(SettingsPressStyle::pressedOpacity);
    // One point is left free on each edge, so the 32-point button holds a circle of 30 and its
    // smoothed edge is not cut off.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Under the pointer the black becomes a grey of 11, from 0.045 * 255 = 11.475 rounded.
    const int grey = m_hovered ? int(std::lround(0.045 * 255)) : 0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(grey, grey, grey));
    painter.drawEllipse(circle);
    switch (m_item) {
    case NotchActionItem::focus:
        paintFocusGlyph(painter, circle);
        break;
    case NotchActionItem::recording:
        SymbolCatalog::paint(painter, circle, QStringLiteral("record.circle"), 16, QColor::fromRgbF(1.0f, 0.42f, 0.38f));
        break;
    case NotchActionItem::files:
        SymbolCatalog::paint(painter, circle, QStringLiteral("tray"), 16, QColor::fromRgbF(1, 1, 1, 0.85f));
        break;
    }
}

void NotchActionItemView::paintFocusGlyph(QPainter& painter, const QRectF& circle)
{
    const FocusService* focus = m_focus;
    if (!focus)
        return;
    // The ring and the text share one reading of the clock, so both show the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QRectF ring = circle.adjusted(3, 3, -3, -3);
    // Arc angles count in sixteenths of a degree and a negative span runs clockwise: a progress of
    // 0.25 spans -1440, a quarter turn.
    const double progress = focus->progress(now);
    if (progress > 0) {
        QPen pen(QColor::fromRgbF(0.99f, 0.73f, 0.40f), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // From twelve o'clock, clockwise.
        painter.drawArc(ring, 90 * 16, -int(std::lround(progress * 360 * 16)));
    }
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::SansSerif);
    painter.setFont(font);
    // A paused timer shows its text dimmer than a running one.
    painter.setPen(QColor::fromRgbF(1, 1, 1, focus->running() ? 0.95f : 0.6f));
    painter.drawText(circle, Qt::AlignCenter, countdownText(now));
}

void NotchActionItemView::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NotchActionItemView::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NotchActionItemView::contextMenuEvent(QContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu = makeMenu();
    {
        // An item can end what the view stands for ("Stop recording"), and
        // the view is then taken away: it goes once the menu is back.
        const ViewRelease::NestedLoopHold hold(this);
        // exec runs its own event loop until the menu closes, so timers, repaints and queued
        // updates go on meanwhile, including those that may remove this view.
        menu->exec(event->globalPos());
    }
    // Accepting keeps the event from travelling on to the parent widget.
    event->accept();
}

} // namespace pierlane
