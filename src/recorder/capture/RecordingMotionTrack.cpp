#include "recorder/capture/RecordingMotionTrack.h"

#include "foundation/AtomicFile.h"
#include "foundation/FileDescriptor.h"
#include "foundation/Json.h"
#include "foundation/SafeFileRead.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/capture/RecordingMotionLimits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace pierlane {

namespace {

const QString samplesKey = QStringLiteral("samples");
const QString smoothKey = QStringLiteral("smoothInterpolation");
const QString pointersKey = QStringLiteral("pointerSamples");
const QString hiddenKey = QStringLiteral("sourceCursorHidden");

// A sidecar nests an object in a list in the track: three levels. The item
// bound lets through the largest lists a valid sidecar can hold (a camera
// sample counts five items, a pointer sample seven) and stops a file of
// nothing but tiny values before the parser builds millions of them.
constexpr int sidecarDepth = 3;
constexpr qsizetype sidecarItems = maximumMotionSamples * 12 + 64;

// Fritsch and Butland's slope of one component at sample k, which keeps the
// curve monotone between samples; the end samples take the secant of the
// segment being evaluated.
double monotoneSlope(const std::vector<RecordingMotionSample>& s, size_t k, double secant,
                     double RecordingMotionSample::*component)
{
    if (k == 0 || k + 1 >= s.size())
        return secant;
    const double h0 = s[k].time - s[k - 1].time;
    const double h1 = s[k + 1].time - s[k].time;
    if (!(h0 > 0.0) || !(h1 > 0.0))
        return 0.0;
    const double d0 = (s[k].*component - s[k - 1].*component) / h0;
    const double d1 = (s[k + 1].*component - s[k].*component) / h1;
    if (!(d0 * d1 > 0.0))
        return 0.0;
    const double w1 = 2.0 * h1 + h0;
    const double w2 = h1 + 2.0 * h0;
    return (w1 + w2) / (w1 / d0 + w2 / d1);
}

bool cameraSamplesInBounds(const std::vector<RecordingMotionSample>& samples)
{
    double previous = 0.0;
    for (const RecordingMotionSample& s : samples) {
        if (!std::isfinite(s.time) || !std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.zoom))
            return false;
        if (s.time < 0.0 || s.time < previous)
            return false;
        if (s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0 || s.zoom < 1.0 || s.zoom > 2.0)
            return false;
        previous = s.time;
    }
    return true;
}

[[noreturn]] void throwSystemError(int code, const char* what)
{
    throw std::system_error(code, std::generic_category(), what);
}

// The sidecar's bytes: compact JSON, numbers in their shortest exact form. A
// camera value JSON cannot hold is refused here rather than written as null.
QByteArray encodedSidecar(const RecordingMotionTrack& track)
{
    for (const RecordingMotionSample& s : track.samples) {
        if (!std::isfinite(s.time) || !std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.zoom))
            throw std::domain_error("A camera sample holds a number that is not finite.");
    }
    return QJsonDocument(track.toJson()).toJson(QJsonDocument::Compact);
}

// Creates `path` exclusively and writes and flushes all of `bytes`; on any
// failure nothing is left at `path`.
void writeNewFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    OwnedDescriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644));
    if (!fd.isOpen())
        throwSystemError(errno, "Could not create the staged sidecar");
    int failure = 0;
    if (!FileDescriptor::writeAll(fd.get(), bytes, &failure) && failure == 0)
        failure = EIO;
    // The sidecar must be on disk before its name is.
    if (failure == 0 && ::fsync(fd.get()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(name.constData());
        throwSystemError(failure, "Could not write the staged sidecar");
    }
}

} // namespace

QJsonObject RecordingMotionSample::toJson() const
{
    return QJsonObject{
        {QStringLiteral("time"), time},
        {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},
        {QStringLiteral("zoom"), zoom},
    };
}

RecordingMotionSample RecordingMotionSample::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("camera sample"));
    return RecordingMotionSample{
        json::requiredDouble(o, QStringLiteral("time")),
        json::requiredDouble(o, QStringLiteral("x")),
        json::requiredDouble(o, QStringLiteral("y")),
        json::requiredDouble(o, QStringLiteral("zoom")),
    };
}

QJsonObject RecordingMotionTrack::toJson() const
{
    QJsonArray cameras;
    for (const RecordingMotionSample& s : samples)
        cameras.append(s.toJson());
    QJsonObject o{{samplesKey, cameras}};
    if (smoothInterpolation)
        o.insert(smoothKey, *smoothInterpolation);
    if (pointerSamples) {
        QJsonArray pointers;
        for (const RecorderCursorSample& s : *pointerSamples)
            pointers.append(s.toJson());
        o.insert(pointersKey, pointers);
    }
    if (sourceCursorHidden)
        o.insert(hiddenKey, *sourceCursorHidden);
    return o;
}

RecordingMotionTrack RecordingMotionTrack::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("motion track"));
    RecordingMotionTrack track;
    const QJsonArray cameras = json::requiredArray(o, samplesKey);
    track.samples.reserve(static_cast<size_t>(cameras.size()));
    for (const QJsonValue& v : cameras)
        track.samples.push_back(RecordingMotionSample::fromJson(v));
    track.smoothInterpolation = json::optionalBool(o, smoothKey);
    if (auto stored = json::optionalValue(o, pointersKey)) {
        const QJsonArray pointers = json::toArray(*stored, pointersKey);
        std::vector<RecorderCursorSample> list;
        list.reserve(static_cast<size_t>(pointers.size()));
        for (const QJsonValue& v : pointers)
            list.push_back(RecorderCursorSample::fromJson(v));
        track.pointerSamples = std::move(list);
    }
    track.sourceCursorHidden = json::optionalBool(o, hiddenKey);
    return track;
}

RecordingMotionSample RecordingMotionTrack::value(double t) const
{
    const std::vector<RecordingMotionSample>& s = samples;
    if (s.empty())
        return RecordingMotionSample{t, 0.5, 0.5, 1.0};
    // A time that is not a number is before anything.
    if (std::isnan(t) || t <= s.front().time)
        return s.front();
    if (t >= s.back().time)
        return s.back();
    // Not before the first and not after the last, so t is finite here.
    size_t lo = 0;
    size_t hi = s.size() - 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (t > s[mid].time)
            lo = mid;
        else
            hi = mid;
    }
    const double h = s[hi].time - s[lo].time;
    const double f = std::clamp((t - s[lo].time) / (h < 0.0001 ? 0.0001 : h), 0.0, 1.0);

    RecordingMotionSample result{t, 0, 0, 0};
    for (double RecordingMotionSample::*component :
         {&RecordingMotionSample::x, &RecordingMotionSample::y, &RecordingMotionSample::zoom}) {
        const double p0 = s[lo].*component;
        const double p1 = s[hi].*component;
        if (smoothInterpolation.value_or(false)) {
            if (h > 0.0) {
                const double secant = (p1 - p0) / h;
                const double m0 = monotoneSlope(s, lo, secant, component);
                const double m1 = monotoneSlope(s, hi, secant, component);
                const double f2 = f * f;
                const double f3 = f2 * f;
                result.*component = (2 * f3 - 3 * f2 + 1) * p0 + (f3 - 2 * f2 + f) * h * m0 +
                                    (3 * f2 - 2 * f3) * p1 + (f3 - f2) * h * m1;
            } else {
                result.*component = p1;
            }
        } else {
            result.*component = p0 + (p1 - p0) * f;
        }
    }
    return result;
}

QString RecordingMotionTrack::sidecarPath(const QString& videoPath)
{
    return videoPath + QStringLiteral(".pierlane-motion.json");
}

void RecordingMotionTrack::save(const QUrl& video, const NoReplacePublish::Linker& linker) const
{
    const bool noPointers = !pointerSamples || pointerSamples->empty();
    if (samples.empty() && noPointers)
        return;
    if (samples.size() > static_cast<size_t>(maximumMotionSamples) || !video.isLocalFile() ||
        !RecorderCursorSample::valid(pointerSamples ? *pointerSamples : std::vector<RecorderCursorSample>{}))
        throw RecordingException(RecordingError::save());
    const QByteArray bytes = encodedSidecar(*this);
    if (bytes.size() > maximumMotionSidecarBytes)
        throw RecordingException(RecordingError::save());

    const QString target = sidecarPath(video.toLocalFile());
    const QString folder = QFileInfo(target).absolutePath();
    const QString staged = QDir(folder).filePath(QStringLiteral(".pierlane-motion-") + json::uuidText(QUuid::createUuid()) +
                                                 QStringLiteral(".tmp"));
    writeNewFile(staged, bytes);

    struct RemoveStaged {
        QByteArray name;
        ~RemoveStaged() { ::unlink(name.constData()); }
    } removeStaged{QFile::encodeName(staged)};

    errno = 0;
    if (linker(staged, target) != 0) {
        if (errno == EEXIST)
            throw NoReplacePublish::Exists();
        // A folder without hard links still takes an exclusive copy.
        NoReplacePublish::copyExclusively(staged, target);
    }
    AtomicFile::syncFolder(folder);
}

std::optional<RecordingMotionTrack> RecordingMotionTrack::load(const QUrl& video)
{
    if (!video.isLocalFile())
        return std::nullopt;
    // Opened without blocking, a regular file only and refused above the cap
    // before a byte is read: a FIFO or a device put at this name can neither
    // hang the editor nor feed it without end.
    const std::optional<QByteArray> bytes =
        SafeFileRead::readRegularFile(sidecarPath(video.toLocalFile()), maximumMotionSidecarBytes);
    if (!bytes)
        return std::nullopt;
    return fromSidecar(*bytes);
}

std::optional<RecordingMotionTrack> RecordingMotionTrack::fromSidecar(const QByteArray& bytes)
{
    if (bytes.size() > maximumMotionSidecarBytes || !json::withinLimits(bytes, sidecarDepth, sidecarItems))
        return std::nullopt;
    RecordingMotionTrack track;
    try {
        track = fromJson(json::parseObject(bytes));
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
    const std::vector<RecorderCursorSample> noPointers;
    const std::vector<RecorderCursorSample>& pointers = track.pointerSamples ? *track.pointerSamples : noPointers;
    if (track.samples.empty() && pointers.empty())
        return std::nullopt;
    if (track.samples.size() > static_cast<size_t>(maximumMotionSamples))
        return std::nullopt;
    if (!RecorderCursorSample::valid(pointers) || !cameraSamplesInBounds(track.samples))
        return std::nullopt;
    return track;
}

} // namespace pierlane
