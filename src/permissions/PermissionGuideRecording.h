#pragma once

// The guide's optional demo recordings: one short movie per permission,
// looked up by fixed base names in a "PermissionGuides" folder.

#include "permissions/OnboardingPermission.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QUrl>

namespace pierlane {

struct PermissionGuideRecording {
    QUrl videoURL;  // the movie file
    QImage poster;  // a still shown when no player is prepared; the loader leaves it empty

    friend bool operator==(const PermissionGuideRecording& a, const PermissionGuideRecording& b)
    {
        return a.videoURL == b.videoURL && a.poster == b.poster;
    }

    // The recordings in `folder`: "01-accessibility" ... "07-weather-location",
    // ".mov" before ".mp4"; a permission without a file has no entry.
    static QHash<OnboardingPermission, PermissionGuideRecording> load(const QString& folder);
    // The recordings shipped with the application (its "PermissionGuides"
    // resource folder); empty when there is none.
    static QHash<OnboardingPermission, PermissionGuideRecording> bundled();
};

using PermissionGuideRecordings = QHash<OnboardingPermission, PermissionGuideRecording>;

} // namespace pierlane
