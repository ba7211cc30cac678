#include "recorder/editing/VideoEditModel.h"

#include "platform/MediaComposition.h"
#include "recorder/editing/VideoEditPlaybackObservation.h"
#include "recorder/editing/VideoEditTimelineMath.h"
#include "recorder/render/RecorderTextFrames.h"

#include <QPointer>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>

// Playback of the preview: exact seeks whose completions carry a generation
// (a newer seek or a pause makes an older completion harmless), frame steps,
// the trim edges and the filmstrip's thumbnails.

namespace pierlane {

namespace {

constexpr int thumbnailCount = 12;
// Thumbnails fit this box, the picture's proportions kept.
constexpr int thumbnailWidth = 240;
constexpr int thumbnailHeight = 160;
// Nothing shorter plays or exports.
constexpr double shortestTrim = 0.1;

MediaTime trimTime(double seconds)
{
    return MediaTime::fromSeconds(seconds, MediaTime::trimTimescale);
}

// Where a frame of `asset` at `time` comes from: the file and its time. A
// file shows itself; a scene timeline shows the file of its first video
// track there.
std::optional<std::pair<QString, double>> shownSource(const MediaAsset& asset, MediaTime time)
{
    if (const auto* file = dynamic_cast<const MediaFileAsset*>(&asset))
        return std::pair(file->path(), time.seconds());
    if (const auto* composition = dynamic_cast<const MediaComposition*>(&asset)) {
        for (const MediaCompositionTrackTime& entry : composition->evaluate(time)) {
            if (entry.mediaType == MediaType::video && entry.shown && entry.shown->source)
                return std::pair(entry.shown->source->path(), entry.shown->sourceTime.seconds());
        }
    }
    return std::nullopt;
}

// Twelve frames of `asset`, the middle of each twelfth of `duration`, each
// decoded alone at most 240 × 160 and turned upright; a frame that cannot
// be made is left out. Ends early, with what it has, once cancelled.
std::vector<VideoEditThumbnail> thumbnailsOf(MediaAssetReader& reader, const std::shared_ptr<const MediaAsset>& asset,
                                             double duration, TaskCancellation& cancellation)
{
    RecorderTextFrameSettings settings;
    settings.maximumWidth = thumbnailWidth;
    settings.maximumHeight = thumbnailHeight;
    settings.appliesPreferredTrackTransform = true;
    settings.toleranceBefore = 0;
    settings.toleranceAfter = 0;
    const RecorderTextFrameSource frames = readerTextFrames(reader);
    std::map<QString, std::shared_ptr<RecorderTextFrameGenerator>> generators;
    // The generator at work, which a cancellation stops mid-frame.
    std::mutex runningMutex;
    std::shared_ptr<RecorderTextFrameGenerator> running;
    const auto setRunning = [&](std::shared_ptr<RecorderTextFrameGenerator> generator) {
        std::lock_guard lock(runningMutex);
        running = std::move(generator);
    };
    const TaskCancellation::Registration stop = cancellation.onCancel([&] {
        std::lock_guard lock(runningMutex);
        if (running)
            running->cancelAllRequests();
    });

    std::vector<VideoEditThumbnail> thumbnails;
    for (int index = 0; index < thumbnailCount; ++index) {
        if (cancellation.isCancelled())
            break;
        const MediaTime at = trimTime((index + 0.5) * duration / thumbnailCount);
        const std::optional<std::pair<QString, double>> source = shownSource(*asset, at);
        if (!source)
            continue;
        std::shared_ptr<RecorderTextFrameGenerator>& generator = generators[source->first];
        if (!generator)
            generator = frames(source->first, settings);
        setRunning(generator);
        if (cancellation.isCancelled())
            break;
        const RecorderTextFrame frame = generator->frame(source->second);
        if (frame.status == RecorderTextFrame::Status::delivered && !frame.image.isNull())
            thumbnails.push_back({index, frame.image});
    }
    setRunning(nullptr);
    return thumbnails;
}

} // namespace

void VideoEditModel::installPlaybackObservation()
{
    // The observation goes before the model's other members, so it may
    // call back into them.
    m_observation = std::make_unique<VideoEditPlaybackObservation>(*m_player, [this] { refreshPlayhead(); });
}

void VideoEditModel::refreshPlayhead()
{
    // An exact seek is on its way: the player's time is not yet the one asked.
    if (m_isSeeking)
        return;
    const double playhead = VideoEditTimelineMath::clampedTime(m_player->currentTime().seconds(), m_duration);
    if (playhead != m_playhead)
        publish(m_playhead, playhead);
    const bool playing = m_player->rate() > 0;
    if (playing != m_isPlaying)
        publish(m_isPlaying, playing);
}

void VideoEditModel::seek(double time, bool playAfterSeek)
{
    if (!(m_duration > 0) || !m_player->hasCurrentItem())
        return;
    m_player->pause();
    publish(m_isPlaying, false);

    m_seekGeneration = QUuid::createUuid();
    const QUuid token = m_seekGeneration;
    m_isSeeking = true;
    publish(m_isPlaying, playAfterSeek);

    const double target = VideoEditTimelineMath::clampedTime(time, m_duration);
    publish(m_playhead, target);
    // Played from here, it stops at the trim's end by itself.
    m_player->setForwardPlaybackEndTime(playAfterSeek ? trimTime(m_trimEnd) : MediaTime::invalid());

    QPointer<VideoEditModel> self(this);
    m_player->seek(trimTime(target), [self, token, playAfterSeek](bool finished) {
        // Never inside the player's own call: a pause cancelling the seek is
        // still on its way out.
        QMetaObject::invokeMethod(
            self.data(),
            [self, token, playAfterSeek, finished] {
                if (!self || self->m_seekGeneration != token)
                    return;
                self->m_isSeeking = false;
                if (finished && playAfterSeek)
                    self->m_player->play();
                else
                    self->publish(self->m_isPlaying, false);
            },
            Qt::QueuedConnection);
    });
}

void VideoEditModel::togglePlayback()
{
    if (isBusy() || !validTrim())
        return;
    if (!m_isPlaying && m_player->rate() == 0) {
        const bool inside = m_playhead >= m_trimStart && m_playhead < m_trimEnd - 0.001;
        seek(inside ? m_playhead : m_trimStart, true);
        return;
    }
    pause();
}

void VideoEditModel::stepFrame(int count)
{
    if (isBusy() || !m_player->hasCurrentItem())
        return;
    pause();
    m_player->setForwardPlaybackEndTime(MediaTime::invalid());
    const bool backward = count < 0;
    // The player steps on its composition's frame grid once it has shown a
    // frame of the item; before that (or after it failed) a seek by one
    // frame of the source's rate does.
    if (m_player->status() == MediaPlayer::Status::readyToPlay) {
        m_player->step(backward ? -1 : 1);
        return;
    }
    const double step = m_frameRate > 0 ? 1.0 / double(m_frameRate) : 1.0 / 30.0;
    seek(backward ? m_playhead - step : m_playhead + step, false);
}

void VideoEditModel::setTrim(double time, bool isStart, bool preview)
{
    if (isBusy())
        return;
    const double start = m_trimStart;
    const double end = m_trimEnd;
    const double duration = m_duration;
    double edge = 0;
    if (std::isfinite(duration) && duration >= shortestTrim) {
        const double value = VideoEditTimelineMath::clampedTime(time, duration);
        if (isStart) {
            double upper = std::isfinite(end) && end >= 0 ? std::min(end, duration) - shortestTrim : 0;
            upper = upper > 0 ? std::nextafter(upper, -std::numeric_limits<double>::infinity()) : 0;
            edge = std::min(upper, value);
        } else {
            double lower = std::isfinite(start) && start >= 0 ? std::min(start, duration) + shortestTrim : shortestTrim;
            if (!std::isinf(lower))
                lower = std::nextafter(lower, std::numeric_limits<double>::infinity());
            edge = std::min(duration, std::max(value, lower));
        }
    }
    if (isStart)
        setTrimStart(edge);
    else
        setTrimEnd(edge);
    if (preview)
        seek(edge, false);
}

bool VideoEditModel::hasTrim() const
{
    // A start that is not a number counts as trimmed.
    if (!(m_trimStart == 0))
        return true;
    return m_trimEnd != m_duration;
}

void VideoEditModel::resetTrim()
{
    setTrimStart(0);
    setTrimEnd(m_duration);
    m_player->setForwardPlaybackEndTime(MediaTime::invalid());
}

double VideoEditModel::playerVolume() const
{
    return m_player->volume();
}

void VideoEditModel::setPlayerVolume(double volume)
{
    // Not clamped: the transport's slider keeps it within 0...1.
    m_player->setVolume(float(volume));
}

void VideoEditModel::loadThumbnails(std::shared_ptr<const MediaAsset> asset, const QUuid& token)
{
    cancelTask(m_thumbnailTask);
    if (!asset)
        return;
    const double duration = m_duration;
    MediaAssetReader* reader = m_services.reader;
    m_thumbnailTask = VideoEditTask::start<std::vector<VideoEditThumbnail>>(
        this, m_services.pool,
        [reader, asset = std::move(asset), duration](TaskCancellation& cancellation) {
            return thumbnailsOf(*reader, asset, duration, cancellation);
        },
        [this, token](VideoEditTask::Outcome<std::vector<VideoEditThumbnail>> made) {
            m_thumbnailTask.reset();
            if (m_generation != token)
                return;
            if (auto* thumbnails = std::get_if<std::vector<VideoEditThumbnail>>(&made))
                publish(m_thumbnails, std::move(*thumbnails));
        },
        m_backendWork);
}

} // namespace pierlane
