/*
 * Follows a guide recording from the folder it is found in to the player that shows it. The loader
 * maps permissions to movie URLs by base name; the playback controller turns a URL, a visibility
 * and the Reduce Motion setting into one prepared player or none; the media view puts that player,
 * a poster or the written-guide line on screen. Most playback tests inject FakePlayer through
 * Factory, so they need no media backend and can fail a player on demand. One test encodes a real
 * clip with ffmpeg and plays it through MediaGuidePlayer. Failures and window changes arrive
 * through the event loop, hence the waits.
 */
#include "PermissionViewTestSupport.h"
#include "support/TestEnvironment.h"

#include "permissions/PermissionGuideMedia.h"
#include "permissions/PermissionGuidePlayback.h"
#include "permissions/PermissionGuideRecording.h"
#include "platform/SystemAppearance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Writes a file of a few bytes; the loader only looks at names.
void touch(const QString& path)
{
    QFile file(path);
    // A failed ASSERT leaves this helper, not the test that called it; the test runs on with the
    // failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("x");
}

// A one-second test picture encoded by ffmpeg.
bool makeClip(const QString& path)
{
    QProcess ffmpeg;
    // -nostdin keeps ffmpeg from reading the test's terminal input, and -y lets it overwrite an
    // existing file without asking.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=size=64x48:rate=10"), QStringLiteral("-t"), QStringLiteral("1"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    // waitForFinished is false when ffmpeg could not start or ran past 60 seconds, so a machine
    // without ffmpeg gives false here, and the exit checks after it are not reached.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0
        && QFile::exists(path);
}

// A player that only records what it is asked, and fails when told to.
class FakePlayer : public PermissionGuidePlayer {
public:
    // Construction and destruction keep the alive count in step, which lets a test see that
    // released players were really deleted and not just dropped by the controller.
    explicit FakePlayer(const QUrl& source)
        : m_source(source)
    {
        ++alive;
    }
    ~FakePlayer() override { --alive; }

    QUrl source() const override { return m_source; }
    bool isMuted() const override { return true; }
    bool isPlaying() const override { return m_playing; }
    void play() override
    {
        // The flag is set before the signal goes out, so a directly connected slot that asks
        // isPlaying() gets the new state. pause() keeps the same order.
        m_playing = true;
        emit playingChanged(true);
    }
    void pause() override
    {
        m_playing = false;
        emit playingChanged(false);
    }
    void release() override
    {
        // Release stops playing without emitting playingChanged and does not delete the object.
        // Deletion is left to the owner.
        m_playing = false;
        released = true;
    }
    QWidget* createView(QWidget* parent) override { return new QWidget(parent); }
    // Raises the base class's failure signal and changes nothing else: the fake still counts as
    // playing if it was.
    void fail() { emit failed(); }

    bool released = false;
    // Shared by the fakes of every test in the process, so a check for zero also depends on
    // earlier tests having freed theirs.
    static inline int alive = 0;

private:
    QUrl m_source;
    bool m_playing = false;
};

// Every player the controller asks for.
struct Factory {
    // The entries turn null when their player is deleted but stay in the vector, so its size
    // counts the players made and not those still alive.
    std::vector<QPointer<FakePlayer>> made;
    PermissionGuidePlayback::PlayerFactory make()
    {
        // The lambda holds a pointer to this Factory, so the Factory must outlive whatever calls
        // it. The tests declare it before the controller or view, which are then destroyed first.
        return [this](const QUrl& source) {
            auto* player = new FakePlayer(source);
            made.emplace_back(player);
            return player;
        };
    }
};

FakePlayer* fake(PermissionGuidePlayer* player)
{
    // An unchecked cast: it is valid only for players that came from Factory, not for the
    // MediaGuidePlayer objects of the real-player test.
    return static_cast<FakePlayer*>(player);
}

// The paths need not exist, because the fakes store the URL and do not open it.
const QUrl movieA = QUrl::fromLocalFile(QStringLiteral("/nonexistent/01-accessibility.mov"));
const QUrl movieB = QUrl::fromLocalFile(QStringLiteral("/nonexistent/02-screen-recording.mp4"));

} // namespace

// ---- Loader ----

TEST(PermissionGuideRecording, LoaderPrefersMovAndIgnoresOtherExtensions)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The first permission gets both extensions, so the result shows which one wins; the second
    // has only an .mp4, which is then accepted.
    touch(folder.filePath("01-accessibility.mov"));
    touch(folder.filePath("01-accessibility.mp4"));
    touch(folder.filePath("02-screen-recording.mp4"));
    touch(folder.filePath("03-reminders.m4v"));
    // The suffix is compared with its case, so .MOV does not count.
    touch(folder.filePath("04-microphone.MOV"));
    touch(folder.filePath("05-notifications"));
    touch(folder.filePath("06-browser-automation.mov.txt"));
    // A folder whose name matches a recording must not be taken for one, and the file put in "sub"
    // below shows that the search does not descend.
    ASSERT_TRUE(QDir(folder.path()).mkdir("07-weather-location.mov"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    touch(folder.filePath("sub/03-reminders.mov"));

    const PermissionGuideRecordings found = PermissionGuideRecording::load(folder.path());
    // Seven base names appear in the folder, but just 01 and 02 have a usable file. The other five
    // each miss by one detail: extension, case, no suffix, a second suffix, or being a folder.
    EXPECT_EQ(found.keys().size(), 2);
    EXPECT_EQ(found.value(OnboardingPermission::accessibility).videoURL,
              QUrl::fromLocalFile(folder.filePath("01-accessibility.mov")));
    EXPECT_EQ(found.value(OnboardingPermission::screenRecording).videoURL,
              QUrl::fromLocalFile(folder.filePath("02-screen-recording.mp4")));
    for (const auto& recording : found)
        EXPECT_TRUE(recording.poster.isNull());
}

TEST(PermissionGuideRecording, EveryPermissionHasItsBaseName)
{
    QTemporaryDir folder;
    const std::vector<std::pair<OnboardingPermission, const char*>> names{
        {OnboardingPermission::accessibility, "01-accessibility"},
        {OnboardingPermission::screenRecording, "02-screen-recording"},
        {OnboardingPermission::reminders, "03-reminders"},
        {OnboardingPermission::microphone, "04-microphone"},
        {OnboardingPermission::notifications, "05-notifications"},
        {OnboardingPermission::automation, "06-browser-automation"},
        {OnboardingPermission::weatherLocation, "07-weather-location"},
    };
    // The same table first creates the files and later checks the result, so a permission mapped
    // to another one's file shows up as a wrong URL even though the count is right.
    for (const auto& [permission, name] : names) {
        EXPECT_EQ(PermissionGuideRecording::baseName(permission), name);
        touch(folder.filePath(QString::fromLatin1(name) + ".mp4"));
    }
    const PermissionGuideRecordings found = PermissionGuideRecording::load(folder.path());
    EXPECT_EQ(found.size(), 7);
    for (const auto& [permission, name] : names)
        EXPECT_EQ(found.value(permission).videoURL, QUrl::fromLocalFile(folder.filePath(QString::fromLatin1(name) + ".mp4")));
}

TEST(PermissionGuideRecording, MissingFoldersGiveNoRecordings)
{
    QTemporaryDir folder;
    // Three different inputs end in the same empty map: a path that does not exist, a null path
    // and a folder with nothing in it.
    EXPECT_TRUE(PermissionGuideRecording::load(folder.filePath("absent")).isEmpty());
    EXPECT_TRUE(PermissionGuideRecording::load(QString()).isEmpty());
    EXPECT_TRUE(PermissionGuideRecording::load(folder.path()).isEmpty());
}

TEST(PermissionGuideRecording, ShippedRecordingsComeFromTheFirstResourceFolderThatExists)
{
    const QStringList candidates = PermissionGuideRecording::resourceFolders();
    ASSERT_GE(candidates.size(), 2);
    EXPECT_EQ(candidates.first(), QDir(QCoreApplication::applicationDirPath()).filePath("PermissionGuides"));
    // The tests' private data home is the first data folder.
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // This has to stop the test when it fails: the lines below create a folder under the data home
    // and finally delete one recursively, which must not happen in a user's real data.
    ASSERT_TRUE(dataHome.startsWith(privateRoot()));
    const QString shipped = QDir(dataHome).filePath("pierlane/PermissionGuides");
    EXPECT_TRUE(candidates.contains(shipped));
    // The first existing candidate wins, so a folder beside the test binary would be chosen ahead
    // of the one made below.
    ASSERT_FALSE(QFileInfo::exists(candidates.first())) << "the test binary's folder has no recordings";

    // Asked before the folder is made and again after it, so the change in the answer can be put
    // down to that folder alone.
    EXPECT_EQ(PermissionGuideRecording::resourceFolder(), std::nullopt);
    EXPECT_TRUE(PermissionGuideRecording::bundled().isEmpty());

    ASSERT_TRUE(QDir().mkpath(shipped));
    touch(QDir(shipped).filePath("05-notifications.mov"));
    EXPECT_EQ(PermissionGuideRecording::resourceFolder(), shipped);
    const PermissionGuideRecordings found = PermissionGuideRecording::bundled();
    EXPECT_EQ(found.keys(), QList<OnboardingPermission>{OnboardingPermission::notifications});
    EXPECT_EQ(found.value(OnboardingPermission::notifications).videoURL,
              QUrl::fromLocalFile(QDir(shipped).filePath("05-notifications.mov")));
    // Removing the folder restores the state the earlier check relies on, where no resource folder
    // exists.
    ASSERT_TRUE(QDir(QDir(dataHome).filePath("pierlane")).removeRecursively());
}

// ---- Playback controller ----

TEST(PermissionGuidePlayback, PreparesOnlyWhenEveryConditionHolds)
{
    struct Case {
        QUrl url;
        bool visible;
        bool reduceMotion;
        bool prepared;
    };
    // The first row meets the three conditions and each other row breaks exactly one, so a
    // condition that is no longer checked fails its own row.
    const std::vector<Case> cases{
        {movieA, true, false, true},
        {movieA, false, false, false},
        {movieA, true, true, false},
        {QUrl(), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString() + (c.visible ? " visible" : " hidden")
                     + (c.reduceMotion ? " reduced" : ""));
        Factory factory;
        PermissionGuidePlayback playback(factory.make());
        playback.update(c.url, c.visible, c.reduceMotion);
        EXPECT_EQ(playback.player() != nullptr, c.prepared);
        // Counting the factory's calls also rules out a player that was made and then thrown away.
        EXPECT_EQ(factory.made.size(), c.prepared ? 1u : 0u);
        if (c.prepared) {
            EXPECT_EQ(playback.player()->source(), c.url);
            EXPECT_TRUE(playback.player()->isMuted());
            EXPECT_FALSE(playback.player()->isPlaying()) << "never plays by itself";
        }
        // The controller remembers the URL even when it prepares nothing, and being hidden or
        // reduced is not a failure.
        EXPECT_EQ(playback.source(), c.url);
        EXPECT_FALSE(playback.failed());
    }
}

TEST(PermissionGuidePlayback, KeepsAPlayingPlayerAndReleasesItWhenHidden)
{
    Factory factory;
    PermissionGuidePlayback playback(factory.make());
    playback.update(movieA, true, false);
    FakePlayer* first = fake(playback.player());
    first->play();
    // Repeating an update with equal arguments must leave the player alone; rebuilding it here
    // would stop the movie each time the view refreshes its state.
    playback.update(movieA, true, false);
    EXPECT_EQ(playback.player(), first);
    EXPECT_TRUE(first->isPlaying());

    playback.update(movieA, false, false);
    EXPECT_EQ(playback.player(), nullptr);
    // Reading through the old pointer works because a released player is deleted later, not inside
    // update(). It has to stay ahead of the deferred deletes sent below.
    EXPECT_TRUE(first->released);
    // Shown again: a fresh player at the start, paused.
    playback.update(movieA, true, false);
    ASSERT_NE(playback.player(), nullptr);
    EXPECT_EQ(factory.made.size(), 2u);
    EXPECT_FALSE(playback.player()->isPlaying());

    // Reduce Motion releases it as well.
    playback.update(movieA, true, true);
    EXPECT_EQ(playback.player(), nullptr);
    // No event loop is running in the test body, so the deferred deletes are delivered by hand.
    // Two players were made, and both must be gone for the count to reach zero.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FakePlayer::alive, 0) << "released players are freed";
}

TEST(PermissionGuidePlayback, FailureStopsAndIsNotRetriedUntilTheSourceChanges)
{
    Factory factory;
    PermissionGuidePlayback playback(factory.make());
    playback.update(movieA, true, false);
    fake(playback.player())->fail();
    EXPECT_FALSE(playback.failed()) << "judged on the next turn";
    ASSERT_TRUE(waitUntil([&] { return playback.failed(); }));
    EXPECT_EQ(playback.player(), nullptr);

    // Hiding and showing again does not retry.
    playback.update(movieA, false, false);
    // The failure is tied to the source and not to the player, so a change of visibility with the
    // same URL keeps it. The count of players made stays at one.
    playback.update(movieA, true, false);
    EXPECT_EQ(playback.player(), nullptr);
    EXPECT_TRUE(playback.failed());
    EXPECT_EQ(factory.made.size(), 1u);

    // Another movie does.
    playback.update(movieB, true, false);
    // A new URL clears the failure within the same update, and the new player is prepared straight
    // away.
    EXPECT_FALSE(playback.failed());
    ASSERT_NE(playback.player(), nullptr);
    EXPECT_EQ(playback.player()->source(), movieB);
}

TEST(PermissionGuidePlayback, AFailureOfAReplacedPlayerIsIgnored)
{
    Factory factory;
    PermissionGuidePlayback playback(factory.make());
    playback.update(movieA, true, false);
    // A guarded pointer, since the first player may be deleted before it is compared below. It
    // then reads as null, which still differs from the new player.
    QPointer<FakePlayer> first = fake(playback.player());
    first->fail();
    // Before the failure is judged, the player is released and another one
    // prepared.
    playback.update(movieA, false, false);
    // The source is the same movie both times, so comparing URLs could not tell the late failure
    // from one of the new player. It has to be matched to the player that raised it.
    playback.update(movieA, true, false);
    ASSERT_NE(playback.player(), nullptr);
    EXPECT_NE(playback.player(), first.data());
    // These two calls deliver the pending failure. Without them the checks below would pass simply
    // because nothing had been judged yet.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(playback.failed());
    EXPECT_NE(playback.player(), nullptr);
}

TEST(PermissionGuidePlayback, RealPlayerLoadsAClipPausedAndMutedAndFailsOnABrokenOne)
{
    QTemporaryDir folder;
    const QString clip = folder.filePath("01-accessibility.mp4");
    ASSERT_TRUE(makeClip(clip)) << "ffmpeg makes the test clip";
    const QString broken = folder.filePath("02-screen-recording.mov");
    // One byte under a movie's name: the file exists, so the failure has to come from loading its
    // content.
    touch(broken);

    // The players come from the media module the build put beside the
    // application.
    const QString modules = QFileInfo(testsupport::buildPath("pierlane_guide_video")).absolutePath();
    // The list of module folders is captured by value, and both controllers build their players
    // from this one lambda.
    const auto realPlayers = [modules](const QUrl& source) { return new MediaGuidePlayer(source, nullptr, {modules}); };
    PermissionGuidePlayback good(realPlayers);
    good.update(QUrl::fromLocalFile(clip), true, false);
    ASSERT_NE(good.player(), nullptr);
    EXPECT_TRUE(good.player()->isMuted());
    EXPECT_FALSE(good.player()->isPlaying());

    PermissionGuidePlayback bad(realPlayers);
    bad.update(QUrl::fromLocalFile(broken), true, false);
    // The longer limit leaves the real media backend time to start and reject the file.
    ASSERT_TRUE(waitUntil([&] { return bad.failed(); }, 20000));
    EXPECT_EQ(bad.player(), nullptr);
    // The good clip did not fail meanwhile and still waits for Play.
    EXPECT_FALSE(good.failed());
    ASSERT_NE(good.player(), nullptr);
    EXPECT_FALSE(good.player()->isPlaying());
}

// ---- Media view ----

namespace {

// Views are children of the window but owned by the test's unique_ptr. A view must go before the
// window does, as it does when it is local to a test body; otherwise the window would delete it
// first and the pointer a second time.
struct MediaTest : ::testing::Test {
    MemorySystemAppearance appearance;
    Factory factory;
    QWidget window;

    std::unique_ptr<PermissionGuideMedia> media(std::optional<PermissionGuideRecording> recording, bool guideVisible)
    {
        auto view = std::make_unique<PermissionGuideMedia>(appearance, OnboardingPermission::weatherLocation,
                                                           recording, guideVisible, &window, factory.make());
        window.resize(300, 260);
        return view;
    }
    void setReduceMotion(bool on)
    {
        // Settings are read, changed in one field and written back, so the rest of the appearance
        // stays as it was.
        AppearanceSettings settings = appearance.settings();
        settings.reduceMotion = on;
        appearance.set(settings);
    }
};

// It belongs to the permission the views are built with and has a null poster, so no still image
// appears unless a test supplies one.
const PermissionGuideRecording weatherMovie{QUrl::fromLocalFile(QStringLiteral("/nonexistent/07-weather-location.mov")),
                                            QImage()};

} // namespace

TEST_F(MediaTest, StatusLineAndSymbolFollowTheState)
{
    struct Case {
        std::optional<PermissionGuideRecording> recording;
        bool reduceMotion;
        const char* label;
        const char* symbol;
    };
    const std::vector<Case> cases{
        {weatherMovie, false, "Screen recording · press Play to watch · starts muted", "play.rectangle"},
        {weatherMovie, true, "Written guide · playback off with Reduce animation", "text.book.closed"},
        {std::nullopt, false, "Written guide · recording not yet available", "text.book.closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set before the view is built, so each case checks the state a view starts in; the next
        // test covers a change while it is shown.
        setReduceMotion(c.reduceMotion);
        auto view = media(c.recording, true);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return view->windowVisible(); }));
        EXPECT_EQ(view->statusLabel()->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(view->mediaLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(view->mediaSymbol(), c.symbol);
        // The play symbol and a prepared player must go together: the line may not offer Play when
        // there is nothing to play.
        EXPECT_EQ(view->playback()->player() != nullptr, QString(c.symbol) == "play.rectangle");
        if (view->videoView()) {
            EXPECT_EQ(view->videoView()->accessibleName(), "Weather Location screen recording, initially muted");
        }
        // Hiding the window makes the next case go through showing it again with its own view.
        window.hide();
    }
}

TEST_F(MediaTest, NeverPlaysUnderReduceMotionAndPreparesWhenItTurnsOff)
{
    setReduceMotion(true);
    auto view = media(weatherMovie, true);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return view->windowVisible(); }));
    EXPECT_EQ(view->playback()->player(), nullptr);
    EXPECT_TRUE(factory.made.empty());

    // The player is expected as soon as the setting returns, with no wait: the view reacts to the
    // appearance change directly.
    setReduceMotion(false);
    ASSERT_NE(view->playback()->player(), nullptr);
    EXPECT_FALSE(view->playback()->player()->isPlaying());
    ASSERT_NE(view->playButton(), nullptr);
    EXPECT_EQ(view->playButton()->text(), "Play");
    view->playButton()->click();
    EXPECT_TRUE(view->playback()->player()->isPlaying());
    EXPECT_EQ(view->playButton()->text(), "Pause");
}

TEST_F(MediaTest, AMinimisedWindowReleasesThePlayerAndShowingAgainStartsOver)
{
    auto view = media(weatherMovie, true);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return view->playback()->player() != nullptr; }));
    view->playButton()->click();
    // The old player may be deleted during the minimise, so it is held by a guarded pointer.
    QPointer<PermissionGuidePlayer> playing = view->playback()->player();
    EXPECT_TRUE(playing->isPlaying());

    window.showMinimized();
    ASSERT_TRUE(waitUntil([&] { return view->playback()->player() == nullptr; }));
    EXPECT_EQ(view->videoView(), nullptr);
    EXPECT_EQ(view->mediaSymbol(), "text.book.closed");

    window.showNormal();
    ASSERT_TRUE(waitUntil([&] { return view->playback()->player() != nullptr; }));
    // Preparation starts over instead of resuming: a different player, paused, although the first
    // was playing when the window was minimised.
    EXPECT_NE(view->playback()->player(), playing.data());
    EXPECT_FALSE(view->playback()->player()->isPlaying());
    EXPECT_EQ(factory.made.size(), 2u);
}

TEST_F(MediaTest, HiddenGuideOrHiddenViewHoldsNoPlayer)
{
    // Two separate switches are tried: the guide's own visible flag, and hiding the widget inside
    // a window that stays shown. Either one alone is enough to give the player up.
    auto view = media(weatherMovie, false);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return view->windowVisible(); }));
    EXPECT_EQ(view->playback()->player(), nullptr);

    view->setGuideVisible(true);
    EXPECT_NE(view->playback()->player(), nullptr);

    view->hide();
    EXPECT_EQ(view->playback()->player(), nullptr);
    view->show();
    EXPECT_NE(view->playback()->player(), nullptr);
}

TEST_F(MediaTest, FailureShowsTheWrittenGuideLine)
{
    auto view = media(weatherMovie, true);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return view->playback()->player() != nullptr; }));
    fake(view->playback()->player())->fail();
    ASSERT_TRUE(waitUntil([&] { return view->playback()->failed(); }));
    // A failed recording has its own wording, distinct from the line for one that is not yet
    // available, while the symbol is the same book.
    EXPECT_EQ(view->statusLabel()->text(), "Recording unavailable. Follow the written guide below.");
    EXPECT_EQ(view->mediaSymbol(), "text.book.closed");
    EXPECT_EQ(view->videoView(), nullptr);
}

TEST_F(MediaTest, APosterStandsInWhileNoPlayerIsPrepared)
{
    QImage poster(400, 300, QImage::Format_RGB32);
    poster.fill(Qt::darkCyan);
    // With the guide not visible no player is prepared, which is the state the poster stands in
    // for.
    auto view = media(PermissionGuideRecording{weatherMovie.videoURL, poster}, false);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return view->windowVisible(); }));
    ASSERT_NE(view->posterView(), nullptr);
    EXPECT_EQ(view->posterView()->accessibleName(), "Still image for the Weather Location guide");
    // The 300-pixel-high source may not be drawn taller than the media area.
    EXPECT_LE(view->posterView()->pixmap().height(), PermissionGuideMedia::mediaHeight);

    // Once a player is prepared the video view replaces the poster; the two are not kept side by
    // side.
    view->setGuideVisible(true);
    EXPECT_EQ(view->posterView(), nullptr);
    EXPECT_NE(view->videoView(), nullptr);
}
