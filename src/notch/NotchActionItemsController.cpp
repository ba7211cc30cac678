/*
 * Keeps one small window per action item beside the resting notch. Signals from the store, the
 * focus service, the recording and the preferences go through queueUpdate, which folds a burst of
 * them into one later update. That pass works from current state alone: it picks the items that
 * stand, computes their slots, and shows, moves or retires their windows. A window stays in
 * m_panels for reuse after it is retired, while its view is made anew for each showing and
 * m_visibleItems records which items are on show. Changes to visible, expanded, screen and anchor
 * are not observed here; update just reads them when it runs.
 */
#include "notch/NotchActionItemsController.h"

#include "dock/model/DockStore.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/NotchActionItemView.h"
#include "platform/WindowCompositing.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "recorder/capture/RecordingSession.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/live/FocusService.h"
#include "widgets/kit/UncompositedWindows.h"
#include "widgets/kit/ViewRelease.h"

#include <QPropertyAnimation>
#include <QTransform>

#include <algorithm>

namespace pierlane {

NotchActionItemsController::NotchActionItemsController(DockStore& store, RecordingSession& recording,
                                                       NotchPreferences& preferences, OverlayPrivacyController& privacy,
                                                       PermissionSettingsHandoff& permissionHandoff, FocusService* focus,
                                                       QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_focus(focus)
    , m_recording(recording)
    , m_preferences(preferences)
    , m_privacy(privacy)
    , m_permissionHandoff(permissionHandoff)
{
    // Every observation lays the items out again once the change has
    // landed, and only when what it watches really changed.
    m_lastFiles = int(m_store.shelf().size());
    m_subscriptions.append(connect(&m_store, &DockStore::shelfChanged, this, [this] {
        // The comparison is by count, so swapping one file for another queues nothing.
        const int files = int(m_store.shelf().size());
        if (files == m_lastFiles)
            return;
        m_lastFiles = files;
        queueUpdate();
    }));
    if (FocusService* focus = m_focus) {
        // Seeded with the present session, so that the first signal is compared with the state at
        // start. The constructor itself queues no update.
        m_lastFocus = focus->session();
        m_subscriptions.append(connect(focus, &FocusService::sessionChanged, this, [this] {
            const FocusSession& session = m_focus->session();
            if (session == m_lastFocus)
                return;
            m_lastFocus = session;
            queueUpdate();
        }));
    }
    m_lastRecording = RecordingSession::isBusy(m_recording.phase());
    m_subscriptions.append(connect(&m_recording, &RecordingSession::phaseChanged, this,
                                   [this](RecordingPhase) { queueUpdate(); }));
    NotchPreferences* prefs = &m_preferences;
    const auto changed = [this] { queueUpdate(); };
    m_subscriptions << connect(prefs, &NotchPreferences::enabledChanged, this, changed)
                    << connect(prefs, &NotchPreferences::showsActionItemsChanged, this, changed)
                    << connect(prefs, &NotchPreferences::widgetsChanged, this, changed)
                    << connect(prefs, &NotchPreferences::actionSidesChanged, this, changed);
}

// The connections go first, so that a signal sent while the panels are being deleted cannot queue
// another update. The panels are created without a parent, which is why they are deleted by hand.
NotchActionItemsController::~NotchActionItemsController()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        disconnect(connection);
    for (CompanionNotchPanel* panel : std::as_const(m_panels))
        delete panel;
}

NotchActivity NotchActionItemsController::activity(NotchActionItem item)
{
    switch (item) {
    case NotchActionItem::focus:
        return NotchActivity::focus;
    case NotchActionItem::recording:
        return NotchActivity::recording;
    case NotchActionItem::files:
        return NotchActivity::files;
    }
    // Reached only by a value outside the listed items.
    return NotchActivity::focus;
}

// The order of the checks is the order of the slots: of the items on one side, the earliest stands
// nearest the notch. An item also needs its tab among the widgets, whatever its own state.
QList<NotchActionItem> NotchActionItemsController::activeItems(const FocusSession& focus, bool recording, int files,
                                                               const QList<NotchActivity>& widgets)
{
    QList<NotchActionItem> items;
    // A fresh, never-started session and a finished one show nothing; a
    // running one or one paused part-way does.
    const bool focusShows = !focus.completed
        && (focus.deadline || (focus.remaining > 0 && focus.remaining < focus.duration));
    // With a duration of 1500 and no deadline, the focus item shows at 900 remaining but not at
    // 1500 or 0. A deadline shows it whatever remains, unless the session is completed.
    if (widgets.contains(NotchActivity::focus) && focusShows)
        items.append(NotchActionItem::focus);
    if (widgets.contains(NotchActivity::recording) && recording)
        items.append(NotchActionItem::recording);
    if (widgets.contains(NotchActivity::files) && files >= 1)
        items.append(NotchActionItem::files);
    return items;
}

// Returns a placement for each item, including those that do not fit; these are only flagged, and
// the caller decides what to do with them. An anchor 30 tall puts the circles' centres 15 below
// the screen's top.
QList<NotchActionItemPlacement> NotchActionItemsController::placements(
    const QList<NotchActionItem>& items, const std::function<NotchActionSide(NotchActionItem)>& side,
    const QRectF& anchor, const QRectF& screen)
{
    QList<NotchActionItemPlacement> result;
    // Each side counts its own items, so both fill outwards from the notch without holes. An item
    // that does not fit still uses up its slot.
    int left = 0;
    int right = 0;
    // The circle's centre sits half the notch band (at most 42 points) below
    // the top of the screen.
    const double top = screen.top() + 0.5 * std::min(anchor.height(), bandLimit) - itemSize / 2;
    for (NotchActionItem item : items) {
        NotchActionItemPlacement placement;
        placement.item = item;
        placement.side = side(item);
        double x = 0;
        // x is the circle's left edge, so on the left side the item's own size has to be
        // subtracted along with the gap. The counters step after use, which gives the first item
        // on a side a stride of zero.
        if (placement.side == NotchActionSide::right)
            x = anchor.right() + firstGap + itemStride * right++;
        else
            x = anchor.left() - (itemSize + firstGap) - itemStride * left++;
        placement.frame = QRectF(x, top, itemSize, itemSize);
        // An item that just touches the margin still fits. QRectF's right is exactly x plus width,
        // without the one-pixel difference QRect has.
        placement.fits = placement.frame.right() <= screen.right() - edgeMargin
            && placement.frame.left() >= screen.left() + edgeMargin;
        result.append(placement);
    }
    return result;
}

bool NotchActionItemsController::recording() const
{
    // When this hook is set, its answer replaces the session's phase altogether.
    if (recordingActive)
        return recordingActive();
    return RecordingSession::isBusy(m_recording.phase());
}

void NotchActionItemsController::hide()
{
    // Cleared before the panels go, so an update still queued finds items disallowed and does not
    // bring them back. retire leaves the entries in m_panels, so the loop may walk the map while
    // calling it.
    visible = false;
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it)
        retire(it.key());
}

void NotchActionItemsController::queueUpdate()
{
    if (m_updateQueued)
        return;
    m_updateQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the pass, so a change signalled during update queues another one instead
        // of being lost. With this object as the context, a call still pending is dropped when the
        // controller is destroyed.
        m_updateQueued = false;
        update();
    }, Qt::QueuedConnection);
}

// May run at any time and be repeated, since it compares the wanted state with what is on show. A
// direct call does not cancel a queued one, which then simply goes over the same ground again.
void NotchActionItemsController::update()
{
    // Items stand only beside a resting notch that may show them.
    const bool allowed = visible && !expanded && m_preferences.enabled() && m_preferences.showsActionItems()
        && !m_store.isPreview() && m_store.canUseCompanion() && screen && !anchor.isEmpty();
    if (!allowed) {
        for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it)
            retire(it.key());
        return;
    }
    // Which items stand, from the focus session, the recording, the shelf's
    // file count and the user's tabs.
    const FocusSession focus = m_focus ? m_focus->session() : FocusSession{};
    const QList<NotchActionItem> items
        = activeItems(focus, recording(), int(m_store.shelf().size()),
                      NotchPreferences::normalizedWidgets(m_preferences.widgets()));
    // An item that no longer stands goes at once.
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
        if (!items.contains(it.key()))
            retire(it.key());
    }
    // Each remaining item takes its slot beside the notch; one that does not
    // fit there is hidden, and one shown for the first time fades in unless
    // motion is reduced.
    const QList<NotchActionItemPlacement> placed = placements(
        items, [this](NotchActionItem item) { return m_preferences.side(item); }, anchor, *screen);
    for (const NotchActionItemPlacement& placement : placed) {
        if (!placement.fits) {
            retire(placement.item);
            continue;
        }
        CompanionNotchPanel* panel = m_panels.value(placement.item);
        if (!panel)
            panel = makePanel(placement.item);
        // The slot is rounded to whole coordinates before comparing, so an unchanged slot does not
        // move or repaint the window on each pass.
        const QRect frame = placement.frame.toRect();
        if (panel->geometry() != frame) {
            panel->setGeometry(frame);
            panel->update();
        }
        // m_visibleItems, not the window's visibility, tells a first showing from a later pass. A
        // recorded item whose window is nevertheless hidden takes the lower branch and returns
        // with its existing view and no fade.
        if (!m_visibleItems.contains(placement.item)) {
            m_visibleItems.append(placement.item);
            setContent(panel, placement.item);
            const bool instant = reduceMotion && reduceMotion();
            // Set before the window comes forward, so it does not flash at full strength ahead of
            // the fade.
            panel->setWindowOpacity(instant ? 1.0 : 0.0);
            panel->orderFrontRegardless();
            shapePanel(panel);
            if (!instant) {
                // As a direct child of the panel the fade can be found and stopped by retire.
                // fadeDuration is in seconds and Qt wants milliseconds, hence the factor of 1000.
                auto* fade = new QPropertyAnimation(panel, "windowOpacity", panel);
                fade->setDuration(int(fadeDuration * 1000));
                fade->setStartValue(0.0);
                fade->setEndValue(1.0);
                fade->start(QAbstractAnimation::DeleteWhenStopped);
            }
        } else if (!panel->isVisible()) {
            panel->orderFrontRegardless();
            shapePanel(panel);
        }
    }
}

void NotchActionItemsController::retire(NotchActionItem item)
{
    // Forgetting the item here is what makes its next showing count as a first one, with a new
    // view and a fade.
    const bool wasShown = m_visibleItems.removeAll(item) > 0;
    CompanionNotchPanel* panel = m_panels.value(item);
    // Passes call this for items that are already gone, so it returns early when there is no panel
    // or nothing on show.
    if (!panel || (!wasShown && !panel->isVisible()))
        return;
    // At once, without a fade; a fade still running stops with the panel.
    for (QPropertyAnimation* fade : panel->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly))
        fade->stop();
    // The window is hidden before its view is released, so it is not seen empty. A fade stopped
    // half-way leaves its opacity behind, which the next showing sets again.
    panel->orderOut();
    releaseContent(panel);
}

// findChildren returns a list of its own, so releasing a view does not disturb the loop.
void NotchActionItemsController::releaseContent(CompanionNotchPanel* panel)
{
    // The retiring view's own menu may have ended what it stood for.
    for (NotchActionItemView* content : panel->findChildren<NotchActionItemView*>(QString(), Qt::FindDirectChildrenOnly))
        ViewRelease::release(content);
}

void NotchActionItemsController::setContent(CompanionNotchPanel* panel, NotchActionItem item)
{
    releaseContent(panel);
    // The panel becomes the view's parent: it owns the view, and releaseContent finds it among the
    // panel's direct children. The view is created live, so a running focus countdown ticks.
    auto* view = new NotchActionItemView(m_store, m_recording, m_focus, item, m_preferences, true, panel);
    view->setGeometry(panel->rect());
    // Qt does not show a child added to an already visible parent by itself.
    view->show();
}

void NotchActionItemsController::shapePanel(CompanionNotchPanel* panel)
{
    // Only the round item takes clicks; the corners of its square window let
    // them through to what lies below.
    const WId id = panel->internalWinId();
    // internalWinId yields 0 until the native window exists and, unlike winId, does not create it.
    // That is why update calls this after bringing the panel forward.
    if (id == 0)
        return;
    if (!compositing && !m_ownCompositing)
        m_ownCompositing = std::make_unique<MemoryWindowCompositing>();
    WindowCompositing& windows = compositing ? *compositing : *m_ownCompositing;
    // The shapes are in device pixels, not points: a side of 32 at a scale of 1.5 becomes 48.
    const double scale = panel->devicePixelRatioF();
    const QRect device(0, 0, int(std::lround(itemSize * scale)), int(std::lround(itemSize * scale)));
    const QRegion round(device, QRegion::Ellipse);
    // Input keeps to the plain circle even where the visible shape gains edge pixels below.
    // Without a compositor there is nothing to blend those pixels with, so both shapes are then
    // the same.
    windows.setInputShape(id, round);
    // Cut round with a compositor too, with the edge's blended pixels: it
    // casts its shadow from the shape, not the square window.
    windows.setShape(id, windows.compositorRunning() ? WindowCompositing::withEdgePixels(round) : round);
}

// Call only for an item without a panel: the insert at the end would replace an earlier pointer,
// and the destructor could no longer delete that window.
CompanionNotchPanel* NotchActionItemsController::makePanel(NotchActionItem item)
{
    auto* panel = new CompanionNotchPanel(m_permissionHandoff);
    panel->setObjectName(QStringLiteral("PierLane.Notch.ActionPanel.") + rawValue(item));
    panel->setAttribute(Qt::WA_TranslucentBackground);
    // Cut round by shapePanel.
    panel->setProperty(UncompositedWindows::shapesItselfProperty, true);
    panel->setFixedSize(int(itemSize), int(itemSize));
    // The panel keeps a pointer to the privacy controller and asks it on each call, so the
    // controller must outlive the panel.
    panel->presentationMode = [privacy = &m_privacy] { return privacy->presentationMode(); };
    if (registerWindow)
        registerWindow(panel);
    else
        m_privacy.registerWindow(panel, true);
    if (m_privacy.presentationMode())
        panel->orderOut();
    m_panels.insert(item, panel);
    return panel;
}

} // namespace pierlane
