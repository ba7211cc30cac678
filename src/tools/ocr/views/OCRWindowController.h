#pragma once

// The text-recognition window and the three ways a screen capture starts:
// the whole display under the pointer (Ctrl+Shift+1, the menu's "Copy text
// from screen", the desk-tool widget), a dragged area (Ctrl+Shift+2, "Copy
// text from area…") and the window's own region capture. The window is
// withdrawn while a capture looks at the screen; afterwards the controller
// decides whether the text goes straight to the clipboard (a shortcut
// capture only, and only when nobody copied anything meanwhile), whether the
// notch flashes a short feedback, or whether the window comes back for a
// review. A capture is cancelled when presentation mode turns on, the screen
// locks, the machine or its displays go to sleep, or the session stops being
// the seat's active one.
//
// The composition root owns the one controller; every caller uses it.

#include "tools/ocr/OCRDisplayTarget.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pierlane {

class AppNotifications;
class OCRModel;
class Pasteboard;
class SessionState;
struct SessionConditions;
class WindowActivation;

class OCRWindowController : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // Whose change count tells whether the user copied meanwhile, and
        // where a shortcut's text goes (the model's own clipboard). Required.
        Pasteboard* pasteboard = nullptr;
        // Where the notch's feedback is asked for. Required.
        AppNotifications* notifications = nullptr;
        // The login session whose lock, sleep or loss of the seat cancels a
        // capture; absent: nothing cancels one that way.
        SessionState* session = nullptr;
        // While on, no window opens and no capture runs; absent: off. The
        // owner passes changes on with presentationModeChanged().
        std::function<bool()> presentationMode;
        // Adds the window, once made, to the capture-privacy registry.
        std::function<void(QWidget* window)> registerWindow;
        // Brings the window back to the user on every show(); absent: Qt's
        // own requests only. Outlives the controller.
        WindowActivation* activation = nullptr;
        // The display under the pointer; nothing when there is none.
        std::function<std::optional<OCRDisplayTarget>()> displayUnderPointer;
        // Whether the notch is on, so that its short feedback is seen;
        // absent: it is.
        std::function<bool()> notchShowsFeedback;
        // The window's content over the model; `capture` is its region
        // capture action. Absent: an empty content.
        std::function<QWidget*(OCRModel& model, std::function<void()> capture)> makeContent;
    };

    OCRWindowController(OCRModel& model, Environment environment, QObject* parent = nullptr);
    ~OCRWindowController() override;

    OCRModel& model() const { return m_model; }
    // Nothing until the first show(); then the same window for good.
    QWidget* window() const;

    // Shows and activates the window (made on the first call), cancelling a
    // capture that runs; nothing in presentation mode.
    void show();
    // Recognises the display under the pointer and copies its text.
    void captureFullScreen();
    // Lets the user drag an area, recognises it and copies its text.
    void captureSelectedArea();
    // Forgets a pending capture and cancels it if one runs.
    void cancelCapture();
    // Presentation mode turned on or off.
    void presentationModeChanged(bool on);

    // The clipboard's change count when a shortcut capture began; present
    // only while one runs.
    std::optional<qint64> shortcutClipboardChange() const { return m_shortcutClipboardChange; }
    // The window was withdrawn for its own capture and comes back after it.
    bool restoreAfterCapture() const { return m_restoreAfterCapture; }

private:
    class Window;

    bool presentationMode() const;
    void captureRegion();
    void captureFinished();
    void windowWillClose();
    void withdrawWindow();
    void whenWithdrawn(std::function<void()> ready);
    void sessionChanged(const SessionConditions& conditions);
    void cancelLater();

    OCRModel& m_model;
    Environment m_environment;
    std::unique_ptr<Window> m_window;
    bool m_restoreAfterCapture = false;
    std::optional<qint64> m_shortcutClipboardChange;
};

} // namespace pierlane
