#pragma once

// MP4 files through FFmpeg: H.264 from libx264, AAC from FFmpeg's own
// encoder, pictures turned into BT.709 video-range 4:2:0 by libswscale (and
// tagged so), sound brought to each track's rate and layout by libswresample.
// A take's file is fragmented at every key frame (an empty header, then one
// self-contained fragment after another), with a key frame at least every
// keyFrameIntervalSeconds of media time, so a take whose process dies is
// playable up to the last whole fragment. An export's file (faststart) has
// one index, moved before the media when the file is finished; the muxer
// then reads the file back through its path.
//
// A writer converts each picture on the calling thread (an offline writer's
// and a large live one's in bands on helper threads too) and hands it to an
// encoding thread of its own, which encodes, muxes and writes in order; the
// tracks are "not ready" while that thread is behind (a few pictures, a
// second or so of sound), so a live caller drops rather than queues. Sound is
// encoded only as far as the pictures have come (on a still screen, two
// seconds behind the newest), so that the session's end cuts what came after
// it. Gaps in the sound become silence, so that what follows stays in step.
// An odd width or height is cropped by its last column or row, since 4:2:0
// H.264 needs even sizes. Pictures are never reordered (no B frames): a
// fragmented file has no edit list to take the delay back.
//
// The AAC encoder's priming (1024 samples) comes first on each sound track,
// and every track of the file starts that much later, so pictures and sound
// stay in step; a file with sound therefore lasts 21 ms longer than its
// session.
//
// The encoder settings a live take uses are the ones here: the "veryfast"
// x264 preset at the average bit rate asked for, with x264's frame threads
// set by the picture's size rather than by the processor's cores.

#include "platform/MediaFileWriter.h"

namespace pierlane {

class FfmpegMediaFileEncoder : public MediaFileEncoder {
public:
    // The x264 preset of live takes (and of the benchmark's peer).
    static constexpr const char* realTimePreset = "veryfast";
    // The x264 preset when samples do not arrive live.
    static constexpr const char* offlinePreset = "medium";

    FfmpegMediaFileEncoder();
    ~FfmpegMediaFileEncoder() override;

    std::unique_ptr<MediaFileWriter> createWriter(const QString& path, QString* error,
                                                  MediaFileLayout layout) override;
    using MediaFileEncoder::createWriter;
};

} // namespace pierlane
