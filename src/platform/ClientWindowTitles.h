#pragma once

// What every top-level window the window manager lists says about itself:
// its owning process, its window class and its title. One read answers for
// the whole list, so a caller can pick one application's windows and look at
// what they show. A read blocks until the answer is in, bounded by its
// time-out; it is safe from any thread.

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace pierlane {

struct ClientWindowTitle {
    quint32 id = 0;
    // The owning process on this machine; absent when the window names none
    // or belongs to a client on another host.
    std::optional<qint64> pid;
    // The two parts of WM_CLASS: the instance ("resource name") and the class.
    QString wmClassInstance;
    QString wmClass;
    // The window's name; empty when it names itself nowhere.
    QString title;

    friend bool operator==(const ClientWindowTitle&, const ClientWindowTitle&) = default;
};

class ClientWindowTitles {
public:
    virtual ~ClientWindowTitles() = default;

    // Every managed top-level window, topmost first (in the manager's own
    // list order from one that tells no stacking order); absent when the window
    // list could not be read within `timeout` (no display, no window manager
    // that lists its clients, a server that does not answer). A window that
    // goes while it is read is left out.
    virtual std::optional<QList<ClientWindowTitle>> read(std::chrono::milliseconds timeout) = 0;
};

} // namespace pierlane
