#include "dock/view/InlineLyricsView.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/view/DockMusicOverlay.h"
#include "music/LocalLyrics.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace pierlane;

namespace {

const QDateTime startDate = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

QString isoDate(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

// A track at `elapsed` seconds at the start date, playing at `rate` (none:
// paused).
PlayingItem track(double elapsed, std::optional<double> rate = 1.0, std::optional<double> duration = 200.0,
                  bool stamped = true)
{
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.artist = QStringLiteral("Artist");
    item.duration = duration;
    item.elapsedTime = elapsed;
    item.playing = rate.has_value();
    item.playbackRate = rate;
    if (stamped)
        item.timestamp = isoDate(startDate);
    return item;
}

// Lines at 5, 10, 10, 20 and 30 seconds; the last has no words.
QList<LyricsLine> sampleLines()
{
    return {LyricsLine{0, 5, QStringLiteral("One")}, LyricsLine{1, 10, QStringLiteral("Two")},
            LyricsLine{2, 10, QStringLiteral("Two again")}, LyricsLine{3, 20, QStringLiteral("Three")},
            LyricsLine{4, 30, QString()}};
}

QList<LyricsLine> manyLines(int count)
{
    QList<LyricsLine> lines;
    for (int i = 0; i < count; ++i)
        lines.append(LyricsLine{i, 4.0 * i, QStringLiteral("Line number %1 of the song").arg(i)});
    return lines;
}

// Imported lyrics: every import gives the result the test sets.
class ImportDesk : public LyricsLocalStore {
public:
    std::optional<LyricsLookupResult> next;
    std::optional<LyricsLookupResult> load(const LyricsQuery&) override { return std::nullopt; }
    Imported importFile(const QString&, const LyricsQuery&) override { return {next, QString()}; }
    std::optional<QString> remove(const LyricsQuery&) override { return std::nullopt; }
};

// A real lyrics service whose lookups the test answers by hand.
class InlineLyricsViewTest : public ::testing::Test {
public:
    void SetUp() override
    {
        LyricsService::Options options;
        options.now = [] { return startDate; };
        options.retryDelay = [](QObject*, std::function<void(bool)>) {};
        options.local = &imports;
        options.fetch = [this](const LyricsQuery&, const LyricsTransport&, std::shared_ptr<const LyricsJob>,
                               std::function<void(std::optional<LyricsLookupResult>)> done) {
            ++lookups;
            pending.push_back(std::move(done));
        };
        lyrics = std::make_unique<LyricsService>(options);
        media = std::make_unique<NowPlayingService>();
        host.resize(480, 56);
        view = new InlineLyricsView(media.get(), lyrics.get(), notifications, &host);
        view->setGeometry(0, 0, 480, 56);
        view->setClock([this] { return clock; });
        host.show();
    }

    // Looks the playing track up afresh and answers with `result` (none: a
    // failed lookup).
    void answer(const std::optional<PlayingItem>& item, std::optional<LyricsLookupResult> result)
    {
        media->setItem(item);
        lyrics->load(item, true);
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.back());
        pending.clear();
        done(std::move(result));
    }

    void showLines(const QList<LyricsLine>& lines, const PlayingItem& item)
    {
        answer(item, LyricsLookupResult{LyricsState::synced(lines), QStringLiteral("LRCLIB"), std::nullopt});
        ASSERT_EQ(lyrics->state().kind(), LyricsState::Case::synced);
    }

    // Lyrics imported for the current track replace the shown ones at once.
    void replaceLines(const QList<LyricsLine>& lines)
    {
        imports.next = LyricsLookupResult{LyricsState::synced(lines), QStringLiteral("Local LRC"), std::nullopt};
        ASSERT_TRUE(lyrics->currentKey().has_value());
        ASSERT_FALSE(lyrics->importFile(QStringLiteral("song.lrc"), *lyrics->currentKey()).has_value());
        ASSERT_EQ(lyrics->state(), imports.next->state);
    }

    void at(double seconds)
    {
        clock = startDate.addMSecs(qint64(std::llround(seconds * 1000)));
        view->tick();
    }

    // Lets a requested move of the track happen.
    static void settle() { QCoreApplication::processEvents(); }

    // The drawn value of a built line; a line that is not built fails.
    InlineLyricText line(qsizetype index) const
    {
        const std::optional<InlineLyricText> drawn = view->drawnLine(index);
        if (!drawn) {
            ADD_FAILURE() << "line " << index << " is not built";
            return {};
        }
        return *drawn;
    }

    QList<qsizetype> litLines() const
    {
        QList<qsizetype> lit;
        for (qsizetype i = 0; i < 200; ++i) {
            if (const auto line = view->drawnLine(i); line && line->active)
                lit.append(i);
        }
        return lit;
    }

    ImportDesk imports;
    int lookups = 0;
    std::vector<std::function<void(std::optional<LyricsLookupResult>)>> pending;
    std::unique_ptr<LyricsService> lyrics;
    std::unique_ptr<NowPlayingService> media;
    QDateTime clock = startDate;
    AppNotifications notifications;
    QWidget host;
    InlineLyricsView* view = nullptr;
};

// ---- What each lyrics state shows ----

struct StateCase {
    const char* name;
    std::function<void(InlineLyricsViewTest&)> reach;
    QString text;
    bool retry;
    bool scrollsPlainText;
};

TEST_F(InlineLyricsViewTest, EveryStateShowsItsOwnText)
{
    const PlayingItem item = track(0);
    const std::vector<StateCase> cases = {
        {"idle", [](InlineLyricsViewTest& t) { t.lyrics->clear(); }, InlineLyricsView::unavailableText(), false,
         false},
        {"loading",
         [item](InlineLyricsViewTest& t) {
             t.media->setItem(item);
             t.lyrics->load(item, true);
         },
         QStringLiteral("Finding lyrics\u2026"), false, false},
        {"unavailable",
         [item](InlineLyricsViewTest& t) {
             t.answer(item, LyricsLookupResult{LyricsState::unavailable(), QStringLiteral("LRCLIB"), std::nullopt});
         },
         QStringLiteral("Lyrics unavailable \u00B7 Right-click to import LRC or TXT"), false, false},
        {"failed", [item](InlineLyricsViewTest& t) { t.answer(item, std::nullopt); },
         QStringLiteral("Lyrics couldn't load"), true, false},
        {"instrumental",
         [item](InlineLyricsViewTest& t) {
             t.answer(item, LyricsLookupResult{LyricsState::instrumental(), QStringLiteral("LRCLIB"), std::nullopt});
         },
         QStringLiteral("Instrumental"), false, false},
        // Untimed words are shown as they came: markup stays text.
        {"plain",
         [item](InlineLyricsViewTest& t) {
             t.answer(item, LyricsLookupResult{LyricsState::plain({QStringLiteral("First <b>line</b>"),
                                                                   QStringLiteral("Second line")}),
                                               QStringLiteral("Lyrics.ovh"), std::nullopt});
         },
         QStringLiteral("First <b>line</b>   \u00B7   Second line"), false, true},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        lyrics->clear();
        c.reach(*this);
        EXPECT_EQ(view->shownText(), c.text);
        EXPECT_EQ(view->retryButton() != nullptr, c.retry);
        if (c.retry) {
            EXPECT_EQ(view->retryButton()->text(), QStringLiteral("Retry"));
        }
        EXPECT_EQ(view->builtLineCount(), 0);
        EXPECT_FALSE(view->clockRunning());
        const QList<QLabel*> labels = view->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels.first()->textFormat(), Qt::PlainText);
        EXPECT_FALSE(labels.first()->wordWrap());
        const QList<QScrollArea*> scrolls = view->findChildren<QScrollArea*>();
        EXPECT_EQ(scrolls.size() == 1, c.scrollsPlainText);
        if (c.scrollsPlainText) {
            EXPECT_EQ(scrolls.first()->toolTip(), QStringLiteral("Lyrics available without timing"));
            EXPECT_EQ(scrolls.first()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
    }
}

TEST_F(InlineLyricsViewTest, TimedLyricsShowTheTrackInsteadOfAMessage)
{
    showLines(sampleLines(), track(0));
    EXPECT_TRUE(view->shownText().isEmpty());
    EXPECT_EQ(view->builtLineCount(), 5);
    EXPECT_EQ(line(0).text, QStringLiteral("One"));
    // A line without words shows three middle dots.
    EXPECT_EQ(line(4).text, QStringLiteral("\u00B7\u00B7\u00B7"));
    EXPECT_EQ(view->lineButton(4)->accessibleName(), QStringLiteral("\u00B7\u00B7\u00B7"));
    EXPECT_EQ(view->lineButton(1)->accessibleName(), QStringLiteral("Two"));
    EXPECT_EQ(view->lineButton(1)->accessibleDescription(), QStringLiteral("Seek to this lyric"));
    EXPECT_EQ(view->lineButton(1)->toolTip(), QStringLiteral("Seek to this lyric"));
    // Lines follow one another 36 points apart after 4 points of padding.
    EXPECT_EQ(view->lineX(0), 4);
    for (qsizetype i = 1; i < 5; ++i)
        EXPECT_EQ(view->lineX(i), view->lineX(i - 1) + view->lineButton(i - 1)->width() + 36);

    // Leaving timed lyrics takes the track away.
    answer(track(0), LyricsLookupResult{LyricsState::instrumental(), std::nullopt, std::nullopt});
    EXPECT_EQ(view->builtLineCount(), 0);
    EXPECT_EQ(view->shownText(), QStringLiteral("Instrumental"));
}

TEST_F(InlineLyricsViewTest, AnEmptyTimedListShowsNothingAndScrollsNowhere)
{
    showLines({}, track(12));
    EXPECT_EQ(view->builtLineCount(), 0);
    EXPECT_EQ(view->activeIndex(), -1);
    EXPECT_FALSE(view->scrolling());
    EXPECT_TRUE(view->shownText().isEmpty());
}

TEST_F(InlineLyricsViewTest, RetryAsksTheServiceAgainSkippingTheCache)
{
    answer(track(0), std::nullopt);
    ASSERT_EQ(lyrics->state().kind(), LyricsState::Case::failed);
    const int before = lookups;
    view->retryButton()->click();
    EXPECT_EQ(lookups, before + 1);
    EXPECT_EQ(view->shownText(), InlineLyricsView::loadingText());

    // Without a playing item the service is asked with none, and clears.
    answer(track(0), std::nullopt);
    media->setItem(std::nullopt);
    view->retryButton()->click();
    EXPECT_EQ(lyrics->state().kind(), LyricsState::Case::idle);
    EXPECT_EQ(view->shownText(), InlineLyricsView::unavailableText());
}

// ---- The sung line follows the clock ----

struct ClockCase {
    double seconds;
    qsizetype index;
    QList<qsizetype> lit;
    double fill; // of every lit line
};

TEST_F(InlineLyricsViewTest, TheSungLineFollowsTheClock)
{
    showLines(sampleLines(), track(0));
    // Line 0 runs 5 to 10, lines 1 and 2 share 10 to 20, line 3 runs 20 to
    // 30, the last to the end of the 200-second track.
    const std::vector<ClockCase> cases = {
        {2, -1, {}, 0},          {5, 0, {0}, 0},           {7.5, 0, {0}, 0.5},
        {10, 2, {1, 2}, 0},      {15, 2, {1, 2}, 0.5},     {20, 3, {3}, 0},
        {29, 3, {3}, 0.9},       {115, 4, {4}, 0.5},       {500, 4, {4}, 1},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        at(c.seconds);
        EXPECT_EQ(view->activeIndex(), c.index);
        EXPECT_EQ(litLines(), c.lit);
        for (qsizetype i = 0; i < 5; ++i) {
            const InlineLyricText drawn = line(i);
            EXPECT_NEAR(drawn.fill, c.lit.contains(i) ? c.fill : 0, 1e-9);
            EXPECT_TRUE(drawn.animate);
        }
    }
}

TEST_F(InlineLyricsViewTest, SeekPauseAndRateMoveTheClockAsTheItemSays)
{
    showLines(sampleLines(), track(0));
    at(6);
    EXPECT_EQ(view->activeIndex(), 0);

    // A seek reported by the player: the position is the new elapsed time.
    media->setItem(track(21));
    EXPECT_EQ(view->activeIndex(), 3);
    EXPECT_NEAR(view->elapsed(), 21 + 6, 1e-9);

    // Paused at 12 s: time passing changes nothing and nothing animates.
    media->setItem(track(12, std::nullopt));
    EXPECT_FALSE(view->clockRunning());
    for (double later : {30.0, 90.0}) {
        at(later);
        EXPECT_EQ(view->elapsed(), 12);
        EXPECT_EQ(view->activeIndex(), 2);
        EXPECT_NEAR(line(2).fill, 0.2, 1e-9);
        EXPECT_FALSE(line(2).animate);
    }

    // Double speed from 0: 4 wall seconds are 8 track seconds.
    media->setItem(track(0, 2.0));
    at(4);
    EXPECT_NEAR(view->elapsed(), 8, 1e-9);
    EXPECT_EQ(view->activeIndex(), 0);

    // Without a timestamp the position is the reported one.
    media->setItem(track(11, 1.0, 200.0, false));
    at(60);
    EXPECT_EQ(view->elapsed(), 11);
    EXPECT_FALSE(view->clockRunning());
}

TEST_F(InlineLyricsViewTest, EveryEvaluationReportsToItsObserver)
{
    std::vector<std::pair<double, qsizetype>> frames;
    QObject::connect(view, &InlineLyricsView::lyricFrameEvaluated, [&frames](double elapsed, qsizetype index) {
        frames.emplace_back(elapsed, index);
    });
    showLines(sampleLines(), track(0));
    frames.clear();
    at(3);
    at(12);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], std::make_pair(3.0, qsizetype(-1)));
    EXPECT_EQ(frames[1], std::make_pair(12.0, qsizetype(2)));

    // The observed rule: not a number gives -1. The rule alone is no
    // evaluation of this strip, so it reports nothing.
    frames.clear();
    EXPECT_EQ(InlineLyricsView::observedLyricIndex(sampleLines(), std::nan("")), -1);
    EXPECT_EQ(InlineLyricsView::observedLyricIndex({}, 3), -1);
    EXPECT_TRUE(frames.empty());
}

// ---- The clock runs only while shown, live and playing ----

struct RunCase {
    const char* name;
    bool live;
    bool shown;
    std::optional<double> rate;
    bool stamped;
    bool runs;
};

TEST_F(InlineLyricsViewTest, TheClockTicksOnlyWhileLiveShownAndAdvancing)
{
    const std::vector<RunCase> cases = {
        {"live, shown, playing", true, true, 1.0, true, true},
        {"not live", false, true, 1.0, true, false},
        {"hidden", true, false, 1.0, true, false},
        {"paused", true, true, std::nullopt, true, false},
        {"rate 0", true, true, 0.0, true, false},
        {"no timestamp", true, true, 1.0, false, false},
    };
    showLines(sampleLines(), track(0));
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetEnvironment environment;
        environment.widgetLive = c.live;
        view->setEnvironment(environment);
        view->setVisible(c.shown);
        media->setItem(track(3, c.rate, 200.0, c.stamped));
        EXPECT_EQ(view->clockRunning(), c.runs);
        EXPECT_EQ(view->lineVisible(), c.shown);

        // Back to every condition holding: it runs again.
        view->setEnvironment(WidgetEnvironment{});
        view->setVisible(true);
        media->setItem(track(3));
        EXPECT_TRUE(view->clockRunning());
        EXPECT_EQ(view->clockInterval(), 50);
    }

    // The running clock really moves the line along (3 s in, 4 s later).
    ASSERT_EQ(view->activeIndex(), -1);
    clock = startDate.addSecs(4);
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->activeIndex() == 0; }, 5000));
}

TEST_F(InlineLyricsViewTest, MessagesRunNoClock)
{
    media->setItem(track(0));
    lyrics->load(track(0));
    EXPECT_EQ(view->shownText(), InlineLyricsView::loadingText());
    EXPECT_FALSE(view->clockRunning());
}

// ---- Reduced motion and power saving ----

struct MotionCase {
    const char* name;
    bool reduceMotion;
    bool lowPower;
    int interval;
    bool animated;
};

TEST_F(InlineLyricsViewTest, ReducedMotionAndPowerSavingSlowTheClockAndStopAnimation)
{
    bool saving = false;
    view->setLowPowerReader([&saving] { return saving; });
    const std::vector<MotionCase> cases = {
        {"neither", false, false, 50, true},
        {"reduce motion", true, false, 500, false},
        {"power saving", false, true, 500, false},
        {"both", true, true, 500, false},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetEnvironment environment;
        environment.reduceMotion = c.reduceMotion;
        view->setEnvironment(environment);
        saving = c.lowPower;
        notifications.post(NotificationName::powerStateChanged);
        EXPECT_EQ(view->lowPower(), c.lowPower);

        lyrics->clear();
        clock = startDate;
        showLines(manyLines(40), track(0));
        settle();
        at(2);
        EXPECT_TRUE(view->clockRunning());
        EXPECT_EQ(view->clockInterval(), c.interval);
        EXPECT_EQ(line(0).animate, c.animated);

        // A later line: the track moves so that it stands 4 points in.
        at(4 * 20 + 1);
        EXPECT_TRUE(view->scrolling());
        settle();
        EXPECT_FALSE(view->scrolling());
        EXPECT_NEAR(view->scrollTarget(), view->lineX(20) - 4, 1e-9);
        EXPECT_EQ(view->scrollAnimating(), c.animated);
        if (!c.animated) {
            // Jumped: the sung line is in place, and its fill jumps too.
            EXPECT_NEAR(view->scrollOffset(), view->lineX(20) - 4, 1e-9);
            ASSERT_TRUE(view->drawnLine(20).has_value());
            EXPECT_FALSE(line(20).animate);
        }
    }
}

TEST_F(InlineLyricsViewTest, PowerSavingSwitchedOnWhileShownTakesEffectAtOnce)
{
    bool saving = false;
    view->setLowPowerReader([&saving] { return saving; });
    showLines(manyLines(40), track(0));
    settle();
    at(4 * 10 + 1);
    settle();
    ASSERT_TRUE(view->scrollAnimating());
    const double target = view->scrollTarget();

    saving = true;
    notifications.post(NotificationName::powerStateChanged);
    EXPECT_TRUE(view->lowPower());
    EXPECT_EQ(view->clockInterval(), 500);
    // The running move ends where it was going; the fill stops animating.
    EXPECT_FALSE(view->scrollAnimating());
    EXPECT_NEAR(view->scrollOffset(), target, 1e-9);
    EXPECT_FALSE(line(10).animate);

    // Other notices change nothing.
    saving = false;
    notifications.post(NotificationName::batteryChargeConnectionChanged);
    EXPECT_TRUE(view->lowPower());
}

// ---- Moving the track ----

TEST_F(InlineLyricsViewTest, HidingTheStripDropsAPendingMove)
{
    WidgetEnvironment environment;
    environment.reduceMotion = true; // moves jump, so a move that happens shows at once
    view->setEnvironment(environment);
    showLines(manyLines(40), track(0));
    settle();
    EXPECT_EQ(view->scrollOffset(), 0);

    at(4 * 12 + 1);
    EXPECT_TRUE(view->scrolling());
    view->hide();
    EXPECT_FALSE(view->scrolling());
    settle();
    EXPECT_EQ(view->scrollOffset(), 0);

    // Shown again, it moves to the line sung now.
    view->show();
    settle();
    EXPECT_NEAR(view->scrollOffset(), view->lineX(12) - 4, 1e-9);
}

TEST_F(InlineLyricsViewTest, NewLyricsMoveToTheSungLineEvenAtTheSameIndex)
{
    WidgetEnvironment environment;
    environment.reduceMotion = true;
    view->setEnvironment(environment);
    showLines(manyLines(40), track(0));
    at(4 * 15 + 1);
    settle();
    const qsizetype index = view->activeIndex();
    EXPECT_EQ(index, 15);

    // The same times with longer words: line 15 now stands elsewhere.
    QList<LyricsLine> longer = manyLines(40);
    for (LyricsLine& line : longer)
        line.text += QStringLiteral(" and a much longer tail of words");
    const double before = view->lineX(15);
    replaceLines(longer);
    EXPECT_GT(view->lineX(15), before);
    EXPECT_EQ(view->activeIndex(), index);
    EXPECT_TRUE(view->scrolling());
    settle();
    EXPECT_NEAR(view->scrollOffset(), view->lineX(15) - 4, 1e-9);
    EXPECT_EQ(line(15).text, longer[15].text);
}

TEST_F(InlineLyricsViewTest, BeforeTheFirstLineTheTrackShowsTheFirstLine)
{
    WidgetEnvironment environment;
    environment.reduceMotion = true;
    view->setEnvironment(environment);
    showLines(manyLines(40), track(4 * 30));
    settle();
    ASSERT_GT(view->scrollOffset(), 0);
    // Lyrics whose first line starts after the current position.
    QList<LyricsLine> late = manyLines(40);
    for (LyricsLine& line : late)
        line.time += 4 * 40;
    replaceLines(late);
    settle();
    EXPECT_EQ(view->activeIndex(), -1);
    EXPECT_EQ(view->scrollOffset(), 0);
    EXPECT_TRUE(litLines().isEmpty());
}

TEST_F(InlineLyricsViewTest, LinesAreBuiltOnlyWithinReachOfTheVisiblePart)
{
    WidgetEnvironment environment;
    environment.reduceMotion = true;
    view->setEnvironment(environment);
    showLines(manyLines(200), track(0, 1.0, 1000.0));
    settle();
    EXPECT_GT(view->builtLineCount(), 0);
    EXPECT_LT(view->builtLineCount(), 40);
    EXPECT_NE(view->lineButton(0), nullptr);
    EXPECT_EQ(view->lineButton(150), nullptr);

    at(4 * 150 + 1);
    settle();
    ASSERT_NE(view->lineButton(150), nullptr);
    EXPECT_EQ(view->lineButton(0), nullptr);
    EXPECT_TRUE(line(150).active);
    EXPECT_EQ(view->lineButton(150)->x(), 4);
}

// A long play on the dock: every tick of the clock while a line is sung
// moves its fill, and each new line moves the track. Whatever a tick makes is
// gone once the event loop has turned, so the strip holds the same objects of
// its own all along, and each built line no more than its drawn line and the
// one animation of its fill.
TEST_F(InlineLyricsViewTest, ALongPlayLeavesNothingBehindOnceTheLoopTurns)
{
    showLines(manyLines(80), track(0, 1.0, 400.0));
    const auto loopTurn = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The strip's objects outside its built lines.
    const auto stripObjects = [this] {
        QSet<const QObject*> lines;
        for (qsizetype i = 0; i < 80; ++i) {
            if (const QAbstractButton* button = view->lineButton(i))
                lines.insert(button);
        }
        qsizetype count = 0;
        for (const QObject* object : view->findChildren<QObject*>()) {
            const QObject* above = object;
            while (above && above != view && !lines.contains(above))
                above = above->parent();
            count += above == view ? 1 : 0;
        }
        return count;
    };
    at(0.05);
    loopTurn();
    const qsizetype own = stripObjects();

    // 30 seconds in 50 ms ticks: eight lines, each sung for 4 seconds.
    for (int tick = 2; tick <= 600; ++tick) {
        at(tick * 0.05);
        loopTurn();
        ASSERT_EQ(stripObjects(), own) << "tick " << tick;
        for (qsizetype i = 0; i < 80; ++i) {
            if (const QAbstractButton* button = view->lineButton(i)) {
                ASSERT_LE(button->findChildren<QObject*>().size(), 2) << "line " << i << " at tick " << tick;
            }
        }
    }
    EXPECT_EQ(view->activeIndex(), 7);
}

// ---- Seeking by a click ----

struct SeekCase {
    const char* name;
    bool handler;
    bool pending;
    std::optional<double> duration;
    qsizetype line;
    bool enabled;
};

TEST_F(InlineLyricsViewTest, ALineCanBeClickedOnlyWhenItsTimeCanBeSought)
{
    const std::vector<SeekCase> cases = {
        {"seekable", true, false, 200.0, 1, true},
        {"no seek path", false, false, 200.0, 1, false},
        {"command pending", true, true, 200.0, 1, false},
        {"no duration", true, false, std::nullopt, 1, false},
        {"line at the end of the track", true, false, 20.0, 3, false},
        {"line past the end", true, false, 15.0, 3, false},
        {"line before the end", true, false, 20.0, 2, true},
        {"line without words", true, false, 200.0, 4, true},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> sought;
        view->setLyricSeek(c.handler ? std::function<void(double)>([&sought](double t) { sought.push_back(t); })
                                     : std::function<void(double)>());
        lyrics->clear();
        showLines(sampleLines(), track(0, 1.0, c.duration));
        media->setCommandPending(c.pending);
        QAbstractButton* button = view->lineButton(c.line);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isEnabled(), c.enabled);
        QTest::mouseClick(button, Qt::LeftButton);
        if (c.enabled)
            EXPECT_EQ(sought, std::vector<double>{sampleLines()[c.line].time});
        else
            EXPECT_TRUE(sought.empty());
        media->setCommandPending(false);
        EXPECT_EQ(button->isEnabled(), c.enabled || (c.pending && c.handler));
    }
}

TEST_F(InlineLyricsViewTest, SeekFractionRefusesTimesOutsideTheTrack)
{
    EXPECT_EQ(InlineLyricsView::seekFraction(30, 120.0), 0.25);
    EXPECT_EQ(InlineLyricsView::seekFraction(0, 120.0), 0.0);
    for (const auto& [time, duration] : std::vector<std::pair<double, std::optional<double>>>{
             {120, 120.0}, {130, 120.0}, {-1, 120.0}, {std::nan(""), 120.0}, {10, std::nullopt},
             {10, 0.0}, {10, std::numeric_limits<double>::infinity()}})
        EXPECT_FALSE(InlineLyricsView::seekFraction(time, duration).has_value()) << time;
}

// ---- The import menu ----

TEST_F(InlineLyricsViewTest, ASecondaryClickAnywhereOpensTheImportMenu)
{
    media->setItem(track(0));
    QStringList titles;
    // A right-click on the window at a point of the strip, as the user makes it.
    auto rightClick = [this, &titles](const QPoint& inStrip) {
        titles.clear();
        QTimer::singleShot(0, [&titles] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : menu->actions())
                    titles.append(action->text());
                menu->close();
            }
        });
        QTest::mouseClick(host.windowHandle(), Qt::RightButton, {}, view->mapTo(&host, inStrip));
    };

    // Over the message.
    rightClick(QPoint(240, 28));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Import Lyrics (LRC or TXT)\u2026")});

    // Over a timed line, which cannot be clicked (no seek path): no import
    // item then, but the source's link.
    answer(track(0), LyricsLookupResult{LyricsState::synced(sampleLines()), QStringLiteral("LRCLIB"),
                                        QUrl(QStringLiteral("https://lrclib.example/1"))});
    QAbstractButton* line = view->lineButton(0);
    ASSERT_FALSE(line->isEnabled());
    rightClick(line->geometry().center() + line->parentWidget()->pos());
    EXPECT_EQ(titles, QStringList{QStringLiteral("About LRCLIB")});

    // And over one that can.
    view->setLyricSeek([](double) {});
    ASSERT_TRUE(line->isEnabled());
    rightClick(line->geometry().center() + line->parentWidget()->pos());
    EXPECT_EQ(titles, QStringList{QStringLiteral("About LRCLIB")});
    // Between two lines.
    rightClick(QPoint(view->lineButton(1)->x() - 10, 28));
    EXPECT_EQ(titles, QStringList{QStringLiteral("About LRCLIB")});
}

// ---- Drawing ----

int strongestAlphaIn(const QImage& image, const QRect& area)
{
    int strongest = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    return strongest;
}

TEST_F(InlineLyricsViewTest, AGrabShowsTheLitPartOfTheSungLine)
{
    WidgetEnvironment environment;
    environment.reduceMotion = true; // the fill stands where it is set
    view->setEnvironment(environment);
    const QList<LyricsLine> lines = {LyricsLine{0, 0, QStringLiteral("WWWWWWWWWWWW")},
                                     LyricsLine{1, 10, QStringLiteral("MMMMMMMMMMMM")}};
    showLines(lines, track(5));
    settle();
    ASSERT_EQ(view->activeIndex(), 0);
    ASSERT_NEAR(line(0).fill, 0.5, 1e-9);

    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect lit = view->lineButton(0)->geometry();
    const QRect left(lit.left(), lit.top(), lit.width() / 2 - 2, lit.height());
    const QRect right(lit.left() + lit.width() / 2 + 2, lit.top(), lit.width() / 2 - 2, lit.height());
    // The sung half shows the highlight over the white line (opacity 0.95
    // over 0.42), the rest only the white line; the next line is dimmer
    // still (0.28). Glyph coverage scales all three alike.
    const int sung = strongestAlphaIn(image, left);
    const int unsung = strongestAlphaIn(image, right);
    const int next = strongestAlphaIn(image, view->lineButton(1)->geometry());
    EXPECT_GT(unsung, 0);
    EXPECT_GT(sung, 2 * unsung);
    EXPECT_GT(next, 0);
    EXPECT_LT(next, unsung);

    // The strip's own grab shows the same.
    const QImage grabbed = view->grab().toImage();
    EXPECT_GT(strongestAlphaIn(grabbed, left), 2 * strongestAlphaIn(grabbed, right));
    EXPECT_GT(strongestAlphaIn(grabbed, right), 0);
}

// ---- In the dock's music row ----

// The music services as the session makes them (imported lyrics kept in a
// folder of their own): lyrics imported for the playing track reach the strip
// of the music row, which lights the line sung now.
class InlineLyricsInMusicRowTest : public testsupport::DockStoreFixture {
protected:
    QTemporaryDir lyricsFolder{testsupport::privateRoot() + QStringLiteral("/lyrics-XXXXXX")};
    LocalLyrics localLyrics{lyricsFolder.path()};
    NowPlayingService nowPlaying;
    LyricsService lyrics{localLyricsOptions(), lyricsFolder.path()};

private:
    LyricsService::Options localLyricsOptions()
    {
        LyricsService::Options options;
        options.local = &localLyrics;
        return options;
    }
};

TEST_F(InlineLyricsInMusicRowTest, TheMusicRowShowsTheStoresLyricsWithTheSungLineLit)
{
    auto store = makeStore();
    DockConfiguration configuration = store->configuration();
    configuration.height = 56;
    configuration.padding = 12;
    configuration.widgets = {DockWidget::create(WidgetKind::cpu), DockWidget::create(WidgetKind::music)};
    store->setConfiguration(configuration);
    const DockWidget music = store->dockMusicWidget();
    ASSERT_EQ(music.kind, WidgetKind::music);
    DockComposition composition;
    composition.width = 800;
    composition.widgets.visible = configuration.widgets;
    composition.widgets.widths = {{configuration.widgets[0].id, 90}, {music.id, 120}};
    const QHash<QUuid, double> centres = {{configuration.widgets[0].id, 0.1}, {music.id, 0.25}};

    QWidget host;
    host.resize(800, 64);
    auto* overlay = new DockMusicOverlay(*store, &nowPlaying, &host, WidgetServices{nullptr, &nowPlaying, &lyrics});
    host.show();

    // Playing, 30 seconds in, now.
    PlayingItem item = track(30);
    item.timestamp = isoDate(QDateTime::currentDateTimeUtc());
    nowPlaying.setItem(item);
    QTemporaryDir files(testsupport::privateRoot() + QStringLiteral("/lrc-XXXXXX"));
    const QString lrc = files.filePath(QStringLiteral("song.lrc"));
    {
        QFile file(lrc);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[00:00.00]WWWWWWWWWWWW\n[01:00.00]MMMMMMMMMMMM\n[02:00.00]Last line\n");
    }
    const std::optional<QString> refused = lyrics.importFile(lrc, *LyricsQuery::from(item));
    ASSERT_FALSE(refused.has_value()) << refused->toStdString();
    lyrics.load(item);
    ASSERT_EQ(lyrics.state().kind(), LyricsState::Case::synced);

    overlay->apply(DockMusicLayout::make(composition, store->panelConfiguration(), music, centres, false), 1, true,
                   true);
    InlineLyricsView* strip = overlay->lyricsView();
    EXPECT_TRUE(strip->environment().widgetLive);
    EXPECT_TRUE(strip->lineVisible());
    EXPECT_TRUE(strip->clockRunning());
    EXPECT_EQ(strip->activeIndex(), 0);
    EXPECT_EQ(strip->shownText(), QString());
    QAbstractButton* sung = strip->lineButton(0);
    ASSERT_NE(sung, nullptr);
    EXPECT_EQ(sung->accessibleName(), QStringLiteral("WWWWWWWWWWWW"));

    // Drawn in the row: the first half of the sung line is lit.
    QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect line(sung->mapTo(overlay, QPoint(0, 0)), sung->size());
    const QRect left(line.left(), line.top(), line.width() / 2 - 4, line.height());
    const QRect right(line.left() + line.width() / 2 + 4, line.top(), line.width() / 2 - 4, line.height());
    EXPECT_GT(strongestAlphaIn(image, right), 0);
    EXPECT_GT(strongestAlphaIn(image, left), 2 * strongestAlphaIn(image, right));

    // Leaving music mode stops the strip's clock.
    overlay->apply(DockMusicLayout::make(composition, store->panelConfiguration(), music, centres, false), 0, false,
                   true);
    EXPECT_FALSE(strip->clockRunning());
}

} // namespace
