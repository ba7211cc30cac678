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
// laying itself out again on each change.

#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/view/DockWidgetTint.h"
#include "music/AlbumPalette.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace pierlane {

class DockAlbumSpreadAnimator;
class DockDropHint;
class DockOnboardingFlow;
class DockPermissionNotice;
class DockStore;
class DockStripRow;
class DockSurfaceView;
class DockThemeObserver;
class NativeDockPreviewContent;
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

    // `profileHold` and `converterHold`: the interaction tokens of the two
    // popovers (fresh ones when absent).
    DockView(DockStore& store, RunningAppsService* running, DockThemeObserver* themeObserver,
             NowPlayingService* nowPlaying, double availableWidth, bool nativeSurface, QWidget* parent = nullptr,
             std::optional<QUuid> profileHold = std::nullopt, std::optional<QUuid> converterHold = std::nullopt);
    ~DockView() override;

    // Each is null once its object is gone.
    DockStore* store() const;
    RunningAppsService* running() const;
    DockThemeObserver* themeObserver() const;
    NowPlayingService* nowPlaying() const;
    double availableWidth() const { return m_availableWidth; }
    bool nativeSurface() const { return m_nativeSurface; }
    // Where the album settings are read (default: the standard defaults).
    void setDefaults(UserDefaults* defaults);

    // ---- The pure rules of the strip ----
    // The tiles phase T: under Reduce Motion 1 while music is active, else 0;
    // otherwise the music phase.
    static double tilesPhase(bool reduceMotion, bool musicActive, double musicPhase);
    // Opacity of the music tint colour over the strip.
    static double tintOpacity(bool solidMaterial, bool reduceTransparency, double nativePreviewPhase,
                              double tilesPhase);
    // Opacity of the strip's edge.
    static double edgeOpacity(double nativePreviewPhase, double tilesPhase, bool darkTheme, bool reduceTransparency);
    // Whether the strip is drawn in the dark colour scheme.
    static bool darkColorScheme(bool darkTheme, bool reduceTransparency, bool musicActive);
    // Which notice shows: the welcome hides the permission notice.
    static bool showsPermissionNotice(bool permissionNoticeVisible, bool onboardingVisible);

    // ---- What a pass computes ----
    // The strip's arrangement for the width W: the panel configuration, on
    // the panel's surface limited to W and not sizing itself, with the
    // running applications right of the pinned ones.
    DockComposition composition(double availableWidth) const;
    // Each visible widget's centre as a fraction of the strip's width.
    QHash<QUuid, double> widgetCenters(const DockComposition& composition, const DockLayout& layout) const;
    // The composition, width and height of the last pass.
    const DockComposition& currentComposition() const { return m_composition; }
    double stripHeight() const { return m_height; }
    // The album glow's source for the widget tints, as of the last pass.
    std::optional<double> ambientSource() const { return m_ambientSource; }
    // What the widget tints were made from in the last pass.
    const DockWidgetTint::Inputs& tintInputs() const { return m_tintInputs; }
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
    // 0 = applications and widgets, 1 = music mode; driven by the music-mode
    // handler, which sets it here on every step.
    double musicPhase() const { return m_musicPhase; }
    void setMusicPhase(double phase);
    // 0 = own strip, 1 = system-Dock preview; driven by the preview
    // presentation, which sets it here on every step.
    double nativePreviewPhase() const { return m_nativePreviewPhase; }
    void setNativePreviewPhase(double phase);
    const std::optional<DockConfiguration>& retainedPreview() const { return m_retainedPreview; }
    void setRetainedPreview(const std::optional<DockConfiguration>& preview);
    // The preview's presentation: shows the store's preview at once, or
    // takes it away at once.
    void updatePreviewPresentation(bool immediately);
    bool previewActive() const;

    // What "Quit PierLane" of the profiles menu runs.
    void setTerminate(std::function<void()> terminate);

    // ---- The parts, for hosts and tests ----
    QWidget* strip() const { return m_strip; }
    DockStripRow* row() const { return m_row; }
    DockSurfaceView* material() const { return m_material; }
    class AppRailView* pinnedRail() const;
    class AppRailView* runningRail() const;
    NativeDockPreviewContent* previewContent() const { return m_preview; }
    DockPermissionNotice* permissionNotice() const { return m_permissionNotice; }
    DockOnboardingFlow* onboardingFlow() const { return m_onboarding; }
    DockDropHint* dropHint() const { return m_dropHint; }
    // The popovers' windows while they are shown.
    QWidget* profilesPopover() const { return m_profilesPopover; }
    QWidget* converterPopover() const { return m_converterPopover; }
    // Where the music overlay goes: a child of the strip above the row,
    // placed at the content inset, overlay width and the strip's height.
    void setMusicOverlay(QWidget* overlay);
    QWidget* musicOverlay() const { return m_musicOverlay; }

    // Lays the strip out again from its inputs.
    void relayout();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void appear();
    void settlePhases();
    void syncNotices();
    void syncConverter();
    void showProfilesPopover(bool show);
    void placeOverlays();
    void refreshTints();
    std::optional<double> musicSource(const DockComposition& composition, double inset) const;
    UserDefaults& defaults() const;
    bool reduceMotion() const;
    bool reduceTransparency() const;

    QPointer<DockStore> m_store;
    QPointer<RunningAppsService> m_running;
    QPointer<DockThemeObserver> m_themeObserver;
    QPointer<NowPlayingService> m_nowPlaying;
    double m_availableWidth = 0;
    bool m_nativeSurface = false;
    UserDefaults* m_defaults = nullptr;

    // View state.
    bool m_profilesOpen = false;
    QUuid m_profileHold;
    QUuid m_converterHold;
    bool m_converterHeld = false;
    DockAlbumSpreadAnimator* m_album = nullptr;
    double m_musicPhase = 0;
    double m_nativePreviewPhase = 0;
    std::optional<DockConfiguration> m_retainedPreview;
    bool m_appeared = false;
    bool m_resizing = false;
    bool m_lastPlaying = false;
    bool m_lastAmbientEnabled = true;
    bool m_lastReduceMotion = false;

    // The last pass.
    DockComposition m_composition;
    DockConfiguration m_configuration;
    double m_height = 0;
    double m_inset = 4;
    std::optional<double> m_ambientSource;
    DockWidgetTint::Inputs m_tintInputs;

    // The parts, back to front.
    QWidget* m_strip = nullptr;
    DockSurfaceView* m_material = nullptr;
    QWidget* m_backdrop = nullptr;
    DockStripRow* m_row = nullptr;
    QPointer<QWidget> m_musicOverlay;
    NativeDockPreviewContent* m_preview = nullptr;
    DockPermissionNotice* m_permissionNotice = nullptr;
    DockOnboardingFlow* m_onboarding = nullptr;
    DockDropHint* m_dropHint = nullptr;
    QPointer<QWidget> m_profilesPopover;
    QPointer<QWidget> m_converterPopover;
    std::function<void()> m_terminate;
};

} // namespace pierlane
