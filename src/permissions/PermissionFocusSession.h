#pragma once

#include <QPointer>
#include <QWidget>

namespace pierlane {

// The bracket around a permission request: while any session is open the
// notch and the dock keep out of the way of the system's prompt.
class PermissionFocusSession {
public:
    explicit PermissionFocusSession(QWidget* window = nullptr);
    ~PermissionFocusSession();
    PermissionFocusSession(const PermissionFocusSession&) = delete;
    PermissionFocusSession& operator=(const PermissionFocusSession&) = delete;

    void finish();

    // How many sessions are open in the process (main thread).
    static int requests();

private:
    QPointer<QWidget> m_window;
    bool m_finished = false;
};

} // namespace pierlane
