#pragma once

// Reading media files back the way a user's player would: ffprobe's JSON
// about streams and frames, and a sound track decoded by ffmpeg. For the
// tests of the writers; a file the tools cannot read gives empty answers.

#include <QJsonArray>
#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>
#include <vector>

namespace pierlane::testsupport {

// Runs the ffmpeg program (no input, errors only) with `arguments`; true
// when it ended well within a minute.
bool runFfmpeg(const QStringList& arguments);
// ffprobe's answer about `path` as JSON (by default its streams and format).
QJsonObject probe(const QString& path, const QStringList& sections = {"-show_streams", "-show_format"});
// The streams of one codec type ("video", "audio") of a probe's answer.
QJsonArray streamsOf(const QJsonObject& probed, const QString& type);
// The pictures decoded from the first video track.
int readFrames(const QString& path);
// The times of the first video track's key frames, in seconds.
std::vector<double> keyFrameTimes(const QString& path);
// The first channel of audio track `audioIndex` (0 = the first), decoded to
// float samples at 48000 Hz.
std::vector<float> decodedSound(const QString& path, int audioIndex);
// The root mean square of samples [from, to).
double rms(const std::vector<float>& samples, std::size_t from, std::size_t to);
// A tone's frequency in hertz over samples [from, to) at 48000 Hz, from its
// rising zero crossings.
double frequency(const std::vector<float>& samples, std::size_t from, std::size_t to);

// `seconds` of ffmpeg's moving test picture (testsrc2) at `size` and `rate`
// frames a second in H.264, with a 440 Hz tone in AAC unless `silent`,
// marked as turned by `rotation` degrees (which this ffmpeg writes only when
// it copies a stream, so the picture is encoded first beside `path`).
bool makeTestMovie(const QString& path, QSize size, int rate, double seconds, bool silent = false, int rotation = 0);

// The types of an MP4 file's top-level boxes ("ftyp", "moov", "mdat"...), in
// file order.
std::vector<std::string> topLevelBoxes(const QString& path);

} // namespace pierlane::testsupport
