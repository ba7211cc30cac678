// A take through the backends the application records with: the X display's
// frame streams (Xvfb with openbox), the sound server's streams and the MP4
// encoder through their modules, over the store and its recording session
// as the application builds them. The sound server is a private one whose
// output plays one tone and whose microphone hears another; ffprobe reads
// the published file back and ffmpeg decodes both tracks.
#include "app/ApplicationRoot.h"
#include "app/x11/RecordingStoreEnvironment.h"
#include "support/StoreRecorder.h"

#include "dock/model/DockStore.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/x11/XServer.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/capture/RecordingSource.h"
#include "support/MediaProbe.h"
#include "support/TestEnvironment.h"
#include "support/ToneSoundServer.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

// PULSE_SERVER for as long as it lives, as the session's sound server.
class SoundServerVariable {
public:
    explicit SoundServerVariable(const QString& address)
        : m_had(qEnvironmentVariableIsSet("PULSE_SERVER"))
        , m_previous(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", address.toUtf8());
    }
    ~SoundServerVariable()
    {
        if (m_had)
            qputenv("PULSE_SERVER", m_previous);
        else
            qunsetenv("PULSE_SERVER");
    }

private:
    bool m_had;
    QByteArray m_previous;
};

} // namespace

TEST(RecordingTakeX11, ADisplayTakeWithBothSoundsBecomesAnH264FileWithTwoAacTracksThatCarryThem)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1920x1080x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    // The computer plays 440 Hz, the microphone hears 1000 Hz.
    testsupport::ToneSoundServer sound(440, 1000);
    ASSERT_TRUE(sound.ready()) << "pulseaudio with its two tones did not start";
    SoundServerVariable soundServer(sound.server().address());

    ApplicationRoot::Backends backends;
    ApplicationRoot::addRecordingBackends(
        backends, server.display(), {QFileInfo(testsupport::buildPath("pierlane_media_encoder")).absolutePath()});
    ASSERT_TRUE(backends.screenFrames && backends.soundInput && backends.mediaEncoder);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    DockStoreEnvironment environment = testsupport::recordingStoreEnvironment(defaults, systemDock);
    DockStore store(false, folder.filePath(QStringLiteral("configuration.json")), environment);
    const std::unique_ptr<RecorderServices> recorder =
        testsupport::storeRecorder(store, testsupport::recordingBackends(backends));
    recorder->options().setHideNotch(false);
    recorder->options().setSystemAudio(true);
    recorder->options().setMicrophone(true);

    QList<RecordingSource> sources;
    ASSERT_TRUE(waitUntil([&] {
        sources = recorder->sources();
        return !sources.isEmpty();
    }, 15000));
    ASSERT_EQ(sources[0].kind.type, RecordingSource::Kind::Type::display);
    const QString path = folder.filePath(QStringLiteral("Demo.mp4"));
    RecordingSession& recording = recorder->session();
    ASSERT_TRUE(recording.begin(QUrl::fromLocalFile(path), recorder->take(sources[0])));
    ASSERT_TRUE(waitUntil([&] { return recording.phase() == RecordingPhase::recording; }, 15000))
        << recording.error().value_or(QString()).toStdString();
    EXPECT_FALSE(recording.avNotice().has_value()) << recording.avNotice().value_or(QString()).toStdString();
    ASSERT_TRUE(waitUntil([&] { return recording.elapsedSeconds() >= 3; }, 15000));
    recording.stop();
    ASSERT_TRUE(waitUntil([&] { return !RecordingSession::isBusy(recording.phase()); }, 30000));
    ASSERT_EQ(recording.phase(), RecordingPhase::ready) << recording.error().value_or(QString()).toStdString();
    ASSERT_TRUE(recording.originalURL().has_value());
    EXPECT_EQ(recording.originalURL()->toLocalFile(), path);

    const QJsonObject probed = testsupport::probe(path);
    const QJsonArray videos = testsupport::streamsOf(probed, QStringLiteral("video"));
    ASSERT_EQ(videos.size(), 1);
    const QJsonObject video = videos[0].toObject();
    EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 1920);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 1080);
    // The computer's sound and the microphone, each a track of its own.
    const QJsonArray audio = testsupport::streamsOf(probed, QStringLiteral("audio"));
    ASSERT_EQ(audio.size(), 2);
    for (const QJsonValue& track : audio)
        EXPECT_EQ(track.toObject().value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));

    // Each track carries its own tone from its first quarter second to its
    // last, well above silence in every hundredth of a second: a root mean
    // square over 0.01 (-40 dBFS) where the tones play at about 0.088. A
    // buffer lost or stamped late is a hundredth of silence.
    struct Track {
        const char* name;
        int index;
        double frequency;
    };
    const Track tracks[] = {{"the computer's sound", 0, 440}, {"the microphone", 1, 1000}};
    for (const Track& track : tracks) {
        SCOPED_TRACE(track.name);
        const std::vector<float> samples = testsupport::decodedSound(path, track.index);
        ASSERT_GE(samples.size(), std::size_t(120000)) << "under two and a half seconds of sound";
        const std::size_t from = 12000;
        const std::size_t to = samples.size() - 12000;
        for (std::size_t at = from; at + 480 <= to; at += 480)
            ASSERT_GT(testsupport::rms(samples, at, at + 480), 0.01) << "silent at " << double(at) / 48000 << " s";
        EXPECT_NEAR(testsupport::frequency(samples, from, to), track.frequency, 20);
    }
}
