#pragma once

// The lyrics area of the floating music player: the name of the lyrics'
// source, then the lyrics by the service's state. Synchronised lines scroll
// so that the line being sung stays centred and bright while the rest are
// dimmed, the list fading out at its top and bottom edges; a click on a line
// seeks the track there. Plain lyrics scroll as they are; every other state
// shows one short message ("Couldn’t load lyrics" with a retry button for a
// failed lookup). A secondary click anywhere opens the lyrics import menu.
//
// The view acts and its clock runs only while it is live (the player is on
// screen and not a preview): the clock ticks every 0.1 s (0.5 s with reduced
// motion or in low-power mode) and stands still while the track does not
// advance. Main thread only.

#include "music/LyricsTiming.h"
#include "music/LyricsValues.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVariantAnimation;
class QVBoxLayout;

namespace pierlane {

class AppNotifications;
class LyricsImportMenu;
class LyricsService;
class NowPlayingService;

// One synchronised line: a flat button whose label wraps across the width.
class DetachedMusicLyricRow : public QAbstractButton {
    Q_OBJECT

public:
    DetachedMusicLyricRow(const LyricsLine& line, QWidget* parent = nullptr);

    const LyricsLine& line() const { return m_line; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    // The label's white opacity: 1.0 for the active line, 0.46 otherwise.
    double inkOpacity() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LyricsLine m_line;
    bool m_active = false;
};

// The scrolling list of synchronised lines, masked by the lyrics fade.
class DetachedMusicLyricsList : public QScrollArea {
    Q_OBJECT

public:
    explicit DetachedMusicLyricsList(const QList<LyricsLine>& lines, QWidget* parent = nullptr);

    const QList<DetachedMusicLyricRow*>& rows() const { return m_rows; }
    qsizetype active() const { return m_active; }
    // Highlights the row at index `active` and scrolls it to the centre,
    // animated unless `animated` is false; -1 or an index outside the list
    // scrolls nothing.
    void setActive(qsizetype active, bool animated);
    // The scroll position that centres the row at `index`, clamped to the
    // scroll range; none outside the list.
    std::optional<int> centringValue(qsizetype index) const;
    bool scrollAnimating() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMask();

    QList<DetachedMusicLyricRow*> m_rows;
    qsizetype m_active = -1;
    // The first placement waits for the rows' geometry and then jumps.
    bool m_firstScrollPending = true;
    QVariantAnimation* m_scroll = nullptr;
};

class DetachedMusicLyricsView : public QWidget {
    Q_OBJECT

public:
    // The fixed values of the area.
    static constexpr int sourceSpacing = 10;
    static constexpr int syncedFontSize = 22;
    static constexpr int syncedSpacing = 18;
    static constexpr int syncedPadding = 60;
    static constexpr double activeOpacity = 1.0;
    static constexpr double inactiveOpacity = 0.46;
    static constexpr int scrollDurationMs = 350;
    static constexpr int tickMs = 100;
    static constexpr int slowTickMs = 500;
    static constexpr int plainFontSize = 20;
    static constexpr int plainSpacing = 16;
    static constexpr int plainPadding = 12;
    static constexpr int messageFontSize = 13;
    static constexpr int failureSpacing = 12;
    static constexpr double messageOpacity = 0.65;

    static QString playTrackText() { return QStringLiteral("Play a track to see lyrics"); }
    static QString willAppearText() { return QStringLiteral("Lyrics will appear here"); }
    static QString unavailableText() { return QStringLiteral("No lyrics available. Right-click to import LRC or TXT."); }
    static QString failedText() { return QStringLiteral("Couldn\u2019t load lyrics"); }
    static QString retryText() { return QStringLiteral("Retry"); }
    static QString instrumentalText() { return QStringLiteral("Instrumental track"); }
    static QString seekHelpText() { return QStringLiteral("Seek to this lyric"); }

    // What the content area shows.
    enum class Content { synced, plain, message, loading, failed };

    // Switches of the power-saving mode are heard on `notifications`.
    DetachedMusicLyricsView(NowPlayingService* media, LyricsService* lyrics, AppNotifications& notifications, bool live,
                            QWidget* parent = nullptr);
    ~DetachedMusicLyricsView() override;

    bool live() const { return m_live; }
    void setLive(bool live);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    // The system's clock and low-power mode; replaceable in tests and by a
    // host that knows the power state (none: never low power).
    std::function<QDateTime()> now;
    std::function<bool()> lowPowerMode;

    Content content() const { return m_content; }
    // The shown message (or failure text); empty for the other contents.
    QString messageText() const;
    DetachedMusicLyricsList* syncedList() const { return m_list; }
    QPushButton* retryButton() const { return m_retry; }
    QList<QLabel*> plainLines() const;
    LyricsImportMenu* importMenu() const { return m_importMenu; }
    // The clock: runs only while live and the track advances.
    bool clockRunning() const { return m_clock.isActive(); }
    int clockInterval() const { return m_clock.interval(); }
    qsizetype activeIndex() const;

    // One tick of the clock, also for tests: recomputes the active line.
    void tick();

private:
    // Shows the lyrics state anew when it changed; true when it did.
    bool rebuild();
    void itemChanged();
    void updateClock();
    void updateEnabled();
    void clearContent();
    QWidget* messageWidget(const QString& text);
    void seek(const LyricsLine& line);

    QPointer<NowPlayingService> m_media;
    QPointer<LyricsService> m_lyrics;
    bool m_live = false;
    bool m_reduceMotion = false;
    LyricsTiming m_timing;
    QTimer m_clock;

    QVBoxLayout* m_layout = nullptr;
    LyricsImportMenu* m_importMenu = nullptr;
    QWidget* m_contentWidget = nullptr;
    Content m_content = Content::message;
    std::optional<LyricsState> m_shownState;
    bool m_shownHasItem = false;
    DetachedMusicLyricsList* m_list = nullptr;
    QPushButton* m_retry = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace pierlane
