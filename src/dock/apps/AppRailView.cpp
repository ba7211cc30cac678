/*
 * Shows one row of application icons, either the pinned ones or the running and recent ones, with
 * a "+n" button for those that do not fit. Changes in the store or the service lead to rebuild(),
 * which has content() work out the icons, matches them by key to the existing slot widgets and
 * lays the slots out. Slots report hover and press to the rail, which keeps one path for each and
 * has its slots refresh. A slot's animators, bounce and morph all meet in placeIcon(), which sets
 * the icon's final rectangle. The rail also owns the window list popup and the interaction holds
 * it takes in the store, and gives the holds back when it is hidden or destroyed.
 */
#include "dock/apps/AppRailView.h"

#include "dock/apps/AppDockMenu.h"
#include "dock/apps/AppIconButton.h"
#include "dock/apps/AppLaunchBounce.h"
#include "dock/apps/AppWindowsPopover.h"
#include "dock/apps/NativeAppIcon.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/DockStore.h"
#include "foundation/Animation.h"
#include "foundation/StandardizedPath.h"
#include "platform/AppNotifications.h"
#include "platform/ApplicationName.h"
#include "widgets/kit/MenuText.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WidgetStyle.h"

#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QHideEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pierlane {

namespace {

// With the gap below, dot and spacing take 5 points under the icon. The slot is 6 points taller
// than the icon, so half a point is left above and below the stack.
constexpr double dotSize = 3;
constexpr double dotSpacing = 2;
// The slot is this much taller than its icon.
constexpr double slotExtraHeight = 6;
// A new running icon slides in from this far right.
constexpr double enterTravel = 8;
// The window list and the overflow menu stand this far above the dock.
constexpr int popupGap = 6;

// Calls `place` whenever the watched window changes its size.
class PlaceOnResize : public QObject {
public:
    // The filter is a child of the window it watches, so it goes away with the window and `place`
    // may hold a plain pointer to it.
    PlaceOnResize(QWidget* window, std::function<void()> place)
        : QObject(window)
        , m_place(std::move(place))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            m_place();
        // Passed on after placing: the window still has to handle its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_place;
};

const Spring hoverSpring{0.16, 1};
const Spring pressSpring{0.12, 1};
// An entering icon's slide and fade share this curve, so that both run over the same time.
const EaseOut listChange{0.28};

} // namespace

// MARK: Pure rules

QString AppRailView::shortcutTitle(const QString& path) { return ApplicationName::of(path); }

QString AppRailView::moreText(int count) { return QStringLiteral("+") + QString::number(count); }

// The order of the tests is the priority: reduced motion beats a press, and a press beats
// hovering, since the pointer is normally over the icon being pressed. The values are scale and
// lift; a hovered icon of 44 points grows to 44 × 1.045 = 45.98 and rises by 1.5.
AppRailView::Feedback AppRailView::feedback(bool hovered, bool pressed, bool reduceMotion)
{
    if (reduceMotion)
        return {1, 0};
    if (pressed)
        return {0.94, 0};
    if (hovered)
        return {1.045, 1.5};
    return {1, 0};
}

bool AppRailView::showsSeparator(bool pinned, const DockComposition& composition)
{
    // The line divides the running rail from what stands before it, so it is left out when there
    // are neither pinned icons nor visible widgets.
    return !pinned && (composition.pinnedWidth > 0 || !composition.widgets.visible.isEmpty());
}

// Works out what a rail shows from its arguments alone, without touching a widget. How many icons
// fit is already decided in `composition`; this function shares the applications out between icons
// and overflow accordingly.
AppRailView::Content AppRailView::content(const DockConfiguration& configuration, const DockComposition& composition,
                                          bool pinned, const RunningAppsSnapshot& snapshot,
                                          const QList<RunningDockApp>& rightApps)
{
    Content result;
    if (pinned) {
        const QList<AppShortcut>& shortcuts = configuration.shortcuts;
        for (qsizetype i = 0; i < shortcuts.size() && i < composition.pinnedVisible; ++i) {
            const AppShortcut& shortcut = shortcuts[i];
            // The key is the shortcut's path as configured, while the search below uses the
            // standardized form, which is what stableID() is compared with. Without a match both
            // flags stay false and the slot shows no dot.
            Slot slot{shortcut.path, shortcutTitle(shortcut.path), false, false, shortcut.path};
            const QString key = standardizedPath(shortcut.path);
            for (const RunningDockApp& app : snapshot.apps) {
                if (app.stableID() == key) {
                    slot.active = app.active;
                    slot.running = app.running;
                    break;
                }
            }
            result.icons.append(slot);
        }
        result.overflowCount = composition.pinnedOverflow;
        if (result.overflowCount > 0) {
            const qsizetype end = std::min<qsizetype>(configuration.maximumPinnedApps(), shortcuts.size());
            // The entries go on where the icons stopped, up to the configured maximum. With 12
            // shortcuts, 8 visible and a maximum of 10, the menu lists indexes 8 and 9.
            for (qsizetype i = std::max(composition.pinnedVisible, 0); i < end; ++i)
                result.overflow.append({shortcutTitle(shortcuts[i].path), shortcuts[i].path, shortcuts[i]});
            result.overflowToolTip = QStringLiteral("More pinned apps");
        }
        return result;
    }

    // The first runningVisible applications of this order become icons and the rest go to the
    // overflow. Their entries carry no shortcut, which later makes the menu open them by path
    // through the service.
    const QList<RunningDockApp> apps = RunningDockApp::displayOrder(rightApps, composition.runningVisible);
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const RunningDockApp& app = apps[i];
        if (i < composition.runningVisible)
            result.icons.append({app.path, app.name, app.active, app.running, app.stableID()});
        else
            result.overflow.append({app.name, app.path, std::nullopt});
    }
    result.overflowCount = composition.runningOverflow;
    // The composition's count decides whether there is an overflow at all. At 0 the collected
    // entries are dropped, even if the list is longer than runningVisible, so that entries never
    // exist without their button.
    if (result.overflowCount > 0)
        result.overflowToolTip = QStringLiteral("%1 more running or recent apps").arg(result.overflowCount);
    else
        result.overflow.clear();
    return result;
}

// MARK: Rail

AppRailView::AppRailView(DockStore& store, RunningAppsService& running, const DockComposition& composition,
                         bool pinned, std::optional<DockConfiguration> configuration, QWidget* parent,
                         const DockMotionTrace* motionTrace)
    : QWidget(parent)
    , m_store(store)
    , m_running(running)
    , m_motionTrace(motionTrace)
    , m_composition(composition)
    , m_pinned(pinned)
    , m_configuration(std::move(configuration))
{
    setObjectName(pinned ? QStringLiteral("dock-pinned-apps") : QStringLiteral("dock-running-apps"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto refresh = [this] { rebuild(); };
    connect(&running, &RunningAppsService::snapshotChanged, this, refresh);
    // A launch token or the dock's visibility affects the bounce alone, so these two signals
    // refresh the slots without a rebuild.
    connect(&running, &RunningAppsService::launchTokensChanged, this, [this] {
        for (AppRailSlot* slot : std::as_const(m_slots))
            slot->refreshBounce();
    });
    connect(&store, &DockStore::configurationChanged, this, refresh);
    connect(&store, &DockStore::nativeDockPreviewChanged, this, refresh);
    connect(&store, &DockStore::dockVisibleChanged, this, [this] {
        for (AppRailSlot* slot : std::as_const(m_slots))
            slot->refreshBounce();
    });
    connect(&store.notifications(), &AppNotifications::posted, this, [this](const QString& name) {
        if (name == NotificationName::spaceTransition)
            setSelectedApp(std::nullopt);
    });
    rebuild();
}

AppRailView::~AppRailView()
{
    // The popup has no parent widget, so the rail deletes it. That happens in the destructor's
    // body, while the members that the popup's destroyed handler reads are still there.
    if (m_popover)
        delete m_popover;
    releaseHolds();
}

DockConfiguration AppRailView::effectiveConfiguration() const
{
    // A configuration given to this rail takes precedence over the one the store displays.
    return m_configuration ? *m_configuration : m_store.displayedConfiguration();
}

void AppRailView::setComposition(const DockComposition& composition)
{
    if (composition == m_composition)
        return;
    m_composition = composition;
    rebuild();
}

void AppRailView::setConfiguration(const std::optional<DockConfiguration>& configuration)
{
    // The rail follows the running applications and the store by itself:
    // only a different configuration needs a rebuild here.
    if (configuration == m_configuration)
        return;
    m_configuration = configuration;
    rebuild();
}

void AppRailView::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    for (AppRailSlot* slot : std::as_const(m_slots)) {
        slot->refreshFeedback();
        slot->refreshBounce();
    }
    // Without animation, so that slides under way jump to their ends.
    layoutSlots(false);
}

void AppRailView::setIconMorph(const std::optional<DockIconMorphContext>& morph)
{
    if (morph == m_morph)
        return;
    m_morph = morph;
    // Laying out ends in each slot's placeIcon(), which is where the morph is read.
    layoutSlots(false);
}

void AppRailView::setPreviewLayer(bool on)
{
    m_previewLayer = on;
    layoutSlots(false);
}

double AppRailView::leadingOverhang() const
{
    // Room before the first icon for the separator, which lies in the gap ahead of the rail; the
    // 0.5 is half the line's width. A gap of 8 gives ceil(4.5) = 5, and paintEvent() then draws
    // the line from 5 - 4 - 0.5 = 0.5 to 1.5, centred 4 points before the first slot.
    return showsSeparator(m_pinned, m_composition) ? std::ceil(m_composition.gap / 2 + 0.5) : 0;
}

QSize AppRailView::sizeHint() const
{
    const double width = (m_pinned ? m_composition.pinnedWidth : m_composition.runningWidth) + leadingOverhang();
    return QSize(int(std::ceil(width)), int(std::ceil(m_composition.iconSize + slotExtraHeight)));
}

QList<AppRailSlot*> AppRailView::slotWidgets() const { return m_slots; }

bool AppRailView::darkSurface() const { return palette().color(QPalette::Window).lightnessF() < 0.5; }

void AppRailView::rebuild()
{
    const StandardizedPathScope paths; // one lookup per application path
    const DockConfiguration configuration = effectiveConfiguration();
    // content() does not read the right-hand applications for a pinned rail, so an empty list is
    // passed there.
    const Content next = content(configuration, m_composition, m_pinned, m_running.snapshot(),
                                 m_pinned ? QList<RunningDockApp>() : m_running.rightApps(configuration));
    // Compares keys in order, so that an added, removed or moved icon animates the row while a new
    // title or active state does not. It has to run before m_content is replaced below.
    const bool listChanged = [&] {
        if (next.icons.size() != m_content.icons.size())
            return true;
        for (qsizetype i = 0; i < next.icons.size(); ++i) {
            if (next.icons[i].key != m_content.icons[i].key)
                return true;
        }
        return false;
    }();
    m_content = next;

    // Slots keep their widgets (and so their hover, press and bounce) by key.
    QHash<QString, AppRailSlot*> old;
    for (AppRailSlot* slot : std::as_const(m_slots))
        old.insert(slot->slot().key, slot);
    QList<AppRailSlot*> icons;
    QSet<AppRailSlot*> entering;
    for (const Slot& slot : m_content.icons) {
        // take() removes the reused slots from `old`, so what remains after the loop are the slots
        // to remove.
        AppRailSlot* widget = old.take(slot.key);
        if (!widget) {
            widget = new AppRailSlot(*this, slot);
            // A child created after its parent was shown stays hidden until it is shown itself.
            widget->show();
            // The first icons of an empty rail appear in place; later additions to the running
            // rail slide in.
            if (!m_pinned && !m_slots.isEmpty())
                entering.insert(widget);
        } else {
            widget->setSlot(slot);
        }
        icons.append(widget);
    }
    for (AppRailSlot* gone : std::as_const(old)) {
        // The slot may be the one whose menu made the change.
        if (m_pinned || m_reduceMotion)
            ViewRelease::release(gone);
        else
            gone->leave();
    }
    // Replaced only now, because the loop above still tests the old list. Slots that are fading
    // out are no longer in it, so layout and refreshes pass them by.
    m_slots = icons;

    if (m_content.overflowCount > 0) {
        // Created when first needed and kept over later rebuilds, which renew its text, tooltip
        // and colour.
        if (!m_overflow) {
            m_overflow = new QToolButton(this);
            m_overflow->setObjectName(QStringLiteral("dock-rail-overflow"));
            m_overflow->setAutoRaise(true);
            m_overflow->setPopupMode(QToolButton::InstantPopup);
            m_overflow->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                                     "QToolButton::menu-indicator { image: none; width: 0; }"));
            m_overflow->setFont(
                NativeTypography::sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), 10, QFont::Medium));
            connect(m_overflow, &QToolButton::pressed, this, [this] {
                // The menu is built afresh for every opening. What it opens
                // can fold the rail's overflow away: the button is held
                // until the menu is back.
                const QPointer<QToolButton> button = m_overflow;
                std::unique_ptr<QMenu> menu = makeOverflowMenu();
                {
                    const ViewRelease::NestedLoopHold hold(button);
                    menu->exec(overflowMenuPosition(menu->sizeHint()));
                }
                // The menu's own event loop takes the mouse release, so the button is raised by
                // hand, unless it went away while the menu was open.
                if (button)
                    button->setDown(false);
            });
            m_overflow->show();
        }
        m_overflow->setText(moreText(m_content.overflowCount));
        m_overflow->setToolTip(m_content.overflowToolTip);
        QPalette palette = m_overflow->palette();
        palette.setColor(QPalette::ButtonText, WidgetStyle::secondary(darkSurface()));
        m_overflow->setPalette(palette);
    } else if (m_overflow) {
        // Released rather than deleted, as its pressed handler may still be waiting for the menu.
        // With the pointer cleared, layoutSlots() skips it and the next overflow makes a new
        // button.
        ViewRelease::release(m_overflow);
        m_overflow = nullptr;
    }

    updateGeometry();
    // Comes before the layout, which centres the slots in height().
    resize(sizeHint());
    layoutSlots(listChanged && !m_reduceMotion);
    for (AppRailSlot* slot : std::as_const(m_slots)) {
        // The layout has just put the new slots at their final positions, so x() is the target
        // that place() slides them to.
        if (entering.contains(slot))
            slot->place(slot->x(), !m_reduceMotion, true);
    }
    QWidget::update();
}

void AppRailView::layoutSlots(bool animate)
{
    const double slotWidth = m_composition.slotWidth;
    const double slotHeight = m_composition.iconSize + slotExtraHeight;
    const double top = (height() - slotHeight) / 2;
    // Kept unrounded while the slots are added up; rounding happens as each is moved. Slots 50.5
    // wide from 0 land at 0, 51 and 101, so the error does not grow along the row.
    double x = leadingOverhang();
    for (AppRailSlot* slot : std::as_const(m_slots)) {
        slot->resize(int(std::round(slotWidth)), int(std::round(slotHeight)));
        // Just the horizontal position is animated. The vertical one is set here, and the slide's
        // moves keep it.
        slot->move(slot->x(), int(std::round(top)));
        slot->place(x, animate, false);
        slot->refreshFeedback();
        x += slotWidth;
    }
    // The button takes the place after the last icon and moves there at once.
    if (m_overflow)
        m_overflow->setGeometry(QRectF(x, top, slotWidth, slotHeight).toRect());
}

void AppRailView::paintEvent(QPaintEvent*)
{
    if (!showsSeparator(m_pinned, m_composition))
        return;
    // A capsule 1 point wide in the middle of the gap before the rail.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = WidgetStyle::secondary(darkSurface());
    color.setAlphaF(0.3);
    // An icon of 40 gives a line of 26 points; from about 46 points on it stays at 30.
    const double height = std::min(0.65 * m_composition.iconSize, 30.0);
    const double x = leadingOverhang() - m_composition.gap / 2 - 0.5;
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(x, (this->height() - height) / 2, 1, height), 0.5, 0.5);
    painter.fillPath(capsule, color);
}

QPoint AppRailView::overflowMenuPosition(const QSize& size) const
{
    return WindowPlacement::popoverFrame(size, WindowPlacement::panelBand(m_overflow), this,
                                         WindowPlacement::PopoverSide::above, popupGap, Qt::AlignLeft)
        .topLeft();
}

std::unique_ptr<QMenu> AppRailView::makeOverflowMenu()
{
    auto menu = std::make_unique<QMenu>();
    for (const OverflowEntry& entry : std::as_const(m_content.overflow)) {
        QAction* action = menu->addAction(literalMenuText(entry.title));
        // The entry is copied into the closure, because a rebuild may replace m_content while the
        // menu is open.
        connect(action, &QAction::triggered, this, [this, entry] {
            if (entry.shortcut)
                m_store.openApp(*entry.shortcut);
            else
                m_running.open(entry.path);
        });
    }
    return menu;
}

void AppRailView::openSlot(const Slot& slot)
{
    if (m_pinned) {
        // Looks the shortcut up again when clicked, so that the one now configured is opened. If
        // it has been removed since, one made from the slot's path takes its place.
        for (const AppShortcut& shortcut : effectiveConfiguration().shortcuts) {
            if (shortcut.path == slot.path) {
                m_store.openApp(shortcut);
                return;
            }
        }
        m_store.openApp(AppShortcut::create(slot.path));
        return;
    }
    m_running.open(slot.path);
}

void AppRailView::slotEntered(const QString& path)
{
    // One hovered path serves the whole rail, so the slots are refreshed together: the new one
    // grows while the previous one goes back to rest.
    m_hoveredPath = path;
    for (AppRailSlot* slot : std::as_const(m_slots))
        slot->refreshFeedback();
}

void AppRailView::slotLeft(const QString& path)
{
    if (m_hoveredPath != path)
        return; // another slot was entered meanwhile
    m_hoveredPath.clear();
    for (AppRailSlot* slot : std::as_const(m_slots))
        slot->refreshFeedback();
}

void AppRailView::setPressedPath(const QString& path)
{
    // An empty path means that nothing is pressed.
    m_pressedPath = path;
    for (AppRailSlot* slot : std::as_const(m_slots))
        slot->refreshFeedback();
}

// Opens the window list of `app`, or closes it when there is none. An open popup is closed first,
// so there is at most one, and a call with the present selection does nothing, which also ends the
// calls that come back from the popup's closing.
void AppRailView::setSelectedApp(const std::optional<RunningDockApp>& app)
{
    if (app == m_selectedApp)
        return;
    m_selectedApp = app;
    if (m_popover) {
        QWidget* popover = m_popover;
        // Cleared before the close, so that the destroyed handler of the old window cannot mistake
        // it for the current popup.
        m_popover = nullptr;
        popover->close();
        popover->deleteLater();
    }
    if (app) {
        // A popup window above the rail, its arrow edge at the bottom: it
        // closes on a click outside, which counts as a dismissal.
        auto* window = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        // This carries a dismissal through: a click outside closes the popup, closing deletes it,
        // and the destroyed handler below clears the selection and with it the hold.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setObjectName(QStringLiteral("dock-app-windows"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        QPointer<AppRailView> self = this;
        layout->addWidget(new AppWindowsPopover(*app, m_store.permissionHandoff(), m_store.notifications(), [self] {
            if (self)
                self->setSelectedApp(std::nullopt);
        }, m_store.windowAccess()));
        window->adjustSize();
        // Above the dock over the app's icon (else the rail), kept on the
        // screen: an icon at the screen's edge keeps it in at that edge. The
        // list grows once its windows are read: it is placed again then, so
        // that its bottom stays above the dock.
        QPointer<const QWidget> anchor = this;
        for (const AppRailSlot* slot : std::as_const(m_slots)) {
            if (standardizedPath(slot->slot().path) == standardizedPath(app->path))
                anchor = slot;
        }
        const auto place = [self, anchor, window] {
            if (self && anchor)
                WindowPlacement::placePopover(window, WindowPlacement::panelBand(anchor), self,
                                              WindowPlacement::PopoverSide::above, popupGap);
        };
        // Placed before it is shown, so that it does not appear elsewhere first.
        place();
        new PlaceOnResize(window, place);
        connect(window, &QObject::destroyed, this, [this, window] {
            // A guarded pointer is already null when its object reports its destruction, hence the
            // second test. If a newer popup has taken over, neither test holds and the selection
            // stays.
            if (m_popover == window || !m_popover) {
                m_popover = nullptr;
                if (m_selectedApp)
                    setSelectedApp(std::nullopt);
            }
        });
        m_popover = window;
        window->show();
    }
    // Serves both ways: the hold is taken while an application is selected and given back when
    // none is.
    m_store.holdInteraction(m_windowHold, m_selectedApp.has_value());
}

void AppRailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, not from the program, and leaves the holds
    // as they are.
    if (!event->spontaneous())
        releaseHolds();
}

void AppRailView::releaseHolds()
{
    m_store.holdInteraction(m_windowHold, false);
    m_store.holdInteraction(m_menuHold, false);
}

// MARK: Slot

AppRailSlot::AppRailSlot(AppRailView& rail, const AppRailView::Slot& slot)
    : QWidget(&rail)
    , m_rail(rail)
    , m_slot(slot)
{
    m_icon = new NativeAppIcon(slot.path, false, this);
    // The icon is a picture; the pointer's events pass through it to the button and the slot.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bounce = new AppLaunchBounce(this);
    m_hover = new Animator(0, this);
    m_press = new Animator(0, this);
    m_x = new Animator(0, this);
    m_fade = new Animator(1, this);
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1);
    // Off while opaque: an enabled effect sends every paint of the slot
    // through its own indirection even at full opacity.
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);
    // Hover, press and bounce do not move the icon themselves: any change has placeIcon() work out
    // the rectangle from all of them.
    for (Animator* animator : {m_hover, m_press})
        connect(animator, &Animator::valueChanged, this, [this] { placeIcon(); });
    connect(m_bounce, &AppLaunchBounce::offsetChanged, this, [this] { placeIcon(); });
    connect(m_x, &Animator::valueChanged, this, [this](double x) { move(int(std::round(x)), this->y()); });
    connect(m_fade, &Animator::valueChanged, this, [this](double value) {
        m_opacity->setOpacity(value);
        m_opacity->setEnabled(value < 1);
    });

    // Created after the icon and therefore stacked above it. setSlot() needs the button, so it
    // comes last.
    m_button = new AppIconButton(this, rail.m_motionTrace);
    setSlot(slot);
}

AppRailSlot::~AppRailSlot() = default;

// Brings the widget up to date with `slot` and renews the button's actions. The closures copy the
// slot's values, so a reused widget acts on its latest path and title.
void AppRailSlot::setSlot(const AppRailView::Slot& slot)
{
    m_slot = slot;
    setToolTip(slot.title);
    refreshIcon();
    AppRailView* rail = &m_rail;
    const QString path = slot.path;
    const QString title = slot.title;
    NativeAppActionButton actions{
        title,
        [rail, slot] { rail->openSlot(slot); },
        [rail, path, title] {
            // The window list may be asked for when the rail is already gone, so this closure
            // holds a guarded pointer.
            QPointer<AppRailView> guard = rail;
            return AppDockMenu::make(rail->m_store, rail->m_running, path, title, [guard](const RunningDockApp& app) {
                if (guard)
                    guard->setSelectedApp(app);
            });
        },
        [rail](bool visible) {
            rail->m_menuHeld = visible;
            rail->m_store.holdInteraction(rail->m_menuHold, visible);
        },
        [rail, path](bool pressed) { rail->setPressedPath(pressed ? path : QString()); },
    };
    actions.apply(*m_button);
    refreshBounce();
    QWidget::update();
}

void AppRailSlot::refreshIcon()
{
    m_icon->setPath(m_slot.path);
    m_icon->setMonochrome(m_rail.effectiveConfiguration().iconStyle == DockIconStyle::monochrome);
}

// Blends in two steps: from rest towards hovered by the hover value, then from there towards
// pressed by the press value. Hover 1 and press 0.5 give 1.045 + (0.94 - 1.045) × 0.5 = 0.9925; a
// full press gives 0.94 whatever the hover value is.
double AppRailSlot::iconScale() const
{
    const AppRailView::Feedback rest = AppRailView::feedback(false, false, false);
    const AppRailView::Feedback hovered = AppRailView::feedback(true, false, false);
    const AppRailView::Feedback pressed = AppRailView::feedback(true, true, false);
    const double hover = m_hover->value();
    const double press = m_press->value();
    const double scale = rest.scale + (hovered.scale - rest.scale) * hover;
    return scale + (pressed.scale - scale) * press;
}

double AppRailSlot::iconLift() const
{
    const AppRailView::Feedback hovered = AppRailView::feedback(true, false, false);
    // A press takes the lift away again: fully hovered and half pressed leaves 1.5 × 0.5 = 0.75.
    return hovered.lift * m_hover->value() * (1 - m_press->value());
}

double AppRailSlot::bounceOffset() const { return m_bounce->offset(); }

void AppRailSlot::refreshFeedback()
{
    const bool hovered = m_rail.m_hoveredPath == m_slot.path;
    const bool pressed = m_rail.m_pressedPath == m_slot.path;
    const bool reduce = m_rail.m_reduceMotion;
    for (Animator* animator : {m_hover, m_press})
        animator->setReduceMotion(reduce);
    if (reduce) {
        m_hover->jumpTo(0);
        m_press->jumpTo(0);
    } else {
        const double hoverTarget = hovered ? 1 : 0;
        const double pressTarget = pressed ? 1 : 0;
        // This runs for every slot on each hover, press and layout. The target is compared first
        // so that an animation already heading there is not started anew.
        if (m_hover->target() != hoverTarget)
            m_hover->animateTo(hoverTarget, hoverSpring);
        if (m_press->target() != pressTarget)
            m_press->animateTo(pressTarget, pressSpring);
    }
    // Needed even when no animator moved: a changed icon size or morph reaches the icon through
    // this call.
    placeIcon();
}

void AppRailSlot::refreshBounce()
{
    const DockConfiguration configuration = m_rail.effectiveConfiguration();
    const double iconSize = m_rail.m_composition.iconSize;
    // Passing an absent token stops the hops. A hidden dock counts as reduced motion here, so the
    // rhythm starts again once the dock is visible.
    m_bounce->update(m_rail.m_running.launchToken(m_slot.path), AppLaunchBounce::lift(configuration.height, iconSize),
                     m_rail.m_reduceMotion || !m_rail.m_store.dockVisible());
}

// Moves the slot to `x` in one of three ways: entering, sliding from where it is, or jumping. `x`
// is the unrounded position within the rail.
void AppRailSlot::place(double x, bool animate, bool entering)
{
    if (entering) {
        m_placed = true;
        // A slot bound for 100 starts at 108, fully clear, and slides left as it fades in.
        m_x->jumpTo(x + enterTravel);
        m_fade->jumpTo(0);
        // Set directly as well, so that the slot is clear at its first paint whether or not the
        // jump reports a change.
        m_opacity->setOpacity(0);
        m_opacity->setEnabled(true);
        m_x->animateTo(x, listChange);
        m_fade->animateTo(1, listChange);
        return;
    }
    // A slot that was never placed jumps, as it would otherwise slide in from the rail's left
    // edge.
    if (animate && m_placed) {
        if (m_x->target() != x)
            m_x->animateTo(x, listChange);
    } else {
        m_x->jumpTo(x);
        move(int(std::round(x)), y());
    }
    m_placed = true;
}

void AppRailSlot::leave()
{
    // Out of the rail's list already: it only fades where it stood.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ends the launch rhythm and puts the icon at rest at once, so that it does not hop while
    // fading.
    m_bounce->update(std::nullopt, 0, true);
    // Connected before the fade starts, so that its end cannot be missed. Until then the slot
    // remains a child of the rail and keeps painting.
    connect(m_fade, &Animator::finished, this, [this] { ViewRelease::release(this); });
    m_fade->animateTo(0, listChange);
}

void AppRailSlot::resizeEvent(QResizeEvent*)
{
    // The button covers the whole slot, so a click beside the icon or on the dot counts too.
    m_button->setGeometry(rect());
    placeIcon();
}

void AppRailSlot::placeIcon()
{
    const double iconSize = m_rail.m_composition.iconSize;
    // Icon and dot stacked, centred in the slot.
    const double stack = iconSize + dotSpacing + dotSize;
    const double top = (height() - stack) / 2;
    double scale = iconScale();
    double dx = 0;
    if (m_rail.m_morph && !m_rail.m_reduceMotion) {
        const QString key = standardizedPath(m_slot.path);
        const auto start = m_rail.m_morph->home.constFind(key);
        const auto end = m_rail.m_morph->standard.constFind(key);
        // The morph needs this application's place in both layouts. If one is missing, or no
        // transform results, the icon keeps its feedback scale and stays centred.
        if (start != m_rail.m_morph->home.constEnd() && end != m_rail.m_morph->standard.constEnd()) {
            if (const auto morph = DockIconMorph::transform(*start, *end, m_rail.m_previewLayer, m_rail.m_morph->phase)) {
                scale *= morph->scale;
                dx = morph->dx;
            }
        }
    }
    // The icon scales about its centre. At 44 points in a slot 50 high, full hover gives a side of
    // 45.98 and y = 0.5 - 0.99 - 1.5 = -1.99, with no bounce.
    const double side = iconSize * scale;
    // Qt's y grows downward: a lift and a bounce (negative is up) move it up.
    const double y = top + (iconSize - side) / 2 - iconLift() + bounceOffset();
    const double x = (width() - side) / 2 + dx;
    // Widened to whole coordinates, so that no part of the scaled icon is cut off.
    m_icon->setGeometry(QRectF(x, y, side, side).toAlignedRect());
    QWidget::update();
}

void AppRailSlot::paintEvent(QPaintEvent*)
{
    if (!m_slot.active && !m_slot.running)
        return; // a clear dot keeps the icon's height
    const double iconSize = m_rail.m_composition.iconSize;
    const double stack = iconSize + dotSpacing + dotSize;
    const double top = (height() - stack) / 2 + iconSize + dotSpacing;
    // Active wins over running: the application in front has the blue dot, the others a muted one.
    const QColor color = m_slot.active ? WidgetStyle::blue() : WidgetStyle::secondary(m_rail.darkSurface());
    // With an icon of 44 in a slot 50 high, the dot reaches from 46.5 to 49.5, and the area kept
    // for it from 46 to 50.
    const QRectF dot((width() - dotSize) / 2, top, dotSize, dotSize);
    // Only the dot's own square is kept and copied: the rest of the slot is clear.
    const QRectF area(std::floor(dot.left()), std::floor(dot.top()), std::ceil(dot.right()) - std::floor(dot.left()),
                      std::ceil(dot.bottom()) - std::floor(dot.top()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_dotCache.paint(painter, area, DotLook{dot, color}, [dot, area, color](QPainter& face, const QRectF& at) {
        face.setPen(Qt::NoPen);
        face.setBrush(color);
        // The cached face may have another origin than the slot. Shifting by the distance between
        // `at` and `area` keeps the dot's fractional position inside its square.
        face.drawEllipse(dot.translated(at.topLeft() - area.topLeft()));
    });
}

void AppRailSlot::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_rail.slotEntered(m_slot.path);
}

void AppRailSlot::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Gives its own path, by which slotLeft() recognises a leave that arrives after the next slot
    // was entered.
    m_rail.slotLeft(m_slot.path);
}

} // namespace pierlane
