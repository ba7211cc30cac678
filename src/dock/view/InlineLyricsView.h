#pragma once

// The one-line lyric strip of the dock's music mode. It shows whatever the
// lyrics service holds: for timed lyrics a horizontal track of every line in
// which the line being sung is lit and fills from left to right while the
// track glides so that this line stands at the strip's leading edge; for
// every other state one short message. Clicking a timed line seeks the
// player to it; a secondary click anywhere opens the lyrics import menu.
//
// The strip's clock ticks only while it is live, on screen and the player
// advances; reduced motion and the system's power-saving mode slow it down
// and turn every animation off.

#include "music/LyricRenderLine.h"
#include "music/LyricsTiming.h"
#include "music/LyricsValues.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;

namespace pierlane {

class AppNotifications;
class Animator;
class LyricsImportMenu;
class LyricsService;
class NowPlayingService;

// What one drawn line of the track shows. A line whose value is unchanged
// from the previous evaluation is not touched again.
struct InlineLyricText {
    QString text;
    double fill = 0; // 0...1; a NaN never equals anything
    bool active = false;
    bool animate = false;

    friend bool operator==(const InlineLyricText&, const InlineLyricText&) = default;
};

class InlineLyricsView : public QWidget {
    Q_OBJECT

public:
    // Switches of the power-saving mode are heard on `notifications`.
    InlineLyricsView(NowPlayingService* nowPlaying, LyricsService* lyrics, AppNotifications& notifications,
                     QWidget* parent = nullptr);
    ~InlineLyricsView() override;

    // The strip's texts.
    static QString loadingText() { return QStringLiteral("Finding lyrics\u2026"); }
    static QString failedText() { return QStringLiteral("Lyrics couldn't load"); }
    static QString retryTitle() { return QStringLiteral("Retry"); }
    static QString instrumentalText() { return QStringLiteral("Instrumental"); }
    static QString unavailableText()
    {
        return QStringLiteral("Lyrics unavailable \u00B7 Right-click to import LRC or TXT");
    }
    static QString plainHelp() { return QStringLiteral("Lyrics available without timing"); }
    static QString plainSeparator() { return QStringLiteral("   \u00B7   "); }
    static QString seekHelp() { return QStringLiteral("Seek to this lyric"); }
    // Shown for a timed line without words.
    static QString emptyLineText() { return QStringLiteral("\u00B7\u00B7\u00B7"); }

    // Geometry and timing of the track, in points and seconds.
    static constexpr double textSize = 15;       // messages and untimed lyrics
    static constexpr double lineFontSize = 17;   // timed lines
    static constexpr double fillDuration = 0.08;
    static constexpr double lineSpacing = 36;
    static constexpr double leadingPadding = 4;
    static constexpr double linePadding = 5;     // above and below each line
    static constexpr double fadeStart = 0.96;    // share of the width before the trailing fade
    static constexpr double failedSpacing = 10;
    static constexpr double fastPeriod = 0.05;
    static constexpr double slowPeriod = 0.5;
    static constexpr double scrollResponse = 0.8;
    static constexpr double scrollDamping = 1.0;

    // How often the clock ticks: slowly under reduced motion or power saving.
    static double clockPeriod(bool reduceMotion, bool lowPower);
    // The index of the last line (sorted by time) that starts at or before
    // `elapsed`, -1 when none does or the position is not a number.
    static qsizetype observedLyricIndex(const QList<LyricsLine>& lines, double elapsed);
    // The fraction of the track a seek to `time` goes to; none when the time
    // cannot be sought (not finite, negative, at or past a finite positive
    // duration, or no duration).
    static std::optional<double> seekFraction(double time, std::optional<double> duration);

    // Each is null once its object is gone.
    NowPlayingService* nowPlaying() const;
    LyricsService* lyrics() const;

    // The system's power-saving mode as last read.
    bool lowPower() const { return m_lowPower; }
    // The strip is on screen.
    bool lineVisible() const { return m_visible; }
    // A move of the track is waiting for the current update to finish.
    bool scrolling() const { return m_scrollPending; }

    // widgetLive false pauses the strip; reduceMotion slows it and stops its
    // animations.
    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);

    // Reads the system's power-saving mode: now, and again each time the
    // program posts that the power state changed. Unset: never saving.
    void setLowPowerReader(std::function<bool()> reader);
    // The wall clock of the lyrics clock; the system's when unset.
    void setClock(std::function<QDateTime()> clock);
    // Seeks the player to a track time in seconds. Unset, timed lines cannot
    // be clicked.
    void setLyricSeek(std::function<void(double time)> seek);

    // ---- What the strip shows ----

    // The message or untimed text shown; empty while the track is shown.
    QString shownText() const;
    // The Retry button of the failed state, else null.
    QAbstractButton* retryButton() const { return m_retry; }
    // The clock runs and how often (milliseconds).
    bool clockRunning() const { return m_clock.isActive(); }
    int clockInterval() const { return m_clock.interval(); }
    // The last evaluation of the track: position and active index.
    double elapsed() const { return m_elapsed; }
    qsizetype activeIndex() const { return m_index; }
    // The track's scroll position (how far its content is moved left), and
    // where a running motion ends.
    double scrollOffset() const { return m_offset; }
    double scrollTarget() const;
    bool scrollAnimating() const;
    // The x position of a line in the track's content; lines follow one
    // another 36 points apart after 4 points of padding.
    double lineX(qsizetype index) const;
    // The drawn value of a timed line while it is built (it is built while
    // within reach of the visible part of the track).
    std::optional<InlineLyricText> drawnLine(qsizetype index) const;
    // The button of a built line, else null.
    QAbstractButton* lineButton(qsizetype index) const;
    qsizetype builtLineCount() const;
    LyricsImportMenu* importMenu() const { return m_importMenu; }

    // One evaluation of the timed track at the clock's current date, as the
    // clock's tick does.
    void tick();

signals:
    // Each evaluation of the timed track, with the playback position
    // (seconds) and the index of the line being sung (-1 when none is).
    // What measures the strip listens here.
    void lyricFrameEvaluated(double elapsed, qsizetype index);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Track;
    class LineButton;

    QDateTime now() const;
    bool reducedAnimation() const { return m_environment.reduceMotion || m_lowPower; }
    void readLowPower();
    void showState();
    void clearContent();
    void applyColours();
    void showMessage(const QString& text);
    void showPlain(const QStringList& texts);
    void showFailed();
    void showTrack(const QList<LyricsLine>& lines);
    void itemChanged();
    void evaluate();
    void refreshLines();
    void updateClock();
    void recenter(qsizetype index);
    void cancelScroll();
    void scrollTo(qsizetype index);
    void setOffset(double offset);
    void layoutTrack();
    double maxOffset() const;
    InlineLyricText lineValue(qsizetype index) const;
    bool lineEnabled(qsizetype index) const;

    QPointer<NowPlayingService> m_nowPlaying;
    QPointer<LyricsService> m_lyrics;
    WidgetEnvironment m_environment;
    std::function<bool()> m_lowPowerReader;
    std::function<QDateTime()> m_now;
    std::function<void(double)> m_seek;
    bool m_lowPower = false;
    bool m_visible = false;
    bool m_scrollPending = false;
    quint64 m_scrollRequest = 0;

    // The state on show and its content.
    std::optional<LyricsState> m_shown;
    QWidget* m_content = nullptr;
    QLabel* m_message = nullptr;
    QAbstractButton* m_retry = nullptr;
    LyricsImportMenu* m_importMenu = nullptr;

    // The timed track.
    Track* m_track = nullptr;
    QList<LyricsLine> m_lines;
    QList<LyricRenderLine> m_render;
    QList<double> m_lineX;
    QList<double> m_lineWidth;
    QList<LineButton*> m_built; // one slot per line; null while not built
    LyricsTiming m_timing;
    double m_elapsed = 0;
    qsizetype m_index = -1;
    double m_offset = 0;
    Animator* m_scroll = nullptr;
    QTimer m_clock;
};

} // namespace pierlane
