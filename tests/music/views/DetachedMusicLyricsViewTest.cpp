// The floating player's lyrics area over a lyrics service fed by hand and a
// now-playing service whose helper runs are in memory: what each lyrics state
// shows, the synchronised list's active line on a fixed clock, when the clock
// runs, and what clicks on lines and on "Retry" do.
#include "music/views/DetachedMusicLyricsView.h"

#include "music/views/LyricsImportMenu.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

// One fixed instant serves as the lyrics service's clock, the view's clock and the time stamp of
// the tracks. With all three equal no time has passed since the stamp, so a track given 12 s
// elapsed stands at exactly 12 s.
const QDateTime lyricsClock = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);

// The elapsed time holds at the moment of the time stamp. For a playing track the position moves
// on from there at rate 1, so 8 s elapsed means 11 s once the view's clock is 3 s further.
PlayingItem lyricsTrack(bool playing, double elapsed)
{
    PlayingItem item;
    item.title = QStringLiteral("Blue");
    item.artist = QStringLiteral("Band");
    item.bundleIdentifier = QStringLiteral("org.gnome.Rhythmbox3.desktop");
    item.playing = playing;
    item.duration = 200;
    item.elapsedTime = elapsed;
    item.timestamp = lyricsClock.toString(Qt::ISODate);
    item.playbackRate = 1;
    return item;
}

// The lines start at 5, 10 and 20 s, and the expected active rows in the tests below are worked
// out from these times.
QList<LyricsLine> threeLines()
{
    // Ids are the provider's and need not match the positions.
    return {{40, 5, QStringLiteral("first line")}, {41, 10, QStringLiteral("second line")},
            {42, 20, QStringLiteral("third line")}};
}

// Wires both services to callbacks in memory, so no network and no helper process is involved.
// Lyrics are answered inside the fetch call itself, which lets a test check the view right after a
// lookup without running an event loop.
class DetachedMusicLyricsViewTest : public ::testing::Test {
protected:
    DetachedMusicLyricsViewTest()
    {
        LyricsService::Options options;
        options.now = [] { return lyricsClock; };
        // Reports back at once instead of waiting, so no test depends on a real retry timer.
        options.retryDelay = [](QObject*, std::function<void(bool)> done) { done(false); };
        options.fetch = [this](const LyricsQuery&, const LyricsTransport&, std::shared_ptr<const LyricsJob>,
                               std::function<void(std::optional<LyricsLookupResult>)> done) {
            ++fetches;
            // The answer is read at the moment of the fetch, so a test has to set it before it
            // starts a lookup. With none set `done` is not called and the lookup stays open.
            if (answer)
                done(*answer);
        };
        lyrics = std::make_unique<LyricsService>(options);
        media = std::make_unique<NowPlayingService>(
            [] { return QStringLiteral("/nonexistent/pierlane"); },
            [](const QString&, const QStringList&) { return std::unique_ptr<NowPlayingStreamRun>(); });
        // The helper's reads report the same track; its runs are only
        // recorded.
        media->setCommandRuns([](const QString&, const QStringList&, double) {
                                  return std::optional<QByteArray>(
                                      R"({"title":"Blue","artist":"Band","bundleIdentifier":)"
                                      R"("org.gnome.Rhythmbox3.desktop","playing":true,"duration":200})");
                              },
                              [this](const QString&, const QStringList& arguments) {
                                  std::lock_guard lock(launchMutex);
                                  // Keeps the arguments for the test to compare and then returns
                                  // no run, so the command is recorded but nothing is carried out.
                                  launches.push_back(arguments);
                                  return std::unique_ptr<MediaCommandRun>();
                              });
    }

    // Shows `state` through a lookup for the current item.
    void showState(const LyricsState& state)
    {
        answer = LyricsLookupResult{state, QStringLiteral("Test lyrics"), std::nullopt};
        // Without a playing item the lookup uses a stand-by track at 0 s, so a state can be shown
        // in either case. The answer has to be in place first, because the load may fetch and
        // finish before it returns.
        lyrics->load(media->item().value_or(lyricsTrack(true, 0)), true);
    }

    // The view works on plain pointers to the fixture's services and a reference to its
    // notifications. The caller holds it in a local variable, so it is gone before the fixture's
    // members are destroyed.
    std::unique_ptr<DetachedMusicLyricsView> makeView(bool live)
    {
        auto view = std::make_unique<DetachedMusicLyricsView>(media.get(), lyrics.get(), notifications, live);
        // The view's clock is replaced before any synchronised lyrics are shown. With the real
        // time the track would seem to have played on since the fixed time stamp, and the active
        // line would change with the day the test runs.
        view->now = [] { return lyricsClock; };
        view->resize(356, 260);
        return view;
    }

    AppNotifications notifications;
    std::unique_ptr<LyricsService> lyrics;
    std::unique_ptr<NowPlayingService> media;
    std::optional<LyricsLookupResult> answer;
    // Counts lookups, including those made by `showState`, so a test that cares about new ones has
    // to compare with a value taken beforehand.
    int fetches = 0;
    std::mutex launchMutex;
    std::vector<QStringList> launches;
};

struct LyricsAreaCase {
    const char* name;
    bool hasItem;
    std::optional<LyricsState> state; // none: never loaded (idle)
    DetachedMusicLyricsView::Content content;
    QString message;
};

// Joining the fixture with the parameter interface gives each case its own fresh services as well
// as its row of the table.
class LyricsAreaStates : public DetachedMusicLyricsViewTest, public ::testing::WithParamInterface<LyricsAreaCase> {};

TEST_P(LyricsAreaStates, ShowsOneContentPerState)
{
    const LyricsAreaCase& c = GetParam();
    if (c.hasItem)
        media->setItem(lyricsTrack(true, 0));
    auto view = makeView(true);
    if (c.state)
        showState(*c.state);
    EXPECT_EQ(view->content(), c.content);
    EXPECT_EQ(view->messageText(), c.message);
    // The button and the list must be missing outside their own state and not merely hidden, so
    // callers have to check both pointers for null.
    EXPECT_EQ(view->retryButton() != nullptr, c.content == DetachedMusicLyricsView::Content::failed);
    EXPECT_EQ(view->syncedList() != nullptr, c.content == DetachedMusicLyricsView::Content::synced);
}

using Content = DetachedMusicLyricsView::Content;

// The case names become part of the test names, where the test library accepts only letters,
// digits and underscores, hence the joined words.
INSTANTIATE_TEST_SUITE_P(
    Cases, LyricsAreaStates,
    ::testing::Values(
        LyricsAreaCase{"idleWithoutTrack", false, std::nullopt, Content::message, QStringLiteral("Play a track to see lyrics")},
        LyricsAreaCase{"idleWithTrack", true, std::nullopt, Content::message, QStringLiteral("Lyrics will appear here")},
        LyricsAreaCase{"loading", true, LyricsState::loading(), Content::loading, QString()},
        LyricsAreaCase{"unavailable", true, LyricsState::unavailable(), Content::message,
                       QStringLiteral("No lyrics available. Right-click to import LRC or TXT.")},
        LyricsAreaCase{"failed", true, LyricsState::failed(), Content::failed,
                       QStringLiteral("Couldn\u2019t load lyrics")},
        LyricsAreaCase{"instrumental", true, LyricsState::instrumental(), Content::message,
                       QStringLiteral("Instrumental track")},
        LyricsAreaCase{"plain", true, LyricsState::plain({QStringLiteral("a"), QStringLiteral("b")}), Content::plain,
                       QString()},
        LyricsAreaCase{"synced", true, LyricsState::synced(threeLines()), Content::synced, QString()}),
    [](const ::testing::TestParamInfo<LyricsAreaCase>& info) { return std::string(info.param.name); });

// No lookup is started here, so the lyrics state stays idle throughout and the text can change
// only because the playing item does.
TEST_F(DetachedMusicLyricsViewTest, IdleFollowsTheTrackComingAndGoing)
{
    auto view = makeView(true);
    EXPECT_EQ(view->messageText(), DetachedMusicLyricsView::playTrackText());
    media->setItem(lyricsTrack(true, 0));
    EXPECT_EQ(view->messageText(), DetachedMusicLyricsView::willAppearText());
    media->setItem(std::nullopt);
    EXPECT_EQ(view->messageText(), DetachedMusicLyricsView::playTrackText());
}

TEST_F(DetachedMusicLyricsViewTest, PlainLinesAreShownVerbatim)
{
    media->setItem(lyricsTrack(true, 0));
    auto view = makeView(true);
    // Each text guards against a different loss: markup that would be rendered, spaces that would
    // be trimmed, and an empty line that would be dropped. The size check below catches the last
    // one.
    const QStringList texts{QStringLiteral("<b>not bold</b>"), QStringLiteral("  spaced  "), QString()};
    showState(LyricsState::plain(texts));
    const QList<QLabel*> lines = view->plainLines();
    ASSERT_EQ(lines.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(lines.at(i)->text(), texts.at(i));
        EXPECT_EQ(lines.at(i)->textFormat(), Qt::PlainText);
    }
}

struct ActiveLineCase {
    const char* name;
    double elapsed;
    bool playing;
    // The row expected to be active, counted from 0, or -1 while no line has started.
    qsizetype active;
};

class LyricsActiveLine : public DetachedMusicLyricsViewTest, public ::testing::WithParamInterface<ActiveLineCase> {};

TEST_P(LyricsActiveLine, HighlightsTheLastLineStartedAndDimsTheRest)
{
    const ActiveLineCase& c = GetParam();
    media->setItem(lyricsTrack(c.playing, c.elapsed));
    auto view = makeView(true);
    showState(LyricsState::synced(threeLines()));
    ASSERT_NE(view->syncedList(), nullptr);
    EXPECT_EQ(view->activeIndex(), c.active);
    const QList<DetachedMusicLyricRow*>& rows = view->syncedList()->rows();
    ASSERT_EQ(rows.size(), threeLines().size());
    // Every row is compared with the expected index, so a second highlighted row would fail too.
    // For -1 no row matches, and all of them must be dimmed to 0.46.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const DetachedMusicLyricRow* row = rows.at(i);
        SCOPED_TRACE(row->line().text.toStdString());
        EXPECT_EQ(row->line(), threeLines().at(i));
        EXPECT_EQ(row->isActive(), i == c.active);
        EXPECT_DOUBLE_EQ(row->inkOpacity(), i == c.active ? 1.0 : 0.46);
        EXPECT_EQ(row->text(), row->line().text);
        EXPECT_EQ(row->toolTip(), QStringLiteral("Seek to this lyric"));
    }
}

// The active row is the last one whose start is not after the position. At 5 s the first line
// counts as started, so the start itself is included. At 12 s the lines at 5 and 10 have started
// and the one at 20 has not, which gives row 1. A paused track at 11 s also stays on row 1.
INSTANTIATE_TEST_SUITE_P(Cases, LyricsActiveLine,
                         ::testing::Values(ActiveLineCase{"beforeTheFirstLine", 2, true, -1},
                                           ActiveLineCase{"onTheFirstLine", 5, true, 0},
                                           ActiveLineCase{"between", 12, true, 1},
                                           ActiveLineCase{"afterTheLast", 150, true, 2},
                                           ActiveLineCase{"pausedHoldsItsLine", 11, false, 1}),
                         [](const ::testing::TestParamInfo<ActiveLineCase>& info) { return std::string(info.param.name); });

TEST_F(DetachedMusicLyricsViewTest, TheClockFollowsTheTrackAndRunsOnlyWhileLive)
{
    // The view reads this variable by reference, so the test can move its time forward by
    // assignment. The lyrics service keeps the fixed clock.
    QDateTime now = lyricsClock;
    media->setItem(lyricsTrack(true, 8));
    auto view = makeView(false);
    view->now = [&now] { return now; };
    showState(LyricsState::synced(threeLines()));
    // At 8 s the line at 5 has started and the one at 10 has not. The row is right although the
    // view is not live, so placing the highlight does not need a running clock.
    EXPECT_EQ(view->activeIndex(), 0);
    // Not live: the clock stands still.
    EXPECT_FALSE(view->clockRunning());
    view->setLive(true);
    EXPECT_TRUE(view->clockRunning());
    EXPECT_EQ(view->clockInterval(), 100);
    view->setReduceMotion(true);
    EXPECT_EQ(view->clockInterval(), 500);
    view->setReduceMotion(false);
    EXPECT_EQ(view->clockInterval(), 100);
    // The power-saving mode switched on while the clock runs: the notice
    // slows it down, and switching back speeds it up again.
    bool saving = true;
    // The mode is asked for through this callback, so changing the variable alone does nothing.
    // The running clock takes up the new value when the notice is posted.
    view->lowPowerMode = [&saving] { return saving; };
    notifications.post(NotificationName::powerStateChanged);
    EXPECT_EQ(view->clockInterval(), 500);
    saving = false;
    notifications.post(NotificationName::powerStateChanged);
    EXPECT_EQ(view->clockInterval(), 100);
    // No notice is posted this time. The interval of 500 therefore has to come from asking for the
    // mode again when the clock starts.
    saving = true;
    view->setLive(false);
    view->setLive(true);
    EXPECT_EQ(view->clockInterval(), 500);
    // Three seconds on, the second line is sung.
    now = lyricsClock.addSecs(3);
    // The tick is made by hand, so no real time has to pass. The position is 8 + 3 = 11 s, past
    // the line at 10 and short of the one at 20.
    view->tick();
    EXPECT_EQ(view->activeIndex(), 1);
    // A paused track stops the clock; resuming restarts it.
    media->setItem(lyricsTrack(false, 11));
    EXPECT_FALSE(view->clockRunning());
    media->setItem(lyricsTrack(true, 11));
    EXPECT_TRUE(view->clockRunning());
    // Other states have no clock.
    showState(LyricsState::plain({QStringLiteral("x")}));
    EXPECT_FALSE(view->clockRunning());
}

struct LyricRowClickCase {
    const char* name;
    bool live;
    bool pending;
    double lineTime;
    // Kept apart from `live` and `pending` because a line's time can rule out a seek even when
    // neither of them does.
    bool seeks;
};

class LyricRowClick : public DetachedMusicLyricsViewTest, public ::testing::WithParamInterface<LyricRowClickCase> {};

TEST_P(LyricRowClick, SeeksOnlyWhileLiveWithoutAPendingCommand)
{
    const LyricRowClickCase& c = GetParam();
    media->setItem(lyricsTrack(true, 0));
    auto view = makeView(c.live);
    showState(LyricsState::synced({{0, c.lineTime, QStringLiteral("the line")}}));
    // The pending command is set after the list has been built, so the existing row has to follow
    // the change and not just take its state when it is made.
    media->setCommandPending(c.pending);
    ASSERT_NE(view->syncedList(), nullptr);
    DetachedMusicLyricRow* row = view->syncedList()->rows().front();
    // This ignores the line's time on purpose. In the `atTheEnd` case the row is enabled and takes
    // the click, and the seek is turned down further on because 200 s is not before the end of the
    // track.
    EXPECT_EQ(row->isEnabled(), c.live && !c.pending);
    view->show();
    row->click();
    if (c.seeks) {
        EXPECT_EQ(media->status(), NowPlayingService::seekingText());
        // The helper is asked to seek to the line's time, in microseconds.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !launches.empty() || !media->commandPending(); }));
        // The wait above also ends when the command is no longer pending, so the number of
        // launches is checked on its own before the first one is read.
        ASSERT_EQ(launches.size(), 1u);
        // The line's time goes out as a whole number without a fraction: 30 s becomes 30000000.
        EXPECT_EQ(launches.front(), (QStringList{QStringLiteral("--media-helper"), QStringLiteral("seek"),
                                                 QString::number(qint64(c.lineTime * 1e6))}));
    } else {
        EXPECT_NE(media->status(), NowPlayingService::seekingText());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LyricRowClick,
    ::testing::Values(LyricRowClickCase{"live", true, false, 30, true},
                      LyricRowClickCase{"notLive", false, false, 30, false},
                      LyricRowClickCase{"commandPending", true, true, 30, false},
                      // The track is 200 s long: a line at its end cannot be sought.
                      LyricRowClickCase{"atTheEnd", true, false, 200, false}),
    [](const ::testing::TestParamInfo<LyricRowClickCase>& info) { return std::string(info.param.name); });

TEST_F(DetachedMusicLyricsViewTest, RetryLooksAgainOnlyWhileLive)
{
    media->setItem(lyricsTrack(true, 0));
    auto view = makeView(false);
    showState(LyricsState::failed());
    ASSERT_NE(view->retryButton(), nullptr);
    EXPECT_EQ(view->retryButton()->text(), QStringLiteral("Retry"));
    EXPECT_FALSE(view->retryButton()->isEnabled());
    // Taken after the failed state was shown, since showing it has already cost one lookup.
    const int before = fetches;
    view->retryButton()->click();
    EXPECT_EQ(fetches, before);

    view->setLive(true);
    EXPECT_TRUE(view->retryButton()->isEnabled());
    // The answer is changed before the click because the retry fetches at once. The view then
    // leaves the failed state and its button goes away, so the button is asked for anew each time
    // instead of being kept in a variable.
    answer = LyricsLookupResult{LyricsState::instrumental(), QStringLiteral("Test lyrics"), std::nullopt};
    view->retryButton()->click();
    EXPECT_EQ(fetches, before + 1);
    EXPECT_EQ(view->messageText(), DetachedMusicLyricsView::instrumentalText());
}

TEST_F(DetachedMusicLyricsViewTest, TheImportMenuActsOnThePlayingTrack)
{
    // The view is made while nothing plays, so a menu that remembered the track of that moment
    // would have none to import for.
    auto view = makeView(true);
    ASSERT_NE(view->importMenu(), nullptr);
    EXPECT_EQ(view->contextMenuPolicy(), Qt::CustomContextMenu);
    // The track that plays when the menu is used, not the one at its making.
    PlayingItem later = lyricsTrack(true, 0);
    later.title = QStringLiteral("Green");
    later.artist = QStringLiteral("Other Band");
    media->setItem(later);

    QMenu menu;
    view->importMenu()->populate(&menu);
    QAction* import = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == LyricsImportMenu::importTitle())
            import = action;
    }
    ASSERT_NE(import, nullptr);
    // Triggering a disabled action does nothing, so without this check a disabled entry would show
    // up as a puzzling failure further down.
    ASSERT_TRUE(import->isEnabled());
    import->trigger();
    EXPECT_TRUE(view->importMenu()->importing());
    EXPECT_EQ(view->importMenu()->importQuery(), LyricsQuery::from(later));

    // Cancelling the chooser ends the import and imports nothing.
    auto* chooser = view->findChild<QFileDialog*>();
    // The chooser is found among the view's children while the import is still under way, so
    // triggering the action must open it without blocking.
    ASSERT_NE(chooser, nullptr);
    chooser->reject();
    EXPECT_FALSE(view->importMenu()->importing());
    EXPECT_EQ(view->importMenu()->importQuery(), std::nullopt);
}

} // namespace
