#pragma once

// The guide's optional demo recordings: one short movie per permission,
// looked up by fixed base names in a "PermissionGuides" folder.
//
// Where the application's recordings live: the first of these folders that
// exists is the application's "PermissionGuides" folder, and only it is read:
//   1. "PermissionGuides" beside the running executable;
//   2. "pierlane/PermissionGuides" in each XDG data folder, in the order of
//      $XDG_DATA_HOME then $XDG_DATA_DIRS (for an installed copy,
//      /usr/share/pierlane/PermissionGuides).
// The recordings are optional: without any the guide shows its written steps.

#include "dock/model/OnboardingPermission.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pierlane {

struct PermissionGuideRecording {
    QUrl videoURL;  // the movie file
    QImage poster;  // a still shown when no player is prepared; the loader leaves it empty

    friend bool operator==(const PermissionGuideRecording& a, const PermissionGuideRecording& b)
    {
        return a.videoURL == b.videoURL && a.poster == b.poster;
    }

    // The file base name of each permission's recording, "01-accessibility"
    // ... "07-weather-location".
    static QString baseName(OnboardingPermission permission);
    // The extensions tried, in order: "mov", then "mp4". No other is read.
    static const QStringList& extensions();

    // The recordings in `folder`: "01-accessibility" ... "07-weather-location",
    // ".mov" before ".mp4"; a permission without a file has no entry.
    static QHash<OnboardingPermission, PermissionGuideRecording> load(const QString& folder);
    // The recordings shipped with the application (its "PermissionGuides"
    // resource folder); empty when there is none.
    static QHash<OnboardingPermission, PermissionGuideRecording> bundled();

    // The candidate resource folders, in the order they are tried.
    static QStringList resourceFolders();
    // The first candidate that exists, if any.
    static std::optional<QString> resourceFolder();
};

using PermissionGuideRecordings = QHash<OnboardingPermission, PermissionGuideRecording>;

} // namespace pierlane
