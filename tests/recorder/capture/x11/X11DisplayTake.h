#pragma once

// What a take of a real X server needs, as the application hands it to the
// capture: the display's frame streams, the FFmpeg encoder, this process's
// own pid for the windows to leave out and a granted screen access; and the
// moving picture a take of the display records (ffplay playing testsrc2 in
// a window of its own).

#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "recorder/capture/RecordingCapture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

#include <unistd.h>

namespace pierlane::testsupport {

inline RecordingCapture::Services x11TakeServices(X11ScreenFrameStreams& streams, FfmpegMediaFileEncoder& encoder)
{
    RecordingCapture::Services services;
    services.streams = &streams;
    services.ownPid = getpid();
    services.makeWriter = RecordingCapture::encodingWriters(encoder);
    services.preflight = [] { return true; };
    return services;
}

// The whole display among the sources the capture lists now; none until the
// stream has read the display's monitors.
inline std::optional<RecordingSource> wholeDisplay(const RecordingCapture::Services& services)
{
    std::optional<RecordingSource> display;
    for (const RecordingSource& source : RecordingCapture::sources(services))
        if (source.kind.type == RecordingSource::Kind::Type::display)
            display = source;
    return display;
}

// A 320 × 240 testsrc2 playing at 30 pictures a second in a window titled
// `title`, on the display `environment` names, until the object goes.
class PlayingTestPicture {
public:
    explicit PlayingTestPicture(const QProcessEnvironment& environment,
                                const QString& title = QStringLiteral("testsrc2"))
    {
        m_player.setProcessEnvironment(environment);
        m_player.setStandardOutputFile(QProcess::nullDevice());
        m_player.setStandardErrorFile(QProcess::nullDevice());
        m_player.start(QStringLiteral("ffplay"),
                       {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc2=size=320x240:rate=30"), QStringLiteral("-an"),
                        QStringLiteral("-window_title"), title, QStringLiteral("-loglevel"), QStringLiteral("quiet")});
    }
    ~PlayingTestPicture()
    {
        m_player.kill();
        m_player.waitForFinished(5000);
    }
    PlayingTestPicture(const PlayingTestPicture&) = delete;
    PlayingTestPicture& operator=(const PlayingTestPicture&) = delete;

    bool started() { return m_player.waitForStarted(10000); }

private:
    QProcess m_player;
};

} // namespace pierlane::testsupport
