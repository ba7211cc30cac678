// The media helper mode against a real player: mpv with its MPRIS plugin
// plays a tagged tone on a private session bus. The helper's stream agrees
// with what playerctl reads from the same player and follows a pause; its
// send and seek runs move mpv. mpv is a general player, not a music source.
#include "music/MediaStream.h"
#include "music/MusicSourcePolicy.h"

#include "app/dbus/PrivateSessionBus.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Goes to mpv as its script in SetUp(), which checks the file first: without the plugin mpv has no
// MPRIS name, and the wait for a title could only run out.
const QString mpvPluginPath = QStringLiteral("/usr/lib/mpv-mpris/mpris.so");

// Each test gets its own bus, tone, mpv and helper stream. Members are destroyed in reverse order,
// so both processes go before the bus they talk on and before the directory that holds the tone;
// keep that order when adding members.
class MediaHelperMpvTest : public ::testing::Test {
protected:
    // Works in strict order: the tone must exist before mpv opens it, and mpv must answer on the
    // bus before a test starts the helper. A failed ASSERT here skips the test body, but
    // TearDown() still runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(m_bus.address().isEmpty());
        ASSERT_TRUE(QFileInfo::exists(mpvPluginPath)) << "scripts/setup installs mpv-mpris";
        const QString tone = m_dir.filePath(QStringLiteral("tone.flac"));
        QProcess ffmpeg;
        // The tags are the values the stream and playerctl must later agree on, and 30 seconds
        // leaves room for the seek to second 12.
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                      QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-metadata"),
                      QStringLiteral("title=Tone Test"), QStringLiteral("-metadata"), QStringLiteral("artist=Test Band"),
                      QStringLiteral("-metadata"), QStringLiteral("album=Fixtures"), tone});
        ASSERT_TRUE(ffmpeg.waitForFinished(30000));
        ASSERT_EQ(ffmpeg.exitCode(), 0);

        m_mpv.setProcessEnvironment(environment());
        // --no-config keeps the user's own mpv settings out, --ao=null needs no sound device, and
        // --loop-file=inf keeps the 30-second tone from ending while the test still waits on
        // something.
        m_mpv.start(QStringLiteral("mpv"),
                    {QStringLiteral("--no-config"), QStringLiteral("--script=") + mpvPluginPath,
                     QStringLiteral("--no-video"), QStringLiteral("--ao=null"), QStringLiteral("--really-quiet"),
                     QStringLiteral("--loop-file=inf"), tone});
        ASSERT_TRUE(m_mpv.waitForStarted(10000));
        // A started process is not yet a player on the bus. The title coming back shows that the
        // plugin is loaded, the bus is reached and the file is open.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return playerctl({QStringLiteral("metadata"), QStringLiteral("title")}) == "Tone Test"; }, 20000));
    }

    void TearDown() override
    {
        // May run after a SetUp() that failed part-way, when one or both processes were never
        // started.
        testsupport::PrivateSessionBus::stop(m_helper);
        testsupport::PrivateSessionBus::stop(m_mpv);
    }

    // The one environment for mpv, playerctl and the helper alike: they only find each other
    // because all three get the same private bus address in place of the session's own.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Runs playerctl once to its end and returns its output without the closing newline, so
    // callers can compare it exactly. A run stopped at the time-out gives an empty array, which
    // reads as 0 when turned into a number.
    QByteArray playerctl(const QStringList& arguments) const
    {
        QProcess run;
        run.setProcessEnvironment(environment());
        run.start(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=mpv")} + arguments);
        if (!run.waitForFinished(10000)) {
            run.kill();
            run.waitForFinished();
            return {};
        }
        return run.readAllStandardOutput().trimmed();
    }

    // One run of the helper mode to its end. A time-out and a crash both give -1, so a caller that
    // expects 0 sees either as a failure.
    int runHelper(const QStringList& words) const
    {
        QProcess run;
        run.setProcessEnvironment(environment());
        run.start(testsupport::buildPath("pierlane"), QStringList{QStringLiteral("--media-helper")} + words);
        if (!run.waitForFinished(20000)) {
            run.kill();
            run.waitForFinished();
            return -1;
        }
        // exitCode() means something only after a normal exit, hence the check first.
        return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    }

    // Reads the helper's output until a line satisfies the wanted check, for at most 20 seconds.
    // Only lines that arrive during the call count, not the item already in m_latest. Framing and
    // state are members, so the next call carries on where this one stopped.
    bool streamShows(const std::function<bool(const std::optional<PlayingItem>&)>& wanted)
    {
        return testsupport::waitUntil(
            [&] {
                // Nothing here runs an event loop, so this call is what takes in the process's
                // output; it also paces the polling at up to 20 ms a round.
                m_helper.waitForReadyRead(20);
                bool seen = false;
                // Goes through the whole batch even after a match, so that no line is lost to the
                // state and m_latest ends at the newest one.
                for (const QByteArray& line : m_framing.append(m_helper.readAllStandardOutput())) {
                    const MediaObservation observation = m_state.receiveObservation(line);
                    // An unreadable line fails the test but does not stop the reading.
                    EXPECT_TRUE(observation.readable) << line.constData();
                    m_latest = observation.item;
                    seen = seen || wanted(m_latest);
                }
                return seen;
            },
            20000);
    }

    QTemporaryDir m_dir;
    testsupport::PrivateSessionBus m_bus;
    QProcess m_mpv;
    QProcess m_helper;
    MediaStreamFraming m_framing;
    MediaStreamState m_state;
    std::optional<PlayingItem> m_latest;
};

} // namespace

TEST_F(MediaHelperMpvTest, StreamAgreesWithPlayerctlAndCommandsMoveMpv)
{
    m_helper.setProcessEnvironment(environment());
    m_helper.start(testsupport::buildPath("pierlane"),
                   {QStringLiteral("--media-helper"), QStringLiteral("stream"), QStringLiteral("--debounce=80"),
                    QStringLiteral("--allow-missing-title")});
    ASSERT_TRUE(m_helper.waitForStarted(10000));
    // The playing flag is optional: comparing with true also turns down an item that does not say
    // whether it plays.
    ASSERT_TRUE(streamShows([](const auto& item) { return item && item->title && item->playing == true; }));
    // A copy, because the later streamShows() calls overwrite m_latest.
    const PlayingItem item = *m_latest;

    EXPECT_EQ(item.title->toUtf8(), playerctl({QStringLiteral("metadata"), QStringLiteral("title")}));
    // An absent field becomes an empty text here, which matches playerctl printing nothing for it.
    EXPECT_EQ(item.artist.value_or(QString()).toUtf8(), playerctl({QStringLiteral("metadata"), QStringLiteral("artist")}));
    EXPECT_EQ(item.album.value_or(QString()).toUtf8(), playerctl({QStringLiteral("metadata"), QStringLiteral("album")}));
    EXPECT_EQ(item.contentItemIdentifier.value_or(QString()).toUtf8(),
              playerctl({QStringLiteral("metadata"), QStringLiteral("xesam:url")}));
    // MPRIS gives the length in microseconds and the item holds seconds: 30000000 from playerctl
    // has to match a duration of 30.0.
    const qint64 length = playerctl({QStringLiteral("metadata"), QStringLiteral("mpris:length")}).toLongLong();
    ASSERT_TRUE(item.duration);
    EXPECT_NEAR(*item.duration, double(length) / 1e6, 1e-6);
    EXPECT_EQ(item.bundleIdentifier, QStringLiteral("mpv.desktop"));
    // A general player: its items are not music.
    EXPECT_FALSE(MusicSourcePolicy::accepts(item, false));

    // Paused through playerctl: the stream follows.
    playerctl({QStringLiteral("pause")});
    // The same stream goes on, so this needs a line sent after the pause; the playing item seen
    // earlier cannot satisfy it.
    ASSERT_TRUE(streamShows([](const auto& next) { return next && next->playing == false; }));

    // The helper's send plays again, its seek moves the position.
    EXPECT_EQ(runHelper({QStringLiteral("send"), QStringLiteral("0")}), 0);
    // Exit code 0 only tells that the helper's run went well, so the player itself is asked. The
    // tone was paused before, so "send 0" has to bring it to Playing, and "send 1" below back to
    // Paused.
    EXPECT_TRUE(testsupport::waitUntil([&] { return playerctl({QStringLiteral("status")}) == "Playing"; }, 10000));
    EXPECT_EQ(runHelper({QStringLiteral("send"), QStringLiteral("1")}), 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return playerctl({QStringLiteral("status")}) == "Paused"; }, 10000));
    // mpv lands on the nearest frame it can decode from, a little early.
    EXPECT_EQ(runHelper({QStringLiteral("seek"), QStringLiteral("12000000")}), 0);
    // The seek is given in microseconds, 12000000 for second 12, while playerctl prints seconds.
    // The player is paused by now, so the position stays where the seek put it and cannot run out
    // of the window from 11 to 13. An empty answer reads as 0 and is simply tried again.
    EXPECT_TRUE(testsupport::waitUntil(
        [&] {
            const double position = playerctl({QStringLiteral("position")}).toDouble();
            return position >= 11.0 && position < 13.0;
        },
        10000));
    // The stream must report the new position too, although the player is paused and no playback
    // moves it.
    ASSERT_TRUE(streamShows([](const auto& next) {
        return next && next->elapsedTime && *next->elapsedTime >= 11.0 && *next->elapsedTime < 13.0;
    }));
}
