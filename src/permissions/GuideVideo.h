#pragma once

// The guide's recording player as the media module makes it: Qt Multimedia
// lives only in that module (permissions/media), which the guide loads the
// first time a recording is prepared. A plain interface, so that no Qt meta
// object has to be shared across the module's boundary; events come back
// through the callbacks given at creation. Main thread.

#include <QUrl>

#include <functional>

class QWidget;

namespace pierlane {

class GuideVideo {
public:
    struct Events {
        std::function<void()> failed;               // the source cannot be played
        std::function<void(bool)> playingChanged;   // playing or not
    };

    virtual ~GuideVideo() = default;

    virtual bool isMuted() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Pauses and lets go of the source.
    virtual void release() = 0;
    // The view that shows the picture (parented to `parent`).
    virtual QWidget* createView(QWidget* parent) = 0;
};

// The module's file name and its exported factory: a muted player holding
// `source` paused at the start, owned by the caller.
inline constexpr const char* guideVideoModuleFileName = "pierlane_guide_video.so";
inline constexpr const char* guideVideoFactorySymbol = "pierlane_create_guide_video";
using GuideVideoFactory = GuideVideo* (*)(const QUrl& source, GuideVideo::Events events);

} // namespace pierlane
