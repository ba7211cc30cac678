#pragma once

// Lets the user drag an area across one or more displays for text
// recognition. Every display gets a dimming panel (OCRSelectionView), an
// override-redirect window over exactly its frame; the panel under the
// pointer takes the pointer and the keyboard with X grabs, so every press,
// drag and key of the whole desktop comes to us while the selection is up,
// whichever panel the pointer is over. Escape, a right click, a click or a
// drag under 2 points, a change of the displays, another application's
// window taking the focus and the caller's cancellation end it as
// cancelled; an area on no display, no display at
// all or a grab another client holds end it as captureFailed.
//
// Every ending, whichever way, first gives the grabs back, then gives the
// keyboard back to the window that was active before (asked of the window
// manager through _NET_ACTIVE_WINDOW, by the keyboard hand-off), then
// withdraws the panels, and answers the caller only once the window system
// has confirmed every panel unmapped (and, under a compositor, a frame
// later), so that a capture started from the answer never shows them.
// Main thread.

#include "foundation/TaskCancellation.h"
#include "tools/ocr/OCRDisplayTarget.h"
#include "tools/ocr/OCRRegionSelection.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace pierlane {

class OCRCaptureSource;
class OCRSelectionView;
class WindowKeyboardFocus;

class OCRRegionSelector : public QObject {
    Q_OBJECT
public:
    using Chosen = std::function<void(OCROutcome<OCRScreenSelection>)>;
    // Takes the pointer and the keyboard for `panel`; false when another
    // client holds either (then nothing is left grabbed).
    using InputGrab = std::function<bool(QWidget& panel)>;
    // Gives back whatever InputGrab took.
    using InputRelease = std::function<void(QWidget& panel)>;

    // `displays` lists the displays and, where `composited` answers false,
    // gives each panel its display's still picture. The grab defaults to
    // Qt's pointer and keyboard grabs of the panel's window.
    OCRRegionSelector(OCRCaptureSource& displays, WindowKeyboardFocus& keyboardFocus,
                      std::function<bool()> composited, QObject* parent = nullptr);
    OCRRegionSelector(OCRCaptureSource& displays, WindowKeyboardFocus& keyboardFocus,
                      std::function<bool()> composited, InputGrab grab, InputRelease release,
                      QObject* parent = nullptr);
    // Ends a running selection as cancelled and answers at once, as do
    // endings still waiting for their panels to go.
    ~OCRRegionSelector() override;

    // Puts the panels up and answers `chosen` once, on the main thread and
    // always from the event loop (never inside this call or inside the
    // event that ended it), with the user's area or how the selection ended.
    // Cancelling `cancellation` (from any thread) ends it as cancelled. A
    // selection still running is cancelled first.
    void select(std::shared_ptr<TaskCancellation> cancellation, Chosen chosen);
    // Ends the running selection as cancelled; nothing when none runs.
    void cancel();

    bool isSelecting() const { return m_session != nullptr; }
    // The panels while the selection is up, in the order of the displays.
    QList<OCRSelectionView*> panels() const;
    // The panel holding the grabs; none when no selection runs.
    OCRSelectionView* grabbingPanel() const;

    // Qt's pointer and keyboard grabs of `panel`'s window.
    static bool grabWithQt(QWidget& panel);
    static void releaseWithQt(QWidget& panel);

signals:
    // The panels are up and hold the pointer and the keyboard.
    void presented();
    // The selection ended and its panels are confirmed gone; emitted right
    // before `chosen` is answered.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Session;

    void handle(const OCRSelectorEvent& event);
    void finish(OCROutcome<OCRScreenSelection> outcome);
    void watchDisplays();
    // Answers the ended sessions whose panels are unmapped (or have waited
    // long enough); with `now`, every one at once.
    void answerEnded(bool now);

    OCRCaptureSource& m_displays;
    WindowKeyboardFocus& m_keyboardFocus;
    std::function<bool()> m_composited;
    InputGrab m_grab;
    InputRelease m_release;
    std::unique_ptr<Session> m_session;
    // Ended, waiting for their panels to be unmapped before answering.
    std::vector<std::unique_ptr<Session>> m_ended;
    quint64 m_nextSession = 1;
};

} // namespace pierlane
