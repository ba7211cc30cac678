#pragma once

// The samples a take is made of: pictures and sound as the captures hand them
// over, with their host clock times (hostClockNow()). The pixel and sound
// data are views: a sample points at memory its maker owns, and whoever
// receives one reads it during the call only, unless the picture's `owner`
// keeps its planes alive (retained() copies only when there is none).

#include "platform/MediaTime.h"

#include <QImage>

#include <array>
#include <memory>
#include <optional>

namespace pierlane {

// One picture. Planes are rows of `stride` bytes, top row first.
struct MediaVideoFrame {
    enum class PixelFormat {
        // 4 bytes a pixel in memory order blue, green, red, alpha-or-unused:
        // QImage's RGB32/ARGB32 on little-endian machines and the X server's
        // 24- and 32-bit pixmaps.
        bgra,
        // 4 bytes a pixel in memory order red, green, blue, alpha-or-unused
        // (QImage's RGBA8888 and RGBX8888).
        rgba,
        // Packed 4:2:2, Y0 U Y1 V (a camera's YUYV).
        yuyv422,
        // Planar 4:2:2: Y, U and V planes, chroma half as wide.
        yuv422p,
        // Planar 4:2:0: Y, U and V planes, chroma half as wide and high.
        yuv420p,
        // Y plane and one interleaved UV plane, chroma half as wide and high.
        nv12,
    };

    PixelFormat format = PixelFormat::bgra;
    int width = 0;
    int height = 0;
    std::array<const uchar*, 3> planes{};
    std::array<int, 3> strides{};
    // For the YUV formats: full-range samples (0-255, as a camera's JPEG
    // frames have them) rather than video range (16-235).
    bool fullRange = false;
    // When set, holds the planes' memory and keeps it unchanged for as long
    // as any copy of the frame holds it, so a receiver may keep the frame.
    std::shared_ptr<const void> owner;

    // `image`'s pixels, owned by the frame (a shallow copy of the image: a
    // later change to the caller's image detaches it from the frame's); a
    // null frame for a null image or a format other than RGB32, ARGB32,
    // ARGB32_Premultiplied, RGBX8888 and RGBA8888 (alpha is ignored).
    static MediaVideoFrame fromImage(const QImage& image);

    // This frame when it has an owner, else a copy of its planes that owns
    // them (a null frame stays null).
    MediaVideoFrame retained() const;

    // The bytes of one row of a plane that hold pixels (strides may pad).
    static int rowBytes(PixelFormat format, int plane, int width);
    // The rows of a plane.
    static int planeRows(PixelFormat format, int plane, int height);

    // The number of planes the format has (1 to 3).
    static int planeCount(PixelFormat format);

    // Has a size and the planes its format needs.
    bool isNull() const;
};

// Interleaved sound: `frameCount` frames of `channels` samples each.
struct MediaAudioBuffer {
    enum class SampleFormat { s16, f32 };

    SampleFormat format = SampleFormat::f32;
    int sampleRate = 48000;
    int channels = 2;
    int frameCount = 0;
    const void* data = nullptr;

    int bytesPerSample() const { return format == SampleFormat::s16 ? 2 : 4; }
    qsizetype byteCount() const { return qsizetype(frameCount) * channels * bytesPerSample(); }
    // The time the buffer's frames last (invalid without a rate).
    MediaTime duration() const
    {
        return sampleRate > 0 ? MediaTime::fromRational(frameCount, sampleRate) : MediaTime::invalid();
    }
    bool isNull() const { return !data || frameCount <= 0 || channels <= 0 || sampleRate <= 0; }
};

// What a screen capture says of one frame it delivers. Only complete frames
// carry a new picture: idle ones repeat the last, blank and suspended ones
// show nothing, started and stopped mark the stream's ends.
enum class MediaFrameStatus { complete = 0, idle = 1, blank = 2, suspended = 3, started = 4, stopped = 5 };

// One frame as a capture delivers it.
struct MediaVideoSample {
    // False: a sample the capture could not fill (never written).
    bool valid = true;
    // False: the picture's data is not ready yet (never written).
    bool dataReady = true;
    // The capture's status for the frame; none when it said nothing.
    std::optional<MediaFrameStatus> status;
    // Null when the sample carries no picture.
    MediaVideoFrame image;
    MediaTime presentationTime = MediaTime::invalid();
    MediaTime duration = MediaTime::invalid();
};

// One sound buffer as a capture delivers it. `duration` is the buffer's own
// (MediaAudioBuffer::duration) unless the capture says otherwise.
struct MediaAudioSample {
    bool valid = true;
    bool dataReady = true;
    MediaAudioBuffer buffer;
    MediaTime presentationTime = MediaTime::invalid();
    MediaTime duration = MediaTime::invalid();
};

} // namespace pierlane
