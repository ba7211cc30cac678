/*
 * Builds the floating player's panel, decides when it may be seen, and places, slides and hides
 * it. A show, a lyrics toggle or a display change works out a target frame, which is set directly
 * or handed to the frame animator, and m_previousFrame keeps the place for the next show.
 * gatePasses() is asked before showing, at each step of the slide in and whenever the view's
 * liveness is worked out. Signals and an event filter on the panel and its native window bring
 * outside changes in. After shutdown(), which the destructor also runs, the panel cannot be shown
 * again through this controller.
 */
#include "notch/DetachedMusicPanelController.h"

#include "music/DetachedMusicPlacement.h"
#include "music/DetachedMusicPresentation.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/DetachedMusicGlassSurface.h"
#include "notch/DetachedMusicHostingView.h"
#include "notch/DetachedMusicView.h"
#include "platform/AppNotifications.h"
#include "platform/FloatingPanelRole.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/SystemAppearance.h"
#include "widgets/OverlayPrivacyController.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace pierlane {

namespace {

// Position and size are rounded separately, halves away from zero: x 10.5 with width 300.4 becomes
// 11 and 300, and x -10.5 becomes -11.
QRect pixelFrame(const QRectF& frame)
{
    return QRect(int(std::lround(frame.x())), int(std::lround(frame.y())), int(std::lround(frame.width())),
                 int(std::lround(frame.height())));
}

std::optional<QRectF> availableArea(const QScreen* screen)
{
    // There may be no screen while displays change; callers then fall back to another area or
    // leave the panel as it is.
    if (!screen)
        return std::nullopt;
    return QRectF(screen->availableGeometry());
}

} // namespace

// The null panel makes the other constructor create one, which this controller then owns.
DetachedMusicPanelController::DetachedMusicPanelController(SystemAppearance& appearance, NowPlayingService* service,
                                                           LyricsService* lyrics, AppNotifications& notifications,
                                                           bool preview, OverlayPrivacyController& privacy,
                                                           PermissionSettingsHandoff& handoff,
                                                           std::function<bool()> canPresent,
                                                           std::function<bool()> returnToNotch, QObject* parent)
    : DetachedMusicPanelController(appearance, service, lyrics, notifications, preview, privacy, handoff, nullptr,
                                   std::move(canPresent), std::move(returnToNotch), parent)
{
}

DetachedMusicPanelController::DetachedMusicPanelController(SystemAppearance& appearance, NowPlayingService* service,
                                                           LyricsService* lyrics, AppNotifications& notifications,
                                                           bool preview, OverlayPrivacyController& privacy,
                                                           PermissionSettingsHandoff& handoff,
                                                           CompanionNotchPanel* panel,
                                                           std::function<bool()> canPresent,
                                                           std::function<bool()> returnToNotch, QObject* parent)
    : QObject(parent)
    , m_appearance(appearance)
    , m_service(service)
    , m_lyrics(lyrics)
    , m_notifications(notifications)
    , m_preview(preview)
    , m_privacy(privacy)
    , m_handoff(handoff)
    , m_panel(panel)
    , m_returnToNotch(std::move(returnToNotch))
    , m_canPresent(std::move(canPresent))
{
    // The presentation state and the lyrics, own ones where none is given.
    m_presentation = new DetachedMusicPresentation(this);
    if (!m_lyrics) {
        m_ownLyrics = std::make_unique<LyricsService>();
        m_lyrics = m_ownLyrics.get();
    }
    // These look the screen and the setting up at each call, because the primary screen can change
    // and the panel can move to another display.
    mainVisibleFrame = [] { return availableArea(QGuiApplication::primaryScreen()); };
    panelVisibleFrame = [this] { return m_panel ? availableArea(m_panel->screen()) : std::nullopt; };
    systemReduceMotion = [this] { return m_appearance.reduceMotion(); };

    // The panel, given or new.
    if (!m_panel) {
        // The new panel has no parent, so the destructor has to delete it. A panel that was handed
        // in is left to its owner.
        m_panel = new CompanionNotchPanel(m_handoff);
        m_ownsPanel = true;
    }
    configurePanel();

    // The view's actions hold the controller weakly.
    QPointer<DetachedMusicPanelController> self(this);
    auto* view = new DetachedMusicView(
        m_appearance, m_service, m_lyrics, m_notifications, m_presentation,
        [self] {
            if (self)
                self->returnToNotch();
        },
        [self] {
            if (self)
                self->dismiss();
        },
        [self] {
            if (self)
                self->toggleLyrics();
        },
        m_preview);
    // Without a reader, or once the controller is gone, low power mode counts as off.
    view->lowPowerMode = [self] { return self && self->systemLowPower && self->systemLowPower(); };
    m_view = view;

    // The host never sizes the window; the surface fills the panel.
    auto* host = new DetachedMusicHostingView(view);
    m_surface = new DetachedMusicGlassSurface(m_appearance, host, m_panel);
    // No layout manages the surface, so it is sized by hand here and again on every resize the
    // event filter sees.
    m_surface->setGeometry(QRect(QPoint(0, 0), m_panel->size()));
    m_panel->installEventFilter(this);

    // The wash follows the album's colours.
    if (m_service)
        m_subscriptions.append(connect(m_service, &NowPlayingService::paletteChanged, this,
                                       &DetachedMusicPanelController::paletteChanged));
    // The signal tells only of later changes, so the palette the service holds now is applied
    // once.
    paletteChanged();

    // Registering orders the panel out at once while presentation mode is
    // on.
    m_privacy.registerWindow(m_panel, true);

    subscribe();
}

DetachedMusicPanelController::~DetachedMusicPanelController()
{
    // This comes before the deletion so that dismissing and disconnecting still find a whole
    // panel.
    shutdown();
    if (m_ownsPanel && m_panel)
        delete m_panel.data();
}

void DetachedMusicPanelController::configurePanel()
{
    CompanionNotchPanel* panel = m_panel;
    panel->setWindowTitle(title());
    // A window the window manager keeps (so the user can move it and it can
    // be kept above and on every desktop), without decorations; not the
    // notch's override-redirect window.
    panel->setWindowFlag(Qt::X11BypassWindowManagerHint, false);
    // Changing window flags hides a shown widget and may replace its native window, so this has to
    // come before subscribe() puts its filter on the window handle.
    panel->setWindowFlag(Qt::Tool, true);
    panel->setWindowFlag(Qt::FramelessWindowHint, true);
    panel->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    // The surface inherits this palette and paints this colour as its background with reduced
    // transparency.
    palette.setColor(QPalette::Window, QColor(30, 30, 32));
    panel->setPalette(palette);
    // This only gives the owner's consent; the panel still refuses the focus in presentation mode
    // and during permission requests.
    panel->setAcceptsKeyboard(true);
    panel->setObjectName(QStringLiteral("DetachedMusic.Panel"));
    // The reader holds the privacy controller and not this object, because a panel that was handed
    // in can outlive this object. The privacy controller must therefore live as long as the panel
    // asks it.
    panel->presentationMode = [privacy = &m_privacy] { return privacy->presentationMode(); };
}

void DetachedMusicPanelController::subscribe()
{
    // The panel's visibility and exposure (covered, shown, hidden).
    m_panel->winId();
    // The winId() call creates the native window; before it, windowHandle() could be null and
    // there would be nothing to watch.
    if (QWindow* window = m_panel->windowHandle()) {
        window->installEventFilter(this);
        m_subscriptions.append(connect(window, &QWindow::visibilityChanged, this, [this] { updateLive(); }));
    }
    // Displays coming, going and changing their available area.
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    m_subscriptions.append(connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        reposition();
    }));
    // Queued, so that the panel is placed once Qt has finished handling the removal and not in the
    // middle of it.
    m_subscriptions.append(
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { reposition(); }, Qt::QueuedConnection));
    m_subscriptions.append(connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { reposition(); }));
    // Desktop changes and permission requests.
    m_subscriptions.append(connect(&m_notifications, &AppNotifications::posted, this,
                                   [this](const QString& name, const QVariant&, const QVariantMap&) {
                                       if (name == NotificationName::spaceTransition)
                                           updateLive();
                                       else if (name == NotificationName::permissionFocusBegan)
                                           dismiss();
                                   }));
    // Presentation mode takes the player off screen.
    m_subscriptions.append(connect(&m_privacy, &OverlayPrivacyController::presentationModeChanged, this,
                                   [this](bool on) {
                                       // Only switching the mode on is acted upon; when it ends,
                                       // the player stays hidden until show() is called.
                                       if (on)
                                           dismiss();
                                   }));
}

void DetachedMusicPanelController::watchScreen(QScreen* screen)
{
    if (!screen)
        return;
    // The connections are kept for shutdown(). One whose screen has since gone is already broken,
    // and disconnecting it again does nothing.
    m_subscriptions.append(connect(screen, &QScreen::availableGeometryChanged, this, [this] { reposition(); }));
    m_subscriptions.append(connect(screen, &QScreen::geometryChanged, this, [this] { reposition(); }));
}

NowPlayingService* DetachedMusicPanelController::service() const
{
    return m_service;
}

LyricsService* DetachedMusicPanelController::lyrics() const
{
    return m_lyrics;
}

DetachedMusicGlassSurface* DetachedMusicPanelController::surface() const
{
    return m_surface;
}

DetachedMusicView* DetachedMusicPanelController::view() const
{
    return m_view;
}

bool DetachedMusicPanelController::gatePasses() const
{
    // An unset canPresent counts as a refusal, so a controller built without one never shows its
    // panel.
    if (!m_canPresent || !m_canPresent())
        return false;
    if (m_handoff.openPermissionRequests() >= 1)
        return false;
    if (m_handoff.isActive())
        return false;
    return !m_privacy.presentationMode();
}

QRectF DetachedMusicPanelController::panelFrame() const
{
    return m_panel ? QRectF(m_panel->geometry()) : QRectF();
}

void DetachedMusicPanelController::setPanelFrame(const QRectF& frame)
{
    if (!m_panel)
        return;
    const QRect pixels = pixelFrame(frame);
    // Slide steps can round to the same pixels, as x 10.2 and 10.4 both give 10, and such a step
    // leaves the window alone.
    if (m_panel->geometry() != pixels)
        m_panel->setGeometry(pixels);
}

std::optional<QRectF> DetachedMusicPanelController::placed(const std::optional<QRectF>& previous,
                                                           const std::optional<QRectF>& anchor,
                                                           const QRectF& visibleFrame) const
{
    std::optional<QRectF> target = DetachedMusicPlacement::frame(previous, anchor, visibleFrame);
    if (!target)
        return std::nullopt;
    std::optional<QRectF> sized;
    // With the lyrics open and a valid previous frame, the size is worked out from that frame
    // itself; otherwise it is worked out from the target just found.
    if (m_presentation->lyricsExpanded() && previous && DetachedMusicPlacement::valid(*previous))
        sized = DetachedMusicPlacement::resized(*previous, true, visibleFrame);
    else
        sized = DetachedMusicPlacement::resized(*target, m_presentation->lyricsExpanded(), visibleFrame);
    // Where resizing finds no room the collapsed frame stands.
    return sized ? sized : target;
}

bool DetachedMusicPanelController::show(const std::optional<QRectF>& anchor,
                                        const std::optional<QRectF>& visibleFrame, std::optional<bool> reduceMotion,
                                        QScreen* screen)
{
    if (m_stopped || !m_panel || !gatePasses())
        return false;
    // The caller's area comes first, then the primary screen's. Without either the show fails
    // before anything has changed.
    const std::optional<QRectF> area = visibleFrame ? visibleFrame : (mainVisibleFrame ? mainVisibleFrame() : std::nullopt);
    if (!area)
        return false;
    m_anchor = anchor;
    // A shown panel is placed again from where it is now.
    const std::optional<QRectF> previous = m_isPresented ? std::optional<QRectF>(panelFrame()) : m_previousFrame;
    const std::optional<QRectF> target = placed(previous, anchor, *area);
    if (!target)
        return false;
    const bool wasPresented = m_isPresented;
    // From here on the show goes ahead. A slide still running would otherwise go on setting frames
    // towards its old target.
    m_frameAnimator.cancel();
    // The end place is remembered before the slide starts, so a dismissal on the way does not keep
    // a frame halfway along as the place for the next show.
    m_previousFrame = target;
    // The caller's choice wins over the system's setting; with neither, motion is allowed.
    const bool reduced = reduceMotion ? *reduceMotion : (systemReduceMotion && systemReduceMotion());
    // A first show slides in from the side; a shown panel moves in place.
    const QRectF start = wasPresented || reduced ? *target : target->translated(slideOffset, 0);
    // The window manager forgets the role when the window is withdrawn.
    if (!m_panel->isVisible()) {
        // The native window must exist before the role can be put on it, and the role is put on
        // before the window is shown.
        m_panel->winId();
        QWindow* window = m_panel->windowHandle();
        if (window && windowRole)
            windowRole->apply(*window);
    }
    // Set while a hidden panel is still off screen, so that it appears at the start of the slide
    // and not at its old place.
    setPanelFrame(start);
    m_panel->orderFrontRegardless();
    // The panel ignores the request in presentation mode, so its real visibility decides and not
    // the fact that it was asked.
    setPresented(m_panel->isVisible());
    updateLive();
    if (m_isPresented) {
        QPointer<DetachedMusicPanelController> self(this);
        const QRectF to = *target;
        m_frameAnimator.animate(
            start, to, reduced, screen ? screen : m_panel->screen(), animationSpeed,
            [self](const QRectF& frame) {
                if (!self || !self->m_isPresented)
                    return;
                // The gate is asked again at each step, so a refusal that no signal announces,
                // such as canPresent turning false, still ends the slide and hides the panel.
                if (!self->gatePasses()) {
                    self->dismiss();
                    return;
                }
                self->setPanelFrame(frame);
            },
            [self, to] {
                if (self)
                    self->m_previousFrame = to;
            });
    }
    return m_isPresented;
}

void DetachedMusicPanelController::dismiss()
{
    // Read before the cancel, which ends the animation and with it the answer.
    const bool wasAnimating = m_frameAnimator.isAnimating();
    m_frameAnimator.cancel();
    // During a slide the remembered frame already holds its target.
    if (m_isPresented && !wasAnimating && m_panel)
        m_previousFrame = panelFrame();
    // The state changes before the window hides, so listeners to shownChanged run while the panel
    // may still be on screen, and events from the hiding already find it not presented.
    setPresented(false);
    m_presentation->setLive(false);
    if (!m_panel)
        return;
    // This has to come before the hiding: a hidden panel no longer counts as the key window, and
    // the focus would not be given back here.
    if (m_panel->isKeyWindow())
        m_panel->resignKey();
    m_panel->orderOut();
}

void DetachedMusicPanelController::toggleLyrics()
{
    if (!m_isPresented || !gatePasses() || !m_panel)
        return;
    const std::optional<QRectF> area = currentArea();
    if (!area)
        return;
    // A toggle during a slide starts from where the panel is at that moment.
    const QRectF from = panelFrame();
    const std::optional<QRectF> target =
        DetachedMusicPlacement::resized(from, !m_presentation->lyricsExpanded(), *area);
    // The new size is tried before the state flips. Where it finds no room, lyrics and frame both
    // stay as they were and so keep matching.
    if (!target)
        return;
    m_presentation->setLyricsExpanded(!m_presentation->lyricsExpanded());
    QPointer<DetachedMusicPanelController> self(this);
    const QRectF to = *target;
    m_frameAnimator.animate(
        from, to, systemReduceMotion && systemReduceMotion(), m_panel->screen(), animationSpeed,
        [self](const QRectF& frame) {
            if (self && self->m_isPresented)
                self->setPanelFrame(frame);
        },
        [self, to] {
            if (self)
                self->m_previousFrame = to;
        });
}

void DetachedMusicPanelController::shutdown()
{
    // The owner may call this first and the destructor again later; the second call does nothing.
    if (m_stopped)
        return;
    // Set before dismiss(), so that a listener to shownChanged cannot show the panel again during
    // the shutdown.
    m_stopped = true;
    dismiss();
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
    if (m_panel) {
        // The filters go before the surface and the closing, so that the events these cause no
        // longer reach this object.
        m_panel->removeEventFilter(this);
        if (QWindow* window = m_panel->windowHandle())
            window->removeEventFilter(this);
        // The host and the player's view are descendants of the surface and are deleted with it.
        if (m_surface)
            delete m_surface.data();
        // Closing only hides the panel, as deletion on close is off, so a panel that was handed in
        // remains for its owner.
        m_panel->close();
    }
}

bool DetachedMusicPanelController::returnToNotch()
{
    if (!m_isPresented || !m_canPresent || !m_canPresent() || !m_returnToNotch)
        return false;
    // The player leaves only after the notch has taken over; when the notch declines, the panel
    // stays where it is.
    const bool returned = m_returnToNotch();
    if (returned)
        dismiss();
    return returned;
}

void DetachedMusicPanelController::setPresented(bool presented)
{
    // Repeated calls with the same value emit nothing, so shownChanged marks only real changes.
    // The field is set first, so listeners read the new state.
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    emit shownChanged(presented);
}

void DetachedMusicPanelController::updateLive()
{
    bool live = m_isPresented && m_panel && m_panel->isVisible();
    // The panel is on every desktop, so a visible panel is on the active one.
    if (live) {
        const QWindow* window = m_panel->windowHandle();
        // A panel can be visible to Qt and yet not exposed, for instance before its first expose
        // event; the view is not live then.
        live = window && window->isExposed();
    }
    // A failing gate here only makes the view not live; it does not hide the panel.
    live = live && gatePasses();
    m_presentation->setLive(live);
}

void DetachedMusicPanelController::reposition()
{
    if (!m_isPresented || !m_panel)
        return;
    const std::optional<QRectF> area = currentArea();
    if (!area)
        return;
    // No anchor is passed: a shown panel is placed from its present frame and not from where it
    // was first opened.
    const std::optional<QRectF> target = placed(panelFrame(), std::nullopt, *area);
    if (!target)
        return;
    // A running slide aims at a frame worked out for the old area and would carry the panel back
    // there.
    m_frameAnimator.cancel();
    setPanelFrame(*target);
    m_previousFrame = target;
}

std::optional<QRectF> DetachedMusicPanelController::currentArea() const
{
    // The display the panel is on comes first; the primary one serves only when the panel's screen
    // gives no area.
    const std::optional<QRectF> area = panelVisibleFrame ? panelVisibleFrame() : std::nullopt;
    if (area)
        return area;
    return mainVisibleFrame ? mainVisibleFrame() : std::nullopt;
}

void DetachedMusicPanelController::paletteChanged()
{
    // The surface leaves an unchanged palette alone.
    if (m_surface)
        m_surface->update(m_service ? m_service->palette() : std::nullopt);
}

bool DetachedMusicPanelController::eventFilter(QObject* watched, QEvent* event)
{
    // Apart from a refused close, events are only observed here and go on to the panel.
    if (m_panel && watched == m_panel) {
        switch (event->type()) {
        case QEvent::Resize:
            if (m_surface)
                m_surface->setGeometry(QRect(QPoint(0, 0), m_panel->size()));
            break;
        case QEvent::Close:
            // The window system never closes the panel: it is only hidden.
            if (!m_stopped) {
                // The player is dismissed as by its own button, and returning true keeps the event
                // from the panel, which would otherwise handle the close itself.
                dismiss();
                event->ignore();
                return true;
            }
            break;
        case QEvent::MouseButtonPress: {
            // A press on the background (nothing inside took it) moves the panel.
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton && m_panel->windowHandle()) {
                // The window system takes over the drag from here; the flag lets the Move events
                // that follow be told from those of a slide.
                m_userDragging = true;
                m_panel->windowHandle()->startSystemMove();
            }
            break;
        }
        // During a system move the release may never reach the panel, so the pointer entering
        // again, or moving without the left button, also ends the drag.
        case QEvent::MouseButtonRelease:
        case QEvent::Enter:
            m_userDragging = false;
            break;
        case QEvent::MouseMove:
            if (!(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton))
                m_userDragging = false;
            break;
        case QEvent::Move:
            // A drag by the user ends a running slide; the place it ends at
            // is where the next show puts the panel.
            if (m_userDragging)
                m_frameAnimator.cancel();
            // A slide's own steps cause Move events too; they are left out so that frames halfway
            // along are not remembered.
            if (m_isPresented && !m_frameAnimator.isAnimating())
                m_previousFrame = panelFrame();
            break;
        case QEvent::Show:
        case QEvent::Hide:
            // Queued, so that visibility and exposure are read after Qt has finished showing or
            // hiding the panel.
            QMetaObject::invokeMethod(this, [this] { updateLive(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    } else if (m_panel && watched == m_panel->windowHandle()) {
        if (event->type() == QEvent::Expose)
            QMetaObject::invokeMethod(this, [this] { updateLive(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pierlane
