#pragma once

// The window server's Space notices: a backend is opened, notice codes are
// registered one by one (each may be refused), and every registered notice is
// announced through `notified` on the main thread.

#include <QObject>

#include <optional>

namespace pierlane {

class Spaces : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The notice codes.
    static constexpr quint32 willChangeCode = 1400;       // a Space is about to change
    static constexpr quint32 changedCode = 1401;          // the Space changed
    static constexpr quint32 changedAlternateCode = 1329; // the Space changed (second notice)

    // Connects to the window server; false when this backend cannot (for
    // example without a display). Opening an open backend answers true.
    virtual bool open() = 0;
    // Asks for notices of `code`; false when the code is refused or the
    // backend is not open.
    virtual bool registerNotification(quint32 code) = 0;
    virtual void removeNotification(quint32 code) = 0;
    // Disconnects; every registration ends. Safe when closed.
    virtual void close() = 0;

    // The Space now showing, when it can be read.
    virtual std::optional<quint64> currentSpace() const = 0;

signals:
    void notified(quint32 code);
};

} // namespace pierlane
