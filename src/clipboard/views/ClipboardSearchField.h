#pragma once

// The one-line search field of the clipboard screens. Its text and whether it
// should have the keyboard belong to the caller: the caller pushes both in
// and hears back every edit and every start and end of editing. While the
// user types, Up and Down, Return and Escape without Shift, Control, Alt or
// Super become move(+1 / -1), submitted() and cancelled(); with a modifier,
// or while an input method composes, they keep their editing meaning.
//
// Focus asked for by the caller is taken after the current turn of the event
// loop, by the newest request only: every request and every end of editing
// numbers the pending work anew, so an older pass sees a newer number and does
// nothing. The window itself is activated only for a fresh request (the focus
// was not wanted before), never just because the field was updated while the
// focus was wanted. A request is dropped while the window is hidden, on
// another desktop, has a modal window open over it, a permission request is
// under way or presentation mode hides our windows. Main thread only.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace pierlane {

class PermissionSettingsHandoff;

// What a focus pass asks of the world outside the field. Each piece may be
// left empty: nothing is then blocked, every window counts as on the current
// desktop, and activation asks Qt.
struct ClipboardSearchFocusGate {
    // A permission request is open or its trip to the settings is under way.
    std::function<bool()> permissionFlowRunning;
    // Presentation mode keeps our windows off the screen.
    std::function<bool()> presentationMode;
    // Whether the top-level window is on the desktop the user sees.
    std::function<bool(QWidget* window)> onCurrentDesktop;
    // Makes the window the active one (on X11, _NET_ACTIVE_WINDOW).
    std::function<void(QWidget* window)> activate;

    // The permission answer read from the application's hand-off, which
    // outlives every field.
    static std::function<bool()> permissionFlow(const PermissionSettingsHandoff& handoff);
};

class ClipboardSearchField : public QWidget {
    Q_OBJECT

public:
    static inline const QString accessibilityLabel = QStringLiteral("Search clipboard history");

    ClipboardSearchField(const QString& placeholder, const QString& identifier, double fontSize,
                         ClipboardSearchFocusGate gate = {}, QWidget* parent = nullptr);
    // Pending focus work is void; a field being edited gives up the focus.
    ~ClipboardSearchField() override;

    QString text() const { return m_text; }
    // The caller's text; not pushed into the field while an input method composes.
    void setText(const QString& text);
    bool focused() const { return m_focused; }
    // The caller wants (or no longer wants) the keyboard in the field.
    void setFocused(bool focused);
    void setDark(bool dark);

    QLineEdit* lineEdit() const { return m_field; }
    // Whether the field is being edited (between the start and end of editing).
    bool editing() const { return m_editing; }
    // Whether an input method is composing in the field.
    bool composing() const { return m_composing; }

    // The focus bookkeeping, for the tests.
    quint64 focusRequest() const { return m_focusRequest; }
    bool requestedFocus() const { return m_requestedFocus; }
    bool pendingActivation() const { return m_pendingActivation; }

signals:
    // The user changed the text.
    void textEdited(const QString& text);
    // Editing began (true) or ended (false).
    void focusedChanged(bool focused);
    void moved(int step);
    void submitted();
    void cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Brings the field in line with the caller's values, then starts a focus pass.
    void synchronise();
    void syncFocus();
    void runFocusPass(quint64 request);
    bool blocked(QWidget* window) const;
    void beganEditing();
    void endedEditing();
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    ClipboardSearchFocusGate m_gate;
    QLineEdit* m_field = nullptr;
    QString m_text;
    bool m_focused = false;
    bool m_editing = false;
    bool m_composing = false;
    bool m_synchronising = false;
    quint64 m_focusRequest = 0;
    bool m_requestedFocus = false;
    bool m_pendingActivation = false;
    // The window whose activation a fresh request waits for, and that request.
    QPointer<QWidget> m_awaitedWindow;
    quint64 m_awaitedRequest = 0;
};

} // namespace pierlane
