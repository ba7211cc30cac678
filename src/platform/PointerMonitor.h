#pragma once

// Follows the pointer over the whole desktop without taking it from anyone:
// no grab is made, and the pointer keeps going to whichever window is under
// it. Following costs nothing while the pointer rests (no polling); a moved
// pointer is announced through `moved`, on the thread that owns the object,
// at most once per batch of motion the system delivers together.
//
// Following is on only while someone needs it: each interested object
// subscribes and unsubscribes (an object that is destroyed unsubscribes
// itself); the backend watches the system while at least one subscription is
// held and not at all otherwise.

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QSet>

#include <optional>

namespace pierlane {

class PointerMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PointerMonitor() override;

    // Adds `holder`'s subscription; false when the backend cannot follow the
    // pointer (no display, no input extension), in which case nothing is
    // held. Subscribing twice is one subscription.
    bool subscribe(const QObject* holder);
    // Drops `holder`'s subscription; following stops with the last one.
    void unsubscribe(const QObject* holder);
    bool isSubscribed(const QObject* holder) const { return m_holders.contains(holder); }
    qsizetype subscriptionCount() const { return m_holders.size(); }
    // The backend is watching the system right now.
    bool isWatching() const { return m_watching; }

    // Where the pointer is now, in global coordinates of the application's
    // screens; none when it cannot be told (no display, or the pointer is on
    // another X screen).
    virtual std::optional<QPoint> position() const = 0;

signals:
    void moved();

protected:
    // Starts and stops watching the system; each is called only on a change.
    virtual bool startWatching() = 0;
    virtual void stopWatching() = 0;
    // Backends call this from their destructor, while their own state still
    // exists, so that no subscription outlives them.
    void stopAll();

private:
    QSet<const QObject*> m_holders;
    QHash<const QObject*, QMetaObject::Connection> m_destroyedConnections;
    bool m_watching = false;
};

} // namespace pierlane
