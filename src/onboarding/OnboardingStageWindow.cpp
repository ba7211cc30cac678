/*
 * Runs one showing of the tour as a walk through the phases hidden, emerging, playing, collapsing
 * and back to hidden. show() builds player, presentation and panel in that order, because the
 * later ones refer to the earlier ones, and dismiss() starts the collapse that closeWindow() ends.
 * Both waits share a single timer, so a dismissal during the emergence cancels the pending start.
 * Delayed and stored callbacks hold a QPointer and check the window, and where needed the phase,
 * before they act. Keys reach the player through the panel's handleKey.
 */
#include "onboarding/OnboardingStageWindow.h"

#include "dock/model/DockStore.h"
#include "onboarding/OnboardingPlayback.h"
#include "onboarding/OnboardingTourView.h"
#include "platform/FloatingPanelRole.h"
#include "platform/SystemAppearance.h"
#include "platform/WindowCompositing.h"
#include "widgets/OverlayPrivacyController.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace pierlane {

OnboardingStagePanel::OnboardingStagePanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // A plain QWidget takes no keyboard focus by default; without this policy the key handlers
    // below would not be reached.
    setFocusPolicy(Qt::StrongFocus);
}

void OnboardingStagePanel::keyPressEvent(QKeyEvent* event)
{
    // Asked for every press, mapped or not, so that the record of held keys stays in step with the
    // releases noted in keyReleaseEvent().
    const bool repeat = m_repeats.pressIsRepeat(event->key(), event->isAutoRepeat(), event->timestamp());
    const std::optional<OnboardingStageKey> key = onboardingStageKeyPress(event->key(), event->modifiers(), repeat);
    if (!key) {
        // A held Space is taken and ignored; an unmapped key goes on.
        if (onboardingStageKey(event->key(), event->modifiers()))
            event->accept();
        else
            QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when no handler is set, so that a key of the tour does not travel on to a
    // parent.
    event->accept();
    if (handleKey)
        handleKey(*key);
}

void OnboardingStagePanel::keyReleaseEvent(QKeyEvent* event)
{
    m_repeats.released(event->key(), event->isAutoRepeat(), event->timestamp());
    QWidget::keyReleaseEvent(event);
}

void OnboardingStagePanel::focusOutEvent(QFocusEvent* event)
{
    m_repeats.forget();
    QWidget::focusOutEvent(event);
}

void OnboardingStagePanel::hideEvent(QHideEvent* event)
{
    // A hidden panel gets no more releases, so a key held while it closes would otherwise still
    // count as down at the next press.
    m_repeats.forget();
    QWidget::hideEvent(event);
}

OnboardingStageWindow::OnboardingStageWindow(DockStore& store, SystemAppearance& appearance, QObject* parent)
    : OnboardingStageWindow(store, appearance, Environment{}, parent)
{
}

// Both constructors end here; the shorter one passes an Environment with null services and no
// screen function, which the code below checks for before each use.
OnboardingStageWindow::OnboardingStageWindow(DockStore& store, SystemAppearance& appearance, Environment environment,
                                             QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_appearance(appearance)
    , m_environment(std::move(environment))
{
    m_task.setSingleShot(true);
    connect(&m_task, &QTimer::timeout, this, [this] {
        // The action is moved out before it runs because it may change m_taskAction itself: the
        // collapse action calls closeWindow(), which clears that member. Run in place, the
        // function would be destroyed while executing.
        const std::function<void()> action = std::move(m_taskAction);
        m_taskAction = {};
        if (action)
            action();
    });

    const QPointer<OnboardingStageWindow> self(this);
    // The store keeps these functions, so they hold a guarded pointer rather than `this`; the
    // destructor also empties them.
    store.presentOnboardingTour = [self] {
        if (self)
            self->show();
    };
    store.dismissOnboardingTour = [self] {
        if (self)
            self->dismiss(OnboardingStageLifecycle::Outcome::skipped);
    };

    const auto deliver = [this](bool visible) {
        QMetaObject::invokeMethod(this, [this, visible] { follow(visible); }, Qt::QueuedConnection);
    };
    // The value at subscription, then every change, each on a later turn.
    deliver(store.onboardingVisible());
    connect(&store, &DockStore::onboardingVisibleChanged, this,
            [this, deliver] { deliver(m_store.onboardingVisible()); });
}

OnboardingStageWindow::~OnboardingStageWindow()
{
    // The panel is deleted here, before the members are destroyed, because its view refers to the
    // presentation and the player. Those two then go in reverse order of declaration, the
    // presentation before the player it was built on.
    m_task.stop();
    if (m_player)
        m_player->stop();
    if (m_panel)
        delete m_panel.data();
    // The store may outlive the window: its actions must not call a freed one.
    m_store.presentOnboardingTour = {};
    m_store.dismissOnboardingTour = {};
}

void OnboardingStageWindow::follow(bool visible)
{
    // m_lastVisible starts empty and an empty optional equals neither true nor false, so the first
    // value delivered is always handled; after that a repeated value is dropped.
    if (m_lastVisible == visible)
        return;
    m_lastVisible = visible;
    // A change to true is merely remembered, since the tour opens through the store's present
    // action. On false an open tour is cancelled, and closeWindow() does not report a cancelled
    // tour as finished.
    if (!visible) {
        dismiss(OnboardingStageLifecycle::Outcome::cancelled);
        m_store.setOnboardingTourFinished(false);
    }
}

void OnboardingStageWindow::setLifecycle(OnboardingStageLifecycle lifecycle)
{
    // Phase and outcome are compared together, so the signal is emitted when either differs and
    // stays silent for an equal value.
    if (lifecycle == m_lifecycle)
        return;
    m_lifecycle = lifecycle;
    emit lifecycleChanged();
}

bool OnboardingStageWindow::reduceMotion() const
{
    return m_appearance.reduceMotion();
}

QVector<OnboardingStageWindow::Screen> OnboardingStageWindow::screens() const
{
    // A supplied function replaces the application's list entirely, even when it returns no
    // screens; show() then takes its path for no screen.
    if (m_environment.screens)
        return m_environment.screens();
    QVector<Screen> list;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        list.append({QRectF(screen->availableGeometry()), QRectF(screen->geometry()), screen == primary});
    return list;
}

std::optional<int> OnboardingStageWindow::targetScreen(const QVector<Screen>& screens)
{
    QVector<OnboardingStageDisplay::Candidate> candidates;
    // No screen here has a camera notch: the main screen is chosen.
    for (const Screen& screen : screens)
        candidates.append({false, screen.isMain});
    return OnboardingStageDisplay::index(candidates);
}

void OnboardingStageWindow::after(double seconds, std::function<void()> action)
{
    // One pending emergence or collapse at a time: a new one replaces it.
    m_taskAction = std::move(action);
    // Starting a running QTimer restarts it, so the old deadline goes with the old action. Seconds
    // become whole milliseconds: 0.52 gives 520.
    m_task.start(int(std::lround(seconds * 1000)));
}

void OnboardingStageWindow::show()
{
    using Phase = OnboardingStageLifecycle::Phase;
    // Any phase but hidden counts as open. A call during the collapse raises the panel but does
    // not turn the collapse round or queue a second tour.
    if (m_lifecycle.phase != Phase::hidden) {
        if (m_panel) {
            m_panel->raise();
            m_panel->activateWindow();
        }
        return;
    }
    const QVector<Screen> list = screens();
    const std::optional<int> chosen = targetScreen(list);
    // With nowhere to show the card the tour counts as finished at once; the lifecycle stays
    // hidden and no signal is emitted.
    if (!chosen) {
        m_store.setOnboardingTourFinished(true);
        return;
    }
    const Screen& screen = list[*chosen];
    // Listeners of lifecycleChanged run here, before the panel, presentation and player exist, so
    // those accessors still return null to them.
    setLifecycle({Phase::emerging, OnboardingStageLifecycle::Outcome::none});

    const OnboardingStageLayout layout = OnboardingStageLayout::make(screen.available);
    m_player = std::make_unique<OnboardingPlayer>(reduceMotion());
    const QPointer<OnboardingStageWindow> self(this);
    m_player->onComplete = [self] {
        if (self)
            self->dismiss(OnboardingStageLifecycle::Outcome::completed);
    };
    m_presentation = std::make_unique<OnboardingStagePresentation>(*m_player);
    // The factor from design units to the card on screen: a glass 570 wide gives 570 / 760 = 0.75.
    m_presentation->scale = layout.glass.width() / OnboardingStageLayout::designWidth;
    m_presentation->glass = layout.glass;
    // The panel's place comes from the available area, but the anchor is taken from the full
    // screen frame, so the card grows from the screen's real top edge even where a bar reserves
    // space.
    m_presentation->anchor = OnboardingStageGeometry::emergenceAnchor(layout.panel, screen.frame);
    m_presentation->collapsed = layout.collapsed;

    // Without a compositing service the card is drawn solid too, as if no compositor were running.
    const bool solid = !(m_environment.compositing && m_environment.compositing->compositorRunning());
    makePanel(layout.panel, solid);
    // Connected before the panel is shown, so that its first activation is not missed. It needs
    // the native window that makePanel() has created.
    observeKeyState();

    m_panel->setGeometry(layout.panel.toAlignedRect());
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    // Done after show(), when the layout has given the view its size, because cardRect() centres
    // the card in the view. The shape is in device pixels: at a ratio of 2 a card 40 points from
    // the left is moved by 80.
    if (solid && m_environment.compositing) {
        const QRectF card = m_view->cardRect();
        QRegion shape = WindowCompositing::roundedShape(card.size().toSize(), 30, m_panel->devicePixelRatioF());
        const double ratio = m_panel->devicePixelRatioF();
        shape.translate(int(std::lround(card.left() * ratio)), int(std::lround(card.top() * ratio)));
        m_environment.compositing->setShape(m_panel->winId(), shape);
    }

    // Yield once, present, then start the player once the card has grown in.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || self->m_lifecycle.phase != Phase::emerging || !self->m_presentation)
                return;
            // The phase was checked again because a dismissal may have come before this turn;
            // presenting then would reopen a card that is collapsing.
            self->m_presentation->setPresented(true);
            self->after(self->reduceMotion() ? emergeDelayReduced : emergeDelay, [self] {
                if (!self || self->m_lifecycle.phase != Phase::emerging || !self->m_player)
                    return;
                self->setLifecycle({Phase::playing, OnboardingStageLifecycle::Outcome::none});
                self->m_player->start();
            });
        },
        Qt::QueuedConnection);
}

void OnboardingStageWindow::makePanel(const QRectF& frame, bool solid)
{
    // The panel has no parent. m_panel tracks it, and closeWindow() or the destructor deletes it.
    auto* panel = new OnboardingStagePanel();
    panel->setObjectName(QStringLiteral("onboarding-stage-panel"));
    panel->setWindowTitle(QStringLiteral("PierLane welcome tour"));
    panel->setAccessibleName(QStringLiteral("PierLane welcome tour"));
    // Closing the window from outside must not delete the panel, which is left to closeWindow(),
    // nor count towards quitting the application when its last window closes.
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setAttribute(Qt::WA_QuitOnClose, false);
    // Set before winId() below creates the native window, since an alpha channel has to be asked
    // for at creation.
    if (!solid)
        panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->resize(frame.size().toSize());
    const QPointer<OnboardingStageWindow> self(this);
    panel->handleKey = [self](OnboardingStageKey key) {
        if (!self || !self->m_presentation)
            return;
        OnboardingPlayer& player = self->m_presentation->player();
        switch (key) {
        case OnboardingStageKey::togglePause:
            player.togglePause();
            break;
        case OnboardingStageKey::next:
            player.next();
            break;
        case OnboardingStageKey::back:
            player.back();
            break;
        case OnboardingStageKey::skip:
            self->dismiss(OnboardingStageLifecycle::Outcome::skipped);
            break;
        }
    };
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view keeps a reference to the presentation, so show() must have made it first. The panel
    // owns the view; m_view is a plain pointer that closeWindow() resets.
    m_view = new OnboardingTourView(
        *m_presentation, m_appearance,
        [self] {
            if (self)
                self->dismiss(OnboardingStageLifecycle::Outcome::skipped);
        },
        solid, panel);
    // Focus given to the view lands on the panel, where the keys are handled.
    m_view->setFocusProxy(panel);
    layout->addWidget(m_view);
    m_panel = panel;

    // The window manager forgets the role when the window is withdrawn, so
    // it is given to the native window before it is first mapped.
    panel->winId();
    if (QWindow* window = panel->windowHandle(); window && m_environment.panelRole)
        m_environment.panelRole->apply(*window);
    if (m_environment.privacy)
        m_environment.privacy->registerWindow(panel);
}

void OnboardingStageWindow::observeKeyState()
{
    // Drops the connection to an earlier panel's window and forgets its activation, so each tour
    // starts as one that has not yet had the keyboard.
    QObject::disconnect(m_activeObserver);
    m_panelWasActive = false;
    QWindow* window = m_panel ? m_panel->windowHandle() : nullptr;
    if (!window)
        return;
    m_activeObserver = connect(window, &QWindow::activeChanged, this, [this, window] {
        if (!m_player)
            return;
        // An inactive notice before any active one changes nothing; active then inactive suspends
        // the player, and the next active one resumes it.
        if (window->isActive()) {
            m_panelWasActive = true;
            m_player->setSuspended(false);
        } else if (m_panelWasActive) {
            // The tour is held only once the panel has had the keyboard and
            // lost it: a window manager that never activates it holds nothing.
            m_player->setSuspended(true);
        }
    });
}

void OnboardingStageWindow::dismiss(OnboardingStageLifecycle::Outcome outcome)
{
    using Phase = OnboardingStageLifecycle::Phase;
    // The first dismissal decides the outcome: a skip pressed while a completed tour collapses is
    // ignored, and the tour still ends as completed.
    if (m_lifecycle.phase == Phase::hidden || m_lifecycle.phase == Phase::collapsing
        || outcome == OnboardingStageLifecycle::Outcome::none)
        return;
    setLifecycle({Phase::collapsing, outcome});
    if (m_presentation) {
        m_presentation->player().stop();
        m_presentation->setPresented(false);
    }
    const QPointer<OnboardingStageWindow> self(this);
    // Replaces a pending emergence, so a tour dismissed before it began playing never starts. The
    // panel stays for 560 ms, or 220 ms with reduced motion, while the card leaves.
    after(reduceMotion() ? collapseDelayReduced : collapseDelay, [self] {
        if (self)
            self->closeWindow();
    });
}

void OnboardingStageWindow::closeWindow()
{
    using Phase = OnboardingStageLifecycle::Phase;
    m_task.stop();
    m_taskAction = {};
    QObject::disconnect(m_activeObserver);
    if (m_panel) {
        // The panel lives on until its deferred deletion; without its handler a late key press can
        // no longer reach this window.
        m_panel->handleKey = {};
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = nullptr;
    m_view = nullptr;
    // The view goes with the panel on a later turn; it holds the presentation
    // and the player until then.
    if (m_presentation)
        m_presentation.release()->deleteLater();
    if (m_player) {
        // Deferred deletions run in the order they were posted: panel with view, then
        // presentation, then player, so nothing outlives what it refers to.
        m_player->stop();
        m_player.release()->deleteLater();
    }
    if (m_lifecycle.phase != Phase::collapsing)
        return;
    // Copied first, because the next line resets the outcome to none. The store hears of the end
    // after the phase is hidden, so whoever reacts to it can show the tour again.
    const OnboardingStageLifecycle::Outcome outcome = m_lifecycle.outcome;
    setLifecycle({Phase::hidden, OnboardingStageLifecycle::Outcome::none});
    if (outcome == OnboardingStageLifecycle::Outcome::completed || outcome == OnboardingStageLifecycle::Outcome::skipped)
        m_store.setOnboardingTourFinished(true);
}

} // namespace pierlane
