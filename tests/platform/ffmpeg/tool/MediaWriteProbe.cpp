// Writes a take with a moving picture and a tone to the path it is given and
// never finishes it: after the first three seconds of media it prints
// "written" and goes on writing until it is killed, as a recorder whose
// process dies mid-take.

#include "platform/linux/FfmpegMediaFileEncoder.h"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

using namespace pierlane;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <new file>\n", argv[0]);
        return 2;
    }
    FfmpegMediaFileEncoder encoder;
    QString error;
    auto writer = encoder.createWriter(QString::fromLocal8Bit(argv[1]), &error);
    if (!writer) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    MediaVideoTrackSettings video;
    video.width = 320;
    video.height = 240;
    video.averageBitRate = 320 * 240 * 5;
    const bool ready = writer->addVideoTrack(video);
    const auto sound = writer->addAudioTrack({});
    if (!ready || !sound || !writer->startWriting()) {
        std::fprintf(stderr, "%s\n", qPrintable(writer->errorDescription()));
        return 1;
    }
    const double start = 1000.0;
    writer->startSession(MediaTime::fromSeconds(start));
    QImage picture(320, 240, QImage::Format_RGB32);
    std::vector<float> tone(1600 * 2);
    for (int frame = 0;; ++frame) {
        picture.fill(QColor::fromHsv(frame * 7 % 360, 200, 220));
        const double at = start + frame / 30.0;
        writer->appendVideo(MediaVideoFrame::fromImage(picture), MediaTime::fromSeconds(at),
                            MediaTime::fromRational(1, 30));
        for (size_t i = 0; i < tone.size() / 2; ++i)
            tone[2 * i] = tone[2 * i + 1] = float(0.3 * std::sin(2 * M_PI * 440 * (frame * 1600 + int(i)) / 48000.0));
        MediaAudioBuffer buffer;
        buffer.data = tone.data();
        buffer.frameCount = 1600;
        writer->appendAudio(*sound, buffer, MediaTime::fromSeconds(at));
        if (writer->status() != MediaFileWriter::Status::writing) {
            std::fprintf(stderr, "%s\n", qPrintable(writer->errorDescription()));
            return 1;
        }
        if (frame == 90) {
            std::printf("written\n");
            std::fflush(stdout);
        }
        // From then on about live speed, so the kill lands mid-fragment.
        if (frame >= 90)
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
}
