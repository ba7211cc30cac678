#pragma once

// The root of the dock strip, hosted in the dock panel (or made for a
// preview or a picture). It measures the strip, resolves its composition and
// stacks, back to front: the material (only off the panel's own surface), the
// music tint colour and the album glow, the row of rails, widgets, profiles
// button and trash, the music overlay, the system-Dock preview, the strip's
// edge and the three notices (permission notice, first-run welcome, file-drop
// hint). It owns the profiles popover and the file-converter popover with
// their interaction holds, hands every widget its environment and album tint,
// and follows the store, the running applications, the theme, the now-playing
// service, the album settings and the system's accessibility settings,
// laying itself out again on each change. A change of the strip's width or of
// the running applications' width eases the frame to its new size, and the
// first-run welcome fades in and out.

#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/apps/DockIconMorph.h"
#include "dock/view/DockMusicLayout.h"
#include "dock/view/DockWidgetTint.h"
#include "music/AlbumPalette.h"
#include "widgets/WidgetServices.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class DockAlbumSpreadAnimator;
class DockDropHint;
class DockMotionTrace;
class DockMusicOverlay;
class DockMusicPhase;
class DockOnboardingFlow;
class DockPermissionNotice;
class DockPreviewPresenter;
class DockStore;
class SystemAppearance;
class DockStripRow;
class DockSurfaceView;
class DockThemeObserver;
class NativeDockPreviewContent;
class NinePatchShadowCache;
class NowPlayingService;
class RunningAppsService;
class UserDefaults;

class DockView : public QWidget {
    Q_OBJECT

public:
    static inline const QString accessibilityLabel = QStringLiteral("PierLane");
    static inline const QString ambientEnabledKey = QStringLiteral("albumAmbientEnabled");
    static inline const QString ambientStrengthKey = QStringLiteral("albumAmbientStrength");
    static constexpr double defaultAmbientStrength = 0.22;
    // The strip's frame follows a change of its width or of the running
    // applications' width with an ease-out of this many seconds.
    static constexpr double widthAnimationDuration = 0.22;
    // The notices appear and leave with an ease-out of this many seconds.
    static constexpr double noticeFadeDuration = 0.18;

    // `profileHold` and `converterHold`: the interaction tokens of the two
    // popovers (fresh ones when absent). `motionTrace`: where the icons trace
    // their presses (none: not traced); it must outlive the view.
    DockView(DockStore& store, RunningAppsService* running, DockThemeObserver* themeObserver,
             NowPlayingService* nowPlaying, double availableWidth, bool nativeSurface, QWidget* parent = nullptr,
             std::optional<QUuid> profileHold = std::nullopt, std::optional<QUuid> converterHold = std::nullopt,
             const DockMotionTrace* motionTrace = nullptr, WidgetServices widgetServices = {});
    ~DockView() override;

    // Each is null once its object is gone.
    DockStore* store() const;
    RunningAppsService* running() const;
    DockThemeObserver* themeObserver() const;
    NowPlayingService* nowPlaying() const;
    double availableWidth() const { return m_availableWidth; }
    bool nativeSurface() const { return m_nativeSurface; }
    // Where the album settings are read (default: the store's defaults).
    void setDefaults(UserDefaults* defaults);
    // The surface the panel draws behind the strip, for a view on the panel's
    // own surface: the strip's colour scheme follows the look it installs.
    // Absent (or for a view with a material of its own), the look is the one
    // the theme asks for.
    void setPanelSurface(DockSurfaceView* surface);
    DockSurfaceView* panelSurface() const;

    // ---- The pure rules of the strip ----
    // The tiles phase T: under Reduce Motion 1 while music is active, else 0;
    // otherwise the music phase.
    static double tilesPhase(bool reduceMotion, bool musicActive, double musicPhase);
    // Opacity of the music tint colour over the strip.
    static double tintOpacity(bool solidMaterial, bool reduceTransparency, double nativePreviewPhase,
                              double tilesPhase);
    // Opacity of the strip's edge.
    static double edgeOpacity(double nativePreviewPhase, double tilesPhase, bool darkTheme, bool reduceTransparency);
    // Whether the strip is drawn in the dark colour scheme. `solidPlate`: the
    // surface drawn behind the strip is the near-black solid plate, as when a
    // light look falls back to it without a compositor; light text goes on it.
    static bool darkColorScheme(bool darkTheme, bool reduceTransparency, bool musicActive, bool solidPlate = false);
    // Which notice shows: the welcome hides the permission notice.
    static bool showsPermissionNotice(bool permissionNoticeVisible, bool onboardingVisible);
    // Whether a change of the strip's width or of the running applications'
    // width animates: never on the panel's own surface (the panel sizes the
    // strip), under Reduce Motion, while the dock is hidden or while music
    // is active.
    static bool animatesWidth(bool nativeSurface, bool reduceMotion, bool dockVisible, bool musicActive);

    // ---- What a pass computes ----
    // The strip's arrangement for the width W: the panel configuration, on
    // the panel's surface limited to W and not sizing itself, with the
    // running applications right of the pinned ones.
    DockComposition composition(double availableWidth) const;
    // Each visible widget's centre as a fraction of the strip's width.
    QHash<QUuid, double> widgetCenters(const DockComposition& composition, const DockLayout& layout) const;
    // The composition, width and height of the last pass.
    const DockComposition& currentComposition() const { return m_composition; }
    // The composition as this frame draws it: the resolved one with the
    // width and running width where their animations are now.
    const DockComposition& presentedComposition() const { return m_presented; }
    double stripHeight() const { return m_height; }
    // The music layout of the last pass (overlay frame, player geometry).
    const DockMusicLayout& musicLayout() const { return m_musicLayout; }
    // The icon morph context of the last pass, handed to both rails and the
    // preview; none under Reduce Motion, without running applications or
    // while the preview would scroll.
    const std::optional<DockIconMorphContext>& iconMorph() const { return m_iconMorph; }
    // The album glow's source for the widget tints, as of the last pass.
    std::optional<double> ambientSource() const { return m_ambientSource; }
    // What the widget tints were made from in the last pass.
    const DockWidgetTint::Inputs& tintInputs() const { return m_tintInputs; }
    // Music mode is on and the now-playing item plays.
    bool musicActive() const;
    bool darkTheme() const;
    double ambientStrength() const;
    bool ambientEnabled() const;

    // ---- View state ----
    bool profilesOpen() const { return m_profilesOpen; }
    void setProfilesOpen(bool open);
    QUuid profileHold() const { return m_profileHold; }
    QUuid converterHold() const { return m_converterHold; }
    // The album colours: the settled values and the values of this frame.
    const std::optional<AlbumPalette>& displayedPalette() const;
    double albumSpread() const;
    DockAlbumSpreadAnimator* albumColors() const { return m_album; }
    void updateDisplayedPalette();
    void updateAlbumSpread();
    // 0 = applications and widgets, 1 = music mode; moved by the music-mode
    // handlers (when the strip appears, music mode starts or stops playing,
    // Reduce Motion changes, the dock hides).
    double musicPhase() const;
    DockMusicPhase* musicPhaseDriver() const { return m_musicPhase; }
    // 0 = own strip, 1 = system-Dock preview, and the last preview kept
    // while it fades out; both driven by the preview presenter (none without
    // a running-applications service: then the phase stays 0).
    double nativePreviewPhase() const;
    std::optional<DockConfiguration> retainedPreview() const;
    DockPreviewPresenter* previewPresenter() const { return m_previewPresenter; }
    // Retains the store's preview and moves the phase towards it (at once
    // when `immediately`).
    void updatePreviewPresentation(bool immediately);
    bool previewActive() const;

    // What "Quit PierLane" of the profiles menu runs.
    void setTerminate(std::function<void()> terminate);

    // ---- The parts, for hosts and tests ----
    QWidget* strip() const { return m_strip; }
    DockStripRow* row() const { return m_row; }
    // What the shadows of the dock's widgets are painted from: one cache for
    // the whole strip, so a style is blurred once for every widget.
    NinePatchShadowCache& shadowCache() const { return *m_shadowCache; }
    // The layer that holds the row: it fades for music mode and for the
    // preview, and stops taking hits while a preview is on.
    QWidget* rowLayer() const { return m_rowLayer; }
    DockSurfaceView* material() const { return m_material; }
    class AppRailView* pinnedRail() const;
    class AppRailView* runningRail() const;
    NativeDockPreviewContent* previewContent() const { return m_preview; }
    DockPermissionNotice* permissionNotice() const { return m_permissionNotice; }
    // The welcome, once it has been asked for (a user who finished it never
    // has one built).
    DockOnboardingFlow* onboardingFlow() const { return m_onboarding; }
    DockDropHint* dropHint() const { return m_dropHint; }
    // The welcome's opacity now (it fades in and out).
    double welcomeOpacity() const { return m_welcomeOpacity; }
    // The running motions of the strip's width, of the running applications'
    // width and of the welcome's opacity (stopped when at rest).
    QVariantAnimation* widthAnimation() const { return m_widthMotion; }
    QVariantAnimation* runningWidthAnimation() const { return m_runningWidthMotion; }
    QVariantAnimation* welcomeAnimation() const { return m_welcomeMotion; }
    // The popovers' windows while they are shown.
    QWidget* profilesPopover() const { return m_profilesPopover; }
    QWidget* converterPopover() const { return m_converterPopover; }
    // The music-mode layer above the row, at the content inset, as wide as
    // the strip less both insets.
    DockMusicOverlay* musicOverlay() const { return m_musicOverlay; }

    // Lays the strip out again from its inputs.
    void relayout();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void appear();
    void settlePhases();
    void followMusicMode();
    void syncPreview(const std::optional<double>& presentedHeight);
    void syncNotices();
    // The welcome, built the first time it is needed.
    DockOnboardingFlow& welcome();
    void syncConverter();
    void showProfilesPopover(bool show);
    void placeOverlays();
    QVariantAnimation* makeMotion(const char* name, double duration, std::function<void(double)> step);
    void follow(QVariantAnimation& motion, double& shown, double target, bool animate);
    void refreshTints();
    UserDefaults& defaults() const;
    bool reduceMotion() const;
    bool reduceTransparency() const;
    // Whether the solid plate is drawn behind the strip for the surface
    // configuration `surface`.
    bool solidPlateDrawn(const DockConfiguration& surface, bool reduceTransparency) const;

    QPointer<DockStore> m_store;
    SystemAppearance& m_appearance; // the store's, which outlives this view
    QPointer<RunningAppsService> m_running;
    QPointer<DockThemeObserver> m_themeObserver;
    QPointer<NowPlayingService> m_nowPlaying;
    const DockMotionTrace* m_motionTrace = nullptr;
    double m_availableWidth = 0;
    bool m_nativeSurface = false;
    // The store's defaults, read while no others are set.
    UserDefaults* m_storeDefaults = nullptr;
    UserDefaults* m_defaults = nullptr;
    QPointer<DockSurfaceView> m_panelSurface;

    // View state.
    bool m_profilesOpen = false;
    QUuid m_profileHold;
    QUuid m_converterHold;
    bool m_converterHeld = false;
    DockAlbumSpreadAnimator* m_album = nullptr;
    DockMusicPhase* m_musicPhase = nullptr;
    DockPreviewPresenter* m_previewPresenter = nullptr;
    bool m_appeared = false;
    bool m_resizing = false;
    bool m_inPass = false;
    bool m_lastPlaying = false;
    bool m_lastMusicModePlaying = false;
    bool m_lastAmbientEnabled = true;
    bool m_lastReduceMotion = false;

    // The last pass.
    DockComposition m_composition;
    DockComposition m_presented;
    // The drawn width and running width; -1 before the first pass.
    double m_frameWidth = -1;
    double m_frameRunningWidth = -1;
    QVariantAnimation* m_widthMotion = nullptr;
    QVariantAnimation* m_runningWidthMotion = nullptr;
    double m_welcomeOpacity = 0;
    QVariantAnimation* m_welcomeMotion = nullptr;
    DockConfiguration m_configuration;
    double m_height = 0;
    double m_inset = 4;
    DockMusicLayout m_musicLayout;
    std::optional<DockIconMorphContext> m_iconMorph;
    // What the preview overlay was last built from (it rebuilds on a change).
    std::optional<DockConfiguration> m_previewShown;
    double m_previewWidth = -1;
    std::optional<double> m_previewHeight;
    std::optional<double> m_ambientSource;
    DockWidgetTint::Inputs m_tintInputs;

    // The parts, back to front.
    QWidget* m_strip = nullptr;
    DockSurfaceView* m_material = nullptr;
    QWidget* m_backdrop = nullptr;
    QWidget* m_rowLayer = nullptr;
    std::shared_ptr<NinePatchShadowCache> m_shadowCache;
    // What the widgets' faces draw from.
    WidgetServices m_widgetServices;
    DockStripRow* m_row = nullptr;
    DockMusicOverlay* m_musicOverlay = nullptr;
    NativeDockPreviewContent* m_preview = nullptr;
    DockPermissionNotice* m_permissionNotice = nullptr;
    DockOnboardingFlow* m_onboarding = nullptr;
    DockDropHint* m_dropHint = nullptr;
    QPointer<QWidget> m_profilesPopover;
    QPointer<QWidget> m_converterPopover;
    std::function<void()> m_terminate;
};

} // namespace pierlane
