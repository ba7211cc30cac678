/*
 * Turns a project into the JSON object of its document and back. Writing lets the scenes, zoom
 * regions and option groups encode themselves. Reading follows a fixed order: the version, the
 * scenes, then the parts that have defaults, and last the whole-project check, so a caller gets
 * either a project that passed it or an exception. The summed scene length also serves reading, as
 * the default end of the kept part.
 */
#include "recorder/project/RecorderProject.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderProjectError.h"

#include <QJsonArray>

namespace pierlane {

// Summed afresh on each call, so it follows any change to the scenes; no scenes give 0.
double RecorderProject::duration() const
{
    double total = 0;
    for (const RecorderClip& clip : clips)
        total += clip.editedLength();
    return total;
}

QJsonObject RecorderProject::toJson() const
{
    QJsonArray clipArray;
    for (const RecorderClip& clip : clips)
        clipArray.append(clip.toJson());
    QJsonArray zoomArray;
    for (const RecorderZoomRegion& region : zoomRegions)
        zoomArray.append(region.toJson());
    // Nothing is checked here: a caller that stores the result runs validate() first, as encode
    // does. The order of the entries is free, since QJsonObject keeps its own key order.
    return QJsonObject{
        {QStringLiteral("version"), version},
        {QStringLiteral("clips"), clipArray},
        {QStringLiteral("trimStart"), trimStart},
        {QStringLiteral("trimEnd"), trimEnd},
        {QStringLiteral("style"), style},
        {QStringLiteral("motionEnabled"), motionEnabled},
        {QStringLiteral("motionSettings"), motionSettings.toJson()},
        {QStringLiteral("zoomRegions"), zoomArray},
        {QStringLiteral("renderOptions"), renderOptions.toJson()},
        {QStringLiteral("exportSettings"), exportSettings.toJson()},
    };
}

RecorderProject RecorderProject::fromJson(const QJsonObject& object)
{
    RecorderProject project;
    project.version = json::requiredInteger(object, QStringLiteral("version"));
    if (project.version != 1)
        throw RecorderProjectError::unsupportedVersion(project.version);

    const QJsonArray clips = json::requiredArray(object, QStringLiteral("clips"));
    for (const QJsonValue& element : clips) {
        // Refused at the 33rd element, before it is read.
        if (qsizetype(project.clips.size()) == maximumClips)
            throw RecorderProjectError::limit(QStringLiteral("clips"));
        project.clips.push_back(RecorderClip::fromJson(json::toObject(element, QStringLiteral("clips"))));
    }
    project.trimStart = json::optionalDouble(object, QStringLiteral("trimStart")).value_or(0);
    // Must come after the scene loop, because duration() reads the scenes already added: edited
    // lengths of 4 and 6 seconds give a default end of 10.
    project.trimEnd = json::optionalDouble(object, QStringLiteral("trimEnd")).value_or(project.duration());
    project.style = json::optionalString(object, QStringLiteral("style")).value_or(QStringLiteral("Original"));
    project.motionEnabled = json::optionalBool(object, QStringLiteral("motionEnabled")).value_or(true);
    // Without a value the member keeps the default it was constructed with; the same holds for the
    // three parts below.
    if (const auto settings = json::optionalValue(object, QStringLiteral("motionSettings")))
        project.motionSettings = RecorderMotionSettings::fromJson(*settings);
    if (const auto regions = json::optionalValue(object, QStringLiteral("zoomRegions"))) {
        for (const QJsonValue& element : json::toArray(*regions, QStringLiteral("zoomRegions")))
            project.zoomRegions.push_back(RecorderZoomRegion::fromJson(element));
    }
    if (const auto options = json::optionalValue(object, QStringLiteral("renderOptions")))
        project.renderOptions
            = RecorderRenderOptions::fromJson(json::toObject(*options, QStringLiteral("renderOptions")));
    if (const auto settings = json::optionalValue(object, QStringLiteral("exportSettings")))
        project.exportSettings
            = RecorderExportSettings::fromJson(json::toObject(*settings, QStringLiteral("exportSettings")));
    // Last, because the rules may relate parts to each other and need all of them filled in.
    project.validate();
    return project;
}

} // namespace pierlane
