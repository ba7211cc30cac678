#pragma once

// The small round action items beside the resting notch: a focus timer that
// runs or is paused part-way, a recording in progress, files waiting on the
// shelf. Each stands in a tiny panel of its own on the side the user chose,
// opens its notch tab when pressed and offers a short context menu
// (NotchActionItemView). This controller decides which items stand, where,
// and creates, moves, shows and retires their panels. The notch controller
// owns it, tells it where the resting notch is and whether items may show
// (`anchor`, `screen`, `visible`, `expanded`) and then asks for update().
// Main thread only.

#include "dock/model/NotchActivity.h"
#include "dock/model/NotchPreferences.h"
#include "widgets/live/FocusSession.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>


#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pierlane {

class CompanionNotchPanel;
class DockStore;
class FocusService;
class RecordingSession;
class OverlayPrivacyController;
class PermissionSettingsHandoff;
class WindowCompositing;

// Where one item stands: its side, its frame in global coordinates, and
// whether that frame keeps clear of the screen's edges.
struct NotchActionItemPlacement {
    NotchActionItem item = NotchActionItem::focus;
    NotchActionSide side = NotchActionSide::right;
    QRectF frame;
    bool fits = false;
};

class NotchActionItemsController : public QObject {
    Q_OBJECT

public:
    static constexpr double itemSize = 32;
    static constexpr double firstGap = 8;
    static constexpr double itemStride = 38;
    static constexpr double edgeMargin = 8;
    static constexpr double bandLimit = 42;
    static constexpr double fadeDuration = 0.14;

    // `privacy` is the registry the item panels obey and, unless
    // registerWindow is set, are registered with. The recording item
    // follows `recording`, which outlives the controller; the focus item
    // follows `focus` (none: no focus item). The item panels count a trip of
    // `permissionHandoff` to the desktop's settings as a pending permission
    // request.
    NotchActionItemsController(DockStore& store, RecordingSession& recording, NotchPreferences& preferences,
                               OverlayPrivacyController& privacy, PermissionSettingsHandoff& permissionHandoff,
                               FocusService* focus = nullptr, QObject* parent = nullptr);
    ~NotchActionItemsController() override;

    // What the owner tells before each update().
    QRectF anchor;                 // the notch's current frame, global
    std::optional<QRectF> screen;  // the notch's screen frame, global
    bool visible = false;          // the notch may show side items now
    bool expanded = false;         // the notch is open

    // Parts the owner may hand in; unset: the capture-privacy registry, the
    // in-memory compositing that reports a compositor, the recorder's phase,
    // motion not reduced.
    std::function<void(QWidget*)> registerWindow;
    WindowCompositing* compositing = nullptr;
    std::function<bool()> recordingActive;
    std::function<bool()> reduceMotion;

    void update();
    // visible = false, and every shown item is retired.
    void hide();

    // Which items stand, always in the order focus, recording, files;
    // `widgets` is the user's normalised tab list.
    static QList<NotchActionItem> activeItems(const FocusSession& focus, bool recording, int files,
                                              const QList<NotchActivity>& widgets);
    // The frames of the items beside `anchor` on `screen`: per side, the
    // first keeps an 8-point gap to the notch and the others repeat every
    // 38 points outward; an item that does not fit keeps its slot.
    static QList<NotchActionItemPlacement> placements(const QList<NotchActionItem>& items,
                                                      const std::function<NotchActionSide(NotchActionItem)>& side,
                                                      const QRectF& anchor, const QRectF& screen);
    // The notch tab an item opens.
    static NotchActivity activity(NotchActionItem item);

    // The items whose panels are shown, and an item's panel (none before it
    // was first needed).
    const QList<NotchActionItem>& visibleItems() const { return m_visibleItems; }
    CompanionNotchPanel* panel(NotchActionItem item) const { return m_panels.value(item); }

private:
    // Stands in while no compositing is handed in.
    std::unique_ptr<WindowCompositing> m_ownCompositing;
    bool recording() const;
    CompanionNotchPanel* makePanel(NotchActionItem item);
    void setContent(CompanionNotchPanel* panel, NotchActionItem item);
    // Takes the panel's item views away once no event of theirs is under way.
    void releaseContent(CompanionNotchPanel* panel);
    void shapePanel(CompanionNotchPanel* panel);
    void retire(NotchActionItem item);
    void queueUpdate();

    DockStore& m_store;
    QPointer<FocusService> m_focus;
    RecordingSession& m_recording;
    NotchPreferences& m_preferences;
    OverlayPrivacyController& m_privacy;
    PermissionSettingsHandoff& m_permissionHandoff;
    QMap<NotchActionItem, CompanionNotchPanel*> m_panels;
    QList<NotchActionItem> m_visibleItems;
    QList<QMetaObject::Connection> m_subscriptions;
    int m_lastFiles = 0;
    bool m_lastRecording = false;
    FocusSession m_lastFocus;
    bool m_updateQueued = false;
};

} // namespace pierlane
