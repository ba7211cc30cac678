#pragma once

// Media files through FFmpeg: probing with libavformat, pictures decoded with
// libavcodec and converted to RGB by libswscale with the file's own YUV
// matrix (BT.709 for HD and for what says so, BT.601 for untagged SD) and
// range, sound converted by libswresample.
//
// Outside files are opened as plain files only: regular files (never a pipe
// or a device), through FFmpeg's file protocol alone and the demuxers of
// ordinary video and sound containers, so a playlist or a reference movie
// cannot reach other files or the network. Every open, probe and read gives
// up after a time limit instead of hanging on a stalled mount.
//
// Tracks are numbered by the file's stream order from 1; attached cover
// pictures and streams this machine has no decoder for are left out.
// Orientation comes from the stream's display matrix (the MP4 track header's),
// whose rows are QTransform's. Times are the streams' own time bases, counted
// from the file's start.

#include "platform/MediaAssetReader.h"

namespace pierlane {

class FfmpegMediaAssetReader : public MediaAssetReader {
public:
    // How long one call may wait for the file's data.
    static constexpr int ioTimeoutMilliseconds = 15000;
    // Pictures larger than this on either side, or in all, are not decoded
    // (a hostile header could otherwise ask for gigabytes a picture).
    static constexpr int maximumPictureSide = 16384;
    static constexpr qint64 maximumPictureArea = qint64(8192) * 8192;

    FfmpegMediaAssetReader();

    std::shared_ptr<const MediaFileAsset> loadAsset(const QString& path) override;
    std::unique_ptr<MediaVideoFrameReader> openVideo(const MediaFileAsset& asset, MediaTrackID trackID,
                                                     MediaTime start,
                                                     const MediaVideoReadSettings& settings = {}) override;
    std::unique_ptr<MediaAudioReader> openAudio(const MediaFileAsset& asset, MediaTrackID trackID, MediaTime start,
                                                const MediaAudioReadSettings& settings = {}) override;
};

} // namespace pierlane
