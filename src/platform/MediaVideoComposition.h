#pragma once

// How the pictures of a composition's tracks become the frames of its
// output: a render size, a frame duration, and a list of instructions, each
// covering a stretch of time. The standard instruction lays its tracks (its
// layer instructions, the first on top) over a background colour, each turned
// by its transform; a custom compositor (MediaVideoCompositor.h) may take
// instructions of its own kind, which derive from MediaVideoInstruction.
//
// Transforms are in picture coordinates (origin at the top-left, y down)
// with QTransform's row-vector convention, like MediaAssetTrack's preferred
// transform.
//
// Values: a video composition shares its instructions (immutable once made)
// between copies, so a player item and an export may hold the same one; any
// thread may read it.

#include "platform/MediaAsset.h"
#include "platform/MediaTime.h"

#include <QColor>
#include <QSize>
#include <QTransform>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

class MediaVideoCompositor;

// A track's placement within a standard instruction.
class MediaVideoCompositionLayerInstruction {
public:
    // A transform going linearly from `start` to `end` over `timeRange`,
    // then held at `end` until the next setting. A transform set at a time
    // is a ramp of no length from it to itself.
    struct TransformRamp {
        QTransform start;
        QTransform end;
        MediaTimeRange timeRange;

        friend bool operator==(const TransformRamp&, const TransformRamp&) = default;
    };

    explicit MediaVideoCompositionLayerInstruction(MediaTrackID trackID = invalidMediaTrackID)
        : m_trackID(trackID)
    {
    }

    MediaTrackID trackID() const { return m_trackID; }
    void setTrackID(MediaTrackID trackID) { m_trackID = trackID; }

    // `transform` from `time` on, until a later setting.
    void setTransform(const QTransform& transform, MediaTime time);
    void setTransformRamp(const QTransform& start, const QTransform& end, const MediaTimeRange& timeRange);
    // The settings in time order (a later one at the same start replaces an
    // earlier one).
    const std::vector<TransformRamp>& transformRamps() const { return m_ramps; }

    // The ramp in force at `time`: the last that starts at or before it; for
    // a time before every setting (or without any), the identity from time
    // zero to the first setting.
    TransformRamp transformRamp(MediaTime time) const;
    // The transform at `time`: inside a ramp, between its two ends; after a
    // ramp that ended, its end transform.
    QTransform transform(MediaTime time) const;

    friend bool operator==(const MediaVideoCompositionLayerInstruction&,
                           const MediaVideoCompositionLayerInstruction&) = default;

private:
    MediaTrackID m_trackID;
    std::vector<TransformRamp> m_ramps;
};

// What the player asks of every instruction, standard or custom.
class MediaVideoInstruction {
public:
    virtual ~MediaVideoInstruction() = default;

    // The stretch of output time the instruction covers.
    virtual MediaTimeRange timeRange() const = 0;
    // The frame may be processed after composing (always true here).
    virtual bool enablePostProcessing() const = 0;
    // The output changes within the range even when the sources do not.
    virtual bool containsTweening() const = 0;
    // A track whose picture is passed through untouched, or
    // invalidMediaTrackID to compose every frame.
    virtual MediaTrackID passthroughTrackID() const = 0;
    // The tracks whose pictures the compositor is handed, in order.
    virtual std::vector<MediaTrackID> requiredSourceTrackIDs() const = 0;
};

// The standard instruction: its layer instructions over a background colour.
class MediaVideoCompositionInstruction final : public MediaVideoInstruction {
public:
    MediaTimeRange timeRange() const override { return m_timeRange; }
    void setTimeRange(const MediaTimeRange& range) { m_timeRange = range; }
    bool enablePostProcessing() const override { return m_enablePostProcessing; }
    void setEnablePostProcessing(bool enable) { m_enablePostProcessing = enable; }
    bool containsTweening() const override { return true; }
    MediaTrackID passthroughTrackID() const override { return invalidMediaTrackID; }
    // The layers' tracks, in layer order.
    std::vector<MediaTrackID> requiredSourceTrackIDs() const override;

    // Opaque black unless set.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    // The first is drawn on top.
    const std::vector<MediaVideoCompositionLayerInstruction>& layerInstructions() const { return m_layers; }
    void setLayerInstructions(std::vector<MediaVideoCompositionLayerInstruction> layers) { m_layers = std::move(layers); }

private:
    MediaTimeRange m_timeRange{MediaTime::invalid(), MediaTime::invalid()};
    bool m_enablePostProcessing = true;
    QColor m_backgroundColor = QColor(0, 0, 0);
    std::vector<MediaVideoCompositionLayerInstruction> m_layers;
};

// Makes a compositor for one player or export, which owns it.
using MediaVideoCompositorFactory = std::function<std::unique_ptr<MediaVideoCompositor>()>;

struct MediaVideoComposition {
    // The size of every output frame, in pixels.
    QSize renderSize;
    // How long each output frame lasts (1/30 s for 30 frames a second).
    MediaTime frameDuration = MediaTime::invalid();
    // In time order, end to end.
    std::vector<std::shared_ptr<const MediaVideoInstruction>> instructions;
    // Set: every frame is composed by a compositor it makes, which may
    // take custom instructions; empty: the standard composing.
    MediaVideoCompositorFactory customVideoCompositor;

    // The instruction covering `time`, or null.
    std::shared_ptr<const MediaVideoInstruction> instruction(MediaTime time) const;
    // Frames a second: the inverse of the frame duration (0 without one).
    double frameRate() const;
};

} // namespace pierlane
