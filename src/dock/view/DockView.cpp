#include "dock/view/DockView.h"

#include "dock/apps/AppRailView.h"
#include "dock/apps/NativeDockPreviewContent.h"
#include "dock/apps/RunningAppsService.h"
#include "dock/model/DockStore.h"
#include "dock/view/DockAlbumSpread.h"
#include "dock/view/DockBoundary.h"
#include "dock/view/DockDropHint.h"
#include "dock/view/DockLayout.h"
#include "dock/view/DockProfilesButton.h"
#include "dock/view/DockProfilesPopover.h"
#include "dock/view/DockStripRow.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/view/DockTheme.h"
#include "dock/view/DockThemeObserver.h"
#include "dock/view/NativeMaterial.h"
#include "music/InlineMusicLayout.h"
#include "music/NowPlayingService.h"
#include "onboarding/DockOnboardingFlow.h"
#include "onboarding/DockPermissionNotice.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "tools/FileConversionPanel.h"
#include "widgets/AccessibilityHiding.h"
#include "widgets/WidgetStyle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pierlane {

namespace {

int points(double value) { return int(std::lround(value)); }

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
    AlbumAmbientCanvas glow;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        if (tintOpacity > 0) {
            painter.setOpacity(std::clamp(tintOpacity, 0.0, 1.0));
            painter.fillRect(bounds, WidgetStyle::surface());
        }
        if (glow.paint && glowOpacity > 0) {
            painter.setOpacity(std::clamp(glowOpacity, 0.0, 1.0));
            glow.draw(painter, bounds);
        }
    }
};

// A popover window anchored above a rectangle of the screen; it reports when
// it goes away by itself (a click outside).
class DockPopoverWindow : public QWidget {
public:
    DockPopoverWindow(QWidget* content, std::function<void()> dismissed)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
        , m_dismissed(std::move(dismissed))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    }

    // Shows the window centred above `anchor` (global coordinates), kept on
    // the anchor's screen.
    void present(const QRect& anchor)
    {
        adjustSize();
        QPoint at(anchor.center().x() - width() / 2, anchor.top() - height() - 6);
        if (const QScreen* screen = QGuiApplication::screenAt(anchor.center())) {
            const QRect area = screen->availableGeometry();
            at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
            at.setY(std::max(at.y(), area.top()));
        }
        move(at);
        show();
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

private:
    std::function<void()> m_dismissed;
};

QRect globalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

DockView::DockView(DockStore& store, RunningAppsService* running, DockThemeObserver* themeObserver,
                   NowPlayingService* nowPlaying, double availableWidth, bool nativeSurface, QWidget* parent,
                   std::optional<QUuid> profileHold, std::optional<QUuid> converterHold)
    : QWidget(parent)
    , m_store(&store)
    , m_running(running)
    , m_themeObserver(themeObserver)
    , m_nowPlaying(nowPlaying)
    , m_availableWidth(availableWidth)
    , m_nativeSurface(nativeSurface)
    , m_profileHold(profileHold.value_or(QUuid::createUuid()))
    , m_converterHold(converterHold.value_or(QUuid::createUuid()))
    , m_terminate([] { QCoreApplication::quit(); })
{
    setObjectName(QStringLiteral("dock-view"));
    setAccessibleName(accessibilityLabel);
    setAttribute(Qt::WA_TranslucentBackground);

    m_album = new DockAlbumSpreadAnimator(this);
    connect(m_album, &DockAlbumSpreadAnimator::changed, this, &DockView::refreshTints);

    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("dock-strip"));
    m_strip->setAttribute(Qt::WA_TranslucentBackground);
    if (!m_nativeSurface) {
        m_material = NativeMaterial{store.panelConfiguration(), false, false}.makeView(m_strip);
        m_material->setObjectName(QStringLiteral("dock-material"));
    }
    m_backdrop = new DockStripBackdrop(m_strip);
    if (m_running) {
        m_row = new DockStripRow(store, *m_running, m_strip);
        m_row->profilesButton()->setTerminate(m_terminate);
        connect(m_row->profilesButton(), &QToolButton::clicked, this, [this] { setProfilesOpen(!m_profilesOpen); });
    }
    m_permissionNotice = new DockPermissionNotice(store, m_strip);
    m_onboarding = new DockOnboardingFlow(store, DockOnboardingFlow::Form::welcome, m_strip);
    m_dropHint = new DockDropHint(m_strip);
    m_permissionNotice->hide();
    m_onboarding->hide();

    // Every published change of what the strip draws from lays it out again.
    connect(&store, &DockStore::configurationChanged, this, &DockView::relayout);
    connect(&store, &DockStore::layoutContextChanged, this, &DockView::relayout);
    connect(&store, &DockStore::musicModeChanged, this, &DockView::relayout);
    connect(&store, &DockStore::activePresetIDChanged, this, &DockView::relayout);
    connect(&store, &DockStore::presetsChanged, this, [this] {
        // The Default profile's layout feeds a preview that is on.
        if (previewActive() && m_store)
            m_store->refreshNativeDockPreview();
        relayout();
    });
    connect(&store, &DockStore::nativeDockPreviewChanged, this, [this] { updatePreviewPresentation(false); });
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
            relayout();
        });
        connect(m_nowPlaying, &NowPlayingService::paletteChanged, this, [this] {
            updateDisplayedPalette();
            updateAlbumSpread();
        });
    }
    SystemAppearance& system = SystemAppearance::shared();
    m_lastReduceMotion = system.reduceMotion();
    connect(&system, &SystemAppearance::settingsChanged, this, [this](const AppearanceSettings& settings) {
        if (settings.reduceMotion != m_lastReduceMotion) {
            m_lastReduceMotion = settings.reduceMotion;
            settlePhases();
        }
        relayout();
    });
    setDefaults(nullptr);

    // A Space transition closes both popovers and releases their holds.
    connect(&AppNotifications::instance(), &AppNotifications::posted, this, [this](const QString& name) {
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
    if (m_defaults)
        disconnect(m_defaults, &UserDefaults::changed, this, nullptr);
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
    return m_defaults ? *m_defaults : UserDefaults::standard();
}

bool DockView::ambientEnabled() const
{
    return defaults().boolValue(ambientEnabledKey).value_or(true);
}

double DockView::ambientStrength() const
{
    return defaults().doubleValue(ambientStrengthKey).value_or(defaultAmbientStrength);
}

bool DockView::reduceMotion() const { return SystemAppearance::shared().reduceMotion(); }
bool DockView::reduceTransparency() const { return SystemAppearance::shared().reduceTransparency(); }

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

bool DockView::darkColorScheme(bool darkTheme, bool reduceTransparency, bool musicActive)
{
    return darkTheme || reduceTransparency || musicActive;
}

bool DockView::showsPermissionNotice(bool permissionNoticeVisible, bool onboardingVisible)
{
    return permissionNoticeVisible && !onboardingVisible;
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
    return m_store && m_store->musicModePlaying();
}

bool DockView::darkTheme() const
{
    if (!m_store)
        return true;
    const bool systemDark = m_themeObserver && m_themeObserver->systemIsDark();
    return DockTheme(m_store->panelConfiguration().appearance, systemDark).isDark();
}

std::optional<double> DockView::musicSource(const DockComposition& composition, double inset) const
{
    if (!(composition.width > 0))
        return std::nullopt;
    const bool showTokens = m_store && m_store->musicModeTokenUsage();
    const double playerWidth = InlineMusicLayout(composition.width, inset, showTokens).playerWidth;
    return (inset + playerWidth * 0.5) / composition.width;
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

void DockView::setMusicPhase(double phase)
{
    if (phase == m_musicPhase)
        return;
    m_musicPhase = phase;
    relayout();
}

void DockView::setNativePreviewPhase(double phase)
{
    if (phase == m_nativePreviewPhase)
        return;
    m_nativePreviewPhase = phase;
    relayout();
}

void DockView::setRetainedPreview(const std::optional<DockConfiguration>& preview)
{
    if (preview == m_retainedPreview)
        return;
    m_retainedPreview = preview;
    relayout();
}

bool DockView::previewActive() const
{
    return m_store && m_store->nativeDockPreview().has_value();
}

void DockView::updatePreviewPresentation(bool)
{
    // The preview is shown and taken away at once; the morph between the two
    // strips is the preview presenter's.
    if (!m_store)
        return;
    if (const std::optional<DockConfiguration>& preview = m_store->nativeDockPreview()) {
        m_retainedPreview = preview;
        m_nativePreviewPhase = 1;
    } else {
        m_retainedPreview.reset();
        m_nativePreviewPhase = 0;
    }
    relayout();
}

void DockView::settlePhases()
{
    // The music phase rests where music mode says, the preview where the
    // store's preview says.
    m_musicPhase = musicActive() ? 1 : 0;
    if (m_store && m_store->nativeDockPreview())
        m_retainedPreview = m_store->nativeDockPreview();
    updatePreviewPresentation(true);
}

void DockView::appear()
{
    updateDisplayedPalette();
    updateAlbumSpread();
    settlePhases();
    syncConverter();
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
    auto* content = new DockProfilesPopover(m_store, [this] { setProfilesOpen(false); });
    auto* window = new DockPopoverWindow(content, [this] {
        m_profilesPopover = nullptr;
        setProfilesOpen(false);
    });
    window->setObjectName(QStringLiteral("dock-profiles-popover"));
    m_profilesPopover = window;
    window->present(globalRect(m_row->profilesButton()));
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
    auto* panel = new FileConversionPanel(m_store->conversion(), false);
    auto* window = new DockPopoverWindow(panel, [this] {
        m_converterPopover = nullptr;
        if (m_store)
            m_store->setConverterOpen(false);
    });
    window->setObjectName(QStringLiteral("dock-converter-popover"));
    m_converterPopover = window;
    window->present(globalRect(m_strip));
}

// ---- Notices ----

void DockView::syncNotices()
{
    if (!m_store)
        return;
    const DockStore& store = *m_store;
    m_onboarding->setVisible(store.onboardingVisible());
    m_permissionNotice->setVisible(showsPermissionNotice(store.permissionNoticeVisible(), store.onboardingVisible()));
    m_dropHint->setCornerRadius(m_configuration.radius);
    m_dropHint->setTargeted(store.fileDropTargeted(), reduceMotion());
    placeOverlays();
}

void DockView::setMusicOverlay(QWidget* overlay)
{
    if (overlay == m_musicOverlay)
        return;
    m_musicOverlay = overlay;
    if (overlay)
        overlay->setParent(m_strip);
    placeOverlays();
    if (overlay)
        overlay->show();
}

void DockView::placeOverlays()
{
    const QRect full(0, 0, m_strip->width(), m_strip->height());
    // Back to front above the row: the music overlay, the preview, the edge,
    // then the notices.
    if (m_musicOverlay) {
        m_musicOverlay->setGeometry(points(m_inset), 0, points(std::max(0.0, m_composition.width - 2 * m_inset)),
                                    points(m_configuration.height));
        m_musicOverlay->raise();
    }
    if (m_preview) {
        m_preview->move((full.width() - m_preview->width()) / 2, (full.height() - m_preview->height()) / 2);
        m_preview->raise();
    }
    const DockBoundary boundary{m_configuration.radius,
                                edgeOpacity(m_nativePreviewPhase,
                                            tilesPhase(reduceMotion(), musicActive(), m_musicPhase), darkTheme(),
                                            reduceTransparency())};
    boundary.apply(*m_strip);
    // The notices are clipped to the strip's rounded outline like the rest.
    for (QWidget* notice : {static_cast<QWidget*>(m_permissionNotice), static_cast<QWidget*>(m_onboarding)}) {
        notice->setGeometry(full);
        notice->setMask(boundary.region(full.size()));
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
    const double tiles = tilesPhase(motionReduced, music, m_musicPhase);
    const bool playing = m_nowPlaying && m_nowPlaying->item() && m_nowPlaying->item()->isPlaying();

    // The strip's frame: the composition's width and the height, centred.
    const QSize stripSize(points(m_composition.width), points(m_height));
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
    backdrop->tintOpacity = tintOpacity(surface.material == DockMaterial::solid, transparencyReduced,
                                        m_nativePreviewPhase, tiles);
    backdrop->glowOpacity = 1 - m_nativePreviewPhase;

    // Album colours: centres, the ambient source and the tints.
    const QHash<QUuid, double> centers = widgetCenters(m_composition, m_composition.widgets);
    const std::optional<double> playerSource = music ? musicSource(m_composition, m_inset) : std::nullopt;
    if (music && playerSource)
        m_ambientSource = *playerSource;
    else
        m_ambientSource = DockWidgetTint::ambientSource(false, m_inset, 0, m_composition.width,
                                                        m_composition.widgets.visible, centers);
    m_tintInputs.centers = centers;
    m_tintInputs.ambientSource = m_ambientSource;
    m_tintInputs.ambientStrength = ambientStrength();
    m_tintInputs.musicModePlaying = music;
    m_tintInputs.darkTheme = dark;
    m_tintInputs.stripWidth = m_composition.width;
    m_tintInputs.panelConfiguration = m_configuration;

    // The row.
    if (m_row) {
        WidgetEnvironment environment;
        environment.widgetLive = store.dockVisible() && !music;
        environment.widgetSnapshot = false;
        environment.musicSurfaceClear = playing;
        environment.darkDockSurface = dark;
        environment.darkAppearance = darkColorScheme(dark, transparencyReduced, music);
        environment.reduceMotion = motionReduced;
        environment.reduceTransparency = transparencyReduced;
        environment.increaseContrast = SystemAppearance::shared().increaseContrast();

        DockStripRow::Inputs inputs;
        inputs.composition = m_composition;
        inputs.configuration = m_configuration;
        inputs.width = std::max(0.0, m_composition.width - 2 * m_inset);
        inputs.height = m_height;
        inputs.environment = environment;
        inputs.contentTarget = store.activeContentTarget();
        inputs.layoutContext = store.layoutContext();
        inputs.tint = [this](const DockWidget& widget, double width) {
            return DockWidgetTint::tint(widget, width, m_tintInputs);
        };
        m_row->setGeometry(points(m_inset), 0, points(inputs.width), points(m_height));
        m_row->setInputs(inputs);
        // While music plays or the preview shows, the row takes no hits and
        // leaves the accessibility tree.
        const bool inert = music || previewActive();
        m_row->setAttribute(Qt::WA_TransparentForMouseEvents, inert);
        if (inert && !isHiddenFromAccessibility(m_row))
            hideFromAccessibility(m_row);
        else if (!inert && isHiddenFromAccessibility(m_row))
            revealToAccessibility(m_row);
        m_row->setVisible(m_nativePreviewPhase < 1);
    }

    // The system-Dock preview over the strip.
    if (m_retainedPreview && m_running && m_nativePreviewPhase > 0) {
        const std::optional<double> presented = measured ? std::optional<double>(height()) : std::nullopt;
        if (!m_preview) {
            m_preview = new NativeDockPreviewContent(store, *m_running, *m_retainedPreview, m_composition.width,
                                                     presented, m_nativePreviewPhase, m_strip);
            m_preview->show();
        } else {
            m_preview->setConfiguration(*m_retainedPreview);
            m_preview->setAvailableSize(m_composition.width, presented);
            m_preview->setPhase(m_nativePreviewPhase);
        }
    } else if (m_preview) {
        delete m_preview;
        m_preview = nullptr;
    }

    refreshTints();
    syncNotices();
    updateGeometry();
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
    const double music = musicSource(m_composition, m_inset).value_or(0);
    backdrop->glow = DockAlbumGlow::canvas(m_tintInputs.palette, resting, music, m_tintInputs.ambientStrength,
                                           tilesPhase(reduceMotion(), musicActive(), m_musicPhase),
                                           m_tintInputs.albumSpread);
    backdrop->update();
}

QSize DockView::sizeHint() const
{
    return QSize(points(m_composition.width), points(m_height));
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
