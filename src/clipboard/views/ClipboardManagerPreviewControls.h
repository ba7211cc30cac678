#pragma once

// The page-preview block under a link clip's details: says whether a preview
// can be fetched at all, offers to load or refresh it, shows a running fetch
// with a way to cancel it, and says why nothing can be loaded. It keeps no
// state of its own: every redraw reads the clip and the service's
// previewsEnabled, fetchingID and paused. The outcome of a fetch is the
// service's status line, not shown here.

#include "clipboard/ClipboardManagerItem.h"

#include <QWidget>

class QVBoxLayout;

namespace pierlane {

class ClipboardManagerService;

class ClipboardManagerPreviewControls : public QWidget {
    Q_OBJECT

public:
    enum class State {
        noPublicAddress, // no address, or one that may not be fetched
        previewsOff,
        fetching, // this clip's preview is being fetched
        ready,
    };

    // `service` outlives the block.
    ClipboardManagerPreviewControls(const ClipboardManagerItem& item, ClipboardManagerService& service, bool compact,
                                    QWidget* parent = nullptr);

    const ClipboardManagerItem& item() const { return m_item; }
    // Another clip (or the same clip changed): the block follows at once.
    void setItem(const ClipboardManagerItem& item);
    bool compact() const { return m_compact; }

    // The state the block shows now, chosen from the clip and the service.
    State state() const { return m_state; }
    static State stateFor(const ClipboardManagerItem& item, const ClipboardManagerService& service);

    // What the block shows now (the controls of the current state).
    QWidget* content() const { return m_content; }

private:
    void rebuild();
    QVBoxLayout* outer() const;

    ClipboardManagerItem m_item;
    ClipboardManagerService& m_service;
    bool m_compact;
    State m_state = State::noPublicAddress;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
};

} // namespace pierlane
