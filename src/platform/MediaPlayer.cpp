#include "platform/MediaPlayer.h"

#include "platform/AudioOutput.h"
#include "platform/MediaAssetReader.h"
#include "platform/MediaAudioMixer.h"
#include "platform/MediaComposition.h"
#include "platform/MediaVideoCompositor.h"

#include <QPainter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>

namespace pierlane {

namespace {

constexpr int mixSampleRate = 48000;
constexpr int mixChannels = 2;
// Sound written ahead of what is heard: enough to ride out a busy moment,
// little enough that a pause or a seek is heard at once.
constexpr qint64 audioLeadFrames = mixSampleRate / 10;
constexpr int audioChunkFrames = 1024;
constexpr int tickMilliseconds = 5;
// The frames after a landed picture are made once nothing new was asked for
// this long: a drag asks every 16 ms or so, and a cache frame being made
// would hold up its next move.
constexpr auto cacheAheadQuiet = std::chrono::milliseconds(25);
// A newer request this far on from the picture being decoded is reached
// by decoding on (a take has a key frame every second), and the picture on
// the way shows meanwhile; one farther on, or behind, abandons it.
const MediaTime onTheWay = MediaTime::fromRational(1, 1);
// A place a drag left longer ago than a frame of a 30 Hz preview is no
// longer worth showing on the way: converting it would only hold up the
// place the drag is at.
constexpr qint64 passedFreshFor = qint64(33) * 1000 * 1000;

// Thrown out of a picture's decoding that a newer request overtook.
struct Abandoned {};

// An opaque frame as the cache keeps it, at three bytes a pixel instead of
// four: a third more places a drag passed stay for its way back. Made on
// the cache thread.
QImage compacted(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 ? image.convertToFormat(QImage::Format_RGB888) : image;
}

// A cached frame as it is shown.
QImage expanded(const QImage& image)
{
    return image.format() == QImage::Format_RGB888 ? image.convertToFormat(QImage::Format_RGB32) : image;
}

const MediaTime zeroTime = MediaTime::fromRational(0, MediaTime::renderTimescale);

// A drag asks for pictures faster than one thread decodes them (a move of
// a fifth of a second every 16 ms is six pictures): the player's readers
// decode with more threads than an export's, which runs several at once.
int scrubDecoderThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

// Whole frames of `frame` in `time`, rounded down (times before zero count
// as zero).
qint64 frameIndex(MediaTime time, MediaTime frame)
{
    if (!time.isNumeric() || !frame.isNumeric() || frame.value <= 0 || time.value <= 0)
        return 0;
    return qint64((__int128(time.value) * frame.timescale) / (__int128(time.timescale) * frame.value));
}

MediaTime frameStart(qint64 index, MediaTime frame)
{
    return MediaTime::fromRational(index * frame.value, frame.timescale);
}

// The standard composing, for compositions without a compositor of their
// own: the instruction's layers, the first on top, each turned by its
// transform, over the background colour.
class StandardCompositor final : public MediaVideoCompositor {
public:
    void startRequest(std::shared_ptr<MediaVideoCompositionRequest> request) override
    {
        const auto* instruction
            = dynamic_cast<const MediaVideoCompositionInstruction*>(request->videoCompositionInstruction().get());
        if (!instruction) {
            request->finishWithError(QStringLiteral("The video could not be composed."));
            return;
        }
        if (std::optional<QImage> whole = wholeSource(*request, *instruction)) {
            request->finish(std::move(*whole));
            return;
        }
        QImage frame = request->newFrame();
        QPainter painter(&frame);
        painter.fillRect(frame.rect(), instruction->backgroundColor());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const auto& layers = instruction->layerInstructions();
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
            const std::optional<QImage> source = request->sourceFrame(layer->trackID());
            if (!source)
                continue;
            painter.setTransform(layer->transform(request->compositionTime()));
            painter.drawImage(0, 0, *source);
        }
        painter.end();
        request->finish(std::move(frame));
    }
    void cancelAllPendingRequests() override {}

private:
    // A single unturned layer whose opaque picture fills the frame is the
    // frame, pixel for pixel: it is passed on without drawing it again.
    static std::optional<QImage> wholeSource(const MediaVideoCompositionRequest& request,
                                             const MediaVideoCompositionInstruction& instruction)
    {
        const auto& layers = instruction.layerInstructions();
        if (layers.size() != 1 || !layers.front().transform(request.compositionTime()).isIdentity())
            return std::nullopt;
        std::optional<QImage> source = request.sourceFrame(layers.front().trackID());
        if (!source || source->format() != QImage::Format_RGB32 || source->size() != request.renderSize())
            return std::nullopt;
        return source;
    }
};

// What each track of `asset` shows at `time`: a composition says it; a file
// shows its own tracks where they lie.
std::vector<MediaCompositionTrackTime> trackTimes(const std::shared_ptr<const MediaAsset>& asset, MediaTime time)
{
    if (const auto* composition = dynamic_cast<const MediaComposition*>(asset.get()))
        return composition->evaluate(time);
    std::vector<MediaCompositionTrackTime> times;
    const auto file = std::dynamic_pointer_cast<const MediaFileAsset>(asset);
    if (!file)
        return times;
    for (const MediaAssetTrack& track : file->tracks()) {
        MediaCompositionTrackTime entry{track.trackID, track.mediaType, std::nullopt};
        if (track.timeRange.containsTime(time))
            entry.shown = MediaCompositionSourceTime{file, track.trackID, time, 0, track.timeRange, 1};
        times.push_back(entry);
    }
    return times;
}

} // namespace


// The item's workers: one thread decodes and composes pictures, one mixes
// and writes sound. The main thread talks to them through the fields under
// `mutex`.
struct MediaPlayer::Pipeline {
    struct Job {
        MediaTime time;
        quint64 seekToken = 0;
        // The main thread's number of the request; later ones are higher.
        quint64 serial = 0;
        bool cacheOnly = false;
        // When it was asked for, on the player's clock.
        qint64 asked = 0;
    };
    // One source track's reader and the pictures around the last time read.
    struct TrackReader {
        std::unique_ptr<MediaVideoFrameReader> reader;
        std::optional<MediaDecodedVideoFrame> current;
        std::optional<MediaDecodedVideoFrame> next;
        bool ended = false;
    };

    Pipeline(const MediaPlayerItem& playerItem, MediaAssetReader& assetReader, MediaAudioTimeStretch& timeStretch,
             AudioOutput* audioOutput, Clock playerClock, std::function<void(FrameResult)> deliverFrame)
        : item(playerItem)
        , reader(assetReader)
        , stretch(timeStretch)
        , output(audioOutput)
        , clock(std::move(playerClock))
        , deliver(std::move(deliverFrame))
    {
        compositor = item.videoComposition.customVideoCompositor ? item.videoComposition.customVideoCompositor()
                                                                 : nullptr;
        if (!compositor)
            compositor = std::make_unique<StandardCompositor>();
        frame = item.videoComposition.frameDuration.isNumeric() && item.videoComposition.frameDuration.value > 0
            ? item.videoComposition.frameDuration
            : MediaTime::fromRational(1, 30);
        duration = item.asset ? item.asset->duration() : zeroTime;
        videoThread = std::thread([this] { runVideo(); });
        cacheThread = std::thread([this] { runCache(); });
        if (output)
            audioThread = std::thread([this] { runAudio(); });
    }

    ~Pipeline()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        {
            std::lock_guard lock(cacheMutex);
        }
        cacheWake.notify_all();
        compositor->cancelAllPendingRequests();
        videoThread.join();
        cacheThread.join();
        if (audioThread.joinable())
            audioThread.join();
        if (output && audioStarted)
            output->stop();
    }

    // Main thread.
    void askFrame(MediaTime time, quint64 seekToken, quint64 serial)
    {
        {
            std::lock_guard lock(mutex);
            exact.push_back({time, seekToken, serial, false, clock()});
        }
        wake.notify_all();
    }
    quint64 startPlaying(MediaTime from, bool withSound, float volume)
    {
        {
            std::lock_guard lock(mutex);
            ++playRun;
            playing = true;
            cacheJobs.clear();
            playNext = frameStart(frameIndex(from, frame), frame);
            playhead = from;
            ahead = 0;
            audioPlaying = withSound;
            audioFrame = qint64(std::llround(from.seconds() * mixSampleRate));
            audioVolume = volume;
            ++audioRun;
        }
        audioFailed = false;
        audioRunning = false;
        wake.notify_all();
        return playRun;
    }
    void stopPlaying()
    {
        {
            std::lock_guard lock(mutex);
            playing = false;
            audioPlaying = false;
            ++playRun;
            ++audioRun;
        }
        audioRunning = false;
        wake.notify_all();
    }
    void advance(MediaTime time, int consumed)
    {
        {
            std::lock_guard lock(mutex);
            playhead = time;
            ahead = std::max(0, ahead - consumed);
        }
        wake.notify_all();
    }
    void setVolume(float volume)
    {
        std::lock_guard lock(mutex);
        audioVolume = volume;
    }

    void runVideo()
    {
        for (;;) {
            Job job;
            quint64 run = 0;
            std::vector<quint64> overtaken;
            std::vector<Passing> passingNow;
            {
                std::unique_lock lock(mutex);
                while (!stopping && exact.empty() && !(playing && ahead < readAheadFrames)) {
                    if (playing || cacheJobs.empty())
                        wake.wait(lock);
                    else if (std::chrono::steady_clock::now() < cacheNotBefore)
                        wake.wait_until(lock, cacheNotBefore);
                    else
                        break;
                }
                if (stopping)
                    return;
                if (!exact.empty()) {
                    // Only the newest picture asked for is made: the main
                    // thread has moved on from the older ones.
                    job = exact.back();
                    exact.pop_back();
                    for (const Job& older : exact) {
                        if (older.seekToken != 0)
                            overtaken.push_back(older.seekToken);
                        passingNow.push_back({older.time, older.serial, older.asked});
                    }
                    exact.clear();
                    cacheJobs.clear();
                } else if (playing && ahead < readAheadFrames) {
                    // Frames whose moment has passed are not made at all.
                    const MediaTime due = frameStart(frameIndex(playhead, frame), frame);
                    if (playNext < due)
                        playNext = due;
                    if (playNext >= duration) {
                        playing = false;
                        continue;
                    }
                    job.time = playNext;
                    playNext = playNext + frame;
                    ++ahead;
                    run = playRun;
                } else if (!playing && !cacheJobs.empty()) {
                    job = cacheJobs.front();
                    cacheJobs.pop_front();
                } else {
                    continue;
                }
            }
            for (quint64 token : overtaken) {
                FrameResult skipped;
                skipped.seekToken = token;
                skipped.overtaken = true;
                if (!stopping)
                    deliver(std::move(skipped));
            }
            passing = std::move(passingNow);
            {
                std::lock_guard lock(mutex);
                working = job;
                workingPlays = run != 0;
            }
            FrameResult result = compose(job.time);
            heldPeak = std::max(heldPeak.load(), heldBytes());
            if (result.overtaken) {
                // Abandoned for a newer request: the seek it answered is
                // overtaken; a frame made for the cache or a playing run
                // that has moved on is not missed.
                if (job.seekToken != 0 && !stopping) {
                    FrameResult skipped;
                    skipped.seekToken = job.seekToken;
                    skipped.overtaken = true;
                    deliver(std::move(skipped));
                } else if (run != 0 && !stopping) {
                    FrameResult skipped;
                    skipped.time = job.time;
                    skipped.playRun = run;
                    deliver(std::move(skipped));
                }
                continue;
            }
            result.seekToken = job.seekToken;
            result.serial = job.serial;
            result.playRun = run;
            result.cacheOnly = job.cacheOnly;
            if (run == 0 && !job.cacheOnly && result.error.isEmpty()) {
                // The frames after a landed picture, while nothing else is
                // asked: the decoder is already there, and a step forward
                // or a short scrub finds them ready.
                std::lock_guard lock(mutex);
                if (exact.empty() && !playing) {
                    cacheNotBefore = std::chrono::steady_clock::now() + cacheAheadQuiet;
                    for (int i = 1; i <= cacheAheadFrames; ++i) {
                        const MediaTime next = frameStart(frameIndex(job.time, frame) + i, frame);
                        if (next < duration)
                            cacheJobs.push_back({next, 0, job.serial, true});
                    }
                }
            }
            if (run == 0 && result.error.isEmpty()) {
                deliverForTheCache(std::move(result));
                continue;
            }
            if (!stopping)
                deliver(std::move(result));
        }
    }

    // Hands on a picture made alone (unless made for the cache only), and
    // then the form the cache keeps it in, converted on the cache thread:
    // the picture shows, and the next one is decoded, without waiting for
    // its conversion.
    void deliverForTheCache(FrameResult result)
    {
        if (stopping)
            return;
        FrameResult kept;
        kept.time = result.time;
        kept.serial = result.serial;
        kept.cacheOnly = true;
        kept.image = result.image;
        if (!result.cacheOnly)
            deliver(std::move(result));
        if (kept.image.isNull() || stopping)
            return;
        {
            std::lock_guard lock(cacheMutex);
            if (toCache.size() < cachePendingAtMost) {
                toCache.push_back(std::move(kept));
                qint64 waiting = 0;
                for (const FrameResult& picture : toCache)
                    waiting += picture.image.sizeInBytes();
                waitingPeak = std::max(waitingPeak.load(), waiting);
                cacheWake.notify_one();
                return;
            }
        }
        // The cache thread is behind: this one is converted here, which
        // holds the pictures waiting for it to a few.
        deliverCompacted(std::move(kept));
    }

    void deliverCompacted(FrameResult kept)
    {
        kept.cacheImage = compacted(kept.image);
        kept.image = QImage();
        if (!stopping)
            deliver(std::move(kept));
    }

    void runCache()
    {
        for (;;) {
            FrameResult kept;
            {
                std::unique_lock lock(cacheMutex);
                cacheWake.wait(lock, [this] { return stopping || !toCache.empty(); });
                if (stopping)
                    return;
                kept = std::move(toCache.front());
                toCache.pop_front();
            }
            deliverCompacted(std::move(kept));
        }
    }

    // Whether `time` lies past the picture after the current one, so that
    // reading the pictures one by one would convert pictures never shown:
    // the reader's seek gets there without (it decodes on from where it
    // stands when that is quicker than going back to a key frame).
    static bool pastNext(const TrackReader& track, MediaTime time)
    {
        const MediaDecodedVideoFrame& last = track.next ? *track.next : *track.current;
        if (!last.duration.isNumeric() || last.duration.value <= 0)
            return (time - last.presentationTime).seconds() > 1.0;
        // Without the next picture yet, the current one's length stands in
        // for the next one's.
        const MediaTime end = last.presentationTime + last.duration;
        return track.next ? time >= end : time >= end + last.duration;
    }

    // Whether the picture being made is no longer wanted: a newer request
    // asks for a place that decoding on would not pass soon. A frame for
    // the cache or a playing run gives way to any request. Asked by the
    // readers between the pictures a seek decodes.
    bool overtakenElsewhere()
    {
        if (stopping)
            return true;
        std::lock_guard lock(mutex);
        if (exact.empty())
            return false;
        if (working.cacheOnly || workingPlays)
            return true;
        const MediaTime newer = exact.back().time;
        return newer < working.time || newer - working.time > onTheWay;
    }

    // Composes the key frame a far seek went back to at the composition
    // time it shows at, and hands it on as a stand-in for the picture the
    // seek decodes on to; nothing when the scene it belongs to starts after
    // it, or when no frame of the composition's grid shows it.
    void offerStandIn(const MediaDecodedVideoFrame& key)
    {
        if (!standIn || stopping || key.image.isNull())
            return;
        const MediaCompositionSourceTime& shown = *standIn->shown;
        const double rate = shown.rate > 0 ? shown.rate : 1;
        const MediaTime at = standIn->time
            - MediaTime::fromSeconds((shown.sourceTime - key.presentationTime).seconds() / rate,
                                     MediaTime::renderTimescale);
        if (at < shown.targetRange.start || at < zeroTime)
            return;
        qint64 index = frameIndex(at, frame);
        if (frameStart(index, frame) < at)
            ++index;
        const MediaTime shownAt = frameStart(index, frame);
        if ((shownAt - at).seconds() * rate >= key.duration.seconds() || shownAt >= standIn->time)
            return;
        const auto instruction = item.videoComposition.instruction(shownAt);
        if (!instruction)
            return;
        std::optional<MediaVideoCompositionRequest::Outcome> outcome = composeFrame(
            *compositor, shownAt, instruction, {{standIn->trackID, key.image}}, item.videoComposition.renderSize,
            [this] { return stopping.load(); }, MediaCompositionStop::abandon);
        if (!outcome || outcome->kind != MediaVideoCompositionRequest::Outcome::Kind::frame || stopping)
            return;
        FrameResult result;
        result.time = shownAt;
        result.image = std::move(outcome->frame);
        result.serial = working.serial;
        result.standIn = true;
        deliverForTheCache(std::move(result));
    }

    // Whether the picture shown from `at` for `length` (of the source the
    // working picture is made of) is the one an overtaken request's place
    // shows: a seek on its way passes it, and it is made at that place.
    bool wantsPassed(MediaTime at, MediaTime length)
    {
        passedMatch.reset();
        if (!standIn || stopping || passing.empty() || !length.isNumeric() || length.value <= 0)
            return false;
        {
            // A newer request is waiting already: the picture thread is
            // behind the drag, and a place it left shown late is worth
            // less than the newest place shown sooner.
            std::lock_guard lock(mutex);
            if (!exact.empty())
                return false;
        }
        const MediaCompositionSourceTime& shown = *standIn->shown;
        const qint64 now = clock();
        for (std::size_t i = 0; i < passing.size(); ++i) {
            const MediaTime place = passing[i].time;
            if (!shown.targetRange.containsTime(place) || now - passing[i].asked > passedFreshFor)
                continue;
            const MediaTime source = shown.rate == 1
                ? shown.sourceTime + (place - standIn->time)
                : shown.sourceTime
                    + MediaTime::fromSeconds((place - standIn->time).seconds() * shown.rate,
                                             MediaTime::renderTimescale);
            if (at <= source && source < at + length) {
                passedMatch = i;
                return true;
            }
        }
        return false;
    }

    // Composes the picture wantsPassed() asked for at the overtaken
    // request's place and hands it on as that request's picture.
    void offerPassed(const MediaDecodedVideoFrame& picture)
    {
        if (!passedMatch || !standIn || stopping || picture.image.isNull())
            return;
        const Passing place = passing[*passedMatch];
        passing.erase(passing.begin() + std::ptrdiff_t(*passedMatch));
        passedMatch.reset();
        const auto instruction = item.videoComposition.instruction(place.time);
        // Only a place made of this one source alone.
        if (!instruction || instruction->requiredSourceTrackIDs() != std::vector<MediaTrackID>{standIn->trackID})
            return;
        std::optional<MediaVideoCompositionRequest::Outcome> outcome = composeFrame(
            *compositor, place.time, instruction, {{standIn->trackID, picture.image}},
            item.videoComposition.renderSize, [this] { return stopping.load(); }, MediaCompositionStop::abandon);
        if (!outcome || outcome->kind != MediaVideoCompositionRequest::Outcome::Kind::frame || stopping)
            return;
        FrameResult result;
        result.time = place.time;
        result.image = std::move(outcome->frame);
        result.serial = place.serial;
        deliverForTheCache(std::move(result));
    }

    // The bytes of the decoded pictures the readers hold.
    qint64 heldBytes() const
    {
        qint64 bytes = 0;
        for (const auto& [key, track] : readers) {
            if (track.reader)
                bytes += track.reader->heldBytes();
        }
        return bytes;
    }

    // Whether `picture` is still the one shown at `time` (not before it).
    static bool covers(const MediaDecodedVideoFrame& picture, MediaTime time)
    {
        return picture.duration.isNumeric() && picture.duration.value > 0 && picture.presentationTime <= time
            && time < picture.presentationTime + picture.duration;
    }

    QImage sourcePicture(const MediaCompositionSourceTime& shown)
    {
        const auto key = std::make_pair(shown.source->path(), shown.sourceTrackID);
        TrackReader& track = readers[key];
        const MediaTime time = shown.sourceTime;
        if (!track.reader || !track.current || time < track.current->presentationTime || pastNext(track, time)) {
            if (!track.reader) {
                MediaVideoReadSettings settings;
                settings.keptDecodedBytes = keptDecodedBytes;
                settings.decoderThreads = scrubDecoderThreads();
                settings.interrupted = [this] { return overtakenElsewhere(); };
                settings.keyFrameReached = [this](const MediaDecodedVideoFrame& key) { offerStandIn(key); };
                settings.wantsPassedPicture = [this](MediaTime at, MediaTime length) { return wantsPassed(at, length); };
                settings.passedPicture = [this](const MediaDecodedVideoFrame& picture) { offerPassed(picture); };
                track.reader = reader.openVideo(*shown.source, shown.sourceTrackID, time, settings);
            }
            else
                track.reader->seek(time);
            track.current = track.reader->nextFrame();
            track.next.reset();
            // None after a seek is the end, or the seek was interrupted on
            // its way; it then goes on from where it stopped if asked again.
            if (!track.current && overtakenElsewhere())
                throw Abandoned{};
            track.ended = !track.current;
        }
        while (track.current) {
            // The picture shown covers the time: the one after it is not
            // read (and converted) until a later time needs it, so a seek
            // makes only its own picture.
            if (covers(*track.current, time))
                break;
            if (!track.next && !track.ended) {
                track.next = track.reader->nextFrame();
                track.ended = !track.next;
            }
            if (!track.next || track.next->presentationTime > time)
                break;
            track.current = std::move(track.next);
            track.next.reset();
        }
        return track.current ? track.current->image : QImage();
    }

    FrameResult compose(MediaTime time)
    {
        FrameResult result;
        result.time = time;
        const MediaVideoComposition& composition = item.videoComposition;
        const auto instruction = composition.instruction(time);
        if (!instruction) {
            QImage black(composition.renderSize, QImage::Format_RGB32);
            black.fill(Qt::black);
            result.image = black;
            return result;
        }
        std::map<MediaTrackID, QImage> sources;
        try {
            const std::vector<MediaCompositionTrackTime> times = trackTimes(item.asset, time);
            for (MediaTrackID id : instruction->requiredSourceTrackIDs()) {
                for (const MediaCompositionTrackTime& entry : times) {
                    if (entry.trackID != id || !entry.shown || entry.mediaType != MediaType::video)
                        continue;
                    // A far seek of a picture made of this one source shows
                    // the key frame it goes back to while it decodes on.
                    if (instruction->requiredSourceTrackIDs().size() == 1 && !working.cacheOnly && !workingPlays)
                        standIn = StandIn{time, id, &*entry.shown};
                    QImage picture = sourcePicture(*entry.shown);
                    standIn.reset();
                    if (!picture.isNull())
                        sources.emplace(id, std::move(picture));
                }
            }
        } catch (const MediaAssetError& error) {
            standIn.reset();
            result.error = error.message();
            return result;
        } catch (const Abandoned&) {
            standIn.reset();
            result.overtaken = true;
            return result;
        }
        // A compositor that is slow is waited for, but never past the item.
        std::optional<MediaVideoCompositionRequest::Outcome> outcome = composeFrame(
            *compositor, time, instruction, std::move(sources), composition.renderSize,
            [this] { return stopping.load(); }, MediaCompositionStop::abandon);
        if (!outcome)
            return result;
        switch (outcome->kind) {
        case MediaVideoCompositionRequest::Outcome::Kind::frame:
            result.image = std::move(outcome->frame);
            break;
        case MediaVideoCompositionRequest::Outcome::Kind::error:
            result.error = outcome->error;
            break;
        case MediaVideoCompositionRequest::Outcome::Kind::cancelled:
            break;
        }
        return result;
    }

    void runAudio()
    {
        std::unique_ptr<MediaAudioMixer> mixer;
        quint64 startedRun = 0;
        for (;;) {
            qint64 from = 0;
            float volume = 1;
            quint64 run = 0;
            {
                std::unique_lock lock(mutex);
                wake.wait_for(lock, std::chrono::milliseconds(tickMilliseconds),
                              [this] { return stopping || audioPlaying; });
                if (stopping)
                    return;
                if (!audioPlaying) {
                    if (audioStarted) {
                        output->stop();
                        audioStarted = false;
                    }
                    continue;
                }
                run = audioRun;
                from = audioFrame;
                volume = audioVolume;
            }
            if (run != startedRun) {
                startedRun = run;
                audioStarted = output->start({mixSampleRate, mixChannels});
                if (!audioStarted) {
                    audioFailed = true;
                    std::lock_guard lock(mutex);
                    audioPlaying = false;
                    continue;
                }
                audioRunning = true;
            }
            if (output->writtenFrames() - output->playedFrames() >= audioLeadFrames)
                continue;
            std::vector<float> samples;
            try {
                if (!mixer)
                    mixer = std::make_unique<MediaAudioMixer>(item.asset, item.audioMix, reader, stretch,
                                                              mixSampleRate, mixChannels);
                samples = mixer->mix(from, audioChunkFrames);
            } catch (const MediaAssetError&) {
                // Sound that cannot be read plays as silence; the pictures
                // say what is wrong.
                samples.assign(std::size_t(audioChunkFrames) * mixChannels, 0.0f);
            }
            for (float& sample : samples)
                sample *= volume;
            {
                std::lock_guard lock(mutex);
                if (run != audioRun)
                    continue;
                audioFrame = from + audioChunkFrames;
            }
            output->write(samples.data(), audioChunkFrames);
        }
    }

    MediaPlayerItem item;
    MediaAssetReader& reader;
    MediaAudioTimeStretch& stretch;
    AudioOutput* output;
    // The player's, asked on the main and the picture thread.
    Clock clock;
    std::function<void(FrameResult)> deliver;
    std::unique_ptr<MediaVideoCompositor> compositor;
    MediaTime frame;
    MediaTime duration;

    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopping = false;
    std::deque<Job> exact;
    // Frames made for the cache only, after the last exact one, from
    // cacheNotBefore on.
    std::deque<Job> cacheJobs;
    std::chrono::steady_clock::time_point cacheNotBefore;
    // The job the picture thread works on (written by it under `mutex`).
    Job working;
    // While a picture of one source is decoded for `working`: what a key
    // frame on its way would stand in for.
    struct StandIn {
        MediaTime time;
        MediaTrackID trackID;
        const MediaCompositionSourceTime* shown;
    };
    std::optional<StandIn> standIn;
    // The places of the requests the working one overtook (picture
    // thread's own): a picture decoded past on the way to its place that
    // one of them shows is made for it.
    struct Passing {
        MediaTime time;
        quint64 serial = 0;
        qint64 asked = 0;
    };
    std::vector<Passing> passing;
    std::optional<std::size_t> passedMatch;
    bool workingPlays = false;
    // The most the readers held after a picture.
    std::atomic<qint64> heldPeak = 0;
    // The most bytes of pictures that waited for the cache thread at once:
    // held as well, so the frame cache leaves room for them too.
    std::atomic<qint64> waitingPeak = 0;
    bool playing = false;
    quint64 playRun = 0;
    MediaTime playNext = zeroTime;
    MediaTime playhead = zeroTime;
    int ahead = 0;

    bool audioPlaying = false;
    quint64 audioRun = 0;
    qint64 audioFrame = 0;
    float audioVolume = 1;
    // The sound thread's own.
    bool audioStarted = false;
    // Read by the main thread's clock.
    std::atomic<bool> audioRunning = false;
    std::atomic<bool> audioFailed = false;

    // The picture thread's own.
    std::map<std::pair<QString, MediaTrackID>, TrackReader> readers;

    // Pictures made alone, waiting for the cache thread to convert them to
    // the form the cache keeps.
    std::mutex cacheMutex;
    std::condition_variable cacheWake;
    std::deque<FrameResult> toCache;
    static constexpr std::size_t cachePendingAtMost = 4;

    std::thread videoThread;
    std::thread cacheThread;
    std::thread audioThread;
};

MediaPlayer::MediaPlayer(MediaAssetReader& reader, MediaAudioTimeStretch& stretch, AudioOutput* output, Clock clock,
                         QObject* parent)
    : QObject(parent)
    , m_reader(reader)
    , m_stretch(stretch)
    , m_output(output)
    , m_clock(std::move(clock))
{
    if (!m_clock) {
        m_clock = [] {
            return qint64(
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                    .count());
        };
    }
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_ticker.setInterval(tickMilliseconds);
    connect(&m_ticker, &QTimer::timeout, this, &MediaPlayer::tick);
}

MediaPlayer::~MediaPlayer()
{
    m_pipeline.reset();
    finishSeeks(false, ~quint64(0));
}

void MediaPlayer::replaceCurrentItem(std::optional<MediaPlayerItem> item)
{
    const bool wasPlaying = m_rate > 0;
    if (wasPlaying)
        stopPlaying();
    finishSeeks(false, ~quint64(0));
    m_pipeline.reset();
    m_item = std::move(item);
    ++m_generation;
    m_cache.clear();
    m_cacheBytes = 0;
    m_pausedTime = zeroTime;
    m_forwardEnd = MediaTime::invalid();
    const Status before = m_status;
    m_status = Status::unknown;
    m_error.clear();
    if (m_item) {
        const quint64 generation = m_generation;
        m_pipeline = std::make_shared<Pipeline>(*m_item, m_reader, m_stretch, m_output, m_clock,
                                                [this, generation](FrameResult result) {
                                                    QMetaObject::invokeMethod(
                                                        this,
                                                        [this, generation, result = std::move(result)]() mutable {
                                                            onFrame(generation, std::move(result));
                                                        },
                                                        Qt::QueuedConnection);
                                                });
        requestFrame(zeroTime, 0);
        if (wasPlaying)
            startPlaying();
    } else {
        m_frame = QImage();
        m_frameTime = MediaTime::invalid();
        emit currentFrameChanged();
    }
    if (before != m_status)
        emit statusChanged();
}

bool MediaPlayer::hasCurrentItem() const
{
    return m_item.has_value();
}

qint64 MediaPlayer::now() const
{
    return m_clock();
}

MediaTime MediaPlayer::frameDuration() const
{
    return m_pipeline ? m_pipeline->frame : MediaTime::fromRational(1, 30);
}

MediaTime MediaPlayer::snapped(MediaTime time) const
{
    const MediaTime frame = frameDuration();
    const MediaTime length = duration();
    qint64 index = frameIndex(time, frame);
    // The last frame is the one that starts before the end.
    qint64 last = frameIndex(length, frame);
    if (last > 0 && frameStart(last, frame) >= length)
        --last;
    return frameStart(std::clamp<qint64>(index, 0, std::max<qint64>(0, last)), frame);
}

MediaTime MediaPlayer::duration() const
{
    return m_item && m_item->asset ? m_item->asset->duration() : zeroTime;
}

MediaTime MediaPlayer::playbackEnd() const
{
    const MediaTime length = duration();
    if (m_forwardEnd.isNumeric() && m_forwardEnd < length)
        return m_forwardEnd;
    return length;
}

MediaTime MediaPlayer::currentTime() const
{
    if (m_rate <= 0 || !m_pipeline)
        return m_pausedTime;
    if (m_audioClock && m_output && !m_pipeline->audioFailed) {
        const qint64 played = m_pipeline->audioRunning ? m_output->playedFrames() : 0;
        return m_anchorTime + MediaTime::fromRational(played, mixSampleRate);
    }
    // In the render's units, in which every frame of the usual rates starts
    // exactly (nanoseconds would put 88/30 s a hair before frame 88).
    const double elapsed = double(now() - m_anchorClock) * m_rate / 1e9;
    return m_anchorTime + MediaTime::fromSeconds(elapsed, MediaTime::renderTimescale);
}

void MediaPlayer::setRate(double rate)
{
    if (!(rate > 0))
        rate = 0;
    if (rate == m_rate)
        return;
    if (m_rate > 0)
        stopPlaying();
    m_rate = rate;
    if (m_rate > 0 && m_item) {
        if (m_pausedTime >= playbackEnd()) {
            // Playing from the end ends at once.
            m_rate = 0;
            emit rateChanged();
            emit playbackEnded();
            return;
        }
        startPlaying();
    } else if (m_item) {
        requestFrame(m_pausedTime, 0);
    }
    emit rateChanged();
    notifyObservers(true);
}

float MediaPlayer::volume() const
{
    return m_volume;
}

void MediaPlayer::setVolume(float volume)
{
    m_volume = volume;
    if (m_pipeline)
        m_pipeline->setVolume(volume);
}

void MediaPlayer::startPlaying()
{
    if (!m_pipeline)
        return;
    m_anchorTime = m_pausedTime;
    m_anchorClock = now();
    m_audioClock = m_output && m_rate == 1;
    m_ready.clear();
    m_playRun = m_pipeline->startPlaying(m_anchorTime, m_audioClock, m_volume);
    m_ticker.start();
}

void MediaPlayer::stopPlaying()
{
    m_pausedTime = currentTime();
    m_ticker.stop();
    m_ready.clear();
    m_playRun = 0;
    if (m_pipeline)
        m_pipeline->stopPlaying();
}

void MediaPlayer::requestFrame(MediaTime time, quint64 seekToken)
{
    if (!m_pipeline)
        return;
    ++m_requestSerial;
    const MediaTime at = snapped(time);
    m_requestedTime = at;
    // A picture of the cache needs no decoding; a seek's still lands later,
    // as every seek does.
    if (const QImage* cached = cachedFrame(at); cached && seekToken == 0) {
        m_shownSerial = m_requestSerial;
        show(at, expanded(*cached));
        return;
    }
    if (const QImage* cached = cachedFrame(at)) {
        FrameResult hit;
        hit.time = at;
        hit.image = expanded(*cached);
        hit.seekToken = seekToken;
        hit.serial = m_requestSerial;
        const quint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this, [this, generation, hit = std::move(hit)]() mutable { onFrame(generation, std::move(hit)); },
            Qt::QueuedConnection);
        return;
    }
    if (seekToken != 0)
        showNearestCached(at);
    m_pipeline->askFrame(at, seekToken, m_requestSerial);
}

const QImage* MediaPlayer::cachedFrame(MediaTime time) const
{
    const auto found = m_cache.find(frameIndex(time, frameDuration()));
    return found != m_cache.end() ? &found->second : nullptr;
}

void MediaPlayer::cacheFrame(MediaTime time, const QImage& image)
{
    if (image.isNull())
        return;
    const MediaTime frame = frameDuration();
    const auto [entry, added] = m_cache.try_emplace(frameIndex(time, frame), image);
    if (!added)
        return;
    m_cacheBytes += image.sizeInBytes();
    // Over the bound, the frame farthest from where the player stands goes.
    const qint64 here = frameIndex(m_pausedTime, frame);
    const qint64 bound = frameCacheBytes - decodedPictureBytes();
    while (m_cacheBytes > bound && m_cache.size() > 1) {
        const auto first = m_cache.begin();
        const auto last = std::prev(m_cache.end());
        const auto victim = here - first->first >= last->first - here ? first : last;
        m_cacheBytes -= victim->second.sizeInBytes();
        m_cache.erase(victim);
    }
}

qint64 MediaPlayer::decodedPictureBytes() const
{
    return m_pipeline ? m_pipeline->heldPeak.load() + m_pipeline->waitingPeak.load() : 0;
}

void MediaPlayer::showNearestCached(MediaTime time)
{
    if (m_cache.empty())
        return;
    const MediaTime frame = frameDuration();
    const qint64 index = frameIndex(time, frame);
    auto nearest = m_cache.lower_bound(index);
    if (nearest == m_cache.end()
        || (nearest != m_cache.begin() && index - std::prev(nearest)->first < nearest->first - index))
        nearest = std::prev(nearest);
    const MediaTime at = frameStart(nearest->first, frame);
    if (std::abs((at - time).seconds()) <= standInSeconds && at != m_frameTime)
        show(at, expanded(nearest->second));
}

void MediaPlayer::seek(MediaTime time, SeekCompletion completion)
{
    if (!m_item) {
        if (completion)
            completion(false);
        return;
    }
    finishSeeks(false, ~quint64(0));
    const MediaTime length = duration();
    MediaTime target = time.isNumeric() ? time : zeroTime;
    if (target < zeroTime)
        target = zeroTime;
    if (target > length)
        target = length;
    const bool playing = m_rate > 0;
    if (playing)
        stopPlaying();
    m_pausedTime = target;
    const quint64 token = m_nextSeekToken++;
    m_seeks.emplace(token, std::move(completion));
    requestFrame(target, token);
}

void MediaPlayer::cancelPendingSeeks()
{
    finishSeeks(false, ~quint64(0));
}

void MediaPlayer::finishSeeks(bool finished, quint64 upTo)
{
    while (!m_seeks.empty() && m_seeks.begin()->first <= upTo) {
        SeekCompletion completion = std::move(m_seeks.begin()->second);
        m_seeks.erase(m_seeks.begin());
        if (completion)
            completion(finished);
    }
}

void MediaPlayer::step(int count)
{
    if (!m_item)
        return;
    if (m_rate > 0) {
        stopPlaying();
        m_rate = 0;
        emit rateChanged();
    }
    const MediaTime frame = frameDuration();
    const qint64 index = std::max<qint64>(0, frameIndex(snapped(m_pausedTime), frame) + count);
    m_pausedTime = snapped(frameStart(index, frame));
    requestFrame(m_pausedTime, 0);
    notifyObservers(true);
}

int MediaPlayer::addPeriodicTimeObserver(MediaTime interval, TimeObserver observer)
{
    const int token = m_nextObserver++;
    if (!interval.isNumeric() || interval.value <= 0)
        interval = MediaTime::fromRational(1, 30);
    m_observers.emplace(token, Observer{interval, std::move(observer), -1});
    return token;
}

void MediaPlayer::removeTimeObserver(int token)
{
    m_observers.erase(token);
}

void MediaPlayer::notifyObservers(bool jumped)
{
    const MediaTime time = currentTime();
    // A callback may add or remove observers: walk a copy of the tokens.
    std::vector<int> tokens;
    for (const auto& [token, observer] : m_observers)
        tokens.push_back(token);
    for (int token : tokens) {
        auto found = m_observers.find(token);
        if (found == m_observers.end())
            continue;
        const qint64 slot = frameIndex(time, found->second.interval);
        if (!jumped && slot == found->second.lastSlot)
            continue;
        found->second.lastSlot = slot;
        TimeObserver callback = found->second.callback;
        callback(time);
    }
}

void MediaPlayer::tick()
{
    if (m_rate <= 0 || !m_pipeline)
        return;
    MediaTime time = currentTime();
    const MediaTime end = playbackEnd();
    if (time >= end) {
        stopPlaying();
        m_pausedTime = end;
        m_rate = 0;
        requestFrame(end, 0);
        emit rateChanged();
        notifyObservers(true);
        emit playbackEnded();
        return;
    }
    // The newest frame that is due is shown; older ones are dropped.
    int consumed = 0;
    std::optional<FrameResult> due;
    while (!m_ready.empty() && m_ready.front().time <= time) {
        due = std::move(m_ready.front());
        m_ready.pop_front();
        ++consumed;
    }
    m_pipeline->advance(time, consumed);
    if (due)
        show(due->time, due->image);
    notifyObservers(false);
}

void MediaPlayer::onFrame(quint64 generation, FrameResult result)
{
    if (generation != m_generation || !m_pipeline)
        return;
    if (result.overtaken) {
        finishSeeks(false, result.seekToken);
        return;
    }
    if (result.cacheOnly) {
        if (result.error.isEmpty())
            cacheFrame(result.time, result.cacheImage);
        return;
    }
    if (!result.error.isEmpty()) {
        fail(result.error);
        finishSeeks(false, result.seekToken);
        return;
    }
    if (result.standIn) {
        // The key frame a far seek went back to, while it decodes on: a frame
        // of the composition like any other, shown when it is nearer the
        // place asked for than the frame shown.
        cacheFrame(result.time, result.cacheImage);
        const auto distance = [this](MediaTime time) { return std::abs((time - m_requestedTime).seconds()); };
        if (result.serial == m_requestSerial && m_rate <= 0
            && (!m_frameTime.isNumeric() || distance(result.time) < distance(m_frameTime))) {
            m_shownSerial = result.serial;
            show(result.time, result.image);
        }
        return;
    }
    if (result.playRun != 0) {
        if (result.playRun != m_playRun)
            return;
        if (!result.image.isNull())
            m_ready.push_back(std::move(result));
        else
            m_pipeline->advance(currentTime(), 1);
        return;
    }
    cacheFrame(result.time, result.cacheImage);
    // A picture a newer request overtook lands nowhere: the newer one comes.
    // While it decodes, the overtaken picture stands in for it when it is
    // near and nothing newer is shown yet: a drag shows the places it
    // passes instead of the frame it started from.
    if (result.serial < m_requestSerial) {
        if (result.seekToken != 0)
            finishSeeks(false, result.seekToken);
        if (!result.image.isNull() && m_rate <= 0 && result.serial > m_shownSerial
            && std::abs((result.time - m_requestedTime).seconds()) <= standInSeconds) {
            m_shownSerial = result.serial;
            show(result.time, result.image);
        }
        return;
    }
    m_shownSerial = result.serial;
    if (!result.image.isNull())
        show(result.time, result.image);
    if (result.seekToken != 0 && m_seeks.count(result.seekToken)) {
        finishSeeks(true, result.seekToken);
        notifyObservers(true);
        if (m_rate > 0 && m_status != Status::failed)
            startPlaying();
    }
}

void MediaPlayer::show(MediaTime time, const QImage& image)
{
    m_frame = image;
    m_frameTime = time;
    if (m_status == Status::unknown) {
        m_status = Status::readyToPlay;
        emit statusChanged();
    }
    emit currentFrameChanged();
}

void MediaPlayer::fail(const QString& sentence)
{
    if (m_rate > 0) {
        stopPlaying();
        m_rate = 0;
        emit rateChanged();
    }
    const bool changed = m_status != Status::failed || m_error != sentence;
    m_status = Status::failed;
    m_error = sentence;
    if (changed)
        emit statusChanged();
}

} // namespace pierlane
