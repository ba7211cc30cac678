#pragma once

// Whether other windows cover a window of ours completely, as the window
// system tells it. A window is watched while something needs to know (the
// usage panes, which read files only while someone can see them); the window
// system then says when it becomes fully covered and when any of it shows
// again. Windows are named by their native id (QWidget::internalWinId()).

#include <QObject>
#include <qwindowdefs.h>

namespace pierlane {

class WindowOcclusion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts following `window`. Watches are counted: the window is followed
    // until each watch() has had its unwatch().
    virtual void watch(WId window) = 0;
    virtual void unwatch(WId window) = 0;
    // Whether the window system last said that other windows cover all of
    // `window`. False for a window not watched, and for one of which nothing
    // was heard yet.
    virtual bool fullyObscured(WId window) const = 0;

signals:
    // A watched window became fully covered (`obscured`), or some of it shows
    // again. Sent on the thread that owns the object, only for a change.
    void obscuredChanged(WId window, bool obscured);
};

} // namespace pierlane
