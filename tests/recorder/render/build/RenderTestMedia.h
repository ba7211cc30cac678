#pragma once

// Synthetic media for the render build's tests: files declared on the
// memory reader under made-up paths (nothing touches the disk), and times
// in the render's 60000ths.

#include "platform/memory/MemoryMediaAssetReader.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/project/RecorderRenderError.h"
#include "recorder/project/RecorderWebcamPlacement.h"
#include "recorder/render/VideoEditService.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane::rendertest {

inline MediaTime seconds(double value)
{
    return MediaTime::fromSeconds(value, MediaTime::renderTimescale);
}

inline MediaTimeRange span(double start, double end)
{
    return MediaTimeRange{seconds(start), seconds(end)};
}

inline MemoryMediaAssetReader::File videoFile(double duration, QSize size = {320, 180}, QTransform transform = {})
{
    MemoryMediaAssetReader::File file;
    file.duration = seconds(duration);
    MemoryMediaAssetReader::Video video;
    video.size = size;
    video.preferredTransform = transform;
    file.video = video;
    return file;
}

inline MemoryMediaAssetReader::File audioFile(double duration)
{
    MemoryMediaAssetReader::File file;
    file.duration = seconds(duration);
    file.audio = MemoryMediaAssetReader::Audio{};
    return file;
}

inline QUrl declare(MemoryMediaAssetReader& reader, const QString& name, const MemoryMediaAssetReader::File& file)
{
    const QString path = QStringLiteral("/synthetic/") + name;
    reader.addFile(path, file);
    return QUrl::fromLocalFile(path);
}

inline RecorderWebcamSegment webcamPiece(const QUrl& url, double sourceStart, double sourceEnd, double at,
                                         double speed = 1)
{
    RecorderWebcamSegment s;
    s.sourceURL = url;
    s.sourceStart = sourceStart;
    s.sourceEnd = sourceEnd;
    s.timelineStart = at;
    s.speed = speed;
    return s;
}

// A 320 × 180 take with a 160 × 90 webcam whose 4-7 s show over 2-5 s of the
// edit, in the bottom-right quarter-size corner without margin, roundness,
// mirroring or shadow, on a solid background: the webcam then covers columns
// 240-320 and rows 135-180 of each frame, pixel for pixel.
inline RecorderRenderBuild webcamCornerBuild(MemoryMediaAssetReader& reader)
{
    const QUrl take = declare(reader, "take.mp4", videoFile(10, QSize(320, 180)));
    const QUrl webcam = declare(reader, "webcam.mp4", videoFile(10, QSize(160, 90)));
    RecorderRenderOptions options;
    options.frameStyle.background = RecorderFrameStyle::Background::solid;
    options.frameStyle.shadow = 0;
    options.webcamSegments = {webcamPiece(webcam, 4, 7, 2)};
    options.webcamPosition = RecorderWebcamPosition::bottomRight;
    options.webcamSize = 0.25;
    options.webcamStyle.margin = 0;
    options.webcamStyle.roundness = 0;
    options.webcamMirror = false;
    return VideoEditService::prepare(reader.loadAsset(take.toLocalFile()), nullptr, VideoEditStyle::original, options,
                                     RecorderExportSettings{}, std::nullopt, reader, {});
}

// How a build ended: a render error, a recording error, the media layer's
// error, a cancellation, or none.
struct Failure {
    std::optional<RecorderRenderError::Kind> render;
    std::optional<RecordingError::Kind> recording;
    std::optional<MediaAssetError::Kind> media;
    bool cancelled = false;
    bool other = false;

    friend bool operator==(const Failure&, const Failure&) = default;
};

inline Failure none() { return {}; }
inline Failure renderError(RecorderRenderError::Kind kind) { return {kind, {}, {}, false, false}; }
inline Failure recordingError(RecordingError::Kind kind) { return {{}, kind, {}, false, false}; }
inline Failure mediaError(MediaAssetError::Kind kind) { return {{}, {}, kind, false, false}; }
inline Failure cancellation() { return {{}, {}, {}, true, false}; }

inline Failure failureOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const RecorderRenderException& e) {
        return renderError(e.error().kind);
    } catch (const RecordingException& e) {
        return recordingError(e.error().kind);
    } catch (const MediaAssetError& e) {
        return mediaError(e.kind());
    } catch (const RecordingCancelledException&) {
        return cancellation();
    } catch (...) {
        return {{}, {}, {}, false, true};
    }
    return none();
}

} // namespace pierlane::rendertest
