#pragma once

// Lets a window that never takes the keyboard by itself (the dock panel, the
// notch) have it while one of its text fields is edited. A click in a text
// field of the window (a line edit, a text edit, a spin box) takes the
// keyboard for the window, with the click's time; it is handed back to the
// window that had it when the editing ends: the field gives up its focus
// (Escape, a desktop switch), a click lands elsewhere in the window, or the
// window hides. A click in another application's window takes the keyboard
// away by itself; the window then refuses it again.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pierlane {

class WindowKeyboardFocus;

class TextFieldKeyboardHandoff : public QObject {
    Q_OBJECT
public:
    // `window` is a top-level widget; the hand-off follows it for as long as
    // both live.
    TextFieldKeyboardHandoff(QWidget& window, WindowKeyboardFocus& focus, QObject* parent = nullptr);
    ~TextFieldKeyboardHandoff() override;

    // The text field `widget` is, or lies in (a text edit's viewport, a spin
    // box's line edit); null when it is none or cannot be edited.
    static QWidget* textFieldOf(QWidget* widget);

    // Whether the window holds the keyboard through this hand-off.
    bool holdsKeyboard() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(quint32 timestamp);
    void giveBack();
    void focusChanged(QWidget* old, QWidget* now);

    QPointer<QWidget> m_window;
    WindowKeyboardFocus& m_focus;
};

} // namespace pierlane
