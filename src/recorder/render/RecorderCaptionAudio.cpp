/*
 * Mixes all the sound of an asset into one mono 16-bit WAVE file. The asset is first flattened
 * into placements, each is read and added into one float buffer as long as the asset, and only
 * then is the buffer converted and written in one go. The whole sound is therefore held in memory,
 * and gaps on the timeline stay silent because the buffer starts at zero.
 */
#include "recorder/render/RecorderCaptionAudio.h"

#include "foundation/FileDescriptor.h"
#include "platform/MediaComposition.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <system_error>
#include <vector>

namespace pierlane::RecorderCaptionAudio {

namespace {

// One stretch of a file's sound track placed on the asset's timeline.
struct Placement {
    // Borrowed, not owned: valid only while the asset's own objects live.
    const MediaFileAsset* source = nullptr;
    MediaTrackID trackID = invalidMediaTrackID;
    MediaTime sourceStart;
    double sourceSeconds = 0;
    double targetStart = 0;
    double targetSeconds = 0;
};

// A plain file gives each audio track whole, at time 0 and unchanged speed; a composition gives
// one entry per non-empty audio segment. Any other asset gives none, and write() then produces
// silence.
std::vector<Placement> placements(const MediaAsset& asset)
{
    std::vector<Placement> result;
    if (const auto* file = dynamic_cast<const MediaFileAsset*>(&asset)) {
        for (const MediaAssetTrack& track : file->tracks(MediaType::audio)) {
            const double seconds = file->duration().seconds();
            result.push_back(Placement{file, track.trackID, MediaTime::fromRational(0, MediaTime::renderTimescale),
                seconds, 0, seconds});
        }
    } else if (const auto* composition = dynamic_cast<const MediaComposition*>(&asset)) {
        for (const auto& track : composition->compositionTracks()) {
            if (track->mediaType() != MediaType::audio)
                continue;
            for (const MediaCompositionSegment& segment : track->segments()) {
                if (segment.isEmpty())
                    continue;
                result.push_back(Placement{segment.source.get(), segment.sourceTrackID, segment.sourceRange.start,
                    segment.sourceRange.duration().seconds(), segment.targetRange.start.seconds(),
                    segment.targetRange.duration().seconds()});
            }
        }
    }
    return result;
}

void putLittleEndian32(char* at, quint32 value)
{
    qToLittleEndian<quint32>(value, at);
}

void putLittleEndian16(char* at, quint16 value)
{
    qToLittleEndian<quint16>(value, at);
}

QByteArray waveHeader(quint32 dataBytes)
{
    QByteArray header(44, '\0');
    char* h = header.data();
    std::copy_n("RIFF", 4, h);
    // The RIFF size leaves out its own first 8 bytes: 44 − 8 = 36, so 100 samples give 200 data
    // bytes and a size of 236.
    putLittleEndian32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    putLittleEndian32(h + 16, 16);
    putLittleEndian16(h + 20, 1); // PCM
    putLittleEndian16(h + 22, 1); // one channel
    putLittleEndian32(h + 24, sampleRate);
    putLittleEndian32(h + 28, sampleRate * 2);
    putLittleEndian16(h + 32, 2);
    putLittleEndian16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    putLittleEndian32(h + 40, dataBytes);
    return header;
}

} // namespace

bool write(MediaAssetReader& reader, const MediaAsset& asset, const QString& path, const std::atomic<bool>& cancelled)
{
    const double duration = asset.duration().seconds();
    // Rounding up keeps a last partial sample. A duration that is zero, negative or not finite
    // gives no frames, and the file is the 44-byte header alone.
    const size_t frames = std::isfinite(duration) && duration > 0 ? size_t(std::ceil(duration * sampleRate)) : 0;
    std::vector<float> mix(frames, 0.0f);
    for (const Placement& placement : placements(asset)) {
        // Written as a negation so that NaN lengths are skipped too; the rate below divides by
        // sourceSeconds.
        if (!(placement.sourceSeconds > 0 && placement.targetSeconds > 0))
            continue;
        // Read at the rate that puts the source's stretch into as many
        // samples as its place on the timeline holds at the output rate: a
        // scene at half speed is read at twice the rate.
        const int rate = std::clamp(int(std::lround(sampleRate * placement.targetSeconds / placement.sourceSeconds)),
            sampleRate / 4, sampleRate * 4);
        auto audio = reader.openAudio(*placement.source, placement.trackID, placement.sourceStart,
            MediaAudioReadSettings{rate, 1});
        size_t at = size_t(std::max(0.0, std::round(placement.targetStart * sampleRate)));
        // Bounded by the mix, so a placement starting past its end never enters the loop and `end
        // - at` cannot wrap.
        const size_t end = std::min(frames, at + size_t(std::round(placement.targetSeconds * sampleRate)));
        while (at < end) {
            if (cancelled.load())
                return false;
            const auto buffer = audio->nextBuffer();
            if (!buffer)
                break;
            // The position moves by the frame count even when fewer samples came, so later buffers
            // keep their place in time.
            const size_t count = std::min(end - at, size_t(std::max(buffer->frameCount, 0)));
            for (size_t i = 0; i < count && i < buffer->samples.size(); ++i)
                mix[at + i] += buffer->samples[i];
            at += count;
        }
    }
    QByteArray bytes = waveHeader(quint32(frames * 2));
    bytes.resize(44 + qsizetype(frames * 2));
    char* data = bytes.data() + 44;
    for (size_t i = 0; i < frames; ++i) {
        // Overlapping placements add up and can pass full scale: 1.5 becomes 1.0 and is stored as
        // 32767, while −0.5 is stored as −16384.
        const float clamped = std::clamp(mix[i], -1.0f, 1.0f);
        qToLittleEndian<qint16>(qint16(std::lround(clamped * 32767.0f)), data + 2 * i);
    }
    // The last look at the flag comes before the file is created, so a cancelled run leaves none
    // behind.
    if (cancelled.load())
        return false;
    const QByteArray encodedPath = QFile::encodeName(path);
    // O_EXCL makes an existing path an error instead of overwriting it.
    const OwnedDescriptor fd(::open(encodedPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.isOpen())
        throw std::system_error(errno, std::generic_category(), encodedPath.toStdString());
    int error = 0;
    if (!FileDescriptor::writeAll(fd.get(), bytes, &error))
        throw std::system_error(error, std::generic_category(), encodedPath.toStdString());
    return true;
}

} // namespace pierlane::RecorderCaptionAudio
