#pragma once

// An invisible, zero-size view placed behind a usage pane. It holds the
// store's usage visibility while its window is really on screen (shown, not
// minimised, exposed, not covered by other windows, not closing, and the
// view itself not hidden), so that token usage and agent activity are read
// only while someone can see them.

#include "dock/model/DockStore.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <qwindowdefs.h>

class QWindow;

namespace pierlane {

class WindowOcclusion;

class AgentUsageVisibilityView : public QWidget {
    Q_OBJECT

public:
    // What the visibility test looks at, in the order it looks.
    struct Facts {
        bool closing = false;
        bool hasWindow = false;
        bool windowVisible = false;
        bool windowMinimised = false;
        bool windowExposed = false;
        // Other windows cover all of it, as the window system last said.
        // Exposed is not seen: Qt keeps a mapped window exposed whatever
        // lies over it.
        bool windowFullyObscured = false;
        bool hiddenOrHasHiddenAncestor = false;
    };
    // Whether a pane with these facts counts as on screen. The window system
    // tells a covered window only where it can (X11 without a compositing
    // manager); elsewhere a covered window counts as shown.
    static bool shown(const Facts& facts);

    // `occlusion` (the display's, outliving the view; may be null) says
    // whether other windows cover the followed window.
    explicit AgentUsageVisibilityView(DockStore* store, QWidget* parent = nullptr,
                                      WindowOcclusion* occlusion = nullptr);
    // Going away withdraws, as stop() does.
    ~AgentUsageVisibilityView() override;

    // The view's identity among the store's holders, fixed for its life.
    QUuid holder() const { return m_holder; }
    // Whether the view last reported itself on screen (the store hears of it
    // one event-loop turn later).
    bool isHolding() const { return m_active; }
    // The window whose notifications the view follows.
    QWidget* followedWindow() const { return m_window; }
    // The native window whose covering the view asks about; 0 when none.
    WId watchedWindow() const { return m_watched; }

    // The facts of the view as it stands now.
    Facts facts() const;
    // Works the visibility out again and reports a change to the store.
    void sync();
    // Withdraws for good: follows no window any more and tells the store so,
    // whether or not the view held.
    void stop();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* window);
    void followHandle();
    void unfollow();
    // Keeps the window occlusion watching the followed window's
    // native window, once it has one.
    void watchNativeWindow();
    void report(bool active);

    QPointer<DockStore> m_store;
    QPointer<WindowOcclusion> m_occlusion;
    WId m_watched = 0;
    QUuid m_holder = QUuid::createUuid();
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_following = false;
    bool m_stopped = false;
    bool m_active = false;
    bool m_closing = false;
};

} // namespace pierlane
