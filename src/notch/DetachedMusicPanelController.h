#pragma once

// The floating music player the notch hands its music tab over to, and that
// hands it back: the owner of the player's panel. It places the panel (top
// right of the screen's available area, just below the notch the first time,
// where the user left it afterwards), slides it in, resizes it when the lyrics
// area opens or closes, remembers where the user dragged it, hides it when a
// permission request starts or presentation mode turns on, tells the view
// when it is live, and registers the panel with the capture-privacy registry.
//
// The panel is a frameless tool window kept above other windows and on every
// desktop, out of taskbars and pagers; the user moves it by dragging its
// background. Nothing is stored on disk: the remembered place lives as long
// as the controller. Main thread only.

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include "music/AlbumPalette.h"
#include "notch/NotchFrameAnimator.h"

#include <functional>
#include <memory>
#include <optional>

class QScreen;

namespace pierlane {

class AppNotifications;
class CompanionNotchPanel;
class DetachedMusicGlassSurface;
class DetachedMusicPresentation;
class DetachedMusicView;
class FloatingPanelRole;
class LyricsService;
class NowPlayingService;
class OverlayPrivacyController;
class PermissionSettingsHandoff;
class SystemAppearance;

class DetachedMusicPanelController : public QObject {
    Q_OBJECT

public:
    // The panel slides in from this far to the right of its place.
    static constexpr double slideOffset = 28;
    static constexpr double animationSpeed = 1.0;
    static QString title() { return QStringLiteral("Music"); }

    // `lyrics` none: a lyrics service of its own with default settings.
    // `panel` none: a panel of its own. `canPresent` answers whether the
    // notch may show now; `returnToNotch` asks the notch to take the music
    // back and answers whether it did. The panel follows the settings of
    // `appearance`, which outlives the controller. `privacy` is the registry
    // whose presentation mode keeps the player off screen, `handoff` the trip
    // to the desktop's settings it holds back for. Desktop switches and
    // permission requests are heard on `notifications`.
    DetachedMusicPanelController(SystemAppearance& appearance, NowPlayingService* service, LyricsService* lyrics,
                                 AppNotifications& notifications, bool preview, OverlayPrivacyController& privacy,
                                 PermissionSettingsHandoff& handoff, CompanionNotchPanel* panel,
                                 std::function<bool()> canPresent, std::function<bool()> returnToNotch,
                                 QObject* parent = nullptr);
    DetachedMusicPanelController(SystemAppearance& appearance, NowPlayingService* service, LyricsService* lyrics,
                                 AppNotifications& notifications, bool preview, OverlayPrivacyController& privacy,
                                 PermissionSettingsHandoff& handoff, std::function<bool()> canPresent,
                                 std::function<bool()> returnToNotch, QObject* parent = nullptr);
    ~DetachedMusicPanelController() override;

    // Places and presents the panel on the screen whose available area is
    // `visibleFrame` (none: the main screen's), grown out of `anchor` the
    // first time. `reduceMotion` none follows the system setting; `screen`
    // paces the slide (none: the panel's screen). Answers whether the panel
    // is on screen afterwards: false once shut down, when the presentation
    // gate refuses (the notch may not show, a permission request or a trip
    // to the desktop's settings is under way, presentation mode is on),
    // without a screen, or when no valid frame fits the screen.
    bool show(const std::optional<QRectF>& anchor, const std::optional<QRectF>& visibleFrame,
              std::optional<bool> reduceMotion = std::nullopt, QScreen* screen = nullptr);
    // Hides the panel and remembers its frame; the lyrics area stays as it is.
    void dismiss();
    // Opens or closes the lyrics area, resizing the panel downward (or up
    // where the screen ends).
    void toggleLyrics();
    // Once only: the panel is hidden and closed for good.
    void shutdown();
    // The player's return control: only while presented and allowed, asks
    // the notch to take the music back and hides the player when it did.
    // Answers what the notch answered (false when not asked).
    bool returnToNotch();

    bool isPresented() const { return m_isPresented; }
    bool isShutDown() const { return m_stopped; }
    // The anchor of the last show.
    std::optional<QRectF> anchor() const { return m_anchor; }
    // Where the panel was or was heading when last placed.
    std::optional<QRectF> previousFrame() const { return m_previousFrame; }
    NowPlayingService* service() const;
    LyricsService* lyrics() const;
    bool isPreview() const { return m_preview; }
    CompanionNotchPanel* panel() const { return m_panel; }
    DetachedMusicGlassSurface* surface() const;
    DetachedMusicView* view() const;
    DetachedMusicPresentation& presentation() const { return *m_presentation; }
    NotchFrameAnimator& frameAnimator() { return m_frameAnimator; }
    // Re-places a presented panel after a display change: its place and the
    // size the lyrics area asks for, clamped to the new available area.
    void reposition();
    // Whether everything the presentation gate asks holds now.
    bool gatePasses() const;

    // What the controller reads of the system, replaceable in tests: the
    // available area of the main screen and of the panel's screen (none
    // when there is no screen), the system's reduce-motion setting, its
    // power-saving mode (none: never), and the window role the panel gets
    // before each show (none: the window gets no role).
    std::function<std::optional<QRectF>()> mainVisibleFrame;
    std::function<std::optional<QRectF>()> panelVisibleFrame;
    std::function<bool()> systemReduceMotion;
    std::function<bool()> systemLowPower;
    FloatingPanelRole* windowRole = nullptr;

signals:
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void configurePanel();
    void subscribe();
    void watchScreen(QScreen* screen);
    void updateLive();
    void setPresented(bool presented);
    void setPanelFrame(const QRectF& frame);
    QRectF panelFrame() const;
    std::optional<QRectF> placed(const std::optional<QRectF>& previous, const std::optional<QRectF>& anchor,
                                 const QRectF& visibleFrame) const;
    void paletteChanged();
    // The available area of the panel's screen, else of the main screen.
    std::optional<QRectF> currentArea() const;

    SystemAppearance& m_appearance;
    QPointer<NowPlayingService> m_service;
    QPointer<LyricsService> m_lyrics;
    AppNotifications& m_notifications;
    std::unique_ptr<LyricsService> m_ownLyrics;
    bool m_preview = false;
    OverlayPrivacyController& m_privacy;
    PermissionSettingsHandoff& m_handoff;
    QPointer<CompanionNotchPanel> m_panel;
    bool m_ownsPanel = false;
    QPointer<DetachedMusicGlassSurface> m_surface;
    QPointer<DetachedMusicView> m_view;
    DetachedMusicPresentation* m_presentation = nullptr;
    NotchFrameAnimator m_frameAnimator;
    std::function<bool()> m_returnToNotch;
    std::function<bool()> m_canPresent;
    QList<QMetaObject::Connection> m_subscriptions;
    std::optional<QRectF> m_previousFrame;
    bool m_stopped = false;
    bool m_isPresented = false;
    std::optional<QRectF> m_anchor;
    // The user pressed the background and the window manager moves the panel.
    bool m_userDragging = false;
};

} // namespace pierlane
