#pragma once

// Tells the clipboard history when capture must pause although the user has
// not paused it: while the machine sleeps, while its displays sleep, while
// the login session is not the active one, while the screen is locked, and
// while the application's presentation mode is on. It keeps the reasons
// that hold now ("sleep", "display", "session", "lock") and reports one
// verdict, true while capture must pause, through the callback it was made
// with.
//
// The first verdict comes once the session's initial states are known (so a
// guard made while the screen is locked first reports true, not a false that
// a true follows at once); after that only a changed verdict is reported.
// Every report runs in a task of its own on the main thread, never from
// inside the constructor or a change signal, and none comes after the guard
// is gone.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace pierlane {

class SessionState;
struct SessionConditions;

class ClipboardManagerSessionGuard final : public QObject {
public:
    // The reasons, exactly as they are kept.
    static inline const QString sleepReason = QStringLiteral("sleep");
    static inline const QString displayReason = QStringLiteral("display");
    static inline const QString sessionReason = QStringLiteral("session");
    static inline const QString lockReason = QStringLiteral("lock");

    // The presentation-mode switch: its value now, and a subscription that
    // hands every later value to `receiver` while it lives.
    struct PresentationMode {
        std::function<bool()> current;
        std::function<QMetaObject::Connection(QObject* receiver, std::function<void(bool)> changed)> subscribe;

        // The switch of a registry that has presentationMode() and a
        // presentationModeChanged(bool) signal (the capture-privacy
        // registry); it must outlive the guard.
        template <typename Registry>
        static PresentationMode of(Registry& registry)
        {
            return PresentationMode{
                [&registry] { return registry.presentationMode(); },
                [&registry](QObject* receiver, std::function<void(bool)> changed) {
                    return QObject::connect(&registry, &Registry::presentationModeChanged, receiver,
                                            [changed = std::move(changed)](bool on) { changed(on); });
                }};
        }
    };

    using Changed = std::function<void(bool pause)>;

    // `session` must outlive the guard. `changed` runs on the main thread.
    ClipboardManagerSessionGuard(SessionState& session, PresentationMode presentation, Changed changed,
                                 QObject* parent = nullptr);

    // The reasons that hold now (without presentation mode).
    const QSet<QString>& inactiveReasons() const { return m_inactiveReasons; }
    // The last presentation-mode value received.
    bool presentation() const { return m_presentation; }
    // Capture must pause: presentation mode is on or a reason holds.
    bool verdict() const { return m_presentation || !m_inactiveReasons.isEmpty(); }

    // The reasons the session's conditions give.
    static QSet<QString> reasonsOf(const SessionConditions& conditions);

private:
    void schedule(std::function<void()> change);
    void takeConditions();
    void report();

    QPointer<SessionState> m_session;
    Changed m_changed;
    QSet<QString> m_inactiveReasons;
    bool m_presentation = false;
    // The last verdict handed out; none before the first report.
    std::optional<bool> m_reported;
    QMetaObject::Connection m_presentationSubscription;
};

} // namespace pierlane
