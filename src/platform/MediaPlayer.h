#pragma once

// The preview player: plays one item - an asset, the video composition that
// draws its frames and the audio mix of its sound - as the export would
// write it. Pictures are decoded and composed off the main thread, a few
// frames ahead, and published as the current frame (a QImage); a frame that
// is ready too late is dropped, never waited for. Sound is mixed (the
// mixer's 48 kHz stereo) and written to an AudioOutput, whose played
// position is then the clock the pictures follow; without an output, or at
// a rate other than 1, the monotonic clock is.
//
// Seeks are exact: the frame shown is the one of the composition at the
// time asked (on its frame grid), and the seek's completion says whether
// it got there (false when a later seek, a pause's cancelPendingSeeks() or a
// new item overtook it). For scrubbing, only the newest of the pictures
// asked for is made (those it overtook are never decoded), and a bounded
// cache keeps the frames near the playhead (opaque ones at three bytes a
// pixel): the frames sought and the few after each (made while nothing
// else is asked, so a step forward is instant). A seek to a cached frame
// lands without decoding; any other shows the nearest cached frame (within
// standInSeconds) at once while the exact one decodes, and so does a
// picture that was being made when a newer request overtook it (the places
// a drag passes show on the way), and so do the pictures a decode on to the
// newest request passes at the places of the requests it overtook (while
// no newer one waits and the place was asked for within a frame of a 30 Hz
// preview: behind a drag, its newest place comes first); the
// form the cache keeps a picture in is made on a thread of its own, after
// the picture is shown. A decode that a newer request elsewhere
// overtakes (behind it, or farther on than decoding on would reach soon) is
// abandoned between two pictures, and one that goes back to a key frame far
// before its place shows that key frame (at its own time) while it decodes
// on. The frame cache and the decoded pictures the readers keep share one
// bound. Playing stops at the forward playback end time when one is set,
// else at the end of the asset, and then says playbackEnded().
// Times come to periodic observers on the main thread at their interval
// while playing, and whenever time jumps (a seek lands, a step, a stop).
//
// The editor gives the player a new item on every edit: replaceCurrentItem()
// swaps it at once; frames of the old item still in flight are dropped.
//
// Threads: a main-thread object. Its workers read the item's immutable
// values and the reader; results come back queued and carry the item's
// generation, so stale ones are ignored.

#include "platform/MediaAsset.h"
#include "platform/MediaAudioMix.h"
#include "platform/MediaTime.h"
#include "platform/MediaVideoComposition.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pierlane {

class AudioOutput;
class MediaAssetReader;
class MediaAudioTimeStretch;

struct MediaPlayerItem {
    std::shared_ptr<const MediaAsset> asset;
    MediaVideoComposition videoComposition;
    MediaAudioMix audioMix;
};

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum class Status { unknown, readyToPlay, failed };

    // Nanoseconds of a monotonic clock.
    using Clock = std::function<qint64()>;
    using SeekCompletion = std::function<void(bool finished)>;
    using TimeObserver = std::function<void(MediaTime time)>;

    // How many composed frames wait ahead of the playhead while playing.
    static constexpr int readAheadFrames = 3;
    // How many frames after a landed seek or step are made for the cache.
    static constexpr int cacheAheadFrames = 3;
    // The most the frame cache and the decoded pictures the item's readers
    // hold take together, in bytes of their pictures.
    static constexpr qint64 frameCacheBytes = qint64(256) << 20;
    // The decoded pictures each source reader keeps for seeks back among
    // them: sixteen of 1080p 4:2:0, for a dozen frame steps back from a
    // seek beside the frames cached after it. The frame cache keeps the
    // places a drag showed, which its way back passes again: every byte
    // kept here is one the cache does not have.
    static constexpr qint64 keptDecodedBytes = qint64(48) << 20;
    // A cached frame this far from a seek's target (or nearer) stands in
    // for it while the exact one decodes.
    static constexpr double standInSeconds = 2.0;

    // `output` may be null (no sound). The references outlive the player.
    // An empty clock is the steady clock; a clock given answers on any
    // thread (the picture thread asks it how long ago a place was asked
    // for).
    MediaPlayer(MediaAssetReader& reader, MediaAudioTimeStretch& stretch, AudioOutput* output, Clock clock = {},
                QObject* parent = nullptr);
    ~MediaPlayer() override;

    // Swaps the item at once (none: nothing plays). Playback keeps its rate;
    // the time starts again at zero, pending seeks finish with false and the
    // forward end time is cleared.
    void replaceCurrentItem(std::optional<MediaPlayerItem> item);
    bool hasCurrentItem() const;
    const std::optional<MediaPlayerItem>& currentItem() const { return m_item; }

    Status status() const { return m_status; }
    // The sentence of what failed (a compositor's or the reader's), empty
    // unless the status is failed.
    QString errorString() const { return m_error; }

    void play() { setRate(1); }
    void pause() { setRate(0); }
    // 0 is paused; positive rates play forward (a rate other than 1 plays
    // without sound).
    double rate() const { return m_rate; }
    void setRate(double rate);

    // The preview's loudness, 1 as mixed; any value is kept (the caller
    // keeps it within 0...1).
    float volume() const;
    void setVolume(float volume);

    MediaTime currentTime() const;
    // The asset's length (zero without an item).
    MediaTime duration() const;

    // Moves exactly to `time` (clamped into the asset); `completion` (may be
    // empty) is called on the main thread once the frame there is shown
    // (true) or the seek was overtaken (false).
    void seek(MediaTime time, SeekCompletion completion = {});
    // Every pending seek completes with false.
    void cancelPendingSeeks();

    // Invalid: no end (the asset's end).
    MediaTime forwardPlaybackEndTime() const { return m_forwardEnd; }
    void setForwardPlaybackEndTime(MediaTime time) { m_forwardEnd = time; }

    // Pauses and moves by `count` frames of the video composition (back for
    // a negative count), staying within the asset.
    void step(int count);

    // Calls `observer` with the time every `interval` of playback; returns a
    // token for removeTimeObserver().
    int addPeriodicTimeObserver(MediaTime interval, TimeObserver observer);
    void removeTimeObserver(int token);

    // The start of the frame shown for `time`: the frame of the item's grid
    // (its video composition's frame duration) that `time` falls in, within
    // the asset. Every frame asked for, paused or playing, is that one.
    MediaTime snapped(MediaTime time) const;

    // The frame last shown (null before the first).
    QImage currentFrame() const { return m_frame; }
    // The composition time of that frame.
    MediaTime currentFrameTime() const { return m_frameTime; }
    // The bytes of the pictures in the frame cache.
    qint64 cachedFrameBytes() const { return m_cacheBytes; }
    // The bytes of the decoded pictures the item's readers hold and of those
    // waiting to be stored in the cache (the most since the item came): the
    // frame cache leaves room for them.
    qint64 decodedPictureBytes() const;

signals:
    void currentFrameChanged();
    void statusChanged();
    void rateChanged();
    void playbackEnded();

private:
    struct Pipeline;
    struct FrameResult {
        MediaTime time = MediaTime::invalid();
        QImage image;
        // The picture as the cache keeps it (frames asked alone).
        QImage cacheImage;
        QString error;
        quint64 seekToken = 0;
        // 0 for a frame asked alone (a seek, a step, a stop); else the
        // playing run it was read ahead for.
        quint64 playRun = 0;
        // The request it answers (requestFrame()'s count).
        quint64 serial = 0;
        // Made only for the cache, after a landed seek.
        bool cacheOnly = false;
        // Not made at all: a newer request overtook the one of `seekToken`
        // before or while its picture was decoded.
        bool overtaken = false;
        // The key frame a far seek went back to, made on its way.
        bool standIn = false;
    };
    struct Observer {
        MediaTime interval;
        TimeObserver callback;
        qint64 lastSlot = -1;
    };
    qint64 now() const;
    MediaTime frameDuration() const;
    MediaTime playbackEnd() const;
    void startPlaying();
    void stopPlaying();
    void requestFrame(MediaTime time, quint64 seekToken);
    // The cache's frame on the grid at `time`, or null.
    const QImage* cachedFrame(MediaTime time) const;
    void cacheFrame(MediaTime time, const QImage& image);
    // Shows the cached frame nearest `time` within standInSeconds, if any.
    void showNearestCached(MediaTime time);
    void tick();
    void onFrame(quint64 generation, FrameResult result);
    void show(MediaTime time, const QImage& image);
    void fail(const QString& sentence);
    void notifyObservers(bool jumped);
    void finishSeeks(bool finished, quint64 upTo);

    MediaAssetReader& m_reader;
    MediaAudioTimeStretch& m_stretch;
    AudioOutput* m_output;
    Clock m_clock;

    std::optional<MediaPlayerItem> m_item;
    std::shared_ptr<Pipeline> m_pipeline;
    quint64 m_generation = 0;
    Status m_status = Status::unknown;
    QString m_error;

    double m_rate = 0;
    // While playing: the item time at the clock's anchor.
    MediaTime m_anchorTime = MediaTime::fromRational(0, MediaTime::renderTimescale);
    qint64 m_anchorClock = 0;
    bool m_audioClock = false;
    MediaTime m_pausedTime = MediaTime::fromRational(0, MediaTime::renderTimescale);
    MediaTime m_forwardEnd = MediaTime::invalid();

    QImage m_frame;
    MediaTime m_frameTime = MediaTime::invalid();
    float m_volume = 1;
    // Frames read ahead for the current playing run, in time order.
    std::deque<FrameResult> m_ready;
    quint64 m_playRun = 0;

    quint64 m_nextSeekToken = 1;
    // Counts the pictures asked for alone; a result of an older one is
    // overtaken.
    quint64 m_requestSerial = 0;
    std::map<quint64, SeekCompletion> m_seeks;
    // The request whose own picture is shown (a stand-in of the cache does
    // not count), and where the newest request asked to be.
    quint64 m_shownSerial = 0;
    MediaTime m_requestedTime = MediaTime::invalid();

    // Frames of the current item by their index on its frame grid.
    std::map<qint64, QImage> m_cache;
    qint64 m_cacheBytes = 0;

    int m_nextObserver = 1;
    std::map<int, Observer> m_observers;

    QTimer m_ticker;
};

} // namespace pierlane
