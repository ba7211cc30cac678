#pragma once

// An object path a media player sent on the bus (a track's identifier),
// told apart from a text once the bus's own types are gone.

#include <QMetaType>
#include <QString>

namespace pierlane {

struct MediaPlayerObjectPath {
    QString path;
    friend bool operator==(const MediaPlayerObjectPath&, const MediaPlayerObjectPath&) = default;
};

} // namespace pierlane

Q_DECLARE_METATYPE(pierlane::MediaPlayerObjectPath)
