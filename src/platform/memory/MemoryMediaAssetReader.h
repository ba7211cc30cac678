#pragma once

// A media reader for tests, over synthetic files a test declares: a video
// track of a given size, rate and orientation whose every picture carries its
// frame number in its pixels, and a sine tone as its sound. Paths that were
// never declared are missing; declared unreadable ones throw like garbage.
//
// The pictures: frame n (from 0) is filled with the colour (n % 256,
// (n / 256) % 256, 0x80) - frameNumber() reads it back - with a white
// square in the top-left corner so a test sees how a picture was turned.
// The sound: amplitude × sin(2π × frequency × t) at time t of the file, in
// every channel, at whatever rate the reader is asked for.
//
// Any thread: the declared files are guarded; readers are used as the
// interface says.

#include "platform/MediaAssetReader.h"

#include <QMutex>

#include <functional>
#include <map>
#include <optional>

namespace pierlane {

class MemoryMediaAssetReader : public MediaAssetReader {
public:
    struct Video {
        QSize size{320, 180};
        // One picture every frameDuration, from time zero.
        MediaTime frameDuration = MediaTime::fromRational(1, 30);
        QTransform preferredTransform;
        // 0: the rate the frame duration gives.
        double nominalFrameRate = 0;
        // 0: every picture stands alone, and a seek costs nothing. Else a
        // key frame every this many pictures, as a take has: a seek decodes
        // on from the picture last decoded, or from the key frame at or
        // before its target when one lies between, passing every picture
        // on the way (asking the settings' interruption before each), and
        // the pictures passed or handed out are kept, the latest up to the
        // settings' bytes at 1.5 bytes a pixel (4:2:0), so that a seek back
        // among them decodes nothing. A seek that goes back to a key frame
        // hands it to the settings' keyFrameReached as the interface says,
        // and each picture it passes that the settings want to their
        // passedPicture.
        int keyFrameInterval = 0;
    };
    struct Audio {
        int sampleRate = 48000;
        int channels = 2;
        double frequency = 440;
        double amplitude = 0.5;
    };
    struct File {
        MediaTime duration = MediaTime::fromRational(2, 1);
        std::optional<Video> video;
        std::optional<Audio> audio;
        // Sound before the picture in track order.
        bool audioFirst = false;
        // Set: the data breaks off here: a picture or sound buffer that
        // begins at or after this time throws MediaAssetError (damaged), as
        // a file cut short or corrupted part way does.
        std::optional<MediaTime> damagedFrom;
    };

    // The colour that codes frame `frameNumber`, and the number a picture
    // codes (read at its centre; -1 for a null picture).
    static QRgb frameColour(int frameNumber);
    static int frameNumber(const QImage& image);
    // The tone's value at `seconds`.
    static float toneSample(const Audio& audio, double seconds);

    // Called on the reader's thread with the number of every picture a
    // video reader opened afterwards decodes (a test may hold it there).
    using DecodeHook = std::function<void(int frameNumber)>;
    void setDecodeHook(DecodeHook hook);

    // Declares (or replaces) the file at `path`.
    void addFile(const QString& path, const File& file);
    // A path that opens but is not media.
    void addUnreadable(const QString& path);
    void remove(const QString& path);

    // How many probes and readers were asked for.
    int loadCount() const;
    int openCount() const;

    std::shared_ptr<const MediaFileAsset> loadAsset(const QString& path) override;
    std::unique_ptr<MediaVideoFrameReader> openVideo(const MediaFileAsset& asset, MediaTrackID trackID,
                                                     MediaTime start,
                                                     const MediaVideoReadSettings& settings = {}) override;
    std::unique_ptr<MediaAudioReader> openAudio(const MediaFileAsset& asset, MediaTrackID trackID, MediaTime start,
                                                const MediaAudioReadSettings& settings = {}) override;

private:
    File declared(const MediaFileAsset& asset, MediaTrackID trackID, MediaType type) const;

    mutable QMutex m_mutex;
    std::map<QString, std::optional<File>> m_files;
    int m_loads = 0;
    int m_opens = 0;
    DecodeHook m_decodeHook;
};

} // namespace pierlane
