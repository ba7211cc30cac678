#pragma once

// The notch companion beside the dock panel. The notch panel itself is not
// built yet: the controller installs itself as the store's companion-open
// handler and refuses every request to open (answers false), and sync() has
// no panel to place.

#include "dock/model/NotchActivity.h"
#include "notch/NotchFrameAnimator.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pierlane {

class DockStore;
class NotchPreferences;

class NotchPanelController : public QObject {
    Q_OBJECT

public:
    // `panel`: a panel of its own, or none for the controller's default
    // (none is built yet).
    NotchPanelController(DockStore& store, QWidget& dock, NotchPreferences& preferences, QWidget* panel,
                         NotchFrameAnimator frameAnimator, QObject* parent = nullptr);

    DockStore& store() const { return m_store; }
    QWidget* dock() const { return m_dock; }
    NotchPreferences& preferences() const { return m_preferences; }
    QWidget* panel() const { return m_panel; }
    const NotchFrameAnimator& frameAnimator() const { return m_frameAnimator; }

    // Asks the notch to open on the activity, taking the music over from the
    // dock when `transferMusic` is set. Answers whether the notch is open or
    // about to open: never, while there is no notch panel.
    bool requestOpen(NotchActivity activity, bool transferMusic);

    // Re-applies the panel's frame, visibility and ordering.
    void sync();

    // Hides the panel and drops the store's companion-open handler; used once,
    // at quit.
    void close();
    bool isClosed() const { return m_closed; }

private:
    DockStore& m_store;
    QPointer<QWidget> m_dock;
    NotchPreferences& m_preferences;
    QPointer<QWidget> m_panel;
    NotchFrameAnimator m_frameAnimator;
    bool m_closed = false;
};

} // namespace pierlane
