/*
 * Checks, encodes and decodes the whole set of render options. validated() passes nested values to
 * their own checks, adds the bounds that belong to the set as a whole, and stops at the first one
 * broken by throwing. toJson() and fromJson() share the same key names, so a key changed in one
 * must change in the other. Decoding starts from the defaults and checks no bounds, so a decoded
 * value has to go through validated() before its limits can be relied on.
 */
#include "recorder/project/RecorderRenderOptions.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderRenderColor.h"
#include "recorder/project/RecorderRenderError.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// These limits are inclusive: 16 audio tracks pass, 17 are refused.
constexpr size_t kMostAudioTracks = 16;
constexpr size_t kMostAnnotations = 256;
constexpr size_t kMostCaptions = 2000;
constexpr size_t kMostWebcamSegments = 32;

// Keeps the order of the list. An empty list becomes an empty array rather than a missing key.
template <typename T, typename Encode>
QJsonArray encodedList(const std::vector<T>& values, Encode encode)
{
    QJsonArray array;
    for (const T& value : values)
        array.append(encode(value));
    return array;
}

// Leaves `values` as it is when the key is absent or null.
template <typename T, typename Decode>
void decodeList(const QJsonObject& object, const QString& key, std::vector<T>& values, Decode decode)
{
    const auto present = json::optionalValue(object, key);
    if (!present)
        return;
    const QJsonArray array = json::toArray(*present, key);
    // Decoding goes into a separate list, so an element that throws leaves `values` untouched. A
    // present but empty array does replace `values`, with an empty list.
    std::vector<T> decoded;
    decoded.reserve(size_t(array.size()));
    for (const QJsonValue& element : array)
        decoded.push_back(decode(element, key));
    values = std::move(decoded);
}

bool captionFits(const RecorderCaption& caption)
{
    // The text is measured in UTF-8 bytes, not characters: 1,000 characters of three bytes each
    // make 3,000 bytes and are refused. Empty text passes. A NaN end already fails the comparison
    // with start, while an infinite end is caught by the finite check.
    return std::isfinite(caption.start) && caption.end > caption.start && caption.start >= 0
        && std::isfinite(caption.end) && caption.text.toUtf8().size() <= RecorderRenderOptions::longestCaptionBytes;
}

// The pieces in order of their start on the timeline, each valid and none
// beginning before the one before it ends.
bool segmentsFollowOneAnother(const std::vector<RecorderWebcamSegment>& segments)
{
    std::vector<RecorderWebcamSegment> ordered = segments;
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const RecorderWebcamSegment& a, const RecorderWebcamSegment& b) { return a.timelineStart < b.timelineStart; });
    // Starting from 0 holds the first piece to the same test as the others. A piece at 1 that
    // plays source seconds 0 to 8 at speed 2 covers 4 seconds and ends at 5, so the next may start
    // at 5 but not at 4.9.
    double runningEnd = 0;
    for (const RecorderWebcamSegment& segment : ordered) {
        // A broken piece throws from here instead of returning false; the caller turns false into
        // the same invalidOptions error. The check also has to come before timelineDuration() is
        // used, since it rules out a speed of 0.
        segment.validated();
        if (!(segment.timelineStart >= runningEnd))
            return false;
        runningEnd = segment.timelineStart + segment.timelineDuration();
    }
    return true;
}

} // namespace

// The calls on nested values are made for the exception they may throw; no result of theirs is
// used.
RecorderRenderOptions RecorderRenderOptions::validated() const
{
    if (framing)
        framing->validated();
    frameStyle.validate();
    webcamStyle.validate();
    // A gain of 0 silences the recording's own sound, 2 is the loudest accepted.
    requireRenderValue(withinBounds(sourceVolume, 0, 2));
    requireRenderValue(audioTracks.size() <= kMostAudioTracks);
    for (const RecorderAudioRegion& region : audioTracks)
        region.validate();
    // The counts are tested before the loops and the sort below, which bounds the work done on an
    // oversized list.
    requireRenderValue(annotations.size() <= kMostAnnotations && captions.size() <= kMostCaptions
        && webcamSegments.size() <= kMostWebcamSegments);
    requireRenderValue(withinBounds(webcamSize, 0.1, 0.5));
    // An absent URL passes. A present one must have the file scheme; whether the file exists is
    // not looked at.
    requireRenderValue(!webcamURL || webcamURL->isLocalFile());
    for (const RecorderAnnotation& annotation : annotations)
        annotation.validated();
    requireRenderValue(std::all_of(captions.begin(), captions.end(), captionFits));
    requireRenderValue(segmentsFollowOneAnother(webcamSegments));
    return *this;
}

QJsonObject RecorderRenderOptions::toJson() const
{
    QJsonObject object{
        {QStringLiteral("annotations"), encodedList(annotations, [](const auto& a) { return a.toJson(); })},
        {QStringLiteral("captions"), encodedList(captions, [](const auto& c) { return c.toJson(); })},
        {QStringLiteral("cursor"), cursor.toJson()},
        {QStringLiteral("webcamSegments"), encodedList(webcamSegments, [](const auto& s) { return s.toJson(); })},
        {QStringLiteral("webcamPosition"), rawValue(webcamPosition)},
        {QStringLiteral("webcamSize"), webcamSize},
        {QStringLiteral("webcamMirror"), webcamMirror},
        {QStringLiteral("frameStyle"), frameStyle.toJson()},
        {QStringLiteral("webcamStyle"), webcamStyle.toJson()},
        {QStringLiteral("audioTracks"), encodedList(audioTracks, [](const auto& r) { return r.toJson(); })},
        {QStringLiteral("sourceVolume"), sourceVolume},
    };
    // The two optional values are added only when set, so that a missing key decodes to an absent
    // value again.
    if (framing)
        object.insert(QStringLiteral("framing"), framing->toJson());
    if (webcamURL)
        object.insert(QStringLiteral("webcamURL"), json::urlText(*webcamURL));
    return object;
}

RecorderRenderOptions RecorderRenderOptions::fromJson(const QJsonObject& object)
{
    // The defaults come from the member initialisers in the header. The value_or calls below fall
    // back on the field's own current value, so a default changed there applies here without
    // another edit.
    RecorderRenderOptions o;
    if (auto framing = json::optionalValue(object, QStringLiteral("framing")))
        o.framing = RecorderFrameOptions::fromJson(json::toObject(*framing, QStringLiteral("framing")));
    decodeList(object, QStringLiteral("annotations"), o.annotations, [](const QJsonValue& v, const QString& key) {
        return RecorderAnnotation::fromJson(json::toObject(v, key));
    });
    // Captions, like the cursor below, get the raw JSON value instead of going through
    // json::toObject, so their own decoders decide what to do with a value that is not an object.
    decodeList(object, QStringLiteral("captions"), o.captions,
        [](const QJsonValue& v, const QString&) { return RecorderCaption::fromJson(v); });
    if (auto cursor = json::optionalValue(object, QStringLiteral("cursor")))
        o.cursor = RecorderCursorSettings::fromJson(*cursor);
    o.webcamURL = json::optionalUrl(object, QStringLiteral("webcamURL"));
    decodeList(object, QStringLiteral("webcamSegments"), o.webcamSegments,
        [](const QJsonValue& v, const QString& key) { return RecorderWebcamSegment::fromJson(json::toObject(v, key)); });
    o.webcamPosition = json::optionalEnum<RecorderWebcamPosition>(object, QStringLiteral("webcamPosition"),
        fromRawValue<RecorderWebcamPosition>)
                           .value_or(o.webcamPosition);
    o.webcamSize = json::optionalDouble(object, QStringLiteral("webcamSize")).value_or(o.webcamSize);
    o.webcamMirror = json::optionalBool(object, QStringLiteral("webcamMirror")).value_or(o.webcamMirror);
    if (auto style = json::optionalValue(object, QStringLiteral("frameStyle")))
        o.frameStyle = RecorderFrameStyle::fromJson(json::toObject(*style, QStringLiteral("frameStyle")));
    if (auto style = json::optionalValue(object, QStringLiteral("webcamStyle")))
        o.webcamStyle = RecorderWebcamStyle::fromJson(json::toObject(*style, QStringLiteral("webcamStyle")));
    decodeList(object, QStringLiteral("audioTracks"), o.audioTracks,
        [](const QJsonValue& v, const QString& key) { return RecorderAudioRegion::fromJson(json::toObject(v, key)); });
    o.sourceVolume = json::optionalDouble(object, QStringLiteral("sourceVolume")).value_or(o.sourceVolume);
    return o;
}

} // namespace pierlane
