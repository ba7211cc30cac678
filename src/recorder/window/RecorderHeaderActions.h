#pragma once

// The row of buttons the recorder window's header carries. During a take:
// stop (or cancel) it, and hand over to the floating controls when the take
// keeps them out of the video. With a recording open: "New recording", whose
// popover holds the capture controls, and "Export".

#include "recorder/window/RecorderWindowServices.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace pierlane {

class RecorderHeaderActions : public QWidget {
    Q_OBJECT

public:
    RecorderHeaderActions(const RecorderWindowServices& services, QWidget* parent = nullptr);
    ~RecorderHeaderActions() override;

    // The "New recording" popover is open.
    bool showingCapture() const { return m_showingCapture; }
    void setShowingCapture(bool showing);
    QFrame* capturePopover() const { return m_popover; }

    // Re-reads the session and the editor.
    void refresh();

private:
    RecorderWindowServices m_services;
    bool m_showingCapture = false;
    bool m_wasUnderWay = false;
    QPushButton* m_stop = nullptr;
    QToolButton* m_floating = nullptr;
    QPushButton* m_newRecording = nullptr;
    QPushButton* m_export = nullptr;
    QPointer<QFrame> m_popover;
};

} // namespace pierlane
