// A sleep during a real take, with logind as python-dbusmock plays it on a
// dbus-daemon of the test's own standing in for the system bus (the
// machine's own buses are never touched): the take of an X server's display
// (Xvfb 1920 × 1080 with openbox and a playing ffplay testsrc2 window),
// started through the session as the recorder starts it, holds a logind
// delay inhibitor while it is busy; logind's PrepareForSleep stops it, its
// video is published and ffprobe reads it, and only then is the inhibitor
// released.
#include "platform/linux/LogindSessionState.h"
#include "platform/x11/XServer.h"
#include "recorder/capture/RecordingCaptureTake.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/capture/RecordingSleepGuard.h"
#include "recorder/capture/x11/X11DisplayTake.h"
#include "support/MediaProbe.h"
#include "support/MockedLogind.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// One inhibitor logind lists: what, who, why and mode.
using Inhibitor = QStringList;

} // namespace

TEST(RecordingSleepBus, ASleepDuringATakeWaitsForTheTakeToBeSavedAndThenLetsGo)
{
    MockedLogind logind;
    const std::string missing = logind.missing();
    ASSERT_TRUE(missing.empty()) << missing;

    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1920x1080x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    PlayingTestPicture picture(server.environment());
    ASSERT_TRUE(picture.started());

    // Both buses are the test's, the display the test's X server.
    LogindSessionState::Options options;
    options.systemBusAddress = logind.address();
    options.sessionBusAddress = logind.address();
    options.displayName = server.display();
    LogindSessionState login(options);
    ASSERT_TRUE(waitUntil([&] { return login.ready(); }, 10000));

    X11ScreenFrameStreams streams(server.display());
    FfmpegMediaFileEncoder encoder;
    const RecordingCapture::Services capture = x11TakeServices(streams, encoder);
    std::optional<RecordingSource> display;
    ASSERT_TRUE(waitUntil([&] { return (display = wholeDisplay(capture)).has_value(); }, 15000));

    RecordingSession::Services services;
    services.countdownStep = std::chrono::milliseconds(10);
    RecordingSession session(services);
    // As the store wires them: the login session's notice stops the take,
    // the guard holds the sleep off while the take is busy.
    QObject::connect(&login, &SessionState::willSleep, &session, &RecordingSession::systemWillSleep,
                     Qt::QueuedConnection);
    RecordingSleepGuard guard(session, &login);
    // What logind held when the sleep had stopped the take.
    std::optional<QList<Inhibitor>> heldWhileStopping;
    QObject::connect(&session, &RecordingSession::phaseChanged, [&](RecordingPhase phase) {
        if (phase == RecordingPhase::stopping)
            heldWhileStopping = logind.inhibitors();
    });
    QStringList statuses;
    QObject::connect(&session, &RecordingSession::changed, [&] {
        if (statuses.isEmpty() || statuses.last() != session.statusText())
            statuses.append(session.statusText());
    });

    EXPECT_EQ(logind.inhibitors(), QList<Inhibitor>());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Demo.mp4"));
    ASSERT_TRUE(session.begin(display->kind, QUrl::fromLocalFile(path), RecordingCaptureTake::preparer(capture, *display)));
    ASSERT_TRUE(waitUntil([&] { return session.phase() == RecordingPhase::recording; }, 15000))
        << session.statusText().toStdString() << " " << session.error().value_or(QString()).toStdString();
    const QList<Inhibitor> delay{MockedLogind::sleepDelayOf(QStringLiteral("Saving the screen recording"))};
    ASSERT_TRUE(waitUntil([&] { return logind.inhibitors() == delay; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return session.elapsedSeconds() >= 2; }, 15000));

    statuses.clear();
    ASSERT_TRUE(logind.prepareForSleep(true));
    ASSERT_TRUE(waitUntil([&] { return !RecordingSession::isBusy(session.phase()); }, 20000));
    EXPECT_EQ(session.phase(), RecordingPhase::ready);
    // The ticker may tell the take's time once more before the sleep notice
    // comes through the bus.
    while (!statuses.isEmpty() && statuses.first().startsWith(QStringLiteral("Recording ")))
        statuses.removeFirst();
    // Said while the take is finished, then the saved take's sentence.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Finishing original video…"),
                                     QStringLiteral("Stopped for sleep. Recording will not resume automatically."),
                                     QStringLiteral("Original saved. Preview and export a trimmed copy.")}));
    EXPECT_EQ(session.error(), std::nullopt);
    EXPECT_EQ(session.originalURL(), QUrl::fromLocalFile(path));
    EXPECT_EQ(heldWhileStopping, std::optional<QList<Inhibitor>>(delay));
    // Released once the take was saved: every copy of its descriptor closed.
    EXPECT_TRUE(waitUntil([&] { return logind.inhibitors().isEmpty(); }, 10000)) << logind.inhibitors().size();

    const QJsonObject probed = probe(path);
    const QJsonArray videos = streamsOf(probed, QStringLiteral("video"));
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("width")).toInt(), 1920);
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("height")).toInt(), 1080);
    EXPECT_GE(probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
              1.5);

    // The wake changes nothing and nothing is held while no take is busy.
    ASSERT_TRUE(logind.prepareForSleep(false));
    spinFor(300);
    EXPECT_EQ(session.phase(), RecordingPhase::ready);
    EXPECT_EQ(logind.inhibitors(), QList<Inhibitor>());
}
