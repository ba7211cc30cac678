// Records the whole of an X display through the session, as the recorder
// starts a take, into the file name it is given, and never stops: once the
// take has recorded three seconds it prints "recorded" and goes on until it
// is killed, as a recorder whose process dies mid-take. Anything that ends
// the take first is printed and ends the probe with a failure.

#include "recorder/capture/RecordingCaptureTake.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/capture/x11/X11DisplayTake.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace pierlane;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <display> <video file>\n", argv[0]);
        return 2;
    }
    const QString display = QString::fromLocal8Bit(argv[1]);
    X11ScreenFrameStreams streams(display);
    FfmpegMediaFileEncoder encoder;
    const RecordingCapture::Services capture = testsupport::x11TakeServices(streams, encoder);
    const std::optional<RecordingSource> screen = testsupport::wholeDisplay(capture);
    if (!screen) {
        std::fprintf(stderr, "no display to record on %s\n", argv[1]);
        return 1;
    }

    RecordingSession::Services services;
    services.countdownStep = std::chrono::milliseconds(10);
    RecordingSession session(services);
    const auto failed = [&] {
        std::fprintf(stderr, "the take ended: %s %s\n", qPrintable(session.statusText()),
                     qPrintable(session.error().value_or(QString())));
        application.exit(1);
    };
    bool said = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (session.phase() == RecordingPhase::failed || session.phase() == RecordingPhase::idle
            || session.phase() == RecordingPhase::ready) {
            failed();
            return;
        }
        if (!said && session.phase() == RecordingPhase::recording && session.elapsedSeconds() >= 3) {
            said = true;
            std::printf("recorded\n");
            std::fflush(stdout);
        }
    });
    watch.start(50);
    if (!session.begin(screen->kind, QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2])),
                       RecordingCaptureTake::preparer(capture, *screen))) {
        failed();
        return 1;
    }
    return application.exec();
}
