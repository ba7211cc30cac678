// An outside media file through the FFmpeg reader: whatever the bytes, the
// probe either describes tracks that make sense or throws the media error
// with its sentence, and reading a few pictures and some sound from the start
// and after a seek ends the same way. The bytes are given as a file in
// memory (memfd), opened by path as a user's file would be.

#include "FuzzSupport.h"

#include "platform/linux/FfmpegMediaAssetReader.h"

#include <QString>

#include <cmath>

#include <sys/mman.h>
#include <unistd.h>

using namespace pierlane;

namespace {

void readSome(MediaAssetReader& reader, const MediaFileAsset& asset, const MediaAssetTrack& track)
{
    const MediaTime middle = MediaTime::fromSeconds(track.timeRange.start.seconds() / 2
                                                        + track.timeRange.end.seconds() / 2,
                                                    MediaTime::renderTimescale);
    if (track.mediaType == MediaType::video) {
        auto video = reader.openVideo(asset, track.trackID, MediaTime::fromRational(0, 1), {QImage::Format_RGB32, QSize(64, 64)});
        for (int i = 0; i < 4; ++i) {
            const auto frame = video->nextFrame();
            if (!frame)
                break;
            PIERLANE_FUZZ_CHECK(!frame->image.isNull());
            PIERLANE_FUZZ_CHECK(frame->image.width() <= 64 && frame->image.height() <= 64);
        }
        if (middle.isNumeric()) {
            video->seek(middle);
            video->nextFrame();
        }
        return;
    }
    auto audio = reader.openAudio(asset, track.trackID, MediaTime::fromRational(0, 1), {8000, 2});
    for (int i = 0; i < 8; ++i) {
        const auto buffer = audio->nextBuffer();
        if (!buffer)
            break;
        PIERLANE_FUZZ_CHECK(buffer->samples.size() == std::size_t(buffer->frameCount) * 2);
        for (float sample : buffer->samples)
            PIERLANE_FUZZ_CHECK(!std::isnan(sample));
    }
    if (middle.isNumeric()) {
        audio->seek(middle);
        audio->nextBuffer();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FfmpegMediaAssetReader reader;
    const int fd = ::memfd_create("media", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    try {
        const auto asset = reader.loadAsset(path);
        PIERLANE_FUZZ_CHECK(!asset->tracks().empty());
        for (const MediaAssetTrack& track : asset->tracks()) {
            PIERLANE_FUZZ_CHECK(track.trackID > 0);
            if (track.mediaType == MediaType::video)
                PIERLANE_FUZZ_CHECK(track.naturalSize.width() >= 1 && track.naturalSize.height() >= 1);
            else
                PIERLANE_FUZZ_CHECK(track.sampleRate > 0 && track.channelCount > 0);
            try {
                readSome(reader, *asset, track);
            } catch (const MediaAssetError& error) {
                PIERLANE_FUZZ_CHECK(!error.message().isEmpty());
            }
        }
    } catch (const MediaAssetError& error) {
        PIERLANE_FUZZ_CHECK(!error.message().isEmpty());
    }
    ::close(fd);
    return 0;
}
