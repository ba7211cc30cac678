/*
 * Runs ffmpeg and ffprobe as child processes and turns their output into plain values, blocking
 * until the tool ends or a minute passes. The stream and frame readers go through one JSON query,
 * whose result is handed on as an object for the caller to pick apart. Sound takes another path: a
 * track is decoded to raw samples, and the level and pitch measurements then work on index ranges
 * of that vector. The box walk reads the file's bytes itself, with no tool involved. No state is
 * kept between calls.
 */
#include "support/MediaProbe.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pierlane::testsupport {

bool runFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    // With -nostdin and no -y, ffmpeg fails instead of asking when the output file exists, so
    // callers must name a new file.
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-loglevel", "error"} + arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// ffprobe's answer about a file as JSON, or an empty object when it could not
// read it.
QJsonObject probe(const QString& path, const QStringList& sections)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), QStringList{"-v", "error", "-of", "json"} + sections + QStringList{path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return {};
    // Output that does not parse gives a null document, whose object is empty too.
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

QJsonArray streamsOf(const QJsonObject& probed, const QString& type)
{
    QJsonArray found;
    for (const QJsonValue& stream : probed.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            found.append(stream);
    }
    return found;
}

// The pictures ffprobe decodes from the video track.
int readFrames(const QString& path)
{
    const QJsonObject counted
        = probe(path, {"-select_streams", "v:0", "-count_frames", "-show_entries", "stream=nb_read_frames"});
    // ffprobe writes this count as a JSON string, so it is read as text first; toInt on the JSON
    // value itself would give 0.
    return counted.value("streams").toArray()[0].toObject().value("nb_read_frames").toString().toInt();
}

// The times of the video's key frames, in seconds.
std::vector<double> keyFrameTimes(const QString& path)
{
    // The decoder drops everything but key frames, so the loop below need not test key_frame.
    const QJsonObject frames = probe(path, {"-select_streams", "v:0", "-skip_frame", "nokey", "-show_frames",
                                            "-show_entries", "frame=pts_time,key_frame"});
    std::vector<double> times;
    for (const QJsonValue& frame : frames.value(QStringLiteral("frames")).toArray())
        times.push_back(frame.toObject().value(QStringLiteral("pts_time")).toString().toDouble());
    return times;
}

// One audio track's first channel decoded to float samples at 48000 Hz.
std::vector<float> decodedSound(const QString& path, int audioIndex)
{
    QProcess ffmpeg;
    // The pan filter takes channel 0 alone instead of mixing the channels, and the rate must stay
    // the 48000 that frequency() divides by.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", path, "-map", QStringLiteral("0:a:%1").arg(audioIndex), "-af",
                  "pan=mono|c0=c0", "-ar", "48000", "-f", "f32le", "-"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    // The division drops an incomplete last sample: 10 bytes give 2 floats.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

double rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0;
    // A range past the end is cut to the samples there are; an empty one gives 0.
    to = std::min(to, samples.size());
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// The tone's frequency from the median spacing of its rising zero crossings
// over a stretch: a gap the sound server left under load (a run of silence)
// shifts a count of crossings but not the typical period between them.
double frequency(const std::vector<float>& samples, size_t from, size_t to)
{
    to = std::min(to, samples.size());
    std::vector<double> crossings;
    for (size_t i = from + 1; i < to; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            const double rise = double(samples[i]) - double(samples[i - 1]);
            // Interpolates between the two samples: -0.25 at index 9 and 0.75 at index 10 cross at
            // 9.25.
            crossings.push_back(double(i - 1) + (rise > 0 ? -double(samples[i - 1]) / rise : 0.0));
        }
    }
    // Three crossings give two periods, the fewest accepted.
    if (crossings.size() < 3)
        return 0.0;
    std::vector<double> periods;
    for (size_t i = 1; i < crossings.size(); ++i)
        periods.push_back(crossings[i] - crossings[i - 1]);
    // Only the middle element need be in its sorted place. Periods of 109.1, 109.1 and 500 samples
    // give 109.1, about 440 Hz, whatever the gap's length.
    std::nth_element(periods.begin(), periods.begin() + std::ptrdiff_t(periods.size() / 2), periods.end());
    const double period = periods[periods.size() / 2];
    return period > 0 ? 48000.0 / period : 0.0;
}

std::vector<std::string> topLevelBoxes(const QString& path)
{
    QFile file(path);
    std::vector<std::string> boxes;
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    const QByteArray data = file.readAll();
    qint64 at = 0;
    while (at + 8 <= data.size()) {
        quint64 size = 0;
        for (int i = 0; i < 4; ++i)
            size = (size << 8) | uchar(data[at + i]);
        // A size of 1 is followed by the real one in 64 bits.
        if (size == 1 && at + 16 <= data.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | uchar(data[at + i]);
        }
        // The type follows the 32-bit size field even when a 64-bit size comes after it.
        boxes.push_back(data.mid(at + 4, 4).toStdString());
        // A size below 8 cannot cover its own header, and 0 would never advance, so the walk ends
        // with this box listed.
        if (size < 8)
            break;
        // The size counts the header: a 32-byte box at 0 puts the next at 32.
        at += qint64(size);
    }
    return boxes;
}

bool makeTestMovie(const QString& path, QSize size, int rate, double seconds, bool silent, int rotation)
{
    const QString encoded = rotation != 0 ? path + QStringLiteral(".upright.mp4") : path;
    const QString length = QString::number(seconds);
    QStringList arguments{"-f", "lavfi", "-i",
                          QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                              .arg(size.width())
                              .arg(size.height())
                              .arg(rate)
                              .arg(length)};
    if (!silent)
        arguments << QStringList{"-f", "lavfi", "-i",
                                 QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(length),
                                 "-c:a", "aac"};
    arguments << QStringList{"-c:v", "libx264", "-pix_fmt", "yuv420p", "-shortest", encoded};
    if (!runFfmpeg(arguments))
        return false;
    if (rotation == 0)
        return true;
    const bool turned = runFfmpeg(
        {"-i", encoded, "-c", "copy", "-metadata:s:v:0", QStringLiteral("rotate=%1").arg(rotation), path});
    // The removal stands first so that a failed copy still deletes the upright file.
    return QFile::remove(encoded) && turned;
}

} // namespace pierlane::testsupport
