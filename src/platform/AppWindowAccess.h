#pragma once

// The top-level windows of one application and the few things done to one of
// them from its window list: minimise or restore it, bring it to the front,
// press its close button. Every call blocks until the answer is in (bounded
// by the time-outs given), so callers use it from a worker thread only; the
// calls are safe from any thread and run one at a time.

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace pierlane {

// What one window tells about itself.
struct AppWindowFacts {
    quint32 id = 0;
    // Absent when the window names itself nowhere (or could not be read).
    std::optional<QString> title;
    // Absent when the state could not be read.
    std::optional<bool> minimized;
    // The window manager lets the window be minimised and restored.
    bool minimizeSettable = false;
    // The window has a close button that works.
    bool closeEnabled = false;

    friend bool operator==(const AppWindowFacts&, const AppWindowFacts&) = default;
};

enum class AppWindowAccessResult {
    success,
    // The window no longer exists.
    invalidElement,
    // The window exists and refused, or the request could not be made.
    failure,
};

class AppWindowAccess {
public:
    virtual ~AppWindowAccess() = default;

    // Whether this process may list and manage other applications' windows.
    virtual bool isTrusted() = 0;

    // The top-level windows of the process `pid`, in the order the window
    // manager keeps them; absent when the list could not be read within
    // `timeout`. An application without windows gives an empty list.
    virtual std::optional<QList<quint32>> windows(qint32 pid, std::chrono::milliseconds timeout) = 0;
    // What the window `id` tells about itself, each fact read within
    // `timeout`; what cannot be read stays absent or false.
    virtual AppWindowFacts window(quint32 id, std::chrono::milliseconds timeout) = 0;

    virtual AppWindowAccessResult setMinimized(quint32 id, bool minimized) = 0;
    // Brings the window to the front and gives it the focus; a minimised
    // window is restored.
    virtual AppWindowAccessResult raise(quint32 id) = 0;
    // Makes the window its application's main window.
    virtual AppWindowAccessResult setMain(quint32 id) = 0;
    // Presses the window's close button: the application is asked to close
    // the window, and may ask the user first.
    virtual AppWindowAccessResult pressClose(quint32 id) = 0;
};

} // namespace pierlane
