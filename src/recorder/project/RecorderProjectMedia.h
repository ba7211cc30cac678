#pragma once

// The six places where a recorder project names media files (scenes, the
// webcam file, webcam pieces, the background, audio layers, image
// annotations), in one fixed order, and the one pass that rewrites them.

#include "recorder/project/RecorderProject.h"
#include "recorder/project/RecorderProjectError.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane::RecorderProjectMedia {

struct Place {
    RecorderProjectMediaReference reference;
    QUrl url;

    friend bool operator==(const Place&, const Place&) = default;
};

// The present media of `project`: each scene, the webcam file, each webcam
// piece, the background, each audio layer, each annotation with a picture.
QList<Place> references(const RecorderProject& project);

// The project with each place's URL replaced by what `transform` returns for
// it; each scene is checked as it is rebuilt and the whole result at the
// end. The first error (the transform's or a check's) is thrown.
RecorderProject replacing(const RecorderProject& project,
                          const std::function<QUrl(const RecorderProjectMediaReference&, const QUrl&)>& transform);

// Whether the medium at the normalized `url` may be used: it lies below
// `directory`, or it is one of `authorizedURLs` (those that pass the path
// rules).
bool isAuthorized(const QUrl& url, const std::optional<QUrl>& directory, const QList<QUrl>& authorizedURLs);

} // namespace pierlane::RecorderProjectMedia
