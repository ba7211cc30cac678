#pragma once

// The notch's music tab: artwork, titles, transport and skip buttons, the
// timeline with drag-to-seek, the player controls, the "Lyrics in dock"
// button and the detach control. The detached player shows the same view
// without the "Lyrics in dock" and detach actions (it passes none).
//
// The tab shows what the now-playing service publishes and sends it
// transport and seek commands; it stores nothing and owns no service. It is
// active while it is on screen, its host is live and it is no preview; every
// action checks that again when it runs and otherwise does nothing. The
// installed players are looked up once per view lifetime, the first time the
// tab becomes visible, and the application behind the source only when the
// source changes.

#include "music/PlayingItem.h"
#include "notch/NotchCompanionMusic.h"
#include "platform/DesktopEntryIndex.h"
#include "widgets/kit/HitTarget.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;

namespace pierlane {

class AlignedTimeline;
class Animator;
class NotchMusicButton;
class NotchMusicText;
class NotchMusicTimeline;
class NowPlayingService;
class Workspace;

class NotchMusicContent : public QWidget {
    Q_OBJECT

public:
    // Layout and timing.
    static constexpr int rowSpacing = 8;
    static constexpr int artworkSide = 72;
    static constexpr double artworkRadius = 12;
    static constexpr double restingArtworkScale = 0.96;
    static constexpr int artworkSpacing = 16;
    static constexpr int titleSpacing = 4;
    static constexpr int transportSpacing = 14;
    static constexpr int bottomSpacing = 8;
    static constexpr int bottomHeight = HitTarget::minimumHeight;
    static constexpr double skipSeconds = 10;
    static constexpr double animationDuration = 0.15;
    // Durations from this many seconds on are nonsense a player sent.
    static constexpr double durationLimit = 1'000'000'000.0;

    // `sample` and `sampleArtwork` stand in for the service's item in
    // previews; `showLyrics` and `detach` may be empty (no such action).
    NotchMusicContent(NowPlayingService* service, bool preview, std::optional<PlayingItem> sample,
                      QImage sampleArtwork, std::function<void()> showLyrics, std::function<void()> detach,
                      QWidget* parent = nullptr);
    ~NotchMusicContent() override;

    // The host's environment (`widgetLive`, reduce motion and transparency).
    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    NowPlayingService* service() const;
    bool isPreview() const { return m_preview || m_sample.has_value(); }

    // Where players are opened (the notch hands in the session's workspace);
    // none set: a player cannot be opened.
    void setWorkspace(Workspace* workspace);
    // Where the installed applications are read from; a scan of the XDG
    // application folders unless set. Read at most once per view lifetime.
    void setApplicationIndex(std::function<DesktopEntryIndex()> scan);
    // The once-a-second schedule of the timeline (its clock can be replaced).
    AlignedTimeline* schedule() const { return m_schedule; }

    // ---- State ----
    // The item shown: the sample when there is one, else the service's.
    std::optional<PlayingItem> item() const;
    // On screen, live and no preview.
    bool isVisibleTab() const { return m_visible; }
    bool isMounted() const { return m_mounted; }
    // Visible, live and no preview: actions run only then.
    bool isActive() const;
    std::optional<QString> pendingStatus() const;
    QString title() const;
    QString subtitle() const;
    std::optional<double> scrub() const { return m_scrub; }
    const std::optional<NotchCompanionMusic::Identity>& scrubIdentity() const { return m_scrubIdentity; }
    const std::optional<NotchCompanionMusic::Application>& sourceApp() const { return m_sourceApp; }
    const std::optional<QStringList>& sourceIdentifiers() const { return m_sourceIdentifiers; }
    const QList<NotchCompanionMusic::Application>& players() const { return m_players; }
    bool playersLoaded() const { return m_playersLoaded; }
    const std::optional<QString>& actionError() const { return m_actionError; }
    // How often the installed applications were read.
    int applicationScans() const { return m_applicationScans; }
    // The artwork's scale as it is moving to.
    double artworkScale() const;
    // The timeline's position: the drag's while one runs, else the track's.
    double timelinePosition() const;

    // ---- Actions (each does nothing unless the tab is active) ----
    void sendCommand(int command);
    void skip(double seconds);
    void open(const NotchCompanionMusic::Application& application);
    // The drag on the timeline: its start, each new position, its end.
    void beginScrub();
    void moveScrub(double fraction);
    void endScrub();

    // ---- Views (for hosts and tests) ----
    NotchMusicButton* transportButton(int command) const;
    NotchMusicButton* skipButton(double seconds) const;
    NotchMusicButton* lyricsButton() const { return m_lyrics; }
    NotchMusicButton* detachButton() const { return m_detachButton; }
    NotchMusicButton* sourceButton() const { return m_source; }
    NotchMusicButton* playersButton() const { return m_playersButton; }
    QMenu* playersMenu() const { return m_playersMenu; }
    NotchMusicText* statusText() const { return m_status; }
    NotchMusicText* pendingText() const { return m_pending; }
    NotchMusicText* sourceText() const { return m_nowPlaying; }
    NotchMusicText* hintText() const { return m_hint; }
    NotchMusicTimeline* timeline() const { return m_timeline; }
    QWidget* artworkView() const;
    QWidget* transportRow() const { return m_transport; }
    QWidget* playerControls() const { return m_playerControls; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Artwork;

    void build();
    void updateVisibility();
    void updateSource();
    void identityMaybeChanged();
    void loadPlayers();
    const DesktopEntryIndex& applicationIndex();
    void refresh();
    void refreshTimeline();
    void refreshSchedule();
    void refreshPlayerControls();
    bool animates() const;
    bool validDuration(const std::optional<PlayingItem>& item) const;

    QPointer<NowPlayingService> m_service;
    bool m_preview = false;
    std::optional<PlayingItem> m_sample;
    QImage m_sampleArtwork;
    std::function<void()> m_showLyrics;
    std::function<void()> m_detach;
    WidgetEnvironment m_environment;

    QPointer<Workspace> m_workspace;
    std::function<DesktopEntryIndex()> m_scanApplications;
    std::optional<DesktopEntryIndex> m_index;
    int m_applicationScans = 0;

    // View state.
    std::optional<double> m_scrub;
    std::optional<NotchCompanionMusic::Identity> m_scrubIdentity;
    std::optional<NotchCompanionMusic::Application> m_sourceApp;
    std::optional<QStringList> m_sourceIdentifiers;
    QList<NotchCompanionMusic::Application> m_players;
    bool m_playersLoaded = false;
    std::optional<QString> m_actionError;
    bool m_visible = false;
    bool m_mounted = false;
    std::optional<NotchCompanionMusic::Identity> m_identity;
    std::optional<bool> m_shownPlaying;
    QDateTime m_date;

    // Views.
    Artwork* m_artwork = nullptr;
    NotchMusicText* m_title = nullptr;
    NotchMusicText* m_subtitle = nullptr;
    NotchMusicText* m_hint = nullptr;
    QWidget* m_hintGap = nullptr;
    NotchMusicTimeline* m_timeline = nullptr;
    QWidget* m_timelineGap = nullptr;
    QWidget* m_transport = nullptr;
    QList<NotchMusicButton*> m_transportButtons; // back 10 s, previous, play/pause, next, forward 10 s
    QWidget* m_playerControls = nullptr;
    NotchMusicButton* m_source = nullptr;
    NotchMusicText* m_nowPlaying = nullptr;
    NotchMusicButton* m_playersButton = nullptr;
    QMenu* m_playersMenu = nullptr;
    NotchMusicButton* m_lyrics = nullptr;
    NotchMusicText* m_status = nullptr;
    NotchMusicText* m_pending = nullptr;
    NotchMusicButton* m_detachButton = nullptr;
    AlignedTimeline* m_schedule = nullptr;
};

} // namespace pierlane
