#pragma once

// The trip to the desktop's settings for a permission. open() asks the
// session's provider to show a settings pane and then follows the trip by
// watching which application comes to the front: `opening` until the settings
// application is in front (given up after 3 s), `inSettings` while it is, and
// back to `idle` when any other application, or ours after the settings, comes
// to the front. Our dock panel takes clicks without activating the
// application, so a mouse or key press on any of our windows also ends the
// trip: the user is back with us. While the trip lasts (`isActive`) the notch,
// the companion panels and the desktop window presentations hold back, and a
// permission focus session moves no focus. The hand-off also counts the
// permission focus sessions open on it (openPermissionRequests): while any is
// open the same windows hold back as during a trip.
//
// This desktop has no privacy panes. What a guide opens is a target of this
// desktop: a settings program through its desktop entry, a folder in the file
// manager, or a row of our own settings. The composition root installs the
// programs that say which entries are installed and open targets; when a
// target could not open, open() answers false and the caller shows
// failedText. The application root keeps the one hand-off and hands it to
// whatever opens the settings or holds back during the trip; main thread
// only.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace pierlane {

class AppNotifications;
class Workspace;

// A place a permission guide's button opens on this desktop.
struct SettingsTarget {
    enum class Kind {
        desktopEntry, // a settings program, by its desktop-file id
        folder,       // a folder, opened in the file manager
        settingsRow,  // a row of PierLane's own settings, by name
    };
    Kind kind = Kind::desktopEntry;
    QString value;

    friend bool operator==(const SettingsTarget&, const SettingsTarget&) = default;
};

// The desktop's side of opening targets.
struct SettingsPrograms {
    // Whether a desktop entry with this desktop-file id is installed.
    std::function<bool(const QString& desktopFileId)> installed;
    // Opens a target; false when it could not open.
    std::function<bool(const SettingsTarget& target)> open;
    // The folder the calendar store reads its .ics files from; empty when
    // there is none.
    QString calendarFolder;
};

class PermissionSettingsHandoff : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, opening, inSettings };
    struct State {
        Phase phase = Phase::idle;
        int revision = 0; // bumped by every open request
    };

    static constexpr int timeoutMilliseconds = 3000;
    // What a caller shows when open() answered false.
    static inline const QString failedText = QStringLiteral("The settings could not open. Try again.");

    // Follows the trip from the start when the application object exists.
    explicit PermissionSettingsHandoff(QObject* parent = nullptr);

    // Opens `target`; true when it opened. A settings program's trip ends
    // when another application than that program comes to the front; a
    // folder's or a row's when any application does or the time-out passes.
    bool open(const SettingsTarget& target);

    // Whether a desktop entry with this id is installed; false without
    // programs.
    bool isInstalled(const QString& desktopFileId) const;
    // Where the calendar store reads its files; empty without programs.
    QString calendarFolder() const { return m_programs.calendarFolder; }

    // Which application is in front and where the start of a trip is
    // announced; installed once by the composition root (tests install
    // in-memory ones). Without a workspace no application's activation is
    // followed; without a notification centre the start of a trip is not
    // announced.
    void install(Workspace* workspace, AppNotifications* notifications = nullptr);
    // How targets open, installed by the composition root; without
    // programs nothing is installed and nothing opens.
    void installPrograms(SettingsPrograms programs);
    // The workspace whose front application the trip follows; none until
    // one is installed.
    Workspace* workspace() const;

    bool isActive() const { return m_state.phase != Phase::idle; }
    // How many permission focus sessions on this hand-off are open now.
    int openPermissionRequests() const { return m_openPermissionRequests; }
    const State& state() const { return m_state; }
    // For the in-memory picture in tests.
    void setPhase(Phase phase);

    // Whether presses on our windows are watched now (from the turn of the
    // event loop after the trip began until it ends).
    bool watchesInput() const { return m_filtering; }

    // How long an open waits for the settings to come to the front; tests
    // shorten it. Applies to the next open.
    void setTimeout(int milliseconds) { m_timeoutMilliseconds = milliseconds; }
    int timeout() const { return m_timeoutMilliseconds; }

signals:
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A session counts itself in and out; nothing else moves the count.
    friend class PermissionFocusSession;

    void applicationActivated(const QString& identifier, qint64 processIdentifier);
    void followActivations();

    State m_state;
    SettingsPrograms m_programs;
    QString m_settingsProgram; // the desktop-file id of the program the trip went to
    QPointer<Workspace> m_workspace;
    QPointer<AppNotifications> m_notifications;
    QMetaObject::Connection m_activation;
    QTimer* m_timeout = nullptr;
    int m_timeoutMilliseconds = timeoutMilliseconds;
    bool m_filtering = false;     // the application's events pass by eventFilter()
    bool m_filterPending = false; // the filter comes in on the next turn of the event loop
    int m_openPermissionRequests = 0;
};

} // namespace pierlane
