// The media helper mode of the real program against the MPRIS test player
// under a music player's bus name on a private session bus: its stream shows
// the player's metadata and follows its playback state, and its send, seek
// and get runs reach the player.
#include "music/MediaHelper.h"
#include "music/MediaHelperRun.h"
#include "music/MediaStream.h"
#include "music/MusicSourcePolicy.h"

#include "music/dbus/MprisTestPlayer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Runs the built program as a separate process and checks it from both ends: what it prints and
// what the test player logs. Each test gets its own bus, player and folder. Single commands go
// through runHelper, which waits for the process to end, while the first stream test keeps
// m_helper running and reads it through streamShows, where bytes become lines, lines become
// observations and the last readable one stays in m_latest. The player can also be changed
// directly over the bus, past the helper. The last test builds a shell pipeline of its own
// instead.
class MediaHelperBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The player joins this bus, so the bus must be up first. A failed assertion here skips
        // the test body, but TearDown still runs.
        ASSERT_FALSE(m_bus.address().isEmpty());
        // A music player's bus name from the source rules, so the item is music.
        ASSERT_TRUE(m_player.start({}));
    }

    void TearDown() override
    {
        // The stream process goes before the player it watches. This also runs for tests that
        // never started m_helper, and after tests that have already stopped the player themselves.
        testsupport::PrivateSessionBus::stop(m_helper);
        m_player.stop();
    }

    QString playerName() const { return m_player.busName(); }

    QProcessEnvironment environment() const { return testsupport::MprisTestPlayer::environment(m_bus.address()); }

    // One run of the helper to its end: exit status and standard output.
    std::pair<int, QByteArray> runHelper(const QStringList& words) const
    {
        return testsupport::MprisTestPlayer::runHelper(m_bus.address(), words);
    }

    void startStream()
    {
        m_helper.setProcessEnvironment(environment());
        m_helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_helper.start(testsupport::buildPath("pierlane"),
                       {QStringLiteral("--media-helper"), QStringLiteral("stream"), QStringLiteral("--debounce=80"),
                        QStringLiteral("--allow-missing-title")});
        ASSERT_TRUE(m_helper.waitForStarted(10000));
    }

    // Reads stream lines until the merged item satisfies `wanted`.
    bool streamShows(const std::function<bool(const std::optional<PlayingItem>&)>& wanted, int timeoutMs = 15000)
    {
        // Only lines that arrive during this call are tested. A state that an earlier call has
        // read isn't looked at again, so a caller must wait for something the stream has yet to
        // report.
        return testsupport::waitUntil(
            [&] {
                m_helper.waitForReadyRead(20);
                bool seen = false;
                for (const QByteArray& line : m_framing.append(m_helper.readAllStandardOutput())) {
                    const MediaObservation observation = m_state.receiveObservation(line);
                    // EXPECT and not ASSERT, because a function that returns bool can't use
                    // ASSERT's plain return. An unreadable line fails the test, but reading goes
                    // on and m_latest keeps its item.
                    EXPECT_TRUE(observation.readable) << line.constData();
                    if (observation.readable) {
                        m_latest = observation.item;
                        // A match sticks for the rest of the batch, even if a later line replaces
                        // the state. m_latest then holds the later item, not the one that matched.
                        seen = seen || wanted(m_latest);
                    }
                }
                return seen;
            },
            timeoutMs);
    }

    QStringList playerLog() const { return m_player.calls(); }

    QTemporaryDir m_dir;
    testsupport::PrivateSessionBus m_bus;
    // Built from m_bus, so it must be declared after it: members are initialised in order of
    // declaration and destroyed in reverse.
    testsupport::MprisTestPlayer m_player{m_bus};
    QProcess m_helper;
    MediaStreamFraming m_framing;
    MediaStreamState m_state;
    std::optional<PlayingItem> m_latest;
};

// No item counts as no match for either state, so a wait for the paused track can't be met by the
// player vanishing.
bool busTestIsTrack(const std::optional<PlayingItem>& item, bool playing)
{
    return item && item->title == QStringLiteral("Tone Test") && item->playing == playing;
}

} // namespace

TEST_F(MediaHelperBusTest, StreamShowsThePlayerAndFollowsItsState)
{
    startStream();
    ASSERT_TRUE(streamShows([](const auto& item) { return busTestIsTrack(item, true); }));
    // Refers into m_latest, which the next streamShows overwrites; the checks on it belong before
    // that call.
    const PlayingItem& item = *m_latest;
    EXPECT_EQ(item.artist, QStringLiteral("Test Band, Guest"));
    EXPECT_EQ(item.album, QStringLiteral("Fixtures"));
    EXPECT_EQ(item.duration, 180.0);
    EXPECT_EQ(item.playbackRate, 1.0);
    EXPECT_EQ(item.bundleIdentifier, QStringLiteral("spotify.desktop"));
    EXPECT_EQ(item.processIdentifier, m_player.processId());
    EXPECT_EQ(item.contentItemIdentifier, QStringLiteral("/org/pierlane/track/1"));
    ASSERT_TRUE(item.elapsedTime);
    EXPECT_GE(*item.elapsedTime, 5.0);
    EXPECT_TRUE(item.timestamp);
    EXPECT_TRUE(MusicSourcePolicy::accepts(item, false));

    // Paused by someone else: the stream follows.
    EXPECT_FALSE(m_bus
                     .send({QStringLiteral("--dest=") + playerName(), QStringLiteral("/org/mpris/MediaPlayer2"),
                            QStringLiteral("org.mpris.MediaPlayer2.Player.Pause")})
                     .isEmpty());
    // The pause went straight to the player, so the running stream can learn of it only over the
    // bus.
    ASSERT_TRUE(streamShows([](const auto& next) { return busTestIsTrack(next, false); }));

    // The helper's own send brings it back.
    EXPECT_EQ(runHelper({QStringLiteral("send"), QStringLiteral("0")}).first, 0);
    ASSERT_TRUE(streamShows([](const auto& next) { return busTestIsTrack(next, true); }));

    // A seek is re-read from the player.
    EXPECT_EQ(runHelper({QStringLiteral("seek"), QStringLiteral("42000000")}).first, 0);
    // The command takes microseconds and the item holds seconds: 42000000 becomes 42.0. The range
    // leaves room for the track playing on before the line is written.
    ASSERT_TRUE(streamShows([](const auto& next) {
        return next && next->elapsedTime && *next->elapsedTime >= 42.0 && *next->elapsedTime < 60.0;
    }));
    // The player reports a track id, so the helper sets an absolute position for that track.
    EXPECT_TRUE(playerLog().contains(QStringLiteral("SetPosition /org/pierlane/track/1 42000000")));

    // The player leaving ends what plays.
    m_player.stop();
    ASSERT_TRUE(streamShows([](const auto& next) { return !next.has_value(); }));
}

TEST_F(MediaHelperBusTest, SendCarriesEachCommandAndRefusesUnknownOnes)
{
    const struct {
        const char* number;
        const char* method;
    } commands[] = {{"1", "Pause"}, {"0", "Play"}, {"2", "PlayPause"}, {"4", "Next"}, {"5", "Previous"}};
    for (const auto& c : commands) {
        EXPECT_EQ(runHelper({QStringLiteral("send"), QString::fromLatin1(c.number)}).first, 0) << c.method;
        // contains compares whole entries, so Play isn't satisfied by a logged PlayPause.
        EXPECT_TRUE(testsupport::waitUntil([&] { return playerLog().contains(QString::fromLatin1(c.method)); }))
            << c.method;
    }
    // Taken after each accepted command has shown up in the log, so that no late entry can make
    // the comparison below fail.
    const QStringList before = playerLog();
    const QStringList refused[] = {{QStringLiteral("send"), QStringLiteral("3")},
                                   {QStringLiteral("send"), QStringLiteral("x")},
                                   {QStringLiteral("send")},
                                   {QStringLiteral("seek"), QStringLiteral("-5")},
                                   {QStringLiteral("dance")}};
    for (const QStringList& words : refused)
        EXPECT_NE(runHelper(words).first, 0) << words.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(playerLog(), before);
}

TEST_F(MediaHelperBusTest, GetPrintsOneItemObject)
{
    const auto [status, output] = runHelper({QStringLiteral("get"), QStringLiteral("--no-artwork")});
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(output.endsWith('\n'));
    EXPECT_EQ(output.count('\n'), 1);
    const std::optional<PlayingItem> item = PlayingItem::fromJson(output.trimmed());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, QStringLiteral("Tone Test"));
    EXPECT_EQ(item->playing, true);
    EXPECT_FALSE(item->artworkData);

    // The service side's snapshot read, through the bounded runner: the
    // helper inherits this process's environment, so it sees the private bus.
    testsupport::ScopedEnvironment busAddress("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
    const QString program = testsupport::buildPath("pierlane");
    const MediaRemoteSnapshot::Runner bounded = [](const QString& path, const QStringList& words, double timeout) {
        return MediaHelperRun::read(path, words, timeout);
    };
    const std::optional<PlayingItem> snapshot = MediaRemoteSnapshot::read(program, bounded);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->title, QStringLiteral("Tone Test"));
    EXPECT_FALSE(snapshot->artworkData);

    // Without a player there is no answer.
    m_player.stop();
    // The name must be off the bus before the next get, or the helper could still find an owner
    // for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_bus.nameHasOwner(playerName()); }));
    const auto [emptyStatus, emptyOutput] = runHelper({QStringLiteral("get"), QStringLiteral("--no-artwork")});
    EXPECT_NE(emptyStatus, 0);
    EXPECT_TRUE(emptyOutput.isEmpty());
    EXPECT_FALSE(MediaRemoteSnapshot::read(program, bounded));
}

TEST_F(MediaHelperBusTest, ArtworkIsReadOnlyFromARegularLocalFile)
{
    // The length is given by hand and must match the text: 1 byte for the escape, 3 for PNG and 20
    // for the rest with its spaces make 24.
    const QByteArray cover("\x89PNG fixture cover bytes", 24);
    const QString coverPath = m_dir.filePath(QStringLiteral("cover.png"));
    {
        QFile file(coverPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cover);
    }
    const QString linkPath = m_dir.filePath(QStringLiteral("link.png"));
    // Points at the same readable cover, so the link itself is the only reason for it to yield no
    // artwork.
    ASSERT_TRUE(QFile::link(coverPath, linkPath));
    const QString folderPath = m_dir.filePath(QStringLiteral("folder.png"));
    ASSERT_TRUE(QDir().mkpath(folderPath));

    struct Case {
        const char* name;
        QString url;
        std::optional<QString> artwork;
        // A web address is passed on for the service to fetch.
        std::optional<QString> address = std::nullopt;
    };
    const Case cases[] = {
        {"regular file", QUrl::fromLocalFile(coverPath).toString(), QString::fromLatin1(cover.toBase64())},
        {"symbolic link", QUrl::fromLocalFile(linkPath).toString(), std::nullopt},
        {"folder", QUrl::fromLocalFile(folderPath).toString(), std::nullopt},
        {"missing file", QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("none.png"))).toString(), std::nullopt},
        {"web address", QStringLiteral("https://example.invalid/cover.png"), std::nullopt,
         QStringLiteral("https://example.invalid/cover.png")},
        {"other scheme", QStringLiteral("ftp://example.invalid/cover.png"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(m_bus
                         .send({QStringLiteral("--dest=") + playerName(), QStringLiteral("/org/mpris/MediaPlayer2"),
                                QStringLiteral("org.pierlane.Fixture.SetArt"), QStringLiteral("string:") + c.url})
                         .isEmpty())
            << c.name;
        const auto [status, output] = runHelper({QStringLiteral("get")});
        // Artwork that is refused leaves the rest of the item intact: the run still succeeds and
        // prints an item.
        ASSERT_EQ(status, 0) << c.name;
        const std::optional<PlayingItem> item = PlayingItem::fromJson(output.trimmed());
        ASSERT_TRUE(item) << c.name;
        EXPECT_EQ(item->artworkData, c.artwork) << c.name;
        EXPECT_EQ(item->artworkURL, c.address) << c.name;
        // Left out on request.
        const auto [plainStatus, plainOutput] = runHelper({QStringLiteral("get"), QStringLiteral("--no-artwork")});
        ASSERT_EQ(plainStatus, 0) << c.name;
        EXPECT_FALSE(PlayingItem::fromJson(plainOutput.trimmed()).value_or(PlayingItem{}).artworkData) << c.name;
        EXPECT_FALSE(PlayingItem::fromJson(plainOutput.trimmed()).value_or(PlayingItem{}).artworkURL) << c.name;
    }
}

TEST_F(MediaHelperBusTest, StreamEndsWhenItsReaderIsGone)
{
    // The reader takes the first line and goes; the helper, with nothing new
    // to write while the track stays paused, must notice on its own.
    ASSERT_EQ(runHelper({QStringLiteral("send"), QStringLiteral("1")}).first, 0);
    const QString pidFile = m_dir.filePath(QStringLiteral("helper.pid"));
    QProcess pipeline;
    pipeline.setProcessEnvironment(environment());
    // In the script $0 is the program and $1 the pid file. head ends after one line and so closes
    // the pipe, while wait holds the subshell until the helper is gone; the pipeline therefore
    // finishes only when both have ended.
    pipeline.start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("(\"$0\" --media-helper stream --debounce=80 --allow-missing-title & "
                                   "echo $! > \"$1\"; wait) | head -n 1"),
                    testsupport::buildPath("pierlane"), pidFile});
    ASSERT_TRUE(pipeline.waitForStarted(10000));
    const bool ended = pipeline.waitForFinished(20000);
    QFile file(pidFile);
    const pid_t helper = file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toLongLong()) : 0;
    if (!ended) {
        // kill with pid 0 would signal the test's own process group, hence the check. The helper
        // is killed by itself because ending the shell doesn't end it.
        if (helper > 0)
            ::kill(helper, SIGKILL);
        pipeline.kill();
        pipeline.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the helper outlived the reader of its stream";
    EXPECT_FALSE(pipeline.readAllStandardOutput().isEmpty());
    ASSERT_GT(helper, 0);
    // Signal 0 delivers nothing and only asks whether the process exists. The shell's wait has
    // already collected the helper, so an ended one no longer answers.
    EXPECT_NE(::kill(helper, 0), 0);
}
