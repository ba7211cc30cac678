#include "dock/view/DockView.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/apps/AppRailView.h"
#include "dock/apps/NativeDockPreviewContent.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/DockStore.h"
#include "dock/view/DockAlbumSpread.h"
#include "dock/view/DockBoundary.h"
#include "dock/view/DockDropHint.h"
#include "dock/model/DockLayout.h"
#include "dock/view/DockLiquidGlassPlate.h"
#include "dock/view/DockMusicOverlay.h"
#include "dock/view/DockMusicPhase.h"
#include "dock/view/DockPreviewMorph.h"
#include "dock/view/DockPreviewPresenter.h"
#include "dock/view/DockProfilesButton.h"
#include "dock/view/DockProfilesPopover.h"
#include "dock/view/DockStripRow.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/view/DockTheme.h"
#include "dock/model/DockThemeObserver.h"
#include "dock/view/NativeMaterial.h"
#include "foundation/Animation.h"
#include "foundation/StandardizedPath.h"
#include "music/AlbumAmbient.h"
#include "music/DockAlbumAmbient.h"
#include "music/NowPlayingService.h"
#include "onboarding/DockOnboardingFlow.h"
#include "onboarding/DockPermissionNotice.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "tools/views/FileConversionPanel.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/LayerOpacity.h"
#include "widgets/kit/NinePatchShadow.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WidgetFaceCache.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QDialog>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pierlane {

namespace {

int dockViewPoints(double value) { return int(std::lround(value)); }

// The music tint colour and the album glow, between the material and the row.
class DockStripBackdrop : public QWidget {
public:
    explicit DockStripBackdrop(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("dock-backdrop"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        hideFromAccessibility(this);
    }

    double tintOpacity = 0;
    double glowOpacity = 1;
    DockAlbumAmbient glow;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double shown = glow.paint && glowOpacity > 0 ? glow.opacity() : 0;
        if (!(tintOpacity > 0) && !(shown > 0)) {
            // Nothing to draw, the usual case: every repaint over the strip
            // (a clock's seconds hand) comes through here, and a painter
            // begun and ended for nothing costs as much as a small fill.
            m_lastGlow.reset();
            m_gradient = KeyedFaceCache<GlowKey>(this);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        if (tintOpacity > 0) {
            painter.setOpacity(std::clamp(tintOpacity, 0.0, 1.0));
            painter.fillRect(bounds, WidgetStyle::surface());
        }
        if (!(shown > 0)) {
            // No glow: its picture's memory goes too.
            m_lastGlow.reset();
            m_gradient = KeyedFaceCache<GlowKey>(this);
            return;
        }
        // The same opacities in the same order as the glow's own drawing, so
        // that its kept gradient lands the values filled straight.
        const AlbumAmbientCanvas canvas = glow.canvas();
        painter.setOpacity(std::clamp(glowOpacity, 0.0, 1.0));
        painter.setOpacity(painter.opacity() * shown);
        painter.setOpacity(painter.opacity() * canvas.layerOpacity());
        // A glow that moves (music mode coming in) is filled straight: its
        // picture would be made for one frame only.
        GlowKey key{canvas};
        const bool steady = m_lastGlow && *m_lastGlow == key;
        m_lastGlow = std::move(key);
        if (!steady) {
            canvas.fillGradient(painter, bounds);
            return;
        }
        m_gradient.paint(painter, bounds, *m_lastGlow,
                         [&canvas](QPainter& picture, const QRectF& area) { canvas.fillGradient(picture, area); });
    }

private:
    // What the glow's gradient is made from, compared exactly.
    struct GlowKey {
        AlbumAmbientCanvas canvas;

        friend bool operator==(const GlowKey& a, const GlowKey& b)
        {
            const auto sameSource = [](const std::optional<QPointF>& x, const std::optional<QPointF>& y) {
                return x.has_value() == y.has_value() && (!x || (x->x() == y->x() && x->y() == y->y()));
            };
            return a.canvas.paint == b.canvas.paint && sameSource(a.canvas.source, b.canvas.source)
                && a.canvas.strength == b.canvas.strength && a.canvas.reachScale == b.canvas.reachScale;
        }
    };

    // The gradient at full opacity, kept while the glow stays still: the
    // radial gradient is otherwise worked out afresh for every pixel of the
    // strip on every frame. Drawn at the glow's opacity the picture lands the
    // values the gradient filled straight does (within one level where the
    // raster engine's steps through the gradient start elsewhere).
    KeyedFaceCache<GlowKey> m_gradient{this};
    std::optional<GlowKey> m_lastGlow; // what the last frame showed
};

// How a popover goes away by itself.
enum class PopoverDismissal {
    // A pop-up window: the first click outside it closes it.
    popup,
    // A window of its own that closes on a click in another of the
    // application's windows, on Escape and when another application takes
    // the focus, but stays while a dialog of the application is up (the
    // converter's file choosers). A pop-up cannot: Qt closes every pop-up
    // when another window is shown, and while one is open it takes every
    // click and key, so a dialog opened from it could not be used.
    staysForDialogs,
};

// A popover window anchored above a rectangle of the screen; it reports when
// it goes away by itself.
class DockPopoverWindow : public QWidget {
public:
    DockPopoverWindow(QWidget* content, std::function<void()> dismissed,
                      PopoverDismissal dismissal = PopoverDismissal::popup)
        : QWidget(nullptr, (dismissal == PopoverDismissal::popup ? Qt::Popup
                                                                   : Qt::Tool | Qt::WindowStaysOnTopHint)
                               | Qt::FramelessWindowHint)
        , m_dismissed(std::move(dismissed))
        , m_dismissal(dismissal)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        if (m_dismissal == PopoverDismissal::staysForDialogs) {
            qApp->installEventFilter(this);
            connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                // Only once it had the focus: it may be shown while another
                // application still has it.
                if (state != Qt::ApplicationActive && m_wasActive && !dialogShown())
                    close();
            });
        }
    }

    // Shows the window centred above `anchor` (global coordinates: the
    // columns of what opens it over the dock's rows), kept on the anchor's
    // screen.
    void present(const QRect& anchor)
    {
        m_anchor = anchor;
        adjustSize();
        place();
        show();
        if (m_dismissal == PopoverDismissal::staysForDialogs) {
            // Keys (Escape) reach it, and another application taking the
            // focus tells it to go.
            raise();
            activateWindow();
        }
    }

    void dismissQuietly()
    {
        m_dismissed = nullptr;
        close();
    }

protected:
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (auto dismissed = std::exchange(m_dismissed, nullptr))
            dismissed();
    }

    // A popover whose content grows or shrinks (the converter's status row
    // comes and goes) keeps its bottom edge above the anchor.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (!m_anchor.isNull())
            place();
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && isActiveWindow())
            m_wasActive = true;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_dismissal == PopoverDismissal::staysForDialogs && event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !isVisible())
            return false;
        QWidget* window = widget->window();
        if (event->type() == QEvent::MouseButtonPress && window != this && !belongsToADialog(window)) {
            // A click in another of the application's windows; it goes on
            // to that window.
            close();
        } else if (event->type() == QEvent::Hide && widget == window && qobject_cast<QDialog*>(widget)) {
            // A dialog opened from here ended: the focus comes back here.
            QTimer::singleShot(0, this, [this] {
                if (isVisible() && !dialogShown())
                    activateWindow();
            });
        }
        return false;
    }

private:
    void place()
    {
        WindowPlacement::placePopover(this, m_anchor, this, WindowPlacement::PopoverSide::above, 6);
    }

    // A dialog of the application's, or one of the pop-ups a dialog or this
    // popover opens (a completer, a menu, a combo box's list).
    static bool belongsToADialog(const QWidget* window)
    {
        return qobject_cast<const QDialog*>(window) || window->windowType() == Qt::Popup
            || window->windowType() == Qt::ToolTip;
    }
    static bool dialogShown()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [](const QWidget* window) { return qobject_cast<const QDialog*>(window) && window->isVisible(); });
    }

    std::function<void()> m_dismissed;
    PopoverDismissal m_dismissal;
    QRect m_anchor;
    bool m_wasActive = false;
};

// The dark colour scheme forced on the welcome and the notice.
QPalette darkNoticePalette(QPalette palette)
{
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, WidgetStyle::primary(true));
    palette.setColor(QPalette::PlaceholderText, WidgetStyle::secondary(true));
    palette.setColor(QPalette::Window, WidgetStyle::surface());
    palette.setColor(QPalette::Base, WidgetStyle::surface());
    palette.setColor(QPalette::Button, WidgetStyle::control());
    return palette;
}

// What the welcome and the notice connect permissions through.
DockPermissionServices permissionServices(const WidgetServices& services)
{
    DockPermissionServices permissions;
    permissions.calendar = services.calendar;
    permissions.weather = services.weather;
    permissions.permissions = services.permissions;
    permissions.permissionHandoff = services.permissionHandoff;
    permissions.notifications = services.notifications;
    permissions.appearance = services.appearance;
    permissions.defaults = services.defaults;
    return permissions;
}

} // namespace

DockView::DockView(DockStore& store, RunningAppsService* running, DockThemeObserver* themeObserver,
                   NowPlayingService* nowPlaying, double availableWidth, bool nativeSurface, QWidget* parent,
                   std::optional<QUuid> profileHold, std::optional<QUuid> converterHold,
                   const DockMotionTrace* motionTrace, WidgetServices widgetServices)
    : QWidget(parent)
    , m_store(&store)
    , m_appearance(store.appearance())
    , m_running(running)
    , m_themeObserver(themeObserver)
    , m_nowPlaying(nowPlaying)
    , m_motionTrace(motionTrace)
    , m_availableWidth(availableWidth)
    , m_nativeSurface(nativeSurface)
    , m_storeDefaults(store.defaults())
    , m_profileHold(profileHold.value_or(QUuid::createUuid()))
    , m_converterHold(converterHold.value_or(QUuid::createUuid()))
    , m_terminate([] { QCoreApplication::quit(); })
{
    // The faces and views below follow, post on and act through the session
    // services of the store they show, whoever built the dock.
    m_widgetServices = withSessionServices(store, widgetServices);
    // The faces draw what plays from the service the dock was given, when
    // the services handed in name none.
    if (!m_widgetServices.nowPlaying)
        m_widgetServices.nowPlaying = nowPlaying;
    setObjectName(QStringLiteral("dock-view"));
    m_shadowCache = std::make_shared<NinePatchShadowCache>();
    setAccessibleName(accessibilityLabel);
    setAttribute(Qt::WA_TranslucentBackground);

    m_album = new DockAlbumSpreadAnimator(this);
    connect(m_album, &DockAlbumSpreadAnimator::changed, this, &DockView::refreshTints);

    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("dock-strip"));
    m_strip->setAttribute(Qt::WA_TranslucentBackground);
    if (!m_nativeSurface) {
        m_material = NativeMaterial{store.panelConfiguration(), false, false}.makeView(store.notifications(), m_strip);
        m_material->setObjectName(QStringLiteral("dock-material"));
    }
    m_backdrop = new DockStripBackdrop(m_strip);
    // The row sits in a layer of the strip's size: the layer carries the
    // fades (music mode and preview), the row slides inside it.
    m_rowLayer = new QWidget(m_strip);
    m_rowLayer->setObjectName(QStringLiteral("dock-row-layer"));
    if (m_running) {
        m_row = new DockStripRow(store, *m_running, m_rowLayer, m_motionTrace, m_shadowCache, m_widgetServices);
        m_row->profilesButton()->setTerminate(m_terminate);
        connect(m_row->profilesButton(), &QToolButton::clicked, this, [this] { setProfilesOpen(!m_profilesOpen); });
    }
    m_musicOverlay = new DockMusicOverlay(store, m_nowPlaying, m_strip, m_widgetServices);
    m_musicOverlay->setShadowCache(m_shadowCache);
    m_musicOverlay->setObjectName(QStringLiteral("dock-music-overlay"));
    m_musicPhase = new DockMusicPhase(this);
    connect(m_musicPhase, &DockMusicPhase::phaseChanged, this, &DockView::relayout);
    // The preview's phase, retained configuration and change handlers (the
    // store's preview, the Default profile's preview, Reduce Motion, the dock
    // hiding) are the presenter's; the strip draws what it says.
    if (m_running) {
        m_previewPresenter = new DockPreviewPresenter(store, *m_running, &m_appearance, this);
        connect(m_previewPresenter, &DockPreviewPresenter::nativePreviewPhaseChanged, this, &DockView::relayout);
        connect(m_previewPresenter, &DockPreviewPresenter::previewChanged, this, &DockView::relayout);
    }
    // The frame's two width motions and the welcome's fade.
    m_widthMotion = makeMotion("dock-width-motion", widthAnimationDuration, [this](double value) {
        m_frameWidth = value;
        if (!m_inPass)
            relayout();
    });
    m_runningWidthMotion = makeMotion("dock-running-width-motion", widthAnimationDuration, [this](double value) {
        m_frameRunningWidth = value;
        if (!m_inPass)
            relayout();
    });
    m_welcomeMotion = makeMotion("dock-welcome-fade", noticeFadeDuration, [this](double value) {
        m_welcomeOpacity = value;
        if (m_onboarding)
            showLayer(*m_onboarding, value);
    });
    m_permissionNotice = new DockPermissionNotice(store, permissionServices(m_widgetServices), m_strip);
    // The welcome and the notice are always drawn in the dark scheme,
    // whatever the dock's theme.
    m_permissionNotice->setPalette(darkNoticePalette(m_permissionNotice->palette()));
    // The notice hands over to the welcome; a settings pane that would not
    // open is said on the welcome's permission step.
    connect(m_permissionNotice, &DockPermissionNotice::handoffFailed, this,
            [this](OnboardingPermission permission, const QString& text) {
                if (m_store)
                    welcome().showFailure(permission, text);
            });
    m_dropHint = new DockDropHint(m_strip);
    m_permissionNotice->hide();

    // Every published change of what the strip draws from lays it out again.
    connect(&store, &DockStore::configurationChanged, this, &DockView::relayout);
    connect(&store, &DockStore::layoutContextChanged, this, &DockView::relayout);
    connect(&store, &DockStore::musicModeChanged, this, &DockView::followMusicMode);
    connect(&store, &DockStore::musicModeTokenUsageChanged, this, &DockView::relayout);
    connect(&store, &DockStore::activePresetIDChanged, this, &DockView::relayout);
    connect(&store, &DockStore::presetsChanged, this, &DockView::relayout);
    connect(&store, &DockStore::dockVisibleChanged, this, [this] {
        if (m_store && !m_store->dockVisible())
            settlePhases(); // the hidden strip settles at once
        relayout();
    });
    connect(&store, &DockStore::onboardingVisibleChanged, this, &DockView::syncNotices);
    connect(&store, &DockStore::permissionNoticeVisibleChanged, this, &DockView::syncNotices);
    connect(&store, &DockStore::fileDropTargetedChanged, this, &DockView::syncNotices);
    connect(&store, &DockStore::converterOpenChanged, this, &DockView::syncConverter);
    if (m_running) {
        connect(m_running, &RunningAppsService::snapshotChanged, this, &DockView::relayout);
        connect(m_running, &RunningAppsService::launchErrorChanged, this, [this] {
            if (m_store && m_running && m_running->launchError())
                m_store->setMessage(*m_running->launchError());
        });
    }
    if (m_themeObserver)
        connect(m_themeObserver, &DockThemeObserver::systemIsDarkChanged, this, &DockView::relayout);
    if (m_nowPlaying) {
        m_lastPlaying = m_nowPlaying->item() && m_nowPlaying->item()->isPlaying();
        connect(m_nowPlaying, &NowPlayingService::itemChanged, this, [this] {
            const bool playing = m_nowPlaying && m_nowPlaying->item() && m_nowPlaying->item()->isPlaying();
            if (playing != m_lastPlaying) {
                m_lastPlaying = playing;
                updateAlbumSpread();
            }
            followMusicMode();
        });
        connect(m_nowPlaying, &NowPlayingService::paletteChanged, this, [this] {
            updateDisplayedPalette();
            updateAlbumSpread();
        });
    }
    m_lastReduceMotion = m_appearance.reduceMotion();
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, [this](const AppearanceSettings& settings) {
        if (settings.reduceMotion != m_lastReduceMotion) {
            m_lastReduceMotion = settings.reduceMotion;
            settlePhases();
        }
        relayout();
    });
    setDefaults(nullptr);
    m_lastMusicModePlaying = musicActive();

    // A Space transition closes both popovers and releases their holds.
    connect(&store.notifications(), &AppNotifications::posted, this, [this](const QString& name) {
        if (name != NotificationName::dockSpaceTransition)
            return;
        setProfilesOpen(false);
        if (m_store)
            m_store->setConverterOpen(false);
    });

    relayout();
    syncNotices();
}

DockView::~DockView()
{
    if (m_profilesPopover)
        static_cast<DockPopoverWindow*>(m_profilesPopover.data())->dismissQuietly();
    if (m_converterPopover)
        static_cast<DockPopoverWindow*>(m_converterPopover.data())->dismissQuietly();
    if (m_store) {
        m_store->holdInteraction(m_profileHold, false);
        m_store->holdInteraction(m_converterHold, false);
    }
}

DockStore* DockView::store() const { return m_store; }
RunningAppsService* DockView::running() const { return m_running; }
DockThemeObserver* DockView::themeObserver() const { return m_themeObserver; }
NowPlayingService* DockView::nowPlaying() const { return m_nowPlaying; }

AppRailView* DockView::pinnedRail() const { return m_row ? m_row->pinnedRail() : nullptr; }
AppRailView* DockView::runningRail() const { return m_row ? m_row->runningRail() : nullptr; }

void DockView::setDefaults(UserDefaults* defaults)
{
    disconnect(&this->defaults(), &UserDefaults::changed, this, nullptr);
    m_defaults = defaults;
    UserDefaults& source = this->defaults();
    m_lastAmbientEnabled = ambientEnabled();
    connect(&source, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == ambientEnabledKey) {
            const bool enabled = ambientEnabled();
            if (enabled != m_lastAmbientEnabled) {
                m_lastAmbientEnabled = enabled;
                updateAlbumSpread();
            }
        } else if (key == ambientStrengthKey) {
            relayout();
        }
    });
    if (defaults)
        relayout();
}

UserDefaults& DockView::defaults() const
{
    return m_defaults ? *m_defaults : *m_storeDefaults;
}

bool DockView::ambientEnabled() const
{
    return defaults().boolValue(ambientEnabledKey).value_or(true);
}

double DockView::ambientStrength() const
{
    return defaults().doubleValue(ambientStrengthKey).value_or(defaultAmbientStrength);
}

DockSurfaceView* DockView::panelSurface() const { return m_panelSurface; }

void DockView::setPanelSurface(DockSurfaceView* surface)
{
    if (surface == m_panelSurface)
        return;
    if (m_panelSurface)
        disconnect(m_panelSurface, &DockSurfaceView::providerChanged, this, nullptr);
    m_panelSurface = surface;
    if (surface)
        connect(surface, &DockSurfaceView::providerChanged, this, &DockView::relayout);
    relayout();
}

bool DockView::solidPlateDrawn(const DockConfiguration& surface, bool reduceTransparency) const
{
    // The panel's surface knows whether the compositor let it draw the
    // translucent look (a light look it could not draw is solid but light,
    // no dark plate); a material of the strip's own is drawn over the
    // window's pixels and never needs one.
    if (m_nativeSurface && m_panelSurface && m_panelSurface->provider())
        return *m_panelSurface->provider() == DockSurfaceView::Provider::solid && !m_panelSurface->drawsLightSolid();
    return DockSurfaceView::chooseProvider(surface.material, reduceTransparency, DockLiquidGlassPlate::isAvailable(),
                                           true)
        == DockSurfaceView::Provider::solid;
}

bool DockView::reduceMotion() const { return m_appearance.reduceMotion(); }
bool DockView::reduceTransparency() const { return m_appearance.reduceTransparency(); }

void DockView::setTerminate(std::function<void()> terminate)
{
    m_terminate = std::move(terminate);
    if (m_row)
        m_row->profilesButton()->setTerminate(m_terminate);
}

// ---- Pure rules ----

double DockView::tilesPhase(bool reduceMotion, bool musicActive, double musicPhase)
{
    if (reduceMotion)
        return musicActive ? 1 : 0;
    return musicPhase;
}

double DockView::tintOpacity(bool solidMaterial, bool reduceTransparency, double nativePreviewPhase,
                             double tilesPhase)
{
    if (solidMaterial || reduceTransparency)
        return 0;
    return (1 - nativePreviewPhase) * tilesPhase;
}

double DockView::edgeOpacity(double nativePreviewPhase, double tilesPhase, bool darkTheme, bool reduceTransparency)
{
    const double k = (darkTheme || reduceTransparency) ? 1.0 : 0.55;
    return (1 - (1 - nativePreviewPhase) * tilesPhase) * k;
}

bool DockView::darkColorScheme(bool darkTheme, bool reduceTransparency, bool musicActive, bool solidPlate)
{
    return darkTheme || reduceTransparency || musicActive || solidPlate;
}

bool DockView::showsPermissionNotice(bool permissionNoticeVisible, bool onboardingVisible)
{
    return permissionNoticeVisible && !onboardingVisible;
}

bool DockView::animatesWidth(bool nativeSurface, bool reduceMotion, bool dockVisible, bool musicActive)
{
    return !nativeSurface && !reduceMotion && dockVisible && !musicActive;
}

// ---- Motions ----

QVariantAnimation* DockView::makeMotion(const char* name, double duration, std::function<void(double)> step)
{
    auto* motion = new QVariantAnimation(this);
    motion->setObjectName(QString::fromLatin1(name));
    motion->setDuration(dockViewPoints(duration * 1000));
    QEasingCurve curve;
    curve.setCustomType(&easeOutProgress);
    motion->setEasingCurve(curve);
    connect(motion, &QVariantAnimation::valueChanged, this, [step](const QVariant& value) { step(value.toDouble()); });
    // The last step lands exactly on the end value.
    connect(motion, &QVariantAnimation::finished, this, [motion, step] { step(motion->endValue().toDouble()); });
    return motion;
}

void DockView::follow(QVariantAnimation& motion, double& shown, double target, bool animate)
{
    const bool running = motion.state() == QAbstractAnimation::Running;
    if (!animate) {
        // At once: any motion under way stops where it was going.
        motion.stop();
        shown = target;
        return;
    }
    if (running && motion.endValue().toDouble() == target)
        return; // already on its way there
    if (!running && shown == target)
        return;
    // From where it is now, so an interrupted motion carries on smoothly.
    motion.stop();
    {
        // Setting the ends of a stopped motion reports values of its own.
        const QSignalBlocker quiet(&motion);
        motion.setStartValue(shown);
        motion.setEndValue(target);
    }
    motion.start();
}

// ---- What a pass computes ----

DockComposition DockView::composition(double availableWidth) const
{
    if (!m_store)
        return {};
    const DockConfiguration panel = m_store->panelConfiguration();
    DockConfiguration prepared = panel;
    if (m_nativeSurface) {
        prepared.widthLimit = availableWidth;
        prepared.autoWidth = false;
    }
    const int runningCount = m_running ? int(m_running->rightApps(panel).size()) : 0;
    return DockComposition::resolve(prepared, runningCount, availableWidth, m_store->layoutContext(), false);
}

QHash<QUuid, double> DockView::widgetCenters(const DockComposition& composition, const DockLayout& layout) const
{
    if (!m_store)
        return {};
    return DockAlbumSpread::widgetCenters(composition, layout, m_store->panelConfiguration());
}

bool DockView::musicActive() const
{
    return m_store && DockMusicMode::musicModePlaying(m_store->musicMode(),
                                                      m_nowPlaying ? m_nowPlaying->item() : std::nullopt);
}

bool DockView::darkTheme() const
{
    if (!m_store)
        return true;
    const bool systemDark = m_themeObserver && m_themeObserver->systemIsDark();
    return DockTheme(m_store->panelConfiguration().appearance, systemDark).isDark();
}

// ---- Album colours ----

const std::optional<AlbumPalette>& DockView::displayedPalette() const { return m_album->displayedPalette(); }
double DockView::albumSpread() const { return m_album->albumSpread(); }

void DockView::updateDisplayedPalette()
{
    m_album->updateDisplayedPalette(m_nowPlaying ? m_nowPlaying->palette() : std::nullopt, reduceMotion());
}

void DockView::updateAlbumSpread()
{
    const bool visible = !m_store || m_store->dockVisible();
    m_album->updateAlbumSpread(m_nowPlaying ? m_nowPlaying->palette() : std::nullopt, ambientEnabled(),
                               m_nowPlaying ? m_nowPlaying->item() : std::nullopt, reduceMotion(), visible);
}

// ---- Phases ----

double DockView::musicPhase() const { return m_musicPhase->phase(); }

double DockView::nativePreviewPhase() const
{
    return m_previewPresenter ? m_previewPresenter->nativePreviewPhase() : 0;
}

std::optional<DockConfiguration> DockView::retainedPreview() const
{
    return m_previewPresenter ? m_previewPresenter->retainedPreview() : std::nullopt;
}

bool DockView::previewActive() const
{
    return m_store && m_store->nativeDockPreview().has_value();
}

void DockView::updatePreviewPresentation(bool immediately)
{
    if (m_previewPresenter)
        m_previewPresenter->updatePreviewPresentation(immediately);
}

void DockView::followMusicMode()
{
    // The phase moves when music mode starts or stops playing: linearly, or
    // at once under Reduce Motion and while the dock is hidden.
    const bool playing = musicActive();
    if (playing != m_lastMusicModePlaying) {
        m_lastMusicModePlaying = playing;
        m_musicPhase->update(playing, false, reduceMotion(), !m_store || m_store->dockVisible());
    }
    relayout();
}

void DockView::settlePhases()
{
    // The music phase rests where music mode says; the preview presenter
    // settles its own phase on the same occasions.
    m_lastMusicModePlaying = musicActive();
    m_musicPhase->update(m_lastMusicModePlaying, true, reduceMotion(), !m_store || m_store->dockVisible());
}

void DockView::appear()
{
    updateDisplayedPalette();
    updateAlbumSpread();
    settlePhases();
    // The preview too rests where the store's preview says once shown.
    if (m_previewPresenter)
        m_previewPresenter->settle();
    syncConverter();
    relayout();
}

// ---- Popovers ----

void DockView::setProfilesOpen(bool open)
{
    if (open == m_profilesOpen)
        return;
    m_profilesOpen = open;
    if (m_store)
        m_store->holdInteraction(m_profileHold, open);
    showProfilesPopover(open);
}

void DockView::showProfilesPopover(bool show)
{
    if (!show) {
        if (QWidget* window = std::exchange(m_profilesPopover, nullptr))
            static_cast<DockPopoverWindow*>(window)->dismissQuietly();
        return;
    }
    if (m_profilesPopover || !m_store || !m_row)
        return;
    auto* content = new DockProfilesPopover(m_store, m_widgetServices.deskTools, [this] { setProfilesOpen(false); });
    auto* window = new DockPopoverWindow(content, [this] {
        m_profilesPopover = nullptr;
        setProfilesOpen(false);
    });
    window->setObjectName(QStringLiteral("dock-profiles-popover"));
    m_profilesPopover = window;
    window->present(WindowPlacement::panelBand(m_row->profilesButton()));
}

void DockView::syncConverter()
{
    if (!m_store)
        return;
    const bool open = m_store->converterOpen();
    if (open != m_converterHeld) {
        m_converterHeld = open;
        m_store->holdInteraction(m_converterHold, open);
    }
    if (!open) {
        if (QWidget* window = std::exchange(m_converterPopover, nullptr))
            static_cast<DockPopoverWindow*>(window)->dismissQuietly();
        return;
    }
    if (m_converterPopover)
        return;
    auto* panel = new FileConversionPanel(m_widgetServices.conversion, false, m_store->appearance());
    // The converter's own file choosers open from it: it stays while they
    // are up.
    auto* window = new DockPopoverWindow(
        panel,
        [this] {
            m_converterPopover = nullptr;
            if (m_store)
                m_store->setConverterOpen(false);
        },
        PopoverDismissal::staysForDialogs);
    window->setObjectName(QStringLiteral("dock-converter-popover"));
    m_converterPopover = window;
    window->present(WindowPlacement::panelBand(m_strip));
}

// ---- Notices ----

DockOnboardingFlow& DockView::welcome()
{
    if (!m_onboarding) {
        m_onboarding = new DockOnboardingFlow(*m_store, m_strip, permissionServices(m_widgetServices));
        m_onboarding->setPalette(darkNoticePalette(m_onboarding->palette()));
        m_onboarding->hide();
        placeOverlays();
    }
    return *m_onboarding;
}

void DockView::syncNotices()
{
    if (!m_store)
        return;
    const DockStore& store = *m_store;
    // The welcome fades in and out (at once under Reduce Motion and while
    // the strip is not on screen); its opacity effect follows the fade.
    // A user who finished the welcome never meets it again: it is built
    // the first time it is asked for, not with every launch's dock.
    if (store.onboardingVisible())
        welcome();
    follow(*m_welcomeMotion, m_welcomeOpacity, store.onboardingVisible() ? 1 : 0,
           !reduceMotion() && isVisible());
    if (m_onboarding)
        showLayer(*m_onboarding, m_welcomeOpacity);
    m_permissionNotice->setVisible(showsPermissionNotice(store.permissionNoticeVisible(), store.onboardingVisible()));
    m_dropHint->setCornerRadius(m_configuration.radius);
    m_dropHint->setTargeted(store.fileDropTargeted(), reduceMotion());
    placeOverlays();
}

void DockView::placeOverlays()
{
    const QRect full(0, 0, m_strip->width(), m_strip->height());
    // Back to front above the row: the music overlay, the preview, the edge,
    // then the notices.
    m_rowLayer->setGeometry(full);
    const QRectF overlay = m_musicLayout.overlayFrame(full.height());
    m_musicOverlay->setGeometry(dockViewPoints(overlay.x()), dockViewPoints(overlay.y()),
                                dockViewPoints(overlay.width()), dockViewPoints(overlay.height()));
    m_musicOverlay->raise();
    if (m_preview) {
        m_preview->move((full.width() - m_preview->width()) / 2, (full.height() - m_preview->height()) / 2);
        m_preview->raise();
    }
    const DockBoundary boundary{m_configuration.radius,
                                edgeOpacity(nativePreviewPhase(),
                                            tilesPhase(reduceMotion(), musicActive(), musicPhase()), darkTheme(),
                                            reduceTransparency())};
    boundary.apply(*m_strip);
    // The notices are clipped to the strip's rounded outline like the rest.
    const QRegion outline = boundary.region(full.size());
    for (QWidget* notice : {static_cast<QWidget*>(m_permissionNotice), static_cast<QWidget*>(m_onboarding)}) {
        if (!notice)
            continue;
        notice->setGeometry(full);
        notice->setMask(outline);
        notice->raise();
    }
    m_dropHint->setGeometry(full);
    m_dropHint->raise();
}

// ---- The pass ----

void DockView::relayout()
{
    if (!m_store)
        return;
    DockStore& store = *m_store;
    // Every part of the pass names applications by their standardized paths:
    // each is looked up once.
    const StandardizedPathScope paths;

    // W and P: the proposed size on the panel's surface, else the width the
    // creator granted and no height.
    const bool measured = m_nativeSurface && width() > 0 && height() > 0;
    const double available = measured ? width() : m_availableWidth;
    m_configuration = store.panelConfiguration();
    m_composition = composition(available);
    m_height = measured ? height() : m_configuration.height;
    m_inset = DockLayout::contentInset(m_configuration);

    const bool music = musicActive();
    const bool motionReduced = reduceMotion();
    const bool transparencyReduced = reduceTransparency();
    const bool dark = darkTheme();
    const bool dockVisible = store.dockVisible();
    const double tiles = DockMusicMode::drawingPhase(musicPhase(), music, motionReduced);
    const double preview = nativePreviewPhase();
    const bool previewOn = previewActive();
    const std::optional<PlayingItem> item = m_nowPlaying ? m_nowPlaying->item() : std::nullopt;

    // The frame follows the composition's width and running width: with an
    // ease-out when they change on screen, at once otherwise (and on the
    // first pass). Everything placed in the strip uses the drawn values.
    const QScopedValueRollback<bool> inPass(m_inPass, true);
    const bool animate = m_frameWidth >= 0 && isVisible()
                         && animatesWidth(m_nativeSurface, motionReduced, dockVisible, music);
    follow(*m_widthMotion, m_frameWidth, m_composition.width, animate);
    follow(*m_runningWidthMotion, m_frameRunningWidth, m_composition.runningWidth, animate);
    m_presented = m_composition;
    m_presented.width = m_frameWidth;
    m_presented.runningWidth = m_frameRunningWidth;
    const DockComposition& frame = m_presented;

    // The strip's frame: the drawn width and the height, centred.
    const QSize stripSize(dockViewPoints(frame.width), dockViewPoints(m_height));
    if (!m_nativeSurface && size() != stripSize) {
        // Off the panel's surface the view is as large as its strip.
        m_resizing = true;
        resize(stripSize);
        m_resizing = false;
    }
    m_strip->setGeometry((width() - stripSize.width()) / 2, (height() - stripSize.height()) / 2, stripSize.width(),
                         stripSize.height());
    const QRect full(QPoint(0, 0), stripSize);

    // Background: the material off the panel's surface, the tint colour, the glow.
    const DockConfiguration surface = DockTheme(m_configuration.appearance, m_themeObserver && m_themeObserver->systemIsDark())
                                          .surfaceConfiguration(m_configuration);
    if (m_material) {
        NativeMaterial{surface, transparencyReduced, music}.updateView(*m_material);
        m_material->setGeometry(full);
        m_material->lower();
    }
    auto* backdrop = static_cast<DockStripBackdrop*>(m_backdrop);
    backdrop->setGeometry(full);
    backdrop->tintOpacity = tintOpacity(surface.material == DockMaterial::solid, transparencyReduced, preview, tiles);
    backdrop->glowOpacity = 1 - preview;

    // Album colours and music geometry: centres, the music layout, the
    // ambient source and the tints.
    const QHash<QUuid, double> centers = widgetCenters(frame, frame.widgets);
    m_musicLayout = DockMusicLayout::make(frame, m_configuration, store.dockMusicWidget(), centers,
                                         store.musicModeTokenUsage());
    m_ambientSource = DockMusicMode::ambientSource(music, m_musicLayout, frame.widgets.visible, centers);
    m_tintInputs.centers = centers;
    m_tintInputs.ambientSource = m_ambientSource;
    m_tintInputs.ambientStrength = ambientStrength();
    m_tintInputs.musicModePlaying = music;
    m_tintInputs.darkTheme = dark;
    m_tintInputs.stripWidth = frame.width;
    m_tintInputs.panelConfiguration = m_configuration;

    // What the whole strip hands down; the row and the overlay's slots set
    // their own liveness over it.
    WidgetEnvironment environment;
    environment.widgetLive = dockVisible;
    environment.widgetSnapshot = false;
    environment.musicSurfaceClear = DockMusicMode::musicSurfaceClear(item);
    environment.darkDockSurface = dark;
    environment.darkAppearance =
        darkColorScheme(dark, transparencyReduced, music, solidPlateDrawn(surface, transparencyReduced));
    environment.reduceMotion = motionReduced;
    environment.reduceTransparency = transparencyReduced;
    environment.increaseContrast = m_appearance.increaseContrast();

    // The icon morph context for the rails of both strips.
    m_iconMorph = m_previewPresenter ? m_previewPresenter->iconMorph(m_composition, m_height) : std::nullopt;

    // The row: it fades and slides away as music mode comes in, stops taking
    // hits and leaves the accessibility tree as soon as music mode plays, and
    // gives way to the preview.
    const DockMusicRowSwitch rowSwitch = DockMusicMode::rowSwitch(tiles, music, dockVisible);
    if (m_row) {
        DockStripRow::Inputs inputs;
        inputs.composition = frame;
        inputs.configuration = m_configuration;
        inputs.width = std::max(0.0, frame.width - 2 * m_inset);
        inputs.height = m_height;
        inputs.environment = environment;
        inputs.environment.widgetLive = rowSwitch.widgetLive;
        inputs.contentTarget = store.activeContentTarget();
        inputs.layoutContext = store.layoutContext();
        inputs.tint = [this](const DockWidget& widget, double width) {
            return DockWidgetTint::tint(widget, width, m_tintInputs);
        };
        m_row->setGeometry(dockViewPoints(m_inset + rowSwitch.tiles.offset()), 0, dockViewPoints(inputs.width),
                           dockViewPoints(m_height));
        m_row->setInputs(inputs);
        m_row->setAttribute(Qt::WA_TransparentForMouseEvents, !rowSwitch.hitTesting);
        setHiddenFromAccessibility(m_row, rowSwitch.accessibilityHidden);
        for (AppRailView* rail : {m_row->pinnedRail(), m_row->runningRail()}) {
            if (rail)
                rail->setIconMorph(m_iconMorph);
        }
    }
    m_rowLayer->setGeometry(full);
    // The preview's rules for the own layer (hits and accessibility while a
    // preview is on), then both fades in the layer's one effect.
    DockPreviewLayer::apply(*m_rowLayer, preview, false, previewOn);
    showLayer(*m_rowLayer, rowSwitch.tiles.opacity() * DockPreviewTransition::effect(preview, false, 0).opacity);

    // The music overlay over the row, at the inset.
    m_musicOverlay->setEnvironment(environment);
    m_musicOverlay->setContentConfiguration(m_configuration);
    m_musicOverlay->setContentTarget(store.activeContentTarget());
    m_musicOverlay->apply(m_musicLayout, tiles, music, dockVisible);
    // The own strip gives way to the system-Dock preview as a whole: the
    // overlay fades, and stops taking hits, with the row beneath it.
    m_musicOverlay->setPreviewActive(previewOn);
    showLayer(*m_musicOverlay, DockPreviewTransition::effect(preview, false, 0).opacity);

    // The system-Dock preview over the strip.
    syncPreview(measured ? std::optional<double>(height()) : std::nullopt);

    refreshTints();
    syncNotices();
    updateGeometry();
}

void DockView::syncPreview(const std::optional<double>& presentedHeight)
{
    if (!m_store || !m_running || !m_previewPresenter)
        return;
    const double phase = nativePreviewPhase();
    const bool active = previewActive();
    if (!(phase > 0) && !active) {
        // Nothing of the preview shows: it goes until the next peek.
        ViewRelease::release(m_preview);
        m_preview = nullptr;
        m_previewShown.reset();
        return;
    }
    const DockConfiguration content = m_previewPresenter->previewContent();
    const std::optional<double> height = presentedHeight ? presentedHeight : std::optional<double>(m_height);
    if (!m_preview) {
        m_preview = new NativeDockPreviewContent(*m_store, *m_running, content, m_composition.width, height, phase,
                                                 m_strip, m_motionTrace, m_shadowCache, m_widgetServices);
        m_previewShown = content;
        m_previewWidth = m_composition.width;
        m_previewHeight = height;
    } else {
        // The preview rebuilds on every change of these, so only a real one
        // is handed on.
        if (m_previewShown != content) {
            m_previewShown = content;
            m_preview->setConfiguration(content);
        }
        if (m_previewWidth != m_composition.width || m_previewHeight != height) {
            m_previewWidth = m_composition.width;
            m_previewHeight = height;
            m_preview->setAvailableSize(m_composition.width, height);
        }
        m_preview->setPhase(phase);
    }
    m_preview->setIconMorph(m_iconMorph);
    DockPreviewLayer::apply(*m_preview, phase, true, active);
    showLayer(*m_preview, DockPreviewTransition::effect(phase, true, 0).opacity);
}

void DockView::refreshTints()
{
    m_tintInputs.palette = m_album->presentedPalette();
    m_tintInputs.albumSpread = m_album->presentedSpread();
    if (m_row)
        m_row->refreshTints();

    // The glow: resting at the music widget's centre, moving to the player's.
    auto* backdrop = static_cast<DockStripBackdrop*>(m_backdrop);
    std::optional<double> resting;
    if (m_store) {
        const auto centre = m_tintInputs.centers.constFind(m_store->dockMusicWidget().id);
        if (centre != m_tintInputs.centers.constEnd())
            resting = *centre;
    }
    backdrop->glow = DockAlbumGlow::ambient(m_tintInputs.palette, resting, m_musicLayout.musicSource().value_or(0),
                                            m_tintInputs.ambientStrength,
                                            tilesPhase(reduceMotion(), musicActive(), musicPhase()),
                                            m_tintInputs.albumSpread);
    backdrop->update();
}

QSize DockView::sizeHint() const
{
    return QSize(dockViewPoints(m_presented.width), dockViewPoints(m_height));
}

void DockView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_resizing)
        relayout();
}

void DockView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        appear();
    }
}

} // namespace pierlane
