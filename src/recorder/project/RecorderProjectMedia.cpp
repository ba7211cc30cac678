/*
 * Lists a project's media URLs in a fixed order and rewrites them in that same order, giving each
 * place the same reference both ways. The store uses the list to check media and the rewriting
 * pass to prove or relink them, so a kind of place added to one walk has to be added to the other.
 * Whether a single URL may be used is decided separately, from a folder and a list of URLs.
 */
#include "recorder/project/RecorderProjectMedia.h"

#include "recorder/project/RecorderProjectFiles.h"
#include "recorder/project/RecorderProjectPaths.h"

namespace pierlane::RecorderProjectMedia {

using Reference = RecorderProjectMediaReference;

QList<Place> references(const RecorderProject& project)
{
    QList<Place> places;
    for (const RecorderClip& clip : project.clips)
        places.append({Reference::clip(clip.id), clip.sourceURL});
    const RecorderRenderOptions& options = project.renderOptions;
    if (options.webcamURL)
        places.append({Reference::webcam(), *options.webcamURL});
    // A webcam piece is named by its index, so its reference holds only for this order of the
    // segments.
    for (size_t i = 0; i < options.webcamSegments.size(); ++i)
        places.append({Reference::webcamSegment(int(i)), options.webcamSegments[i].sourceURL});
    if (options.frameStyle.mediaURL)
        places.append({Reference::background(), *options.frameStyle.mediaURL});
    for (const RecorderAudioRegion& audio : options.audioTracks)
        places.append({Reference::audio(audio.id), audio.sourceURL});
    for (const RecorderAnnotation& annotation : options.annotations) {
        if (annotation.imageURL)
            places.append({Reference::annotation(annotation.id), *annotation.imageURL});
    }
    return places;
}

RecorderProject replacing(const RecorderProject& project,
                          const std::function<QUrl(const RecorderProjectMediaReference&, const QUrl&)>& transform)
{
    // All edits go to a copy, so a throw from `transform` or a check leaves the caller's project
    // as it was.
    RecorderProject result = project;
    for (RecorderClip& clip : result.clips) {
        clip = RecorderClip{clip.id, transform(Reference::clip(clip.id), clip.sourceURL), clip.start, clip.end,
                            clip.speed};
        // Checked inside the loop, so a bad clip throws before `transform` is called for the next
        // place.
        clip.validate();
    }
    RecorderRenderOptions& options = result.renderOptions;
    if (options.webcamURL)
        options.webcamURL = transform(Reference::webcam(), *options.webcamURL);
    for (size_t i = 0; i < options.webcamSegments.size(); ++i)
        options.webcamSegments[i].sourceURL
            = transform(Reference::webcamSegment(int(i)), options.webcamSegments[i].sourceURL);
    if (options.frameStyle.mediaURL)
        options.frameStyle.mediaURL = transform(Reference::background(), *options.frameStyle.mediaURL);
    for (RecorderAudioRegion& audio : options.audioTracks)
        audio.sourceURL = transform(Reference::audio(audio.id), audio.sourceURL);
    for (RecorderAnnotation& annotation : options.annotations) {
        if (annotation.imageURL)
            annotation.imageURL = transform(Reference::annotation(annotation.id), *annotation.imageURL);
    }
    // This runs `validateLocal` on each URL that `transform` returned, so it cannot bring in a
    // remote or relative one.
    result.validate();
    return result;
}

bool isAuthorized(const QUrl& url, const std::optional<QUrl>& directory, const QList<QUrl>& authorizedURLs)
{
    if (directory && RecorderProjectPaths::contains(url, RecorderProjectFiles::normalized(*directory)))
        return true;
    for (const QUrl& authorized : authorizedURLs) {
        try {
            RecorderProjectPaths::validateLocal(authorized);
        } catch (const RecorderProjectError&) {
            // An entry that breaks the path rules is skipped, so it cannot keep a later, good
            // entry from matching.
            continue;
        }
        // Only the entry is normalized here, so the caller must pass `url` normalized already. The
        // match is exact: a folder in the list grants nothing below it.
        if (RecorderProjectFiles::normalized(authorized) == url)
            return true;
    }
    return false;
}

} // namespace pierlane::RecorderProjectMedia
